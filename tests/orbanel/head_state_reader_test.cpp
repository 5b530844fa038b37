// CONNECT's read of the head's state on a thread of its own: each part is the caller's as soon as
// it is read, whatever the thread still does before it ends.
#include "app/head_state.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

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

// The levels and the mode, all answered.
HeadState Answered(int32_t panLevel, int32_t tiltLevel, int32_t syncMode) {
    HeadState state;
    state.panLevel = panLevel;
    state.tiltLevel = tiltLevel;
    state.syncMode = syncMode;
    return state;
}

// Reads that answer `connection` and `labels`, on a thread that sets `ended` as it ends, once
// `letGo` is ready.
HeadStateReads ReadsNotingTheEnd(HeadState connection, MemRead labels,
                                 std::shared_future<void> letGo,
                                 std::shared_ptr<std::atomic<bool>> ended) {
    HeadStateReads reads;
    reads.connection = [connection] { return connection; };
    reads.presetLabels = [labels, letGo, ended] {
        thread_local const ThreadEnd atEnd{letGo, ended};
        return labels;
    };
    return reads;
}

}  // namespace

TEST(HeadStateReaderTest, EachPartIsHandedOverBeforeTheReadingThreadHasEnded) {
    std::promise<void> letGo;
    const std::shared_future<void> released = letGo.get_future().share();
    const auto ended = std::make_shared<std::atomic<bool>>(false);
    {
        CHeadStateReader reader(
            ReadsNotingTheEnd(Answered(1, 2, 1), MemRead{0, MemBytes(3, 7)}, released, ended));
        reader.Start();
        EXPECT_EQ(reader.ConnectionState().syncMode, 1);
        EXPECT_EQ(reader.PresetLabels().bytes, MemBytes(3, 7));
        EXPECT_FALSE(*ended) << "the caller waited for the reading thread to end";
    }
    letGo.set_value();
}

// CONNECT returns before the thread ends: the end waits for the event loop.
TEST(HeadStateReaderTest, TheReadingThreadEndsOnceTheEventLoopIsBack) {
    std::promise<void> letGo;
    letGo.set_value();
    const auto ended = std::make_shared<std::atomic<bool>>(false);
    {
        CHeadStateReader reader(
            ReadsNotingTheEnd(Answered(2, 2, 0), MemRead{}, letGo.get_future().share(), ended));
        reader.Start();
        reader.ConnectionState();
        reader.PresetLabels();
    }
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(*ended) << "the thread ended before the event loop was back";
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!*ended && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(*ended);
}

TEST(HeadStateReaderTest, TheConnectionIsHandedOverWhileTheLabelTableIsStillOnItsWay) {
    std::promise<void> letLabelsCome;
    const std::shared_future<void> labelsMayCome = letLabelsCome.get_future().share();
    const auto labelsRead = std::make_shared<std::atomic<bool>>(false);
    HeadStateReads reads;
    reads.connection = [] { return Answered(3, 4, 0); };
    reads.presetLabels = [labelsMayCome, labelsRead] {
        labelsMayCome.wait_for(5s);
        *labelsRead = true;
        return MemRead{0, MemBytes(2, 1)};
    };
    CHeadStateReader reader(reads);
    reader.Start();
    EXPECT_EQ(reader.ConnectionState().tiltLevel, 4);
    EXPECT_FALSE(*labelsRead) << "the connection waited for the label table";
    letLabelsCome.set_value();
    EXPECT_EQ(reader.PresetLabels().bytes, MemBytes(2, 1));
}

TEST(HeadStateReaderTest, NoLabelTableIsAskedForWhenTheHeadDidNotAnswerTheRest) {
    const auto labelReads = std::make_shared<std::atomic<int>>(0);
    HeadStateReads reads;
    reads.connection = [] {
        HeadState state;
        state.panLevel = 2;  // the tilt level's read failed
        return state;
    };
    reads.presetLabels = [labelReads] {
        ++*labelReads;
        return MemRead{};
    };
    {
        CHeadStateReader reader(reads);
        reader.Start();
        EXPECT_FALSE(reader.ConnectionState().Answered());
    }
    EXPECT_EQ(*labelReads, 0);
}
