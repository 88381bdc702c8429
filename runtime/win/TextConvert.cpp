// Conversions ask for the size first and treat a result of 0 as failure (an empty string).
#include "runtime/win/TextConvert.h"

#include <windows.h>

namespace vesk {

std::wstring WideFromGbk(std::string_view gbk) {
    if (gbk.empty()) return {};
    const int size = static_cast<int>(gbk.size());
    const int needed = MultiByteToWideChar(gbkCodePage, 0, gbk.data(), size, nullptr, 0);
    if (needed <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    if (MultiByteToWideChar(gbkCodePage, 0, gbk.data(), size, wide.data(), needed) != needed) return {};
    return wide;
}

Text GbkFromWide(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int needed = WideCharToMultiByte(gbkCodePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return {};
    Text gbk(static_cast<std::size_t>(needed), '\0');
    if (WideCharToMultiByte(gbkCodePage, 0, wide.data(), size, gbk.data(), needed, nullptr, nullptr) != needed) return {};
    return gbk;
}

}  // namespace vesk
