// The address is the player's, with their service's secret key in it: it is checked when the file is read, so
// that a mistake shows as a notice then rather than as an alert that never comes while nobody watches.
#include "automation/core/Alerts.h"

#include <algorithm>

#include "runtime/core/TextFile.h"

namespace vesk::automation {

namespace {

constexpr std::uint64_t hourMs = 3'600'000;

// A byte that begins no valid sequence makes Utf8SequenceAt give 0; taken as one character here,
// it keeps the loops that step by this value moving forward.
std::size_t CharacterAt(std::string_view s, std::size_t at) { return std::max<std::size_t>(1, Utf8SequenceAt(s, at)); }

// The player's limits are counted this way, so a Chinese character of three bytes counts once.
std::size_t Characters(std::string_view s) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < s.size(); at += CharacterAt(s, at)) ++count;
    return count;
}

// Stops at a character's end, so that no half sequence reaches the encoders. A text shorter than
// the limit comes back whole.
std::string_view Cut(std::string_view s, std::size_t characters) {
    std::size_t at = 0;
    for (std::size_t n = 0; n < characters && at < s.size(); ++n) at += CharacterAt(s, at);
    return s.substr(0, at);
}

constexpr char hexDigits[] = "0123456789ABCDEF";

// Folds only A-Z and leaves other bytes to match exactly, whatever the locale.
bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

bool StartsWithText(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

// One pass over the template, with both values encoded beforehand, so a title that contains
// "{text}" stays literal. Over the limit the result is refused rather than cut, since a cut could
// split a %XX or leave the JSON unclosed. Example: 2000 Chinese characters become 18000 bytes in
// an address (nine each), over its 8000, and give nullopt.
std::optional<std::string> Expand(std::string_view tmpl, std::string_view title, std::string_view text,
                                  std::string (*encode)(std::string_view), std::size_t limit) {
    const std::string titleIn = encode(Cut(title, alertTextLimit)), textIn = encode(Cut(text, alertTextLimit));
    std::string out;
    for (std::size_t at = 0; at < tmpl.size();) {
        if (tmpl.substr(at, 7) == "{title}") {
            out += titleIn;
            at += 7;
        } else if (tmpl.substr(at, 6) == "{text}") {
            out += textIn;
            at += 6;
        } else {
            out += tmpl[at++];
        }
        // Checked as it grows: a template of many placeholders must not build megabytes first.
        if (out.size() > limit) return std::nullopt;
    }
    return out;
}

bool BadUrlByte(char c) {
    const auto b = static_cast<std::uint8_t>(c);
    return b <= 0x20 || b >= 0x7F;
}

// Leaves out '@', brackets and braces, so a user name, an IPv6 literal or a placeholder in the
// host ends as NoHost.
bool HostByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

struct UrlParts {
    AlertUrlFault fault = AlertUrlFault::None;  // NotHttps or NoHost, else none
    AlertAddress address;                       // pathAndQuery as written, fragment and all
};

UrlParts ParseUrl(std::string_view url) {
    UrlParts parts;
    AlertAddress& a = parts.address;
    if (StartsWithText(url, "https://")) {
        url.remove_prefix(8);
    } else if (StartsWithText(url, "http://")) {
        url.remove_prefix(7);
        a.https = false;
        a.port = 80;
    } else {
        parts.fault = AlertUrlFault::NotHttps;
        return parts;
    }
    // Without a path, query or fragment the search gives npos; the minimum turns it into the
    // length, since substr from npos would throw.
    const std::size_t end = std::min(url.find_first_of("/?#"), url.size());
    std::string_view host = url.substr(0, end);
    a.pathAndQuery = std::string(url.substr(end));
    // Empty optional: no colon, the scheme's port stays. A colon with nothing after it gives an
    // empty port instead, which is refused below.
    std::optional<std::string_view> port;
    if (const std::size_t colon = host.rfind(':'); colon != std::string_view::npos) {
        port = host.substr(colon + 1);
        host = host.substr(0, colon);
    }
    // Plain http only where nothing leaves this computer; a host that merely begins with one of these names
    // ("localhost.example.com") is somewhere else.
    if (!a.https && !SameText(host, "localhost") && host != "127.0.0.1") {
        parts.fault = AlertUrlFault::NotHttps;
        return parts;
    }
    if (host.empty() || !std::all_of(host.begin(), host.end(), HostByte)) parts.fault = AlertUrlFault::NoHost;
    if (port) {
        std::uint32_t value = 0;
        // Five digits at most keep the value within 99999, so the sum cannot overflow. Anything
        // else leaves it at 0, which the range check refuses together with a written 0.
        const bool digits = !port->empty() && port->size() <= 5 &&
                            std::all_of(port->begin(), port->end(), [](char c) { return c >= '0' && c <= '9'; });
        for (char c : digits ? *port : std::string_view()) value = value * 10 + static_cast<std::uint32_t>(c - '0');
        if (value == 0 || value > 65535) parts.fault = AlertUrlFault::NoHost;
        // Above 65535 the cast wraps (70000 becomes 4464), but the fault is already set then.
        a.port = static_cast<std::uint16_t>(value);
    }
    a.host = std::string(host);
    return parts;
}

}  // namespace

// Works byte by byte: 中, the bytes E4 B8 AD, becomes %E4%B8%AD. The reserve is the worst case,
// three bytes out for each one in.
std::string UrlEncode(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() * 3);
    for (char c : utf8) {
        // Unsigned, because a negative char shifted right would index before the start of
        // hexDigits.
        const auto b = static_cast<std::uint8_t>(c);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += hexDigits[b >> 4];
            out += hexDigits[b & 0x0F];
        }
    }
    return out;
}

std::string JsonEscape(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() + 16);
    for (std::size_t at = 0; at < utf8.size();) {
        const auto b = static_cast<std::uint8_t>(utf8[at]);
        const std::size_t length = Utf8SequenceAt(utf8, at);
        // Only the one bad byte is replaced and the scan resumes at the next, so valid text after
        // it survives.
        if (length == 0) {
            out += "\\uFFFD";
            ++at;
            continue;
        }
        if (length > 1) {
            out.append(utf8.substr(at, length));
            at += length;
            continue;
        }
        ++at;
        switch (b) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (b < 0x20 || b == 0x7F) {
                    out += "\\u00";
                    out += hexDigits[b >> 4];
                    out += hexDigits[b & 0x0F];
                } else {
                    out += static_cast<char>(b);
                }
        }
    }
    return out;
}

std::optional<std::string> ExpandUrl(std::string_view url, std::string_view title, std::string_view text) {
    return Expand(url, title, text, UrlEncode, alertExpandedUrlLimit);
}

std::optional<std::string> ExpandBody(std::string_view body, std::string_view title, std::string_view text) {
    return Expand(body, title, text, JsonEscape, alertExpandedBodyLimit);
}

AlertUrlFault CheckAlertUrl(std::string_view url) {
    if (url.empty()) return AlertUrlFault::Empty;
    if (Characters(url) > alertUrlLimit) return AlertUrlFault::TooLong;
    const UrlParts parts = ParseUrl(url);
    // NoHost is held back until the characters are checked: a host in Chinese fails HostByte too,
    // and the player is better told of the characters.
    if (parts.fault == AlertUrlFault::NotHttps) return parts.fault;
    if (std::any_of(url.begin(), url.end(), BadUrlByte)) return AlertUrlFault::BadCharacter;
    if (parts.fault != AlertUrlFault::None) return parts.fault;
    // Any brace outside {title} and {text} is a placeholder mistyped: sent as it stands, the service would get
    // the braces rather than the text.
    for (std::size_t at = 0; at < url.size(); ++at) {
        if (url.substr(at, 7) == "{title}") {
            // The loop's own ++at takes the seventh byte; likewise the sixth of {text} below.
            at += 6;
        } else if (url.substr(at, 6) == "{text}") {
            at += 5;
        } else if (url[at] == '{' || url[at] == '}') {
            return AlertUrlFault::UnknownPlaceholder;
        }
    }
    return AlertUrlFault::None;
}

// Two passes: the first steps by whole characters, so that continuation bytes are not tested as
// starts; the second looks at each opening brace, nested ones included.
AlertUrlFault CheckAlertBody(std::string_view body) {
    if (body.empty()) return AlertUrlFault::Empty;
    if (Characters(body) > alertUrlLimit) return AlertUrlFault::TooLong;
    for (std::size_t at = 0; at < body.size(); at += CharacterAt(body, at)) {
        const auto b = static_cast<std::uint8_t>(body[at]);
        if (b < 0x20 || b == 0x7F || Utf8SequenceAt(body, at) == 0) return AlertUrlFault::BadCharacter;
    }
    for (std::size_t at = body.find('{'); at != std::string_view::npos; at = body.find('{', at + 1)) {
        std::size_t end = at + 1;
        while (end < body.size() && body[end] >= 'a' && body[end] <= 'z') ++end;
        // Passes over JSON's braces: "{}" and {"a":1} have no lower-case word right after the
        // brace, and "{Title}" is likewise left as plain text. "{name}" gets through to the check
        // and is refused. The end is tested before body[end] is read.
        if (end == at + 1 || end == body.size() || body[end] != '}') continue;
        const std::string_view name = body.substr(at + 1, end - at - 1);
        if (name != "title" && name != "text") return AlertUrlFault::UnknownPlaceholder;
    }
    return AlertUrlFault::None;
}

Text AlertUrlFaultWords(AlertUrlFault fault, bool body) {
    const Text name = body ? "Body" : "Url";
    switch (fault) {
        case AlertUrlFault::None: return {};
        case AlertUrlFault::Empty: return name + " 是空的";
        // The number is written out here and has to follow alertUrlLimit.
        case AlertUrlFault::TooLong: return name + " 超过 2000 个字符";
        case AlertUrlFault::NotHttps: return name + " 必须以 https:// 开头（只有 127.0.0.1 和 localhost 可以用 http://）";
        case AlertUrlFault::NoHost: return name + " 里没有网址的主机名，或主机名后的端口不是 1 到 65535";
        case AlertUrlFault::UnknownPlaceholder: return name + " 里只能用 {title} 和 {text} 两个占位符";
        case AlertUrlFault::BadCharacter:
            return body ? name + " 里有控制字符或不是 UTF-8 的字（请把 VeskAutoPlay.ini 存成 UTF-8）"
                        : name + " 里有空格、控制字符或汉字，请先做 URL 编码";
    }
    return {};
}

// Takes the address after expansion; length and leftover braces are not looked at here, so
// CheckAlertUrl has to come first for those.
std::optional<AlertAddress> SplitAlertUrl(std::string_view expandedUrl) {
    UrlParts parts = ParseUrl(expandedUrl);
    if (parts.fault != AlertUrlFault::None || std::any_of(expandedUrl.begin(), expandedUrl.end(), BadUrlByte)) {
        return std::nullopt;
    }
    // A fragment is the browser's own and never goes to the server.
    std::string& path = parts.address.pathAndQuery;
    path = path.substr(0, path.find('#'));
    // Joined rather than inserted: insert(0, "/") trips a false -Wrestrict in GCC 12.
    if (path.empty() || path.front() != '/') path = "/" + path;
    return parts.address;
}

// With sends at minutes 0, 5, 10, 15, 20 and 25, a new cause at 30 gives the note; raised again at
// 60, the first send has left the window and it goes. The comparison before the subtraction keeps
// a clock that went back from wrapping to a huge age.
std::vector<AlertSend> AlertGate::Raise(std::string key, std::uint64_t nowMs) {
    if (sent_.count(key)) return {};
    while (!times_.empty() && nowMs >= times_.front() && nowMs - times_.front() >= hourMs) times_.pop_front();
    if (times_.size() >= alertsPerHour) {
        if (heldBackSaid_) return {};
        heldBackSaid_ = true;
        // Neither the cause nor the note's time is stored, so the cause can still go later and the
        // note uses up no place in the hour.
        return {AlertSend{AlertSend::Kind::HeldBack}};
    }
    times_.push_back(nowMs);
    sent_.insert(std::move(key));
    heldBackSaid_ = false;
    return {AlertSend{AlertSend::Kind::Alert}};
}

void AlertGate::Over(const std::string& key) { sent_.erase(key); }

// heldBackSaid_ stays too, so a new play within a full hour brings no second note.
void AlertGate::Reset() { sent_.clear(); }

void StallWatch::PlayStarted(std::uint64_t nowMs) {
    playing_ = true;
    fired_ = false;
    sinceMs_ = nowMs;
}

// Leaves playing_ alone: a round reported after the stop does not start the watch again.
void StallWatch::RoundPlayed(std::uint64_t nowMs) {
    fired_ = false;
    sinceMs_ = nowMs;
}

void StallWatch::PlayStopped() { playing_ = false; }

bool StallWatch::NoRoundDue(std::uint64_t nowMs, std::uint32_t minutes) {
    // A time before the start of the stretch would wrap in the unsigned subtraction below and fire
    // at once.
    if (!playing_ || fired_ || minutes == 0 || nowMs < sinceMs_) return false;
    // Widened before the product, which could overflow 32 bits for large values. 30 minutes are
    // 1,800,000 ms, and exactly that much is already due.
    if (nowMs - sinceMs_ < std::uint64_t{minutes} * 60'000) return false;
    fired_ = true;
    return true;
}

void LastingCondition::Seen(bool holds, std::uint64_t nowMs) {
    // Only the change from not holding to holding starts the time. Seen true at 0 s, false at 20 s
    // and true at 30 s, it counts from 30 s; further looks that find it true leave the start
    // alone.
    if (holds && !holding_) {
        sinceMs_ = nowMs;
        fired_ = false;
    }
    holding_ = holds;
}

// Judges by the last Seen, so the caller reports the current state first. With forMs 0 it is due
// as soon as it holds.
bool LastingCondition::Due(std::uint64_t nowMs, std::uint64_t forMs) {
    if (!holding_ || fired_ || nowMs < sinceMs_ || nowMs - sinceMs_ < forMs) return false;
    fired_ = true;
    return true;
}

}  // namespace vesk::automation
