// A folder of a test's own under the temporary folder, its name in Chinese, removed with all it holds (the
// program copied there writes its settings and its record beside itself).
#pragma once
#include <string>

namespace vesk::test {

class TempFolder {
public:
    explicit TempFolder(const std::wstring& name);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::wstring& Path() const { return path_; }
    std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
};

}  // namespace vesk::test
