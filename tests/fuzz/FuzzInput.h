// Turns one fuzz input into the arguments of a call: numbers from the front, byte strings after them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "recognition/core/RecognitionTypes.h"
#include "support/recognition_bmp_builder.h"

namespace vesk::recognition::fuzz {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : rest_(data, size) {}

    // Little-endian. Bytes missing at the end read as 0, so that every input is some call.
    template <class T>
    T Take() {
        std::make_unsigned_t<T> value = 0;
        for (std::size_t i = 0; i < sizeof(T) && !rest_.empty(); ++i) {
            value = static_cast<decltype(value)>(value | static_cast<std::make_unsigned_t<T>>(rest_[0]) << (8 * i));
            rest_ = rest_.subspan(1);
        }
        return static_cast<T>(value);
    }

    ByteView TakeBytes(std::size_t length) {
        const ByteView bytes = rest_.first(std::min(length, rest_.size()));
        rest_ = rest_.subspan(bytes.size());
        return bytes;
    }

    ByteView Rest() { return TakeBytes(rest_.size()); }

private:
    ByteView rest_;
};

// Each byte string gets a heap block of its own length: a read past its end must be caught even
// where the fuzz input carries more bytes after it.
inline fixtures::ExactBuffer Exact(ByteView bytes) { return fixtures::ExactBuffer(fixtures::Bytes(bytes.begin(), bytes.end())); }

}  // namespace vesk::recognition::fuzz
