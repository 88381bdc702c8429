// A table's own picture, as its window paints it for PrintWindow: what background play reads its probe from,
// whatever lies over the table on the screen.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>

#include "automation/core/Timeline.h"

namespace vesk::automation {

class TablePicture {
public:
    TablePicture() = default;
    ~TablePicture();
    TablePicture(const TablePicture&) = delete;
    TablePicture& operator=(const TablePicture&) = delete;

    // Paints the frame of `view` into the picture and answers the colour at `layoutPoint` of the view's client
    // area (the table's own layout pixels); none when the window painted nothing at all, or no picture could
    // be made. The bitmap is kept from one read to the next while the frame's size stays.
    std::optional<Color> Read(HWND view, Point layoutPoint);

private:
    bool Fit(HDC screen, int width, int height);
    void Free();

    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    std::uint32_t* bits_ = nullptr;
    int width_ = 0, height_ = 0;
};

// PW_RENDERFULLCONTENT where this Windows has it (8.1 on), so that a picture drawn by the graphics card is in
// it too; 0 on Windows 7 and 8, where plain PrintWindow is all there is.
UINT PrintWindowFlags();

}  // namespace vesk::automation
