// Fuzz target: ReadTableSettings on any bytes, as a settings file a player or another program left beside
// the tool. A title it accepts is valid text of its encoding, 1 to 255 characters, free of control
// characters, and the file the tool writes for it reads back as the same title. A title may come with the
// fault of a line that was passed over, never with a fault of the whole file.
// Input: the file's bytes.
#include "FuzzExpect.h"
#include "automation/core/TableSettings.h"
#include "automation/core/TableTitles.h"
#include "runtime/core/Gbk.h"
#include "runtime/core/TextFile.h"

using namespace vesk;
using namespace vesk::automation;
using vesk::recognition::fuzz::Expect;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TableSettings read = ReadTableSettings(ByteView(data, size));
    Expect(read.moreTitles.size() == read.moreTitleLines.size(), "every later title has its line");
    if (!read.title) {
        Expect(read.moreTitles.empty(), "no later title without a first");
        return 0;
    }
    const std::string& title = *read.title;
    const bool wholeFile = read.fault == SettingsFault::Unreadable || read.fault == SettingsFault::TooLarge ||
                           read.fault == SettingsFault::NotText;
    Expect(!wholeFile, "a title never comes with a fault of the whole file");
    Expect(read.line >= 1, "a title names its line, or the line passed over");
    Expect(!title.empty(), "a title is not empty");
    for (char c : title) Expect(static_cast<std::uint8_t>(c) >= 0x20 && c != 0x7F, "no control characters");
    if (read.encoding == TextEncoding::Gbk) {
        Expect(IsValidGbk(title), "a GBK title is valid GBK");
        Expect(GbkCharacters(title) <= tableTitleLimit, "at most 255 characters");
    } else {
        Expect(read.encoding == TextEncoding::Utf8, "a title is UTF-8 or GBK");
        Expect(IsValidUtf8(title), "a UTF-8 title is valid UTF-8");
        Expect(Utf16Units(title) <= tableTitleLimit, "at most 255 characters");
        const std::string written = TableSettingsFile(title);
        const TableSettings again = ReadTableSettings(View(written));
        Expect(again.title == title && again.line == 2, "the file written for a title reads back as that title");
    }
    return 0;
}
