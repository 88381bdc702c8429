// Fuzz target: the alert's address and body on any bytes, as the player may write them and as a notice may fill
// them. An address CheckAlertUrl takes splits for the sender, and so does every expansion of it, to the same
// host, with nothing in it that needs encoding; whatever the texts, a body's strings stay valid JSON that
// decodes back to the texts cut at 2000 characters; SplitAlertUrl never hands out a host or path the check would
// refuse; and what VeskAutoPlay.ini's [Alerts] reader accepts passes the checks and is written back as read.
// Input: title length and text length (two bytes each, little-endian), the title, the text, then the template.
#include <algorithm>
#include <string>
#include <string_view>

#include "FuzzExpect.h"
#include "automation/core/Alerts.h"
#include "automation/core/TableSettings.h"
#include "runtime/core/TextFile.h"

using namespace vesk;
using namespace vesk::automation;
using vesk::recognition::fuzz::Expect;

namespace {

std::string_view Take(std::string_view& rest, std::size_t length) {
    const std::string_view part = rest.substr(0, std::min(length, rest.size()));
    rest.remove_prefix(part.size());
    return part;
}

std::size_t TakeLength(std::string_view& rest) {
    const std::string_view two = Take(rest, 2);
    std::size_t length = 0;
    for (std::size_t i = 0; i < two.size(); ++i) length |= static_cast<std::size_t>(static_cast<std::uint8_t>(two[i])) << (8 * i);
    return length;
}

// Characters of valid UTF-8: every byte that does not continue a character begins one.
std::size_t Characters(std::string_view utf8) {
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<std::uint8_t>(c) & 0xC0) != 0x80; }));
}

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;  // lower case is not what UrlEncode writes
}

// The inside of a JSON string from `at` up to its closing quote, decoded as a JSON reader would; aborts on
// anything a reader would refuse. `at` ends past the closing quote.
std::string JsonString(std::string_view json, std::size_t& at) {
    std::string out;
    while (true) {
        Expect(at < json.size(), "a JSON string is closed");
        const char c = json[at++];
        if (c == '"') return out;
        Expect(static_cast<std::uint8_t>(c) >= 0x20, "no raw control character in a JSON string");
        if (c != '\\') {
            out += c;
            continue;
        }
        Expect(at < json.size(), "an escape is complete");
        const char e = json[at++];
        const std::string_view simple = "\"\\/bfnrt", meant = "\"\\/\b\f\n\r\t";
        if (const std::size_t s = simple.find(e); s != std::string_view::npos) {
            out += meant[s];
            continue;
        }
        Expect(e == 'u' && at + 4 <= json.size(), "only JSON's escapes");
        std::uint32_t cp = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = Hex(json[at++]);
            Expect(h >= 0, "four hex digits after \\u");
            cp = cp << 4 | static_cast<std::uint32_t>(h);
        }
        Expect(cp < 0xD800 || cp > 0xDFFF, "no lone surrogate escaped");
        AppendUtf8(out, cp);
    }
}

void ExpectUrlEncoded(std::string_view encoded, std::string_view original) {
    std::string decoded;
    for (std::size_t at = 0; at < encoded.size(); ++at) {
        const char c = encoded[at];
        if (c != '%') {
            Expect((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '.' || c == '~',
                   "only unreserved characters left as they are");
            decoded += c;
            continue;
        }
        Expect(at + 2 < encoded.size() && Hex(encoded[at + 1]) >= 0 && Hex(encoded[at + 2]) >= 0, "%XX, upper case");
        decoded += static_cast<char>(Hex(encoded[at + 1]) << 4 | Hex(encoded[at + 2]));
        at += 2;
    }
    Expect(decoded == original, "percent-decoding gives the bytes back");
}

bool LocalHost(const std::string& host) {
    std::string lower = host;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
    return lower == "localhost" || lower == "127.0.0.1";
}

void ExpectSendable(const AlertAddress& a) {
    Expect(!a.host.empty(), "a host");
    for (char c : a.host) {
        Expect((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                   c == '_',
               "a host of letters, digits, '-', '.' and '_'");
    }
    Expect(a.https || LocalHost(a.host), "plain http only to this computer");
    Expect(a.port != 0, "a port from 1");
    Expect(!a.pathAndQuery.empty() && a.pathAndQuery.front() == '/', "the path begins with '/'");
    Expect(a.pathAndQuery.find('#') == std::string::npos, "no fragment is sent");
    for (char c : a.pathAndQuery) {
        Expect(static_cast<std::uint8_t>(c) > 0x20 && static_cast<std::uint8_t>(c) < 0x7F, "nothing to encode in the path");
    }
}

void CheckUrl(std::string_view tmpl, std::string_view title, std::string_view text) {
    const AlertUrlFault fault = CheckAlertUrl(tmpl);
    const auto split = SplitAlertUrl(tmpl);
    if (split) ExpectSendable(*split);
    if (fault != AlertUrlFault::None) return;
    Expect(split.has_value(), "an address the check takes splits");
    Expect(ExpandUrl(tmpl, "", "").has_value(), "an address the check takes fits with empty texts");
    const auto expanded = ExpandUrl(tmpl, title, text);
    if (!expanded) return;
    Expect(expanded->size() <= alertExpandedUrlLimit, "an expanded address within its limit");
    Expect(expanded->find_first_of("{}") == std::string::npos, "no placeholder left, no brace put in");
    const auto sent = SplitAlertUrl(*expanded);
    Expect(sent.has_value(), "every expansion splits");
    Expect(sent->https == split->https && sent->host == split->host && sent->port == split->port,
           "the texts never change where the alert goes");
    if (expanded->size() <= alertUrlLimit) Expect(CheckAlertUrl(*expanded) == AlertUrlFault::None, "an expansion passes the check");
}

void CheckBody(std::string_view tmpl, std::string_view title, std::string_view text) {
    if (CheckAlertBody(tmpl) == AlertUrlFault::None) {
        Expect(IsValidUtf8(tmpl), "a body the check takes is UTF-8");
        const auto expanded = ExpandBody(tmpl, title, text);
        if (expanded) Expect(IsValidUtf8(*expanded), "an expanded body is UTF-8 whatever the texts");
    }
    // The texts inside JSON strings: they decode back to themselves, cut.
    const auto json = ExpandBody("{\"t\":\"{title}\",\"x\":\"{text}\"}", title, text);
    Expect(json.has_value(), "two texts fit in a body");
    std::size_t at = 6;
    Expect(json->substr(0, at) == "{\"t\":\"", "the body's own text stays");
    const std::string t = JsonString(*json, at);
    Expect(json->substr(at, 6) == ",\"x\":\"", "the body's own text stays");
    at += 6;
    const std::string x = JsonString(*json, at);
    Expect(json->substr(at) == "}", "the body's own text stays");
    for (const auto& [decoded, original] : {std::pair{std::string_view(t), title}, std::pair{std::string_view(x), text}}) {
        Expect(IsValidUtf8(decoded), "a text decodes to UTF-8");
        Expect(Characters(decoded) <= alertTextLimit, "at most 2000 characters");
        if (!IsValidUtf8(original)) continue;
        Expect(original.substr(0, decoded.size()) == decoded, "valid UTF-8 decodes back to its start");
        Expect(decoded.size() == original.size() || Characters(decoded) == alertTextLimit, "cut only at the limit");
    }
}

void CheckSettings(std::string_view tmpl, std::string_view title) {
    const std::string file = "[Alerts]\r\nUrl=" + std::string(tmpl) + "\r\nBody=" + std::string(title) + "\r\n";
    const TableSettings read = ReadTableSettings(View(file));
    Expect((read.fault == SettingsFault::BadAlertUrl || read.fault == SettingsFault::BadAlertBody) ==
               (read.alertUrlFault != AlertUrlFault::None),
           "a refused Url or Body says why, and nothing else does");
    if (read.alerts.url) Expect(CheckAlertUrl(*read.alerts.url) == AlertUrlFault::None, "a Url read passes the check");
    if (read.alerts.body) Expect(CheckAlertBody(*read.alerts.body) == AlertUrlFault::None, "a Body read passes the check");
    SettingsToWrite settings;
    settings.alerts = read.alerts;
    const TableSettings again = ReadTableSettings(View(SettingsFile(settings)));
    Expect(again.fault == SettingsFault::None && again.alerts == read.alerts, "[Alerts] is written back as read");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::size_t titleLength = TakeLength(rest), textLength = TakeLength(rest);
    const std::string title(Take(rest, titleLength)), text(Take(rest, textLength)), tmpl(rest);
    ExpectUrlEncoded(UrlEncode(title), title);
    CheckUrl(tmpl, title, text);
    CheckBody(tmpl, title, text);
    CheckSettings(tmpl, title);
    return 0;
}
