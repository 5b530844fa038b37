// While a library call holds the panel, the application shows the wait cursor; afterwards the
// cursor is what it was, whether the head answered or not.
#include "panel_fixture.h"

#include "app/pt_button.h"
#include "common/wait_cursor.h"

#include <velomux_testing.h>

#include <QGuiApplication>
#include <QLabel>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr int kNoOverride = -1;

int OverrideShape() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor == nullptr ? kNoOverride : cursor->shape();
}

// Samples the application's cursor when the head has received the next request. The head holds
// its answer back meanwhile (a Delay fault), and the panel's thread is blocked in the call, so
// the cursor stands still while it is read from here.
class CursorAtRequest {
  public:
    explicit CursorAtRequest(headsim::Head& head)
        : m_thread([this, &head] {
              if (head.waitForRequests(1, 2s) >= 1) {
                  m_shape = OverrideShape();
              }
          }) {}
    ~CursorAtRequest() { join(); }
    int shape() {
        join();
        return m_shape;
    }

  private:
    void join() {
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

    std::atomic<int> m_shape{kNoOverride - 1};
    std::thread m_thread;
};

}  // namespace

class WaitCursorTest : public PanelTest {
  protected:
    void SetUp() override {
        connectSerial();
        velomux::testing::SetTransferLimitMs(300);
    }
};

TEST_F(WaitCursorTest, WaitCursorDuringTheCallAndNoneAfterItWhateverTheHeadAnswered) {
    const struct {
        const char* name;
        std::chrono::milliseconds answerAfter;
        bool answered;
    } cases[] = {
        {"the head answers late but in time", 150ms, true},
        {"the head answers too late", 600ms, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        head.clearRequests();
        head.injectFault({headsim::FaultKind::Delay, 1, 0, 0, c.answerAfter});
        {
            CursorAtRequest sample(head);
            click(IDC_HOME);
            EXPECT_EQ(sample.shape(), Qt::WaitCursor);
        }
        EXPECT_EQ(OverrideShape(), kNoOverride);
        EXPECT_EQ(panel().LinkStatusLabel()->text(), c.answered ? "" : kNoAnswerText);
        head.clearFaults();
    }
}

TEST_F(WaitCursorTest, CursorIsBackAfterEveryKindOfCall) {
    // A refusal, a press and a release of the pad (two calls), and a read that fails.
    head.injectFault({headsim::FaultKind::BadStatus, 1});
    click(kPresetButtonIds[4]);
    EXPECT_EQ(OverrideShape(), kNoOverride);
    QTest::mousePress(control<CPtButton>(IDC_PAD_DOWN), Qt::LeftButton);
    QTest::mouseRelease(control<CPtButton>(IDC_PAD_DOWN), Qt::LeftButton);
    EXPECT_EQ(OverrideShape(), kNoOverride);
    head.injectFault({headsim::FaultKind::BadChecksum, 1});
    panel().UpdatePresetCaptions();
    EXPECT_EQ(OverrideShape(), kNoOverride);
    const std::vector<uint8_t> codes = head.commandCodes();
    ASSERT_GE(codes.size(), 5u);
    EXPECT_EQ(std::vector<uint8_t>(codes.begin(), codes.begin() + 4),
              (std::vector<uint8_t>{0x92, 0x83, 0x84, 0x84}));
    EXPECT_EQ(codes.back(), 0xF4) << "the read reached the head";
}

// Only the user-interface thread shows the cursor: a call made on another thread (the head's state
// read at CONNECT) leaves it to the thread that waits for that one.
TEST_F(WaitCursorTest, ACallOnAnotherThreadLeavesTheCursorAlone) {
    int shapeDuringTheCall = kNoOverride - 1;
    std::thread([&shapeDuringTheCall] {
        const CWaitCursor wait;
        shapeDuringTheCall = OverrideShape();
    }).join();
    EXPECT_EQ(shapeDuringTheCall, kNoOverride);
    EXPECT_EQ(OverrideShape(), kNoOverride);
}

// A call within a wait that already shows the cursor (CONNECT's, around the opening of the link)
// leaves it as it is, and the outer wait's end takes it away.
TEST_F(WaitCursorTest, ACallWithinAWaitKeepsTheCursorAsItIs) {
    {
        const CWaitCursor outer;
        const QCursor* shown = QGuiApplication::overrideCursor();
        ASSERT_NE(shown, nullptr);
        {
            const CWaitCursor inner;
            EXPECT_EQ(QGuiApplication::overrideCursor(), shown) << "the inner wait set it again";
        }
        EXPECT_EQ(QGuiApplication::overrideCursor(), shown);
        EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
    }
    EXPECT_EQ(OverrideShape(), kNoOverride);
}
