// Conversions ask for the size first and treat a result of 0 as failure (an empty string).
#include "runtime/win/TextConvert.h"

#include <windows.h>

namespace vesk {

// The length is passed explicitly, so the view needs no terminator and NULs inside it are
// converted too. With flags 0, malformed bytes do not make the call fail, unlike in WideFromUtf8.
std::wstring WideFromGbk(std::string_view gbk) {
    // Windows rejects a length of 0 as an error, so empty input is answered here.
    if (gbk.empty()) return {};
    const int size = static_cast<int>(gbk.size());
    const int needed = MultiByteToWideChar(gbkCodePage, 0, gbk.data(), size, nullptr, 0);
    if (needed <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    if (MultiByteToWideChar(gbkCodePage, 0, gbk.data(), size, wide.data(), needed) != needed) return {};
    return wide;
}

// Lossy: a character without a GBK form is silently replaced by a similar or default one.
// ExactGbkFromWide refuses such text instead.
Text GbkFromWide(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int needed = WideCharToMultiByte(gbkCodePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return {};
    Text gbk(static_cast<std::size_t>(needed), '\0');
    if (WideCharToMultiByte(gbkCodePage, 0, wide.data(), size, gbk.data(), needed, nullptr, nullptr) != needed) return {};
    return gbk;
}

std::optional<Text> ExactGbkFromWide(std::wstring_view wide) {
    // An empty text converts exactly, so this is an engaged optional and not the failure value.
    if (wide.empty()) return Text();
    const int size = static_cast<int>(wide.size());
    BOOL usedDefault = FALSE;
    const int needed =
        WideCharToMultiByte(gbkCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, nullptr, &usedDefault);
    // The sizing call already reports a substituted default character, so unsuitable text is
    // turned down before anything is allocated.
    if (needed <= 0 || usedDefault) return std::nullopt;
    Text gbk(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(gbkCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, gbk.data(), needed, nullptr, &usedDefault);
    // Best fit off, a character GBK lacks still comes back as another one on some systems: the round trip tells.
    if (usedDefault || WideFromGbk(gbk) != wide) return std::nullopt;
    return gbk;
}

// MB_ERR_INVALID_CHARS makes one malformed sequence fail the whole conversion. An empty result can
// thus mean empty or invalid input; a caller that must tell them apart has to check the input.
std::wstring WideFromUtf8(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int needed = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (needed <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), needed) != needed) return {};
    return wide;
}

// Flags 0 let a lone surrogate through as U+FFFD, so such text does not come back unchanged from
// WideFromUtf8.
std::string Utf8FromWide(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int needed = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return {};
    std::string utf8(static_cast<std::size_t>(needed), '\0');
    if (WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), needed, nullptr, nullptr) != needed) return {};
    return utf8;
}

}  // namespace vesk
