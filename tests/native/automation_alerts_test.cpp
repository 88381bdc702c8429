// Alerts to the player's phone: the title and text put into the player's address or body, encoded for their
// place and cut to size; the address checked as the player wrote it and split for the sender; and in virtual
// time, which alerts go: once per cause, six an hour, a stretch without rounds, a condition that lasts.
// The texts are UTF-8, so they are spelt in \x escapes: a Chinese literal here would be GBK.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/core/Alerts.h"
#include "runtime/core/Gbk.h"

namespace vesk::automation {
namespace {

const std::string zhong = "\xE4\xB8\xAD";       // 中, three bytes
const std::string grin = "\xF0\x9F\x98\x80";    // U+1F600, four bytes, outside the BMP
const std::string closedTitle = "\xE6\xB8\xB8\xE6\x88\x8F\xE6\xA1\x8C\xE5\xB7\xB2\xE5\x85\xB3\xE9\x97\xAD";  // 游戏桌已关闭
// Three tests share this address: it is filled in, checked as the player wrote it and split for
// the sender. Changing its host, its path or the order of its placeholders changes the literal
// results that the first and last of them expect.
const std::string serverChan = "https://sctapi.ftqq.com/SCT123KEY.send?title={title}&desp={text}";

// Joins whole copies of s, so the copies of a several-byte character are counted in characters:
// Repeat(zhong, 2001) is 2001 characters but 6003 bytes. With n = 0 the result is empty.
std::string Repeat(const std::string& s, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

// The encoder works byte by byte and does not ask whether the bytes form valid UTF-8, so \xFF\xC3(
// becomes %FF%C3%28. A space must come out as %20 and not as +, and the hex digits are upper case.
TEST(Alerts, UrlEncodeKeepsOnlyTheUnreservedCharacters) {
    // The row with the null byte gives its length to the constructor. Built from the bare literal,
    // the string would end at the null and the row would test an empty input.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"AZaz09-_.~", "AZaz09-_.~"},
        {"a b+c&d=e/f?g#h%", "a%20b%2Bc%26d%3De%2Ff%3Fg%23h%25"},
        {"{title}", "%7Btitle%7D"},
        {"line\r\nnext\t", "line%0D%0Anext%09"},
        {std::string("\0\x7F", 2), "%00%7F"},
        {zhong, "%E4%B8%AD"},
        {grin, "%F0%9F%98%80"},
        {"\xFF\xC3(", "%FF%C3%28"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(UrlEncode(in), out) << in;
}

TEST(Alerts, JsonEscapeAlwaysGivesAValidJsonString) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"C:\\games\\", "C:\\\\games\\\\"},
        {"\b\f\n\r\t", "\\b\\f\\n\\r\\t"},
        {std::string("\0\x01\x1F\x7F", 4), "\\u0000\\u0001\\u001F\\u007F"},
        {"a/b <c> {title}", "a/b <c> {title}"},
        {zhong + grin + "\xC3\xA9", zhong + grin + "\xC3\xA9"},
        {"\xFF", "\\uFFFD"},
        {"a\xC3(", "a\\uFFFD("},
        {"\xF0\x9F\x98", "\\uFFFD\\uFFFD\\uFFFD"},                 // a four-byte character cut short
        {"\xC0\xAF", "\\uFFFD\\uFFFD"},                            // an overlong '/'
        {"\xED\xA0\x80", "\\uFFFD\\uFFFD\\uFFFD"},                 // a surrogate
        {"\xF4\x90\x80\x80", "\\uFFFD\\uFFFD\\uFFFD\\uFFFD"},      // above U+10FFFF
        {"\x80" + zhong, "\\uFFFD" + zhong},                       // a stray continuation byte
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(JsonEscape(in), out) << in;
}

TEST(Alerts, PlaceholdersTakeTheTitleAndTextEncodedForTheirPlace) {
    struct Case {
        const char* name;
        bool body;
        std::string tmpl, title, text, expanded;
    };
    // The two rows that put {text} in as a title guard a single pass over the template. In an
    // address the braces of the title become %7B and %7D, so a second pass would find nothing to
    // replace. In a body the braces stay as they are, and there only the single pass keeps the
    // title {text} from turning into the text.
    const Case cases[] = {
        {"ServerChan", false, serverChan, closedTitle, "a b&c",
         "https://sctapi.ftqq.com/SCT123KEY.send?title=%E6%B8%B8%E6%88%8F%E6%A1%8C%E5%B7%B2%E5%85%B3%E9%97%AD"
         "&desp=a%20b%26c"},
        {"each placeholder as often as written", false, "https://h/{text}/{title}/{text}", "T", "x", "https://h/x/T/x"},
        {"none: the address as it is", false, "https://h/ping", "T", "x", "https://h/ping"},
        {"what was put in is not expanded again", false, "https://h/?a={title}", "{text}", "x",
         "https://h/?a=%7Btext%7D"},
        {"a body's JSON", true, "{\"msgtype\":\"text\",\"text\":{\"content\":\"{title}\\n{text}\"}}",
         "say \"" + zhong + "\"", "a\\b\nc" + grin,
         "{\"msgtype\":\"text\",\"text\":{\"content\":\"say \\\"" + zhong + "\\\"\\na\\\\b\\nc" + grin + "\"}}"},
        {"in a body too, what was put in stays", true, "[\"{title}\",\"{text}\"]", "{text}", "\xFF",
         "[\"{text}\",\"\\uFFFD\"]"},
        {"other braces of a body are its own", true, "{\"a\":{},\"b\":\"{Title} {titles}\"}", "T", "x",
         "{\"a\":{},\"b\":\"{Title} {titles}\"}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both functions give an optional string. A refused expansion is empty and so differs from
        // the expected string, which makes it a failure here without a check of its own.
        EXPECT_EQ(c.body ? ExpandBody(c.tmpl, c.title, c.text) : ExpandUrl(c.tmpl, c.title, c.text), c.expanded);
    }
}

// Each text is cut to 2000 characters, never inside one, before it is encoded.
TEST(Alerts, TitleAndTextAreCutTo2000CharactersAtACharactersEnd) {
    // The two lengths put the next character just before and just after the cut: after 1999
    // letters a four-byte character is the 2000th and stays, after 2000 letters it is the 2001st
    // and goes.
    const std::string a1999(1999, 'a'), a2000(2000, 'a');
    struct Case {
        const char* name;
        std::string text, kept;
    };
    const Case cases[] = {
        {"2000 characters whole", a2000, a2000},
        {"the 2001st goes", a2000 + "b", a2000},
        {"a four-byte 2000th character kept whole", a1999 + grin + "b", a1999 + grin},
        {"a four-byte 2001st character goes whole", a2000 + grin, a2000},
        {"characters, not bytes", Repeat(zhong, 2001), Repeat(zhong, 2000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The title and the text go through the same rows because each has its own cut at the same
        // length. The other argument is empty and its placeholder is absent, so the result is one
        // piece alone.
        EXPECT_EQ(ExpandBody("{text}", "", c.text), c.kept);
        EXPECT_EQ(ExpandBody("{title}", c.text, ""), c.kept);
        // 2000 Chinese characters are 18000 bytes in an address: over its limit.
        const std::string encoded = UrlEncode(c.kept);
        // The expected value depends on the encoded length. 1999 letters and the four-byte
        // character make 1999 + 12 = 2011 bytes and fit, while 2000 Chinese characters at nine
        // bytes each do not, and then the whole expansion is refused rather than shortened.
        EXPECT_EQ(ExpandUrl("{text}", "", c.text),
                  encoded.size() <= alertExpandedUrlLimit ? std::optional<std::string>(encoded) : std::nullopt);
    }
    // A byte that is no UTF-8 counts as a character of its own.
    EXPECT_EQ(ExpandBody("{text}", "", std::string(2001, '\xFF')), Repeat("\\uFFFD", 2000));
}

TEST(Alerts, AnExpansionOverItsLimitIsRefused) {
    const std::string prefix = "https://h/";  // 10 bytes
    const std::string text(2000, 'a');
    const std::string url = prefix + "{title}{text}{text}{text}";
    // 10 bytes of prefix, 1990 of title and three texts of 2000 make 8000, exactly the limit, so
    // reaching it is still allowed. A refused expansion counts as size 0 here and stops the test,
    // because the next line means nothing unless this length fits.
    ASSERT_EQ(ExpandUrl(url, std::string(1990, 't'), text).value_or("").size(), alertExpandedUrlLimit);
    EXPECT_FALSE(ExpandUrl(url, std::string(1991, 't'), text)) << "one byte over";
    // The cut comes first: one long text cannot make a single placeholder too long.
    EXPECT_TRUE(ExpandUrl(prefix + "{text}", "", std::string(100000, 'a')));
    // A control character is six bytes in JSON: five texts of 2000 fit in a body, six do not.
    const std::string controls(2000, '\x01');
    // Five texts come to 5 * 2000 * 6 = 60000 bytes and six to 72000, so the limit of a body lies
    // between the two. The length is measured after escaping: unescaped, six texts would be only
    // 12000 bytes.
    EXPECT_TRUE(ExpandBody(Repeat("{text}", 5), "", controls));
    EXPECT_FALSE(ExpandBody(Repeat("{text}", 6), "", controls));
}

TEST(Alerts, AddressesAreCheckedAsThePlayerWroteThem) {
    using F = AlertUrlFault;
    // The prefix has 10 bytes, so the whole address is exactly alertUrlLimit long. One more x then
    // makes the shortest address that is too long.
    const std::string longest = "https://h/" + std::string(alertUrlLimit - 10, 'x');
    const std::pair<std::string, F> cases[] = {
        {serverChan, F::None},
        {"HTTPS://Example.COM", F::None},
        {"https://h", F::None},
        {"https://a-b_c.d:8443/p%20q?x={text}#top", F::None},
        {"https://h:65535?t={title}", F::None},
        {"http://127.0.0.1:8080/hook?t={title}", F::None},
        {"http://localhost", F::None},
        {"Http://LocalHost/", F::None},
        {"http://localhost?t={text}", F::None},
        {longest, F::None},
        {"", F::Empty},
        {longest + "x", F::TooLong},
        {"https://h/" + Repeat(zhong, alertUrlLimit), F::TooLong},
        {"ftp://h/", F::NotHttps},
        {"https:/h", F::NotHttps},
        {"//h/x", F::NotHttps},
        {" https://h", F::NotHttps},
        {"http://example.com/", F::NotHttps},
        {"http://localhost.example.com/", F::NotHttps},
        {"http://127.0.0.1.example.com/", F::NotHttps},
        {"http://127.0.0.1@example.com/", F::NotHttps},
        {"http://127.0.0.2/", F::NotHttps},
        {"http://", F::NotHttps},
        {"http://example.com/a b", F::NotHttps},
        {"https://", F::NoHost},
        {"https:///path", F::NoHost},
        {"https://?q", F::NoHost},
        {"https://h:", F::NoHost},
        {"https://h:0/", F::NoHost},
        {"https://h:65536/", F::NoHost},
        {"https://h:8a/", F::NoHost},
        {"https://h:000443/", F::NoHost},
        {"http://localhost:x/", F::NoHost},
        {"https://user:pw@h/", F::NoHost},
        {"https://[::1]/", F::NoHost},
        {"https://{title}.example.com/", F::NoHost},
        {"https://h/a b", F::BadCharacter},
        {"https://h/?t=" + zhong, F::BadCharacter},
        {"https://h/\t", F::BadCharacter},
        {"https://h/\x7F", F::BadCharacter},
        {"https://a b/", F::BadCharacter},
        {"https://h/?t={Title}", F::UnknownPlaceholder},
        {"https://h/?t={titles}", F::UnknownPlaceholder},
        {"https://h/?t={title", F::UnknownPlaceholder},
        {"https://h/?t=}", F::UnknownPlaceholder},
        {"https://h/?t={}", F::UnknownPlaceholder},
        {"https://h/?t={{title}}", F::UnknownPlaceholder},
    };
    for (const auto& [url, fault] : cases) EXPECT_EQ(CheckAlertUrl(url), fault) << url;
}

TEST(Alerts, BodiesMayHoldJsonBracesAndOnlyKnownPlaceholders) {
    using F = AlertUrlFault;
    // Braces around lower-case letters alone are taken for a placeholder, so {titel} is a fault,
    // while {Title}, {t1}, { title } and {} are left to the JSON. The length is counted in
    // characters: alertUrlLimit Chinese characters are three times as many bytes and still pass. A
    // raw tab is refused, although the two characters \n written in the template are fine.
    const std::pair<std::string, F> cases[] = {
        {"{\"msgtype\":\"text\",\"text\":{\"content\":\"{title}\\n{text}\"}}", F::None},
        {"{}", F::None},
        {"{\"a\":{\"b\":[1,{}]}}", F::None},
        {"{ title } {Title} {t1} {", F::None},
        {"{\"t\":\"" + zhong + grin + "\"}", F::None},
        {Repeat(zhong, alertUrlLimit), F::None},
        {"", F::Empty},
        {Repeat(zhong, alertUrlLimit + 1), F::TooLong},
        {"{\"t\":\"{titel}\"}", F::UnknownPlaceholder},
        {"{\"t\":\"{title}{desp}\"}", F::UnknownPlaceholder},
        {"{\"a\":\t1}", F::BadCharacter},
        {"{\"a\":\"\xD6\xD0\"}", F::BadCharacter},  // 中 in GBK
        {"{\"a\":\"\x7F\"}", F::BadCharacter},
    };
    for (const auto& [body, fault] : cases) EXPECT_EQ(CheckAlertBody(body), fault) << body;
}

TEST(Alerts, EachFaultSaysWhyForUrlOrBody) {
    using F = AlertUrlFault;
    EXPECT_EQ(AlertUrlFaultWords(F::None), "");
    EXPECT_EQ(AlertUrlFaultWords(F::NotHttps), "Url 必须以 https:// 开头（只有 127.0.0.1 和 localhost 可以用 http://）");
    EXPECT_EQ(AlertUrlFaultWords(F::UnknownPlaceholder, true), "Body 里只能用 {title} 和 {text} 两个占位符");
    EXPECT_EQ(AlertUrlFaultWords(F::BadCharacter), "Url 里有空格、控制字符或汉字，请先做 URL 编码");
    EXPECT_NE(AlertUrlFaultWords(F::BadCharacter, true).find("UTF-8"), Text::npos) << "a body may hold Chinese";
    // None is left out of this list because its words are empty and could not begin with the name
    // of a setting.
    for (F fault : {F::Empty, F::TooLong, F::NotHttps, F::NoHost, F::UnknownPlaceholder, F::BadCharacter}) {
        for (bool body : {false, true}) {
            const Text words = AlertUrlFaultWords(fault, body);
            // A find result of 0 means that the words start with the setting's name. The space
            // after it belongs to the check.
            EXPECT_EQ(words.find(body ? "Body " : "Url "), 0u) << words;
            EXPECT_LE(GbkCharacters(words), 70u) << words;
        }
    }
}

TEST(Alerts, AnAddressSplitsIntoTheSendersParts) {
    const std::pair<std::string, std::optional<AlertAddress>> cases[] = {
        {"https://sctapi.ftqq.com/KEY.send?title=a", AlertAddress{true, "sctapi.ftqq.com", 443, "/KEY.send?title=a"}},
        {"https://h", AlertAddress{true, "h", 443, "/"}},
        {"https://h?x=1", AlertAddress{true, "h", 443, "/?x=1"}},
        {"HTTPS://Example.COM:8443/p#frag", AlertAddress{true, "Example.COM", 8443, "/p"}},
        {"https://h/#", AlertAddress{true, "h", 443, "/"}},
        {"https://h#top", AlertAddress{true, "h", 443, "/"}},
        {"http://localhost", AlertAddress{false, "localhost", 80, "/"}},
        {"http://127.0.0.1:9000/hook?t=%20", AlertAddress{false, "127.0.0.1", 9000, "/hook?t=%20"}},
        {"http://example.com/", std::nullopt},
        {"ftp://h/", std::nullopt},
        {"https://", std::nullopt},
        {"https://h:0/", std::nullopt},
        {"https://h/a b", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [url, address] : cases) EXPECT_EQ(SplitAlertUrl(url), address) << url;
    // What the sender gets for the player's address with a notice put in.
    const auto expanded = ExpandUrl(serverChan, closedTitle, "a b");
    // Both optionals are asserted before they are read: a refused expansion has nothing to split,
    // and a refused split has no host to compare.
    ASSERT_TRUE(expanded);
    const auto address = SplitAlertUrl(*expanded);
    ASSERT_TRUE(address);
    EXPECT_EQ(address->host, "sctapi.ftqq.com");
    EXPECT_EQ(address->pathAndQuery, "/SCT123KEY.send?title=" + UrlEncode(closedTitle) + "&desp=a%20b");
}

constexpr std::uint64_t minute = 60'000;
using K = AlertSend::Kind;

// Reduces what the gate returns to the kinds in their order, so the gate tests compare decisions
// and do not depend on what else a send carries.
std::vector<K> Kinds(const std::vector<AlertSend>& sends) {
    std::vector<K> kinds;
    for (const AlertSend& s : sends) kinds.push_back(s.kind);
    return kinds;
}

const std::vector<K> sent = {K::Alert}, heldBack = {K::HeldBack}, nothing = {};

TEST(AlertGate, ACauseGoesOnceUntilItIsOver) {
    AlertGate gate;
    EXPECT_EQ(Kinds(gate.Raise("closed:a", 0)), sent);
    EXPECT_EQ(Kinds(gate.Raise("closed:a", minute)), nothing) << "still closed: told already";
    EXPECT_EQ(Kinds(gate.Raise("closed:b", minute)), sent) << "another table is another cause";
    // Ending a cause that was not raised must leave closed:a as told. The next line would give a
    // second alert if the call cleared more than its own key.
    gate.Over("closed:x");  // never raised: nothing changes
    EXPECT_EQ(Kinds(gate.Raise("closed:a", 2 * minute)), nothing);
    gate.Over("closed:a");
    EXPECT_EQ(Kinds(gate.Raise("closed:a", 3 * minute)), sent) << "closed again after it was open";
    EXPECT_EQ(Kinds(gate.Raise("closed:b", 3 * minute)), nothing);
    // closed:b was told and is not over, so only the reset can let it go again. Four alerts are
    // sent in this test, which keeps the bound of six out of the result.
    gate.Reset();
    EXPECT_EQ(Kinds(gate.Raise("closed:b", 4 * minute)), sent) << "a new play";
}

TEST(AlertGate, SixAnHourThenOneNoteUntilAnAlertGoesAgain) {
    AlertGate gate;
    for (int i = 0; i < 6; ++i) {
        // One send a minute, at minutes 0 to 5, gives each send its own moment of ageing out. The
        // lines below rely on this when they free one place at a time.
        EXPECT_EQ(Kinds(gate.Raise("c" + std::to_string(i), i * minute)), sent) << i;
    }
    EXPECT_EQ(Kinds(gate.Raise("g", 6 * minute)), heldBack) << "the seventh: a note in its place";
    EXPECT_EQ(Kinds(gate.Raise("h", 7 * minute)), nothing) << "one note is enough";
    EXPECT_EQ(Kinds(gate.Raise("g", 59 * minute)), nothing) << "refused, not sent: raised again, still no room";
    EXPECT_EQ(Kinds(gate.Raise("g", 60 * minute - 1)), nothing) << "the first send is not yet an hour old";
    // Sixty minutes after the first send there is room for one: the refused cause goes now.
    EXPECT_EQ(Kinds(gate.Raise("g", 60 * minute)), sent);
    EXPECT_EQ(Kinds(gate.Raise("g", 60 * minute)), nothing) << "now it has been sent";
    // One millisecond after g went, the sends of minutes 1 to 5 and of minute 60 are all younger
    // than an hour: six, so h is held back. Because g was an alert, a new note is due.
    EXPECT_EQ(Kinds(gate.Raise("h", 60 * minute + 1)), heldBack) << "an alert went since the last note";
    // The send of minute 1 is now exactly an hour old and frees a place. The notes at minute 6 and
    // just after minute 60 take no place in the count, otherwise there would be no room here.
    EXPECT_EQ(Kinds(gate.Raise("h", 61 * minute)), sent) << "the second send has aged out";
    // Long quiet: the whole hour is free again.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Kinds(gate.Raise("d" + std::to_string(i), 200 * minute)), sent) << i;
    EXPECT_EQ(Kinds(gate.Raise("d6", 200 * minute)), heldBack);
}

// A new play does not free the phone from the bound.
TEST(AlertGate, ResetForgetsTheCausesButNotTheHoursSends) {
    AlertGate gate;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Kinds(gate.Raise("c" + std::to_string(i), 0)), sent);
    EXPECT_EQ(Kinds(gate.Raise("x", 1)), heldBack);
    gate.Reset();
    // An empty answer alone does not show why c0 stays silent: it could still count as told. The
    // line after it decides that, because a cause remembered as told would stay silent when the
    // hour has passed as well.
    EXPECT_EQ(Kinds(gate.Raise("c0", 2)), nothing) << "no room, and the note was given";
    EXPECT_EQ(Kinds(gate.Raise("c0", 60 * minute)), sent) << "forgotten as sent: it goes when there is room";
}

TEST(StallWatch, NoRoundForTheWholeStretchFiresOnce) {
    StallWatch watch;
    // The first argument is a time in milliseconds and the second a stretch in minutes. Before
    // play starts there is no moment to measure from, so even a late time is not due.
    EXPECT_FALSE(watch.NoRoundDue(100 * minute, 30)) << "not playing";
    watch.PlayStarted(0);
    EXPECT_FALSE(watch.NoRoundDue(30 * minute - 1, 30));
    EXPECT_TRUE(watch.NoRoundDue(30 * minute, 30)) << "thirty minutes since play started";
    EXPECT_FALSE(watch.NoRoundDue(31 * minute, 30)) << "once";
    EXPECT_FALSE(watch.NoRoundDue(90 * minute, 30)) << "another stretch needs a round first";
    watch.RoundPlayed(100 * minute);
    EXPECT_FALSE(watch.NoRoundDue(129 * minute, 30));
    EXPECT_TRUE(watch.NoRoundDue(130 * minute, 30));
    watch.RoundPlayed(131 * minute);
    // The round at minute 131 armed the watch again and 869 minutes have passed, so only the
    // setting of 0 keeps it quiet.
    EXPECT_FALSE(watch.NoRoundDue(1000 * minute, 0)) << "0: never";
    watch.PlayStopped();
    EXPECT_FALSE(watch.NoRoundDue(2000 * minute, 30)) << "stopped play is no stall";
    // Play ran only part of the time: the stretch begins again with play.
    watch.PlayStarted(2000 * minute);
    // Counted from the last round at minute 131, this would be long overdue. It is quiet because
    // starting play moved the beginning of the stretch to minute 2000.
    EXPECT_FALSE(watch.NoRoundDue(2029 * minute, 30));
    EXPECT_TRUE(watch.NoRoundDue(2030 * minute, 30));
}

TEST(StallWatch, RoundsKeepItQuiet) {
    StallWatch watch;
    watch.PlayStarted(0);
    for (std::uint64_t t = 10 * minute; t <= 600 * minute; t += 10 * minute) {
        watch.RoundPlayed(t);
        // Asked 29 minutes after each round, one short of the stretch. If a round failed to move
        // the beginning, the second pass would already ask at minute 49, 39 minutes after the
        // first round, and fail.
        EXPECT_FALSE(watch.NoRoundDue(t + 29 * minute, 30)) << t;
    }
}

TEST(LastingCondition, DueOnceWhenItHeldAtEveryLookForTheWholeTime) {
    constexpr std::uint64_t forMs = minute;
    LastingCondition c;
    EXPECT_FALSE(c.Due(10 * minute, forMs)) << "never seen";
    c.Seen(true, 0);
    c.Seen(true, 30'000);  // seen again: the time counts from the first
    EXPECT_FALSE(c.Due(forMs - 1, forMs));
    // Due at 60 seconds and not at 90: the second look at 30 seconds did not move the beginning.
    EXPECT_TRUE(c.Due(forMs, forMs));
    c.Seen(true, 2 * minute);
    EXPECT_FALSE(c.Due(3 * minute, forMs)) << "once";
    c.Seen(false, 4 * minute);
    EXPECT_FALSE(c.Due(5 * minute, forMs));
    // A break starts it afresh, and once it stopped holding it may be due again.
    c.Seen(true, 6 * minute);
    c.Seen(false, 6 * minute + 50'000);
    c.Seen(true, 6 * minute + 55'000);
    // The break at 6:50 moved the beginning to 6:55, so only five seconds have passed at 7:00.
    // Counted from 6:00 the condition would be due here; it becomes due at 7:55.
    EXPECT_FALSE(c.Due(7 * minute, forMs));
    EXPECT_TRUE(c.Due(7 * minute + 55'000, forMs));
    // Ten minutes of a locked screen, the same way.
    LastingCondition locked;
    locked.Seen(true, 0);
    EXPECT_FALSE(locked.Due(10 * minute - 1, 10 * minute));
    EXPECT_TRUE(locked.Due(10 * minute, 10 * minute));
}

}  // namespace
}  // namespace vesk::automation
