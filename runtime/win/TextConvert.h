// GBK <-> UTF-16 at the Windows boundary, from code page 936 explicitly, whatever the ANSI code page is.
#pragma once
#include <string>
#include <string_view>

#include "runtime/core/Bytes.h"

namespace vesk {

constexpr unsigned gbkCodePage = 936;
std::wstring WideFromGbk(std::string_view gbk);
Text GbkFromWide(std::wstring_view wide);

}  // namespace vesk
