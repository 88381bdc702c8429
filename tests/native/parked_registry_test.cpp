// The parked-window list keeps parking order and removes from the middle without reordering.
#include <gtest/gtest.h>

#include "recognition/core/ParkedWindowRegistry.h"

namespace vesk::recognition {
namespace {

// Parked-window records are appended, found by their first number and removed, with the results
// compared record by record. The global parkedWindows is non-null only between CreateParkedWindows
// and ReleaseParkedWindows, and the first test leaves it null; the others work on local lists.
TEST(ParkedRegistry, CreatedEmptyAndReleasedWhole) {
    CreateParkedWindows();
    ASSERT_NE(parkedWindows, nullptr);
    EXPECT_TRUE(parkedWindows->Records().empty());
    ReleaseParkedWindows();
    EXPECT_EQ(parkedWindows, nullptr);
    ReleaseParkedWindows();  // releasing again is harmless
}

TEST(ParkedRegistry, RemovingTheMiddleKeepsTheOthersInOrder) {
    ParkedWindowList list;
    const ParkedWindowRecord a{10, 1, 0, 5, 6}, b{20, 0, 1, 7, 8}, c{30, 1, 1, -1, -2};
    list.Append(a);
    list.Append(b);
    list.Append(c);
    EXPECT_EQ(list.Find(20), b);
    EXPECT_TRUE(list.Remove(20));
    EXPECT_EQ(list.Records(), (std::vector<ParkedWindowRecord>{a, c}));
    EXPECT_FALSE(list.Find(20));
    EXPECT_FALSE(list.Remove(20));
    EXPECT_EQ(list.Find(30), c);
}

TEST(ParkedRegistry, FindLooksFromTheFirstRecord) {
    ParkedWindowList list;
    list.Append({7, 1, 0, 1, 1});
    list.Append({7, 0, 0, 2, 2});
    // Append accepts a second record with the same key, and Remove takes out just the first match,
    // so left changes from 1 to 2.
    EXPECT_EQ(list.Find(7)->left, 1);
    list.Remove(7);
    EXPECT_EQ(list.Find(7)->left, 2);
}

}  // namespace
}  // namespace vesk::recognition
