// Menu labels and the order of the tables. Digits compare by their value so that table 10 follows table 9.
#include "automation/core/TableTitles.h"

#include <algorithm>

#include "runtime/core/Gbk.h"

namespace vesk::automation {

namespace {

// Builds the entries of the table menu in a natural order. TableMenuItems sorts the open tables
// with NaturalLess, then lists the default table, the ticked tables that are not open, and the
// other open ones. Labels come from MenuLabel, which shortens through ShortenTitle. Titles are
// handled as GBK, so the loops step by GbkCharWidth to keep pairs whole.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// GBK pairs compare as byte pairs; a digit inside a pair (a trail byte) is never read as a number.
bool NaturalLess(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            std::size_t ie = i, je = j;
            while (ie < a.size() && IsDigit(a[ie])) ++ie;
            while (je < b.size() && IsDigit(b[je])) ++je;
            // Values are compared as digit strings, so a long run cannot overflow an integer. Once
            // leading zeros are gone the longer run is the greater: "10" follows "9" by length,
            // "15" follows "12" by text.
            std::string_view x = a.substr(i, ie - i), y = b.substr(j, je - j);
            while (x.size() > 1 && x.front() == '0') x.remove_prefix(1);
            while (y.size() > 1 && y.front() == '0') y.remove_prefix(1);
            if (x.size() != y.size()) return x.size() < y.size();
            if (x != y) return x < y;
            i = ie;
            j = je;
            continue;
        }
        const std::size_t wa = GbkCharWidth(a, i);
        const std::size_t wb = GbkCharWidth(b, j);
        const std::string_view ca = a.substr(i, wa), cb = b.substr(j, wb);
        if (ca != cb) {
            // Compared unsigned, as GBK lead bytes would be negative in a signed char and sort
            // before ASCII.
            return std::lexicographical_compare(ca.begin(), ca.end(), cb.begin(), cb.end(), [](char l, char r) {
                return static_cast<std::uint8_t>(l) < static_cast<std::uint8_t>(r);
            });
        }
        i += wa;
        j += wb;
    }
    return a.size() - i < b.size() - j;
}

Text MenuLabel(std::string_view title) {
    Text label;
    // Shortened before ampersands are doubled, so the doubling takes no room from the title and a
    // cut cannot split a double.
    const Text shown = ShortenTitle(title, menuTitleLength);
    for (std::size_t i = 0; i < shown.size(); i += GbkCharWidth(shown, i)) {
        if (GbkCharWidth(shown, i) == 2) {
            label += shown.substr(i, 2);
        } else {
            // Windows menus take a single & as the mark of an access key; a doubled one shows as
            // itself.
            if (shown[i] == '&') label += '&';
            label += shown[i];
        }
    }
    return label;
}

}  // namespace

Text ShortenTitle(std::string_view gbk, std::size_t maxCharacters) {
    if (GbkCharacters(gbk) <= maxCharacters) return Text(gbk);
    if (maxCharacters == 0) return {};
    // Cut before the character that would leave no room for the ellipsis.
    std::size_t at = 0;
    // With 8 characters and a limit of 5, four are kept and the ellipsis is the fifth.
    for (std::size_t kept = 0; kept + 1 < maxCharacters && at < gbk.size(); ++kept) {
        at += GbkCharWidth(gbk, at);
    }
    return Text(gbk.substr(0, at)) + "…";
}

std::vector<TableMenuItem> TableMenuItems(std::string_view inUse, std::vector<Text> open) {
    return TableMenuItems(std::vector<Text>{Text(inUse)}, std::move(open));
}

std::vector<TableMenuItem> TableMenuItems(const std::vector<Text>& ticked, std::vector<Text> open) {
    std::sort(open.begin(), open.end(), [](const Text& a, const Text& b) { return NaturalLess(a, b); });
    open.erase(std::unique(open.begin(), open.end()), open.end());
    std::vector<TableMenuItem> items;
    const auto isOpen = [&](std::string_view title) { return std::find(open.begin(), open.end(), title) != open.end(); };
    const auto isTicked = [&](std::string_view title) {
        return std::find(ticked.begin(), ticked.end(), title) != ticked.end();
    };
    items.push_back({Text(defaultTableTitle), MenuLabel(defaultTableTitle) + "（默认）", isTicked(defaultTableTitle),
                     isOpen(defaultTableTitle)});
    for (const Text& title : ticked) {
        // Keeps the default table, or a title ticked twice, from getting a second entry; open
        // tables wait for the loop below.
        const bool listed = std::any_of(items.begin(), items.end(), [&](const TableMenuItem& i) { return i.title == title; });
        if (!listed && !isOpen(title)) items.push_back({title, MenuLabel(title), true, false});
    }
    for (const Text& title : open) {
        if (title == defaultTableTitle) continue;
        items.push_back({title, MenuLabel(title), isTicked(title), true});
    }
    return items;
}

}  // namespace vesk::automation
