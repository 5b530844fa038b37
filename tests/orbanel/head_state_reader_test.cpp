// CONNECT's read of the head's state on a thread of its own: the state is the caller's as soon as
// it is read, whatever the thread still does before it ends.
#include "app/head_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

namespace {

using namespace std::chrono_literals;

// Lives as long as the thread that first touches it; the thread's end waits for the test.
struct ThreadEnd {
    std::shared_future<void> letGo;
    std::shared_ptr<std::atomic<bool>> ended;
    ~ThreadEnd() {
        letGo.wait_for(5s);
        *ended = true;
    }
};

}  // namespace

TEST(HeadStateReaderTest, TheStateIsHandedOverBeforeTheReadingThreadHasEnded) {
    std::promise<void> letGo;
    const std::shared_future<void> released = letGo.get_future().share();
    const auto ended = std::make_shared<std::atomic<bool>>(false);
    {
        CHeadStateReader reader([released, ended] {
            thread_local const ThreadEnd atEnd{released, ended};
            HeadState state;
            state.syncMode = 1;
            return state;
        });
        reader.Start();
        EXPECT_EQ(reader.Result().syncMode, 1);
        EXPECT_FALSE(*ended) << "the caller waited for the reading thread to end";
    }
    letGo.set_value();
}
