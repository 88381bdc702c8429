// Formats and raises the runtime error; where it is shown depends on the installed presenter.
#include "runtime/core/Fatal.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/core/ExitRoutines.h"

namespace vesk {

namespace {

void PrintToStandardError(std::int32_t, const Text& boxText) {
    std::fwrite(boxText.data(), 1, boxText.size(), stderr);
    // Flushed here because RuntimeError ends with std::_Exit, which need not flush open streams.
    std::fflush(stderr);
}

std::atomic<FatalPresenter> presenter{PrintToStandardError};

}  // namespace

Text FormatRuntimeErrorText(std::int32_t code, std::string_view message) {
    Text text = "运行时出错!\r\n\r\n";
    if (code != 0) text += "错误代码：" + std::to_string(code) + "\r\n\r\n";
    text += "错误信息：";
    text += message;
    text += "\r\n";
    return text;
}

FatalPresenter SetFatalPresenter(FatalPresenter next) {
    // Null puts the standard-error presenter back, so the stored pointer is never null. The
    // previous one is returned so that a caller can reinstall it.
    return presenter.exchange(next ? next : PrintToStandardError);
}

namespace {
std::atomic<bool> raised{false};
}  // namespace

bool RuntimeErrorRaised() { return raised.load(); }

void RuntimeError(std::int32_t code, std::string_view message) {
    // Set before the presenter runs, so both it and the exit routines can already see the error;
    // it stays set if the presenter throws.
    raised.store(true);
    presenter.load()(code, FormatRuntimeErrorText(code, message));
    RunExitRoutines();
    // std::_Exit skips atexit handlers and static destructors, which is why the exit routines are
    // run explicitly just before.
    std::_Exit(-1);
}

}  // namespace vesk
