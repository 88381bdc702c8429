// Every notice title the tool can show, in one table: the player's guide explains each of them under these
// words, and tests/scripts/check-guide-texts reads the table to hold the guide to it.
#pragma once
#include <cstdint>

#include "automation/core/PlayStatus.h"

namespace vesk::automation {

enum class NoticeKind : std::uint8_t {
    TableNotFound,
    TableClosed,
    TableHidden,
    SpotsOffScreen,
    ProbeOutsideView,
    CoveredByMainWindow,
    CoveredByOtherWindow,
    ClickSkipped,
    HigherRights,
    MaybeHigherRights,
    ScreenLocked,
    SettingsFault,
    SettingsNotSaved,
    SettingsSavedElsewhere,
    NotPinned,
    SkippedCursorMoved,
    SkippedPlayerInput,
    SkippedMenuOpen,
    PlayerBusy,
    NeedPin,
    BackgroundMinimised,
    PictureUnreadable,
    NoEffect,
    SettingsLineDropped,
    TableNotAnswering,
    BackgroundHidden,
    RecordNotWritten,
    LimitReached,
    HotKeyTaken,
    QuietTable,
    NoRoundPlayed,
    AlertSent,
    AlertFailed,
    AlertsHeldBack
};

struct NoticeTitle {
    NoticeKind kind;
    NoticeCause cause;
    // Written in UTF-8 here, compiled to GBK. "%s" stands for the table's title, quoted by the title itself.
    const char* title;
};

extern const NoticeTitle noticeTitles[34];

// A notice of `kind` with its title from the table ("%s" filled with `tableTitle`) and `text`.
Notice MakeNotice(NoticeKind kind, Text text, const Text& tableTitle = {});

}  // namespace vesk::automation
