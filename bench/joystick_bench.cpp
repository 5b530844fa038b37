// Reaction of the joystick: the time from an axis reaching its end to the start request arriving
// at the simulated head, through the real panel on a pseudo-terminal. Once with the poll stepped
// by hand right after the move (the work a tick does), once with the panel's own 33 ms timer
// (what an operator feels: the tick's phase plus that work).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QEventLoop>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimerEvent>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <thread>

#include "app/zandor_dlg.h"
#include "common/control_id.h"
#include "common/modal_dialog.h"
#include "head.h"
#include "joystick/joystick_module.h"
#include "port_folder.h"
#include "pty_server.h"
#include "velomux.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTickMs = 33;
constexpr Sint16 kAxisEnd = 32767;  // position 65535
constexpr Sint16 kAxisCentre = 0;   // position 32768

// A private home with the head on COM1, a virtual controller and a connected panel.
class Rig {
  public:
    Rig() {
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/.config")).toUtf8());
        QDir(m_home.path()).mkdir(QStringLiteral("Documents"));
        m_ports.map(1, m_pty.slavePath());

        StartJoystickLayer();
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 3, 12, 0);
        m_pStick = index >= 0 ? SDL_JoystickOpen(index) : nullptr;

        m_pPanel = std::make_unique<CZandorDlg>();
        SetModalRunner([](QDialog& dialog) {
            FindControl<QPushButton>(&dialog, 1)->click();
            return dialog.result();
        });
        FindControl<QPushButton>(m_pPanel.get(), IDC_CONNECT)->click();
        SetModalRunner({});
    }

    ~Rig() {
        m_pPanel.reset();
        PTZ_DevClose();
        if (m_pStick != nullptr) {
            const SDL_JoystickID id = SDL_JoystickInstanceID(m_pStick);
            SDL_JoystickClose(m_pStick);
            for (int index = 0; index < SDL_NumJoysticks(); ++index) {
                if (SDL_JoystickGetDeviceInstanceID(index) == id) {
                    SDL_JoystickDetachVirtual(index);
                }
            }
        }
    }

    bool ready() const {
        return m_pStick != nullptr && m_pPanel->IsConnected() &&
               m_pPanel->JoystickPollTimer().isActive();
    }

    QTimer& timer() { return m_pPanel->JoystickPollTimer(); }

    void tick() {
        QTimerEvent event(timer().timerId());
        QCoreApplication::sendEvent(&timer(), &event);
    }

    void setAxis(Sint16 value) { SDL_JoystickSetVirtualAxis(m_pStick, 0, value); }

    // Moves the X axis to `value` and returns how long the head took to log the request it
    // caused; `poll` drives the panel meanwhile.
    template <class Poll>
    Clock::duration timeToRequest(Sint16 value, Poll poll) {
        m_head.clearRequests();
        std::atomic<bool> waiting{false};
        std::atomic<bool> arrived{false};
        Clock::time_point arrival{};
        std::thread watcher([&] {
            waiting = true;
            m_head.waitForRequests(1, std::chrono::seconds(5));
            arrival = Clock::now();
            arrived = true;
        });
        while (!waiting) {
            std::this_thread::yield();
        }
        const Clock::time_point start = Clock::now();
        setAxis(value);
        while (!arrived) {
            poll();
        }
        watcher.join();
        return arrival - start;
    }

    headsim::Head& head() { return m_head; }

  private:
    QTemporaryDir m_home;
    headsim::Head m_head;
    headsim::PtyServer m_pty{m_head};
    headsim::PortFolder m_ports;
    SDL_Joystick* m_pStick = nullptr;
    std::unique_ptr<CZandorDlg> m_pPanel;
};

void Report(benchmark::State& state) {
    state.counters["tick_ms"] = kTickMs;
}

void BM_AxisEndToHeadSteppedTick(benchmark::State& state) {
    Rig rig;
    if (!rig.ready()) {
        state.SkipWithError("panel not connected with a joystick");
        return;
    }
    rig.timer().setInterval(3600 * 1000);  // only the hand-made ticks count
    for (auto _ : state) {
        const auto elapsed = rig.timeToRequest(kAxisEnd, [&] { rig.tick(); });
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
        rig.setAxis(kAxisCentre);
        rig.tick();
    }
    Report(state);
}

void BM_AxisEndToHeadPanelTimer(benchmark::State& state) {
    Rig rig;
    if (!rig.ready()) {
        state.SkipWithError("panel not connected with a joystick");
        return;
    }
    auto runPanel = [] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); };
    // The stick reaches its end at any moment of the tick period, not just after a tick.
    std::minstd_rand random(1);
    std::uniform_int_distribution<int> phaseMs(0, kTickMs - 1);
    for (auto _ : state) {
        QEventLoop idle;
        QTimer::singleShot(phaseMs(random), &idle, &QEventLoop::quit);
        idle.exec();
        const auto elapsed = rig.timeToRequest(kAxisEnd, runPanel);
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
        rig.timeToRequest(kAxisCentre, runPanel);
    }
    Report(state);
}

}  // namespace

BENCHMARK(BM_AxisEndToHeadSteppedTick)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AxisEndToHeadPanelTimer)
    ->UseManualTime()
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    SetJoystickModulePath(QStringLiteral(ORBANEL_JOYSTICK_MODULE));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
