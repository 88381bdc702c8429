// Counted byte buffers with the run time's 1-based services. Pure.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

// `Bytes` is the run time's counted buffer; `Text` holds code page 936 (GBK) bytes.
using Bytes = std::vector<std::uint8_t>;
using Text = std::string;
using ByteView = std::span<const std::uint8_t>;

inline ByteView View(const Bytes& b) { return {b.data(), b.size()}; }
inline ByteView View(std::string_view s) { return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}; }

Bytes BlankBytes(std::int64_t n);
std::int64_t BytesLength(const Bytes& b);
Bytes BytesMid(const Bytes& b, std::int64_t start, std::int64_t count);
Bytes BytesRight(const Bytes& b, std::int64_t count);
// First 1-based position of `needle` at or after `start`; -1 when absent or when `needle` is empty.
std::int64_t FindBytes(ByteView haystack, ByteView needle, std::int64_t start = 1);
Bytes ConcatBytes(std::initializer_list<ByteView> parts);
Bytes ToBytes(std::int32_t value);

enum class ValueType { Byte = 1, Int16 = 2, Int32 = 3, Int64 = 4, Float = 5, Double = 6 };
// Little-endian value at 1-based `position`; bytes past the end read as 0.
double ReadValue(const Bytes& b, ValueType type, std::int64_t position = 1);
std::int64_t ReadInteger(const Bytes& b, ValueType type, std::int64_t position = 1);

}  // namespace vesk
