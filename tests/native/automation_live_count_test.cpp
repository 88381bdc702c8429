// The count of running workers that the program's exit waits on before it frees what they use.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "automation/core/LiveCount.h"

namespace vesk::automation {
namespace {

TEST(LiveCount, NoneCountedNeedsNoWait) {
    LiveCount count;
    EXPECT_TRUE(count.WaitForNone(0));
    // A thread that could not be started is counted out by its starter.
    count.Add();
    count.Remove();
    EXPECT_TRUE(count.WaitForNone(0));
    EXPECT_EQ(count.Count(), 0);
}

// The wait ends when the last thread counts itself out, not before: whatever the thread did before that is
// over by the time the waiter goes on.
TEST(LiveCount, WaitEndsOnlyOnceTheLastThreadHasCountedOut) {
    LiveCount count;
    std::promise<void> go;
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    std::shared_future<void> released = go.get_future().share();
    for (int i = 0; i < 4; ++i) {
        count.Add();
        threads.emplace_back([&, i] {
            released.wait();
            std::this_thread::sleep_for(std::chrono::milliseconds(10 * i));
            finished.fetch_add(1);
            count.Remove();
        });
    }
    EXPECT_FALSE(count.WaitForNone(20)) << "no thread has ended yet";
    EXPECT_EQ(count.Count(), 4);
    go.set_value();
    EXPECT_TRUE(count.WaitForNone(10000));
    EXPECT_EQ(finished.load(), 4);
    for (std::thread& t : threads) t.join();
}

// Past the bound the wait gives up and says so; the thread is still counted and can count out later.
TEST(LiveCount, WaitGivesUpAfterItsBoundOnAThreadThatDoesNotEnd) {
    LiveCount count;
    count.Add();
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(count.WaitForNone(100));
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(100));
    EXPECT_EQ(count.Count(), 1);
    std::thread late([&] { count.Remove(); });
    EXPECT_TRUE(count.WaitForNone(10000));
    late.join();
}

}  // namespace
}  // namespace vesk::automation
