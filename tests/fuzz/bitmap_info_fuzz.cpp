// Fuzz target: GetBitmapInfo on any bytes, against the literal reading of two header fields and the length.
#include "FuzzExpect.h"
#include "FuzzInput.h"
#include "recognition/core/BitmapBytes.h"
#include "support/recognition_reference.h"

using namespace vesk::recognition;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto bitmap = fuzz::Exact({data, size});
    const reference::Info literal = reference::ReadInfo(bitmap);
    const BitmapInfo want = literal.usable ? BitmapInfo{std::int32_t(literal.w), std::int32_t(literal.h),
                                                        std::int32_t(8 * literal.b), std::int32_t(size),
                                                        std::int32_t(literal.b)}
                                           : BitmapInfo{};
    fuzz::ExpectSame("GetBitmapInfo", GetBitmapInfo(bitmap), want);
    return 0;
}
