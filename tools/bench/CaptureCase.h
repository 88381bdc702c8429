// The capture-screen case: a whole-screen capture against the bare copy and read it is built on.
#pragma once

#include "tools/bench/Measure.h"

namespace vesk::bench {

Figures CaptureScreenCase(const Settings& settings);

}  // namespace vesk::bench
