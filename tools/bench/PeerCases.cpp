// Inputs and calls of the peer cases. As in the other cases, both answers are checked before anything is
// timed, here against the place the input was made with as well.
#include "tools/bench/PeerCases.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>

#include "recognition/core/Recognition.h"
#include "tools/bench/Inputs.h"
#include "tools/bench/PeerSearch.h"

namespace vesk::bench {
namespace {

using namespace recognition;

// The needle of peer-image-random, cut near the top of the screen: ours reads the rows from the bottom up,
// so it passes over 96 % of the screen before the hit, while the peer scores every place whatever it finds.
constexpr int needleX = 950, needleY = 40;

struct PeerInputs {
    // peer-image-uniform: the inputs of exact-uniform, a grey screen and a needle that fits nowhere.
    Bytes uniform = UniformCapture(24, grey, grey, grey);
    Bytes greyImage = BrokenGreyImage();
    // peer-image-random: random bytes and a needle cut from them.
    Bytes random = RandomCapture(24, 1);
    Bytes randomImage = CutImage(random, needleX, needleY, needlePixels, 2);
    // peer-color-tolerant: the table picture at 24 bits with a few pixels of the sought colour.
    Bytes table = TableCapture(24, soughtColor, colorTolerance);
    cv::Mat uniformScreen, greyNeedle, randomScreen, randomNeedle, tableScreen;

    PeerInputs() {
        // Three hits in the upper part, so that the first in our order (the lowest row, then leftmost)
        // differs from the first in OpenCV's (the top row first); one pixel just beyond the tolerance
        // lower down, which neither may take.
        PutPixel(table, 1700, 40, soughtColor);
        PutPixel(table, 1200, 90, soughtColor);
        PutPixel(table, 300, 90, soughtColor + colorTolerance);        // red exactly at the tolerance
        PutPixel(table, 100, 500, soughtColor + colorTolerance + 1);   // red one step beyond it
        uniformScreen = peer::TopDown(uniform);
        greyNeedle = peer::TopDown(greyImage);
        randomScreen = peer::TopDown(random);
        randomNeedle = peer::TopDown(randomImage);
        tableScreen = peer::TopDown(table);
    }
};

constexpr FoundPoint tableHit{300, 90};

const PeerInputs& TheInputs() {
    static const std::unique_ptr<PeerInputs> inputs = std::make_unique<PeerInputs>();
    return *inputs;
}

void AgreeOn(const char* caseName, FoundPoint expected, FoundPoint ours, FoundPoint peer) {
    if (ours == expected && peer == expected) return;
    std::fprintf(stderr, "bench %s: expected (%d, %d); ours answered (%d, %d), OpenCV (%d, %d)\n", caseName,
                 expected.x, expected.y, ours.x, ours.y, peer.x, peer.y);
    std::exit(3);
}

void OnePlaceAtMost(const char* caseName, const cv::Mat& screen, const cv::Mat& needle) {
    const int places = peer::CandidatePlaces(screen, needle);
    if (places <= 1) return;
    std::fprintf(stderr, "bench %s: the needle may fit %d places, and the first one depends on the order\n", caseName,
                 places);
    std::exit(3);
}

void OneThread() {
    // Ours runs on the calling thread only; so must the peer, whose pool would otherwise take both cores.
    cv::setNumThreads(1);
}

FoundPoint OursUniform() { return FindImageInBitmap(TheInputs().uniform, TheInputs().greyImage, 0, {}); }
FoundPoint PeerUniform() { return peer::MatchTemplateExact(TheInputs().uniformScreen, TheInputs().greyNeedle); }
FoundPoint OursRandom() { return FindImageInBitmap(TheInputs().random, TheInputs().randomImage, 0, {}); }
FoundPoint PeerRandom() { return peer::MatchTemplateExact(TheInputs().randomScreen, TheInputs().randomNeedle); }
FoundPoint OursColor() { return FindColorInBitmap(TheInputs().table, soughtColor, colorTolerance, {}); }
FoundPoint PeerColor() { return peer::InRangeFirst(TheInputs().tableScreen, soughtColor, colorTolerance); }

void Consume(FoundPoint p) { vesk::bench::Consume(p.x + 65536LL * p.y); }

}  // namespace

std::string PeerSetting() {
    OneThread();
    return std::string("peer: OpenCV ") + CV_VERSION + ", " + std::to_string(cv::getNumThreads()) +
           " thread (cv::setNumThreads(1)); IPP " + (cv::ipp::useIPP() ? "in use" : "not in this build") +
           "; the screen as a top-down BGR matrix made once, outside the timing";
}

std::vector<Case> PeerCases() {
    return {
        {"peer-image-uniform",
         [](const Settings& s) {
             OneThread();
             AgreeOn("peer-image-uniform", notFound, OursUniform(), PeerUniform());
             return Compare("peer-image-uniform", [] { Consume(OursUniform()); }, "matchTemplate",
                            [] { Consume(PeerUniform()); }, 100, s);
         }},
        {"peer-image-random",
         [](const Settings& s) {
             OneThread();
             const PeerInputs& in = TheInputs();
             OnePlaceAtMost("peer-image-random", in.randomScreen, in.randomNeedle);
             AgreeOn("peer-image-random", {needleX, needleY + 1}, OursRandom(), PeerRandom());
             return Compare("peer-image-random", [] { Consume(OursRandom()); }, "matchTemplate",
                            [] { Consume(PeerRandom()); }, 100, s);
         }},
        {"peer-color-tolerant",
         [](const Settings& s) {
             OneThread();
             AgreeOn("peer-color-tolerant", tableHit, OursColor(), PeerColor());
             return Compare("peer-color-tolerant", [] { Consume(OursColor()); }, "inRange",
                            [] { Consume(PeerColor()); }, 3, s);
         }},
    };
}

}  // namespace vesk::bench
