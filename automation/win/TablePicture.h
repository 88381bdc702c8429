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

    // What one read found. Blank is the game's doing (the window painted nothing at all); Failed is the
    // tool's or the moment's (no picture could be made, the paint was refused, the window changed size
    // meanwhile), which says nothing of the game.
    struct Result {
        enum class Kind : std::uint8_t { Painted, Blank, Failed } kind = Kind::Failed;
        Color color = 0;
    };
    // Paints the frame of `view` into the picture and answers the colour at `layoutPoint` of the view's client
    // area (the table's own layout pixels). The bitmap is kept from one read to the next while the frame's
    // size stays.
    Result Read(HWND view, Point layoutPoint);
    // Lets the bitmap go (tens of megabytes at 4K) when no more reads will come for a while.
    void Release() { Free(); }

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
