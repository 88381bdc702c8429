// A stand-in for the table of GDI and window calls: it passes every call on to Windows, except that it fails
// the Nth call that can fail, and it keeps count of the objects made and released.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace vesk::test {

class FailingGdi {
public:
    // Puts itself into the table until it is destroyed. `failAt` counts from 1; 0 lets every call through.
    explicit FailingGdi(int failAt = 0);
    // Fails the first call of this name, e.g. "CreateFontIndirectW".
    explicit FailingGdi(const std::string& failName);
    ~FailingGdi();
    FailingGdi(const FailingGdi&) = delete;
    FailingGdi& operator=(const FailingGdi&) = delete;

    // Calls that could have failed so far (releases and selecting back a previous object cannot).
    int Calls() const;
    // The name of the call that was made to fail, empty while none was.
    std::string Failed() const;
    // DCs, bitmaps, fonts and windows made, and those of them released; a child window is released with
    // its parent.
    int Made() const;
    int Released() const;
    // Every call by name, in order; a failed one is marked with a "!".
    std::vector<std::string> Log() const;
    // Releases of what is not held, objects deleted while selected into a DC, DCs deleted with an object of
    // ours still selected.
    std::vector<std::string> Problems() const;
    std::vector<HWND> Windows() const;
};

}  // namespace vesk::test
