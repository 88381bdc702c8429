// Inputs, calls and baselines of the search cases. Every case checks that ours and its baseline agree
// before it is timed, so a figure never comes from a wrong answer.
#include "tools/bench/SearchCases.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "recognition/core/Recognition.h"
#include "tools/bench/Baselines.h"
#include "tools/bench/Inputs.h"

namespace vesk::bench {
namespace {

using namespace recognition;

// Skips the 54 header bytes so that the byte searches see pixel bytes only. The view borrows from
// `capture`, which must outlive it.
ByteView PixelData(const Bytes& capture) { return ByteView(capture).subspan(54); }

// A mismatch ends the whole process with status 3, so neither this case nor a later one prints a
// figure.
void Agree(const char* caseName, long long ours, long long baseline) {
    if (ours == baseline) return;
    std::fprintf(stderr, "bench %s: ours answered %lld, the baseline %lld\n", caseName, ours, baseline);
    std::exit(3);
}

// Members initialise in declaration order before the constructor body runs, so `random` is already
// filled when `randomRow` is cut from it.
struct Inputs {
    Bytes uniform = UniformCapture(24, grey, grey, grey);
    Bytes random = RandomCapture(24, 1);
    Bytes table = TableCapture(32, soughtColor, colorTolerance);
    Bytes tableScreen = TableCapture(24, soughtColor, colorTolerance);
    Bytes greyRow = BrokenGreyRow();
    Bytes greyImage = BrokenGreyImage();
    Bytes randomRow;
    Inputs() {
        // A row cut from the middle of the random screen, its last byte turned half the range away.
        const std::size_t at = random.size() / 2 + 1;
        randomRow.assign(random.begin() + at, random.begin() + at + needlePixels * 3);
        // The sum wraps within a byte: 200 becomes 328 - 256 = 72. The new value is always 128
        // away from the old, far beyond fuzzyTolerance, so the row no longer fits where it was
        // cut.
        randomRow.back() = static_cast<std::uint8_t>(randomRow.back() + 128);
    }
};

// Built once, on the first call, and kept until exit, so references and views into it stay valid.
// A case's check makes that first call before timing; a subject run on its own pays for the
// building in its first call.
const Inputs& TheInputs() {
    static const std::unique_ptr<Inputs> inputs = std::make_unique<Inputs>();
    return *inputs;
}

void FuzzyUniform() { Consume(FuzzyFindBytes(PixelData(TheInputs().uniform), TheInputs().greyRow, 1, fuzzyTolerance)); }
void FuzzyRandom() { Consume(FuzzyFindBytes(PixelData(TheInputs().random), TheInputs().randomRow, 1, fuzzyTolerance)); }
void ExactUniform() { Consume(FindImageInBitmap(TheInputs().uniform, TheInputs().greyImage, 0, {}).x); }
void ColorExact() { Consume(FindColorInBitmap(TheInputs().table, soughtColor, 0, {}).x); }
void ColorTolerant() { Consume(FindColorInBitmap(TheInputs().table, soughtColor, colorTolerance, {}).x); }
// Rows are passed as 1 to 1080 but columns as 0 to 1919. The sum is unsigned, so it wraps modulo
// 2^32 without undefined behaviour.
void BitmapPixel() {
    const Bytes& bitmap = TheInputs().tableScreen;
    std::uint32_t sum = 0;
    for (std::int32_t y = 1; y <= screenHeight; ++y)
        for (std::int32_t x = 0; x < screenWidth; ++x) sum += GetBitmapPixelColor(bitmap, x, y);
    Consume(static_cast<long long>(sum));
}

}  // namespace

// These calls skip the agreement checks, which live only in the cases of the same names.
std::vector<Subject> SearchSubjects() {
    return {{"fuzzy-uniform", FuzzyUniform}, {"fuzzy-random", FuzzyRandom},   {"exact-uniform", ExactUniform},
            {"color-exact", ColorExact},     {"color-tolerant", ColorTolerant}, {"bitmap-pixel", BitmapPixel}};
}

std::vector<Case> SearchCases() {
    return {
        {"fuzzy-uniform",
         [](const Settings& s) {
             const Inputs& in = TheInputs();
             Agree("fuzzy-uniform", FuzzyFindBytes(PixelData(in.uniform), in.greyRow, 1, fuzzyTolerance),
                   LiteralFuzzyFind(PixelData(in.uniform), in.greyRow, 1, fuzzyTolerance));
             // The target is baseline time over ours: 400 ms literal against 10 ms ours would just
             // reach 40.
             return Compare("fuzzy-uniform", FuzzyUniform, "literal",
                            [&] { Consume(LiteralFuzzyFind(PixelData(in.uniform), in.greyRow, 1, fuzzyTolerance)); },
                            40, s);
         }},
        {"fuzzy-random",
         [](const Settings& s) {
             const Inputs& in = TheInputs();
             Agree("fuzzy-random", FuzzyFindBytes(PixelData(in.random), in.randomRow, 1, fuzzyTolerance),
                   LiteralFuzzyFind(PixelData(in.random), in.randomRow, 1, fuzzyTolerance));
             return Compare("fuzzy-random", FuzzyRandom, "literal",
                            [&] { Consume(LiteralFuzzyFind(PixelData(in.random), in.randomRow, 1, fuzzyTolerance)); },
                            2, s);
         }},
        {"exact-uniform",
         [](const Settings& s) {
             const Inputs& in = TheInputs();
             // BMP rows are stored bottom-up, so the 60 bytes after the header are the image's
             // bottom row, the one with the broken last byte.
             const ByteView row = ByteView(in.greyImage).subspan(54, needlePixels * 3);
             // One search answers with a point and the other with an offset, so each is held to -1
             // instead of to the other.
             Agree("exact-uniform", FindImageInBitmap(in.uniform, in.greyImage, 0, {}).x, -1);
             Agree("exact-uniform", HorspoolFind(PixelData(in.uniform), row), -1);
             return Compare("exact-uniform", ExactUniform, "horspool",
                            [&] { Consume(HorspoolFind(PixelData(in.uniform), row)); }, 2, s);
         }},
        {"color-exact",
         [](const Settings& s) {
             const Inputs& in = TheInputs();
             // The floor only reads bytes and has no answer to compare. A result of -1 shows that
             // no hit cut the scan short.
             Agree("color-exact", FindColorInBitmap(in.table, soughtColor, 0, {}).x, -1);
             // A target below 1 lets ours be slower: 0.33 allows about three times the floor's
             // time.
             return Compare("color-exact", ColorExact, "floor", [&] { Consume(ReadEveryByte(in.table)); }, 0.33, s);
         }},
        {"color-tolerant",
         [](const Settings& s) {
             const Inputs& in = TheInputs();
             Agree("color-tolerant", FindColorInBitmap(in.table, soughtColor, colorTolerance, {}).x, -1);
             return Compare("color-tolerant", ColorTolerant, "floor", [&] { Consume(ReadEveryByte(in.table)); }, 0.25,
                            s);
         }},
        {"bitmap-pixel",
         [](const Settings& s) {
             const Inputs& in = TheInputs();
             std::uint32_t sum = 0;
             // Must visit the same pixels as BitmapPixel, since this sum vouches for the timed
             // call.
             for (std::int32_t y = 1; y <= screenHeight; ++y)
                 for (std::int32_t x = 0; x < screenWidth; ++x) sum += GetBitmapPixelColor(in.tableScreen, x, y);
             Agree("bitmap-pixel", static_cast<long long>(sum),
                   static_cast<long long>(ReadEveryPixelPlain(in.tableScreen)));
             return Compare("bitmap-pixel", BitmapPixel, "plain",
                            [&] { Consume(static_cast<long long>(ReadEveryPixelPlain(in.tableScreen))); }, 0.5, s);
         }},
    };
}

}  // namespace vesk::bench
