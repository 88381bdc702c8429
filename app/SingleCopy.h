// One copy of the program per user session: a second start hands over to the copy that runs.
#pragma once

namespace vesk {

// The name of the object that marks a running copy, in the session's own namespace.
constexpr wchar_t singleCopyName[] = L"Local\\VeskAutoPlay";

// True for the first copy in the session, which keeps the mark until it ends. A later copy brings the first
// one's main window to the front, restored if it is minimised, and gets false: it is to end without a window.
bool ClaimSingleCopy();

}  // namespace vesk
