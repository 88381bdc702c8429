// A known log for the click judge: the soak's verdict means something only if the judge finds these strays.
#pragma once

namespace vesk::soak {

// True when AuditClicks classifies every press of the built-in log as expected.
bool AuditSelfCheck();

}  // namespace vesk::soak
