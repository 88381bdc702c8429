// One lookup for every user of the newer DPI functions. shcore.dll, loaded here from the system folder, stays
// loaded for the program's life.
#include "runtime/win/DpiFunctions.h"

#include "runtime/win/SystemLibrary.h"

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
        found.physicalToLogicalBefore81 = Find<PhysicalToLogicalPointFn>(user, "PhysicalToLogicalPoint");
        found.dpiForMonitor = Find<GetDpiForMonitorFn>(LoadSystemLibrary(L"shcore.dll"), "GetDpiForMonitor");
        return found;
    }();
    return functions;
}

}  // namespace vesk
