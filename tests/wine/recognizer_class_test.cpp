// The recognizer class: its method table in the fixed slot order, copies, and bitmap info through the class.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>

#include "recognition/Recognizer.h"

namespace vesk {
namespace {

// A pointer to a virtual member function holds 1 + its byte offset in the method table (Itanium C++ ABI,
// which MinGW uses on x86).
template <class Method>
std::ptrdiff_t TableIndex(Method method) {
    struct Representation {
        std::uintptr_t pointer;
        std::ptrdiff_t adjustment;
    } r;
    static_assert(sizeof method == sizeof r);
    std::memcpy(&r, &method, sizeof r);
    EXPECT_EQ(r.pointer % sizeof(void*), 1u) << "not a virtual function";
    return static_cast<std::ptrdiff_t>((r.pointer - 1) / sizeof(void*));
}

TEST(RecognizerClass, MethodsSitInTheirSlotsInOrder) {
    // The virtual destructor takes the first table entries (two in this ABI); then the 23 other slots follow.
    using C = 识图1类;
    const std::ptrdiff_t indices[] = {
        TableIndex(&C::Copy),              TableIndex(&C::DrawTextOnWindow),    TableIndex(&C::GetColorDepth),
        TableIndex(&C::ToGrayColor),       TableIndex(&C::ToHighColor),         TableIndex(&C::ColorDifference),
        TableIndex(&C::GetColorChannel),   TableIndex(&C::ChannelSpread),       TableIndex(&C::Brightness),
        TableIndex(&C::FuzzyFindBytes),    TableIndex(&C::CaptureScreen),       TableIndex(&C::GetPixelColor),
        TableIndex(&C::FindImageOnScreen), TableIndex(&C::FindColorOnScreen),   TableIndex(&C::ParkWindow),
        TableIndex(&C::CaptureWindow),     TableIndex(&C::GetWindowPixelColor), TableIndex(&C::FindImageInWindow),
        TableIndex(&C::FindColorInWindow), TableIndex(&C::GetBitmapInfo),       TableIndex(&C::GetBitmapPixelColor),
        TableIndex(&C::FindImageInBitmap), TableIndex(&C::FindColorInBitmap),
    };
    for (std::size_t slot = 1; slot <= 23; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(indices[slot - 1], static_cast<std::ptrdiff_t>(slot) + 1);
    }
    static_assert(sizeof(C) == sizeof(void*), "the class has no data members");
}

TEST(RecognizerClass, CopyIsAnIndependentInstanceOfTheSameClass) {
    auto original = std::make_unique<识图1类>();
    std::unique_ptr<识图1类> copy(original->Copy());
    ASSERT_NE(copy.get(), original.get());
    EXPECT_EQ(typeid(*copy), typeid(识图1类));
    original.reset();
    EXPECT_EQ(copy->ToGrayColor(0x00FF00FF), 0x00AAAAAAu);
}

// A derived class sees its own replacement used by the other methods, as calls go through the table.
class CountingCaptures : public 识图1类 {
public:
    Bytes CaptureScreen(Opt<std::int32_t> x, Opt<std::int32_t> y, Opt<std::int32_t> width, Opt<std::int32_t> height,
                        Opt<HWND> window) override {
        ++captures;
        windowGiven = window.has_value();
        args = {x.value_or(-1), y.value_or(-1), width.value_or(-1), height.value_or(-1)};
        return bitmap;
    }
    int captures = 0;
    bool windowGiven = false;
    std::array<std::int32_t, 4> args{};
    Bytes bitmap;
};

TEST(RecognizerClass, ScreenSearchesCaptureThroughTheTableWithTheWindowGiven) {
    CountingCaptures recognizer;
    // A 4 x 2 image at 24 bits with one pixel of colour 0x00123456 (stored blue, green, red) at (1, 0).
    recognizer.bitmap = Bytes(54 + 24, 0);
    recognizer.bitmap[18] = 4;
    recognizer.bitmap[22] = 2;
    const std::size_t at = 54 + (1 * 4 + 1) * 3;  // top row is stored second
    recognizer.bitmap[at] = 0x12, recognizer.bitmap[at + 1] = 0x34, recognizer.bitmap[at + 2] = 0x56;
    const FoundPoint found = recognizer.FindColorOnScreen(0x00123456, 5, 6, 7, 8);
    EXPECT_EQ(recognizer.captures, 1);
    EXPECT_TRUE(recognizer.windowGiven) << "the window is always handed on, 0 when left out";
    EXPECT_EQ(recognizer.args, (std::array<std::int32_t, 4>{5, 6, 7, 8}));
    EXPECT_EQ(found, (FoundPoint{1, 0}));
    recognizer.FindImageOnScreen(Bytes{});
    EXPECT_EQ(recognizer.captures, 2);
}

TEST(RecognizerClass, BitmapInfoThroughTheClass) {
    识图1类 recognizer;
    struct Case {
        Bytes bytes;
        BitmapInfo expected;
    };
    Bytes one(59, 0);
    one[18] = 1, one[22] = 1;
    Bytes wide(54 + 50 * 300, 0);
    wide[18] = 100, wide[22] = 50;
    const Case cases[] = {
        {{}, {0, 0, 0, 0, 0}}, {Bytes(54, 0), {0, 0, 0, 0, 0}}, {one, {1, 1, 32, 59, 4}}, {wide, {100, 50, 24, 15054, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        EXPECT_EQ(recognizer.GetBitmapInfo(c.bytes), c.expected);
    }
}

}  // namespace
}  // namespace vesk
