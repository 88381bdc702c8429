// Wine's configured DPI for the programs a test starts, and this test program run again as such a program.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

namespace vesk::test {

// Sets HKCU\Control Panel\Desktop\LogPixels, which Wine reads when a program starts, and puts back what was
// there (or removes it) when it goes, so that the other tests of the prefix see the DPI they always saw.
class LogPixelsSetting {
public:
    explicit LogPixelsSetting(DWORD dpi);
    ~LogPixelsSetting();
    LogPixelsSetting(const LogPixelsSetting&) = delete;
    LogPixelsSetting& operator=(const LogPixelsSetting&) = delete;
    bool Applied() const { return applied_; }

private:
    bool applied_ = false;
    std::optional<DWORD> previous_;
};

// The DPI a parent test started this program for (its own tests skip without one).
std::optional<DWORD> DpiOfThisRun();
// Runs this test program with `gtestFilter`, telling it `dpi`; its exit code, or nothing if it hung.
std::optional<DWORD> RunThisProgramAt(DWORD dpi, const std::wstring& gtestFilter, DWORD ms = 60000);

}  // namespace vesk::test
