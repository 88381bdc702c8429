// The keys as a player writes them in VeskAutoPlay.ini: the good ones as Windows takes them, the bad ones
// refused, "None" for no key.
#include <gtest/gtest.h>

#include "automation/core/HotKeys.h"

namespace vesk::automation {
namespace {

TEST(HotKeys, EachTextIsTheKeyWindowsTakesOrNone) {
    struct Case {
        const char* text;
        std::optional<std::optional<HotKey>> key;
    };
    using K = std::optional<HotKey>;
    const Case cases[] = {
        {"Ctrl+Alt+S", K(HotKey{modControl | modAlt, 'S'})},
        {" alt + ctrl + s ", K(HotKey{modControl | modAlt, 'S'})},
        {"CONTROL+SHIFT+9", K(HotKey{modControl | modShift, '9'})},
        {"Win+F1", K(HotKey{modWin, 0x70})},
        {"F12", K(HotKey{0, 0x7B})},
        {"Shift+F5", K(HotKey{modShift, 0x74})},
        {"None", K()},
        {" none ", K()},
        // Refused: a character alone or with Shift would be taken from every program the player types in.
        {"S", std::nullopt},
        {"Shift+S", std::nullopt},
        {"Ctrl+Alt", std::nullopt},
        {"Ctrl+Alt+S+D", std::nullopt},
        {"Ctrl+Ctrl+S", std::nullopt},
        {"Ctrl++S", std::nullopt},
        {"Ctrl+Alt+", std::nullopt},
        {"F13", std::nullopt},
        {"F0", std::nullopt},
        {"F01", std::nullopt},
        {"Ctrl+Alt+Space", std::nullopt},
        {"Ctrl+Alt+é", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseHotKey(c.text), c.key);
    }
}

TEST(HotKeys, WrittenBackAsTheDocumentsWriteThem) {
    EXPECT_EQ(HotKeyText(defaultStopKey), "Ctrl+Alt+S");
    EXPECT_EQ(HotKeyText(defaultStartKey), "Ctrl+Alt+A");
    EXPECT_EQ(HotKeyText({modWin | modShift, 0x7B}), "Shift+Win+F12");
    for (const HotKey key : {defaultStopKey, HotKey{modAlt, '7'}, HotKey{0, 0x72}}) {
        EXPECT_EQ(ParseHotKey(HotKeyText(key)), std::optional<std::optional<HotKey>>(key));
    }
}

}  // namespace
}  // namespace vesk::automation
