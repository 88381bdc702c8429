// The memory of parked windows: which top-level windows stand off-screen and how to put each back. Pure.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace vesk::recognition {

struct ParkedWindowRecord {
    std::int32_t handle;
    std::int32_t wasVisible;
    std::int32_t wasMinimized;
    std::int32_t left;
    std::int32_t top;
    friend bool operator==(const ParkedWindowRecord&, const ParkedWindowRecord&) = default;
};

// Records in the order of parking; a handle is listed at most once (parking refuses a listed one).
class ParkedWindowList {
public:
    std::optional<ParkedWindowRecord> Find(std::int32_t handle) const;
    void Append(const ParkedWindowRecord& record);
    // Removes the first record of this handle; the records after it move up one place.
    bool Remove(std::int32_t handle);
    const std::vector<ParkedWindowRecord>& Records() const { return records_; }

private:
    std::vector<ParkedWindowRecord> records_;
};

// The one list of the module, made at start-up and released at exit, both on the main thread.
extern ParkedWindowList* parkedWindows;
void CreateParkedWindows();
void ReleaseParkedWindows();

}  // namespace vesk::recognition
