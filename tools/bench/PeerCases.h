// The peer cases: our image and colour searches beside OpenCV's, the engine under the tools users pick instead.
#pragma once

#include <string>
#include <vector>

#include "tools/bench/SearchCases.h"

namespace vesk::bench {

// peer-image-uniform, peer-image-random, peer-color-tolerant. OpenCV runs on one thread.
std::vector<Case> PeerCases();
// How the peer runs: OpenCV's version, its threads and the acceleration in its build, for a "#" line.
std::string PeerSetting();

}  // namespace vesk::bench
