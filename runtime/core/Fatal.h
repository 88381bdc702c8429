// The run time's one fatal path: a runtime error shown to the user, then exit code -1.
#pragma once
#include <cstdint>
#include <string_view>

#include "runtime/core/Bytes.h"

namespace vesk {

// The message box text, GBK: "运行时出错!\r\n\r\n", the code line unless the code is 0, then the message.
Text FormatRuntimeErrorText(std::int32_t code, std::string_view message);

// Shows the error (through the installed presenter), runs the exit routines once and ends the process
// with exit code -1. A presenter may throw instead, which is how tests observe the stop.
using FatalPresenter = void (*)(std::int32_t code, const Text& boxText);
FatalPresenter SetFatalPresenter(FatalPresenter presenter);
[[noreturn]] void RuntimeError(std::int32_t code, std::string_view message);
// Whether a runtime error is ending the process: the exit routines may say so.
bool RuntimeErrorRaised();

}  // namespace vesk
