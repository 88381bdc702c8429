// Test helper: the program copied into a test's own folder with a settings file beside it, and the day file
// of the record it keeps there.
#pragma once
#include <string>

#include "tests/wine/support/TempFolder.h"

namespace vesk::test {

// A copy of the program in `folder`, with `ini` (the file's bytes) as its VeskAutoPlay.ini; empty when the
// copy could not be made.
std::wstring ProgramWithSettings(const TempFolder& folder, const std::string& ini);

// Today's file of the record the program in `folder` keeps: 记录\YYYY-MM-DD.txt.
std::wstring TodaysRecord(const TempFolder& folder);

}  // namespace vesk::test
