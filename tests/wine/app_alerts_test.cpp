// Alerts to the player's phone, against a small HTTP server of the test's own on 127.0.0.1: the program itself
// when the table closes and for 测试提醒, and the sender's answers to a server that fails, never answers or is
// not there.
// Winsock's header before windows.h's.
#include "tests/wine/support/LocalHttpServer.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <winhttp.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Alerter.h"
#include "harness/StandinTable.h"
#include "harness/ToolProcess.h"
#include "harness/ToolTray.h"
#include "harness/WineTest.h"
#include "runtime/win/TextConvert.h"
#include "tests/wine/support/ProgramCopy.h"
#include "tests/wine/support/TempFolder.h"

namespace vesk::test {
namespace {

DWORD Slack(std::int64_t ms) { return static_cast<DWORD>(TimeSlack(ms)); }

std::string Address(const LocalHttpServer& server, const char* rest) {
    return "http://127.0.0.1:" + std::to_string(server.Port()) + rest;
}

// The notice's title and text as the tray's window holds them, in UTF-8.
struct Shown {
    std::string title, text;
};
Shown LastNoticeOf(const ToolTray& tray) {
    const std::wstring notice = tray.LastNotice();
    const std::size_t first = notice.find(L'\n'), second = notice.find(L'\n', first + 1);
    if (first == std::wstring::npos || second == std::wstring::npos) return {};
    return {Utf8FromWide(notice.substr(first + 1, second - first - 1)), Utf8FromWide(notice.substr(second + 1))};
}

// The table closed while playing: at once one GET whose title and text are the notice's, decoded right.
TEST(Alerts, TheTableClosedWhilePlayingIsOneGetWithTheNoticesWords) {
    LocalHttpServer server(LocalHttpServer::Answer::Ok);
    ASSERT_TRUE(server.Ready());
    TempFolder folder(L"提醒关桌");
    const std::wstring program = ProgramWithSettings(
        folder, "[Alerts]\r\nUrl=" + Address(server, "/push?title={title}&text={text}") + "\r\n");
    ASSERT_FALSE(program.empty());
    auto standin = std::make_unique<StandinTable>(Pinned(true));
    ASSERT_TRUE(standin->Ready());
    ToolProcess tool(program);
    ASSERT_TRUE(tool.Ready());
    ToolTray tray(tool);
    const std::uint64_t start = tool.PressStart();
    // A round played: the tool has seen the table, so that its going is a table closed, not one never found
    // (which calls only after a minute).
    ASSERT_TRUE(WaitUntil([&] { return ClicksSince(*standin, start).size() >= 2; }, Slack(8000)));
    ASSERT_TRUE(standin->Quit());
    ASSERT_TRUE(WaitUntil([&] { return !server.Requests().empty(); }, Slack(10000))) << "no request";
    PumpFor(Slack(1000));
    const std::vector<HttpRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(QueryValue(requests[0].target, "title"), Utf8FromWide(L"游戏桌窗口已关闭"));
    const Shown shown = LastNoticeOf(tray);
    EXPECT_EQ(QueryValue(requests[0].target, "text"), shown.text) << "the notice's own text";
    EXPECT_NE(shown.text.find(Utf8FromWide(L"游戏桌")), std::string::npos);
    tool.PressStop();
    tool.Close();
    ASSERT_EQ(tool.Wait(5000), 0u);
}

// With Body=, a POST of JSON whose strings hold the texts, escaped where they must be.
TEST(Alerts, ABodyMakesItAPostOfJson) {
    LocalHttpServer server(LocalHttpServer::Answer::Ok);
    ASSERT_TRUE(server.Ready());
    TempFolder folder(L"提醒POST");
    const std::wstring program = ProgramWithSettings(
        folder, "[Alerts]\r\nUrl=" + Address(server, "/robot") +
                    "\r\nBody={\"msgtype\":\"text\",\"text\":{\"content\":\"{title}\\n{text}\"}}\r\n");
    ASSERT_FALSE(program.empty());
    ToolProcess tool(program);
    ASSERT_TRUE(tool.Ready());
    ToolTray tray(tool);
    ASSERT_TRUE(tray.TestAlert());
    ASSERT_TRUE(WaitUntil([&] { return !server.Requests().empty(); }, Slack(10000)));
    const HttpRequest request = server.Requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/robot");
    EXPECT_NE(request.headers.find("Content-Type: application/json"), std::string::npos) << request.headers;
    EXPECT_EQ(request.body.rfind("{\"msgtype\":\"text\",\"text\":{\"content\":\"", 0), 0u) << request.body;
    EXPECT_NE(request.body.find(Utf8FromWide(L"测试提醒")), std::string::npos) << request.body;
    EXPECT_EQ(request.body.find('\n'), std::string::npos) << "a newline stays escaped: " << request.body;
    EXPECT_EQ(request.body.substr(request.body.size() - 3), "\"}}") << request.body;
    ASSERT_TRUE(WaitUntil([&] { return LastNoticeOf(tray).title == Utf8FromWide(L"提醒已发送"); }, Slack(5000)))
        << LastNoticeOf(tray).title;
    tool.Close();
    ASSERT_EQ(tool.Wait(5000), 0u);
}

// 测试提醒 against a server that answers 500, and with no address set: the reason in the notice.
TEST(Alerts, TestAlertTellsTheStatusAndWhenNoAddressIsSet) {
    {
        LocalHttpServer server(LocalHttpServer::Answer::ServerError);
        ASSERT_TRUE(server.Ready());
        TempFolder folder(L"提醒500");
        const std::wstring program =
            ProgramWithSettings(folder, "[Alerts]\r\nUrl=" + Address(server, "/p?t={title}") + "\r\n");
        ToolProcess tool(program);
        ASSERT_TRUE(tool.Ready());
        ToolTray tray(tool);
        ASSERT_TRUE(tray.TestAlert());
        ASSERT_TRUE(WaitUntil([&] { return LastNoticeOf(tray).title == Utf8FromWide(L"提醒发送失败"); }, Slack(10000)));
        EXPECT_NE(LastNoticeOf(tray).text.find("HTTP 500"), std::string::npos) << LastNoticeOf(tray).text;
        PumpFor(500);
        EXPECT_EQ(server.Requests().size(), 1u) << "a test is not tried again";
        tool.Close();
        ASSERT_EQ(tool.Wait(5000), 0u);
    }
    TempFolder folder(L"提醒没有地址");
    const std::wstring program = ProgramWithSettings(folder, "[Table]\r\n");
    ToolProcess tool(program);
    ASSERT_TRUE(tool.Ready());
    ToolTray tray(tool);
    ASSERT_TRUE(tray.TestAlert());
    ASSERT_TRUE(WaitUntil([&] { return LastNoticeOf(tray).title == Utf8FromWide(L"提醒发送失败"); }, Slack(3000)));
    EXPECT_NE(LastNoticeOf(tray).text.find("[Alerts]"), std::string::npos) << LastNoticeOf(tray).text;
    tool.Close();
    ASSERT_EQ(tool.Wait(5000), 0u);
}

// The exit while a message hangs: about a second more, no longer.
TEST(Alerts, TheExitWaitsForAHangingMessageAboutASecond) {
    LocalHttpServer server(LocalHttpServer::Answer::Never);
    ASSERT_TRUE(server.Ready());
    TempFolder folder(L"提醒挂起");
    const std::wstring program = ProgramWithSettings(folder, "[Alerts]\r\nUrl=" + Address(server, "/p") + "\r\n");
    ToolProcess tool(program);
    ASSERT_TRUE(tool.Ready());
    ToolTray tray(tool);
    ASSERT_TRUE(tray.TestAlert());
    ASSERT_TRUE(WaitUntil([&] { return !server.Requests().empty(); }, Slack(10000)));
    EXPECT_TRUE(tool.Answers(500)) << "nothing of the program waits on the network";
    const ULONGLONG closed = GetTickCount64();
    tool.Close();
    ASSERT_EQ(tool.Wait(Slack(5000)), 0u);
    const ULONGLONG took = GetTickCount64() - closed;
    std::printf("[ figure   ] the exit with a message hanging took %llu ms\n", static_cast<unsigned long long>(took));
    EXPECT_LT(took, static_cast<ULONGLONG>(Slack(2500)));
}

// The sender itself: what each failure tells, and the one retry a minute (here half a second) later.
struct OutcomeWindow {
    OutcomeWindow() {
        window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    }
    ~OutcomeWindow() { DestroyWindow(window); }
    std::vector<Alerter::Outcome> Take(std::size_t count, DWORD ms) {
        std::vector<Alerter::Outcome> taken;
        const ULONGLONG end = GetTickCount64() + ms;
        while (taken.size() < count && GetTickCount64() < end) {
            MSG message;
            while (PeekMessageW(&message, window, WM_APP, WM_APP, PM_REMOVE)) {
                std::unique_ptr<Alerter::Outcome> outcome(reinterpret_cast<Alerter::Outcome*>(message.lParam));
                taken.push_back(*outcome);
            }
            Sleep(20);
        }
        return taken;
    }
    HWND window;
};

TEST(AlertSender, ANeverAnsweringServerTimesOutAndIsTriedOnceMore) {
    LocalHttpServer server(LocalHttpServer::Answer::Never);
    ASSERT_TRUE(server.Ready());
    OutcomeWindow outcomes;
    Alerter::RetryAfterForTests(500);
    Alerter alerter(Address(server, "/p?t={title}"), "", outcomes.window, WM_APP);
    const ULONGLONG sent = GetTickCount64();
    alerter.Send("a", "b");
    const std::vector<Alerter::Outcome> told = outcomes.Take(2, Slack(30000));
    ASSERT_EQ(told.size(), 2u);
    EXPECT_FALSE(told[0].sent);
    EXPECT_TRUE(told[0].retrying);
    // Windows says ERROR_WINHTTP_TIMEOUT; Wine passes Winsock's WSAETIMEDOUT on.
    EXPECT_TRUE(told[0].windowsError == ERROR_WINHTTP_TIMEOUT || told[0].windowsError == WSAETIMEDOUT)
        << told[0].windowsError;
    EXPECT_FALSE(told[1].retrying) << "once only";
    EXPECT_EQ(server.Requests().size(), 2u);
    std::printf("[ figure   ] two timed-out tries took %llu ms\n", static_cast<unsigned long long>(GetTickCount64() - sent));
    alerter.End(100);
    Alerter::RetryAfterForTests(60'000);
}

TEST(AlertSender, NoServerIsWindowsErrorAndA500IsItsStatus) {
    OutcomeWindow outcomes;
    Alerter::RetryAfterForTests(100);
    {
        // A port nobody listens on: the server's own, closed again.
        std::uint16_t port = 0;
        {
            LocalHttpServer gone(LocalHttpServer::Answer::Ok);
            port = gone.Port();
        }
        Alerter alerter("http://127.0.0.1:" + std::to_string(port) + "/p", "", outcomes.window, WM_APP);
        alerter.Send("a", "b");
        const std::vector<Alerter::Outcome> told = outcomes.Take(1, Slack(15000));
        ASSERT_EQ(told.size(), 1u);
        EXPECT_FALSE(told[0].sent);
        EXPECT_EQ(told[0].httpStatus, 0u);
        EXPECT_EQ(told[0].windowsError, static_cast<DWORD>(ERROR_WINHTTP_CANNOT_CONNECT));
        alerter.End(100);
    }
    LocalHttpServer server(LocalHttpServer::Answer::ServerError);
    Alerter alerter(Address(server, "/p"), "", outcomes.window, WM_APP);
    alerter.Send("a", "b");
    const std::vector<Alerter::Outcome> told = outcomes.Take(2, Slack(15000));
    ASSERT_EQ(told.size(), 2u) << "the failure and its retry";
    EXPECT_EQ(told[0].httpStatus, 500u);
    EXPECT_FALSE(told[0].sent);
    alerter.End(100);
    Alerter::RetryAfterForTests(60'000);
}

}  // namespace
}  // namespace vesk::test
