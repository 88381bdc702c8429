/*
 * Looks up a notice's cause and title by its kind and joins them with the caller's text into a
 * finished notice. Several kinds can share one cause: TableClosed and TableHidden both come out as
 * TableGone, so code that compares causes treats them as the same trouble. A title that holds "%s"
 * gets the table's title put in when the notice is made. The array's length is written both here
 * and in the header, so a new kind needs its row here and the count raised in both places.
 */
#include "automation/core/NoticeTitles.h"

namespace vesk::automation {

// One line a notice, read by tests/scripts/check-guide-texts: keep each entry on a line of its own.
const NoticeTitle noticeTitles[34] = {
    {NoticeKind::TableNotFound, NoticeCause::TableNotFound, "未找到游戏桌“%s”"},
    {NoticeKind::TableClosed, NoticeCause::TableGone, "游戏桌窗口已关闭"},
    {NoticeKind::TableHidden, NoticeCause::TableGone, "游戏桌窗口被最小化或隐藏"},
    {NoticeKind::SpotsOffScreen, NoticeCause::SpotsOffScreen, "游戏桌的点击点在屏幕之外"},
    {NoticeKind::ProbeOutsideView, NoticeCause::ProbeOutsideView, "游戏桌不在屏幕左上角"},
    {NoticeKind::CoveredByMainWindow, NoticeCause::Covered, "主窗口挡住了游戏桌"},
    {NoticeKind::CoveredByOtherWindow, NoticeCause::Covered, "另一个窗口挡住了游戏桌"},
    {NoticeKind::ClickSkipped, NoticeCause::ClickSkipped, "已跳过点击：另一个窗口挡住了游戏桌"},
    {NoticeKind::HigherRights, NoticeCause::HigherRights, "游戏以更高的权限运行"},
    {NoticeKind::MaybeHigherRights, NoticeCause::HigherRights, "游戏可能以更高的权限运行"},
    {NoticeKind::ScreenLocked, NoticeCause::ScreenLocked, "屏幕已锁定，暂停点击"},
    {NoticeKind::SettingsFault, NoticeCause::Settings, "设置文件有误，已改用默认游戏桌"},
    {NoticeKind::SettingsNotSaved, NoticeCause::Settings, "无法保存游戏桌的选择"},
    {NoticeKind::SettingsSavedElsewhere, NoticeCause::Settings, "游戏桌的选择已保存到应用数据文件夹"},
    {NoticeKind::NotPinned, NoticeCause::ProbeOutsideView, "窗口固定后，检查点不在游戏桌上"},
    {NoticeKind::SkippedCursorMoved, NoticeCause::ClickSkipped, "已跳过点击：鼠标被移开了"},
    {NoticeKind::SkippedPlayerInput, NoticeCause::ClickSkipped, "已跳过点击：你正在使用电脑"},
    {NoticeKind::SkippedMenuOpen, NoticeCause::ClickSkipped, "已跳过点击：本工具的菜单开着"},
    {NoticeKind::PlayerBusy, NoticeCause::PlayerBusy, "你正在使用电脑，暂停点击"},
    {NoticeKind::NeedPin, NoticeCause::NeedPin, "后台挂机前请先点击一次窗口固定"},
    {NoticeKind::BackgroundMinimised, NoticeCause::TableGone, "游戏桌“%s”已最小化"},
    {NoticeKind::PictureUnreadable, NoticeCause::PictureUnreadable, "无法后台读取“%s”"},
    {NoticeKind::NoEffect, NoticeCause::NoEffect, "后台点击可能没有生效"},
    {NoticeKind::SettingsLineDropped, NoticeCause::Settings, "设置文件有一行有误，已跳过这一行"},
    {NoticeKind::TableNotAnswering, NoticeCause::TableHung, "游戏桌“%s”没有响应"},
    {NoticeKind::BackgroundHidden, NoticeCause::TableGone, "游戏桌“%s”被隐藏了"},
    {NoticeKind::RecordNotWritten, NoticeCause::RecordFault, "无法写入记录"},
    {NoticeKind::LimitReached, NoticeCause::PlayLimit, "已达到结束条件，已结束挂机"},
    {NoticeKind::HotKeyTaken, NoticeCause::HotKey, "快捷键已被其他程序占用"},
    {NoticeKind::QuietTable, NoticeCause::QuietTable, "“%s”很久没有一局了"},
    {NoticeKind::NoRoundPlayed, NoticeCause::NoRound, "很久没有点击一局了"},
    {NoticeKind::AlertSent, NoticeCause::Alert, "提醒已发送"},
    {NoticeKind::AlertFailed, NoticeCause::Alert, "提醒发送失败"},
    {NoticeKind::AlertsHeldBack, NoticeCause::Alert, "提醒太多，这一小时余下的先不发"},
};

// Searches from the top and takes the first row of the kind, so a second row for the same kind
// would never be used. `tableTitle` matters only for titles with the marker; the others ignore it.
Notice MakeNotice(NoticeKind kind, Text text, const Text& tableTitle) {
    for (const NoticeTitle& entry : noticeTitles) {
        if (entry.kind != kind) continue;
        // A copy, because the table is const and shared by every notice. Only the first marker is
        // replaced, and the inserted title is not searched again, so a table whose own title
        // contains "%s" is shown unchanged.
        Text title = entry.title;
        // '%' is never a GBK pair's byte (those are 0x40 and up), so the marker cannot be half a character.
        if (const auto at = title.find("%s"); at != Text::npos) title.replace(at, 2, tableTitle);
        return {entry.cause, std::move(title), std::move(text)};
    }
    // Reached only when a kind has no row: the text is still delivered, with an empty title and
    // the Settings cause.
    return {NoticeCause::Settings, {}, std::move(text)};
}

}  // namespace vesk::automation
