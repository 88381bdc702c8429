// The parked-window list. Only parking touches it, on the caller's thread, so it takes no lock.
#include "recognition/core/ParkedWindowRegistry.h"

#include <algorithm>

namespace vesk::recognition {

// Keeps window records in a vector scanned by handle and reached through one global pointer, which
// is null until CreateParkedWindows runs and again after ReleaseParkedWindows.
ParkedWindowList* parkedWindows = nullptr;

std::optional<ParkedWindowRecord> ParkedWindowList::Find(std::int32_t handle) const {
    const auto it = std::find_if(records_.begin(), records_.end(), [&](const auto& r) { return r.handle == handle; });
    if (it == records_.end()) return std::nullopt;
    return *it;
}

// Does not check for duplicates: a second record with the same handle would stay hidden from Find
// until Remove erased the first.
void ParkedWindowList::Append(const ParkedWindowRecord& record) { records_.push_back(record); }

bool ParkedWindowList::Remove(std::int32_t handle) {
    const auto it = std::find_if(records_.begin(), records_.end(), [&](const auto& r) { return r.handle == handle; });
    if (it == records_.end()) return false;
    records_.erase(it);
    return true;
}

void CreateParkedWindows() {
    // A repeated call keeps the existing list and its records.
    if (!parkedWindows) parkedWindows = new ParkedWindowList;
}

void ReleaseParkedWindows() {
    delete parkedWindows;
    // Null makes a second release harmless and lets a later create start an empty list.
    parkedWindows = nullptr;
}

}  // namespace vesk::recognition
