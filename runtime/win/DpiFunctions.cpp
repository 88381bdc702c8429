// One lookup for every user of the newer DPI functions. shcore.dll, loaded here, stays loaded for the
// program's life.
#include "runtime/win/DpiFunctions.h"

namespace vesk {

namespace {

template <class Function>
Function Find(HMODULE module, const char* name) {
    return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

}  // namespace

const DpiFunctions& NewerDpiFunctions() {
    static const DpiFunctions functions = [] {
        const HMODULE user = GetModuleHandleW(L"user32.dll");
        DpiFunctions found;
        found.dpiForWindow = Find<GetDpiForWindowFn>(user, "GetDpiForWindow");
        found.physicalToLogical = Find<PhysicalToLogicalPointFn>(user, "PhysicalToLogicalPointForPerMonitorDPI");
        found.dpiForMonitor = Find<GetDpiForMonitorFn>(LoadLibraryW(L"shcore.dll"), "GetDpiForMonitor");
        return found;
    }();
    return functions;
}

}  // namespace vesk
