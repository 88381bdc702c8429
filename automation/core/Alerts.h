// Alerts to the player's phone: when unattended play stops or stalls, the notice's title and text go to an
// address the player sets in VeskAutoPlay.ini, put into it by placeholders; and the rules of when an alert
// goes, in virtual time. Pure: the program sends, this decides what and when.
//   [Alerts]
//   Sound=1
//   Url=https://sctapi.ftqq.com/KEY.send?title={title}&desp={text}
//   Body={"msgtype":"text","text":{"content":"{title}\n{text}"}}
//   NoRoundMinutes=30
// Without Body the address is fetched (GET); with it, the body is posted as application/json.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Bytes.h"

namespace vesk::automation {

constexpr std::size_t alertUrlLimit = 2000;            // characters of Url or Body as the player writes them
constexpr std::size_t alertExpandedUrlLimit = 8000;    // bytes of the address sent: proxies refuse longer ones
constexpr std::size_t alertExpandedBodyLimit = 65536;  // bytes of the body sent, far above any real message
constexpr std::size_t alertTextLimit = 2000;           // characters of the title and of the text put in
constexpr std::uint32_t defaultNoRoundMinutes = 30;
constexpr std::uint32_t maxNoRoundMinutes = 1440;
constexpr std::size_t alertsPerHour = 6;

// [Alerts] as read, and as written back.
struct AlertSettings {
    bool sound = false;
    // Exactly as the player wrote them (spaces around and one pair of quotes taken off); an empty value is none.
    std::optional<std::string> url, body;
    std::uint32_t noRoundMinutes = defaultNoRoundMinutes;  // 0: never
    bool present = false;                                  // the file has an [Alerts] section
    friend bool operator==(const AlertSettings&, const AlertSettings&) = default;
};

// RFC 3986: A-Z a-z 0-9 - _ . ~ kept, every other byte %XX, whether or not it is part of valid UTF-8.
std::string UrlEncode(std::string_view utf8);
// The inside of a JSON string, always valid JSON: quotes, backslashes and control characters escaped, valid
// UTF-8 kept as it is, a byte that is not valid UTF-8 \uFFFD.
std::string JsonEscape(std::string_view utf8);

// Every {title} and {text} replaced by the title and the text (UTF-8), each first cut to alertTextLimit
// characters at a character's end, and encoded for their place; what was put in is not looked at again.
// nullopt when the result is over alertExpandedUrlLimit (alertExpandedBodyLimit) bytes.
std::optional<std::string> ExpandUrl(std::string_view url, std::string_view title, std::string_view text);
std::optional<std::string> ExpandBody(std::string_view body, std::string_view title, std::string_view text);

enum class AlertUrlFault : std::uint8_t { None, Empty, TooLong, NotHttps, NoHost, UnknownPlaceholder, BadCharacter };

// An address the player wrote: https:// (the scheme in any case), or http:// to 127.0.0.1 or localhost only,
// which are on this computer; a host of letters, digits, '-', '.' and '_', then :port (1 to 65535) if any,
// then '/', '?', '#' or the end; at most alertUrlLimit characters; every brace part of {title} or {text}; no
// space, control character or byte from 0x80 (the player percent-encodes them). The first fault in the order
// Empty, TooLong, NotHttps, BadCharacter, NoHost, UnknownPlaceholder.
AlertUrlFault CheckAlertUrl(std::string_view url);
// A body: at most alertUrlLimit characters of valid UTF-8 without control characters; JSON's own braces are
// free, only a lower-case word in braces is a placeholder, and it must be {title} or {text}. Never NotHttps or
// NoHost.
AlertUrlFault CheckAlertBody(std::string_view body);
// GBK: why the settings notice drops the line, naming "Url", or "Body" for `body`.
Text AlertUrlFaultWords(AlertUrlFault fault, bool body = false);

// An expanded address in the parts WinHTTP takes.
struct AlertAddress {
    bool https = true;
    std::string host;
    std::uint16_t port = 443;  // 443 for https, 80 for http when none is written
    std::string pathAndQuery;  // from '/', which is put in front when the address has none; no #fragment
    friend bool operator==(const AlertAddress&, const AlertAddress&) = default;
};
// nullopt for an address CheckAlertUrl would refuse for its scheme, host, port or characters.
std::optional<AlertAddress> SplitAlertUrl(std::string_view expandedUrl);

struct AlertSend {
    enum class Kind : std::uint8_t {
        Alert,     // send the alert raised
        HeldBack,  // send instead a note that alerts are held back for now
    } kind = Kind::Alert;
    friend bool operator==(const AlertSend&, const AlertSend&) = default;
};

// Which alerts go. A cause ("closed:<table>", "stalled") goes once until it is Over; and never more than
// alertsPerHour alerts in any 60 minutes, the send times counted in a sliding window. The first alert refused
// by that bound gives a HeldBack note in its place, and no other note comes until an alert has gone again. A
// refused alert is not sent for its cause: raised again later, while the cause lasts, it goes once the hour
// has room. So the caller raises a cause each time it looks and finds it still there.
class AlertGate {
public:
    // Nothing when the cause has been sent and is not over, or when refused after the note was given.
    std::vector<AlertSend> Raise(std::string key, std::uint64_t nowMs);
    // The cause is gone: raised again, it goes again.
    void Over(const std::string& key);
    // Every cause over, as at a new play; the hour's sends still count, since the bound is the phone's.
    void Reset();

private:
    std::set<std::string> sent_;       // causes sent and not over
    std::deque<std::uint64_t> times_;  // send times of the last 60 minutes, oldest first
    bool heldBackSaid_ = false;
};

// "No round for N minutes although play ran all that time": a stretch begins when play starts and at each
// round, and ends with play.
class StallWatch {
public:
    void PlayStarted(std::uint64_t nowMs);
    void RoundPlayed(std::uint64_t nowMs);
    void PlayStopped();
    // True once when the stretch has lasted `minutes` (0: never); again only after another round and another
    // whole stretch.
    bool NoRoundDue(std::uint64_t nowMs, std::uint32_t minutes);

private:
    bool playing_ = false, fired_ = false;
    std::uint64_t sinceMs_ = 0;
};

// A condition looked at now and then ("the table not found", "the screen locked"): due once when it has held
// at every look for `forMs`; once it stops holding, it may be due again.
class LastingCondition {
public:
    void Seen(bool holds, std::uint64_t nowMs);
    bool Due(std::uint64_t nowMs, std::uint64_t forMs);

private:
    bool holding_ = false, fired_ = false;
    std::uint64_t sinceMs_ = 0;
};

}  // namespace vesk::automation
