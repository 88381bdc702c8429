// The main window as data. Texts are written in UTF-8 here and compiled to GBK. The contact account comes
// from the build (VESK_CONTACT_ACCOUNT).
#include "app/MainForm.h"

#include "app/resources/resource.h"
#include "contact.h"
#include "automation/win/Play.h"

namespace vesk {

FormDescription MainFormDescription(automation::Play& play) {
    FormDescription form;
    form.caption = "Vesk棋牌挂机辅助V1.0   永久免费";
    form.outerWidth = 379;
    form.outerHeight = 473;
    const Text instructions =
        "说明：\r\n"
        "1、本工具永久免费使用。\r\n"
        "2、本工具请勿用于非法用途。\r\n"
        "3、本辅助适用于Vesk棋牌百人牛牛辅助。\r\n"
        "4、使用方法：登录游戏，点击窗口固定，进入百人牛牛，然后点击挂机即可。\r\n"
        "5、有不懂的可以加我微信，同时免费制作各类棋牌辅助，网页游戏辅助等，根据大家的需求，"
        "选择需求量大的进行编写，如您有需求，请加作者微信，微信号：" VESK_CONTACT_ACCOUNT;
    form.controls = {
        {ControlKind::Label, "标签2", 112, 248, 144, 24, "扫二维码加作者微信", true},
        {ControlKind::PictureBox, "图片框1", 108, 280, 152, 136, "", false, IDR_PICTURE},
        {ControlKind::Label, "标签1", 8, 65, 360, 170, instructions},
        {ControlKind::Button, "按钮3", 23, 9, 88, 40, "窗口固定"},
        {ControlKind::Timer, "时钟1", 288, 64, 64, 32, "", false, 0, 0},
        {ControlKind::Button, "按钮2", 272, 8, 88, 40, "结束挂机"},
        {ControlKind::Button, "按钮1", 144, 8, 88, 40, "开始挂机"},
    };
    form.bindings = {
        {"按钮3", [&play] { play.Pin(); }},
        {"按钮1", [&play] { play.Start(); }},
        {"按钮2", [&play] { play.Stop(); }},
        {"时钟1", [&play] { play.OnTick(); }},
    };
    form.modalLoop = [&play](bool entered) { entered ? play.EnterModalLoop() : play.ExitModalLoop(); };
    // The check timer goes with the window: the play must not reach it after that.
    form.destroyed = [&play] { play.AttachTimer(nullptr); };
    return form;
}

}  // namespace vesk
