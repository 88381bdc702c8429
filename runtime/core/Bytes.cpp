// Byte-buffer services: positions are 1-based and every range is clamped to the buffer, never trusted.
#include "runtime/core/Bytes.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>

#include "runtime/core/Values.h"

namespace vesk {

// The sign is tested before the cast, because a negative count turned into std::size_t would ask
// for an enormous buffer.
Bytes BlankBytes(std::int64_t n) { return n <= 0 ? Bytes{} : Bytes(static_cast<std::size_t>(n), 0); }

std::int64_t BytesLength(const Bytes& b) { return static_cast<std::int64_t>(b.size()); }

Bytes BytesMid(const Bytes& b, std::int64_t start, std::int64_t count) {
    const auto size = static_cast<std::int64_t>(b.size());
    // A start below 1 moves to 1 without shortening the count, so start -3 with count 2 still
    // gives the first two bytes.
    if (start < 1) start = 1;
    if (count <= 0 || start > size) return {};
    // Capping the count at the size first keeps the sum from overflowing when a caller passes a
    // huge count to mean "the rest". With 5 bytes, start 4 and count 10, the end is min(5, 3 + 5)
    // = 5, which gives bytes 4 and 5.
    const std::int64_t end = std::min(size, start - 1 + std::min(count, size));
    return Bytes(b.begin() + (start - 1), b.begin() + end);
}

Bytes BytesRight(const Bytes& b, std::int64_t count) {
    const auto size = static_cast<std::int64_t>(b.size());
    // A negative count gives an empty result and one beyond the size gives the whole buffer;
    // without the clamp the iterator below would leave the buffer.
    count = std::clamp<std::int64_t>(count, 0, size);
    return Bytes(b.end() - count, b.end());
}

std::int64_t FindBytes(ByteView haystack, ByteView needle, std::int64_t start) {
    if (start < 1) start = 1;
    const auto size = static_cast<std::int64_t>(haystack.size());
    // An empty needle is refused here because std::search would report it as found at once. An
    // empty haystack also ends here, as start is at least 1.
    if (needle.empty() || start > size) return -1;
    const auto from = haystack.begin() + (start - 1);
    const auto hit = std::search(from, haystack.end(), std::boyer_moore_horspool_searcher(needle.begin(), needle.end()));
    // The position counts from the start of the haystack, not from `start`, so a caller looking
    // for the next match passes the last hit plus 1.
    return hit == haystack.end() ? -1 : static_cast<std::int64_t>(hit - haystack.begin()) + 1;
}

Bytes ConcatBytes(std::initializer_list<ByteView> parts) {
    std::size_t total = 0;
    for (ByteView p : parts) total += p.size();
    Bytes out;
    // The sizes are summed first so that the appends below never reallocate.
    out.reserve(total);
    for (ByteView p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes ToBytes(std::int32_t value) {
    // Going through unsigned keeps the bit pattern, lowest byte first: -2 becomes FE FF FF FF.
    const auto u = static_cast<std::uint32_t>(value);
    return {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u >> 16),
            static_cast<std::uint8_t>(u >> 24)};
}

namespace {

std::size_t WidthOf(ValueType type) {
    switch (type) {
        case ValueType::Byte: return 1;
        case ValueType::Int16: return 2;
        case ValueType::Int32: return 4;
        case ValueType::Int64: return 8;
        case ValueType::Float: return 4;
        case ValueType::Double: return 8;
    }
    // Reached only by a value outside the enumeration; RawAt then copies nothing and yields 0.
    return 0;
}

// Copies the value's bytes, little-endian, with zeros for whatever lies past the end.
std::uint64_t RawAt(const Bytes& b, ValueType type, std::int64_t position) {
    if (position < 1) position = 1;
    std::uint64_t raw = 0;
    const std::size_t width = WidthOf(type);
    for (std::size_t k = 0; k < width; ++k) {
        const auto at = static_cast<std::uint64_t>(position - 1) + k;
        // For the bytes 34 12 read as Int32, position 1 gives 0x1234 and position 2 gives 0x12.
        if (at < b.size()) raw |= static_cast<std::uint64_t>(b[at]) << (8 * k);
    }
    return raw;
}

}  // namespace

std::int64_t ReadInteger(const Bytes& b, ValueType type, std::int64_t position) {
    const std::uint64_t raw = RawAt(b, type, position);
    switch (type) {
        // Byte is unsigned while the wider integers keep their sign: FF reads as 255, but FF FF as
        // Int16 reads as -1.
        case ValueType::Byte: return static_cast<std::uint8_t>(raw);
        case ValueType::Int16: return static_cast<std::int16_t>(raw);
        case ValueType::Int32: return static_cast<std::int32_t>(raw);
        case ValueType::Int64: return static_cast<std::int64_t>(raw);
        case ValueType::Float:
        // ReadValue decodes these two types itself and hands only the others back to this
        // function, so the mutual calls end.
        case ValueType::Double: return TruncToInt64(ReadValue(b, type, position));
    }
    return 0;
}

double ReadValue(const Bytes& b, ValueType type, std::int64_t position) {
    const std::uint64_t raw = RawAt(b, type, position);
    switch (type) {
        case ValueType::Float: return std::bit_cast<float>(static_cast<std::uint32_t>(raw));
        case ValueType::Double: return std::bit_cast<double>(raw);
        // Int64 values beyond 2^53 may be rounded in a double; ReadInteger returns them exactly.
        default: return static_cast<double>(ReadInteger(b, type, position));
    }
}

}  // namespace vesk
