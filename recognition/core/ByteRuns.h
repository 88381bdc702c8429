// A logical byte string made of equal runs placed a fixed stride apart: bitmap rows without their padding.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vesk::recognition {

// The searches see pixel rows as one string with the row padding left out. A plain buffer is the
// special case of a single run.
struct ByteRuns {
    const std::uint8_t* base = nullptr;
    std::size_t runBytes = 0;
    std::size_t stride = 0;
    std::size_t runs = 0;

    std::size_t size() const { return runBytes * runs; }
    const std::uint8_t* At(std::size_t logical) const {
        return base + logical / runBytes * stride + logical % runBytes;
    }
};

inline ByteRuns SingleRun(const std::uint8_t* data, std::size_t length) {
    if (length == 0) return {};
    return {data, length, length, 1};
}

}  // namespace vesk::recognition
