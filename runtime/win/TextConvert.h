// GBK <-> UTF-16 at the Windows boundary, from code page 936 explicitly, whatever the ANSI code page is.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "runtime/core/Bytes.h"

namespace vesk {

constexpr unsigned gbkCodePage = 936;
std::wstring WideFromGbk(std::string_view gbk);
Text GbkFromWide(std::wstring_view wide);
// Nothing when a character has no GBK form: the program's texts could not hold it unchanged.
std::optional<Text> ExactGbkFromWide(std::wstring_view wide);
// Empty for invalid UTF-8.
std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);

}  // namespace vesk
