// What the operator waits for: whole panel operations, from the release of the button that starts
// one to the end of its handler, through the real panel against the simulated head. Each is held
// to exactly the frames the protocol gives it (the benchmark fails on any other request) and
// priced against its floor: on the paced serial line the wire time of those frames at 38400 baud,
// over TCP the sum of raw exchanges of the same frames made in the same run.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <memory>

#include "app/zandor_dlg.h"
#include "autopilot/ap_dlg.h"
#include "common/control_id.h"
#include "joystick/joystick_module.h"
#include "operation_frames.h"
#include "panel_rig.h"
#include "presets/preset_reg_dlg.h"
#include "raw_replay.h"
#include "settings/sysinfo_ppg.h"

namespace {

// The framework's OK command, which no dialog header names.
constexpr int kOk = 1;
constexpr int kSheetPages = 4;

constexpr int kPreset = 6;
constexpr int kPresetSetButton = 1036;  // SET of preset 6 in the PRESET dialog
const QString kLabel = QStringLiteral("CAMERA 6");

// A program that SET takes as it is: three lines, the rest empty.
const headsim::Bytes kProgram = [] {
    headsim::Bytes program(48, 0);
    const headsim::Bytes lines{1, 5, 2, 6, 10, 4, 16, 99, 1};
    std::copy(lines.begin(), lines.end(), program.begin());
    return program;
}();

// One benchmark's operations against their floor.
class Tally {
  public:
    explicit Tally(Line line) : m_line(line), m_replay(std::make_unique<RawReplay>(line)) {}

    bool ok() const { return m_replay->ok(); }

    // Counts one operation timed by `watch` that should have exchanged `expected`; false, with
    // the benchmark marked failed, when the head received anything else.
    bool Add(benchmark::State& state, PanelRig& rig, const Stopwatch& watch,
             const Exchanges& expected) {
        if (const std::string difference = FrameDifference(expected, rig.head().requests());
            !difference.empty()) {
            state.SkipWithError(difference.c_str());
            return false;
        }
        // Over TCP the raw exchanges are the floor; on the paced line the wire time is, and the
        // raw exchanges show how much of what lies above it the line itself takes.
        const double raw = m_replay->ExchangeMs(expected);
        if (raw <= 0.0) {
            state.SkipWithError("raw exchange failed");
            return false;
        }
        const double floor = m_line == Line::Tcp ? raw : WireMs(expected);
        state.SetIterationTime(std::chrono::duration<double>(watch.wall()).count());
        m_measuredMs += std::chrono::duration<double, std::milli>(watch.wall()).count();
        m_cpuMs += watch.cpuMs();
        m_floorMs += floor;
        m_rawMs += raw;
        ++m_count;
        m_frames = FrameCount(expected);
        return true;
    }

    void Report(benchmark::State& state) const {
        if (m_count == 0) {
            return;
        }
        const double measured = m_measuredMs / m_count;
        const double floor = m_floorMs / m_count;
        state.counters["frames"] = static_cast<double>(m_frames);
        state.counters["floor_ms"] = floor;
        state.counters["measured_ms"] = measured;
        state.counters["ratio"] = measured / floor;
        if (m_line == Line::PacedSerial) {
            state.counters["raw_ms"] = m_rawMs / m_count;
        }
        // The panel's own work within the operation, on its thread.
        state.counters["cpu_ms"] = m_cpuMs / m_count;
    }

  private:
    Line m_line;
    std::unique_ptr<RawReplay> m_replay;
    double m_measuredMs = 0.0;
    double m_rawMs = 0.0;
    double m_floorMs = 0.0;
    double m_cpuMs = 0.0;
    int m_count = 0;
    size_t m_frames = 0;
};

// A rig and a tally that stand, or the benchmark marked failed.
bool Ready(benchmark::State& state, PanelRig& rig, const Tally& tally) {
    if (!rig.error().empty()) {
        state.SkipWithError(rig.error().c_str());
        return false;
    }
    if (!tally.ok()) {
        state.SkipWithError("no raw line to the head");
        return false;
    }
    return true;
}

bool ReadyAndConnected(benchmark::State& state, PanelRig& rig, const Tally& tally) {
    if (!Ready(state, rig, tally)) {
        return false;
    }
    if (!rig.Connect()) {
        state.SkipWithError("the panel did not connect");
        return false;
    }
    return true;
}

bool Fail(benchmark::State& state, const char* why) {
    state.SkipWithError(why);
    return false;
}

void BM_Connect(benchmark::State& state, Line line) {
    PanelRig rig(line);
    Tally tally(line);
    if (!Ready(state, rig, tally)) {
        return;
    }
    const Exchanges expected = ConnectExchanges();
    for (auto _ : state) {
        rig.head().clearRequests();
        Stopwatch watch;
        if (!rig.Connect(watch)) {
            Fail(state, "the panel did not connect");
            break;
        }
        if (!tally.Add(state, rig, watch, expected)) {
            break;
        }
        rig.Disconnect();
    }
    tally.Report(state);
}

// OTHER, then each further page's tab as soon as the page before shows its values.
void BM_OtherSetting(benchmark::State& state, Line line) {
    PanelRig rig(line);
    Tally tally(line);
    if (!ReadyAndConnected(state, rig, tally)) {
        return;
    }
    QAbstractButton* other = Button(&rig.panel(), IDC_OTHER);
    const Exchanges expected = OtherSettingExchanges();
    for (auto _ : state) {
        rig.head().clearRequests();
        Settle();
        Stopwatch watch;
        Click(other, watch);
        watch.Stop();
        QWidget* sheet = PanelRig::Window(QStringLiteral("OTHER SETTING"));
        QTabBar* tabs = sheet != nullptr ? sheet->findChild<QTabBar*>() : nullptr;
        if (tabs == nullptr || tabs->count() != kSheetPages) {
            Fail(state, "no OTHER SETTING sheet with four pages");
            break;
        }
        // A tab is taken on its press.
        for (int page = 1; page < kSheetPages; ++page) {
            Settle();
            watch.Start();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
            watch.Stop();
        }
        // Identifiers repeat across pages: the version is looked for on its own page.
        auto* pages = sheet->findChild<QTabWidget*>();
        auto* version =
            FindControl<QLabel>(pages->widget(kSheetPages - 1), IDC_SYSINFO_MAIN_VERSION);
        if (version == nullptr || version->text() == QStringLiteral("##.##.####") ||
            !rig.TakeMessages().isEmpty()) {
            Fail(state, "the SYSTEM INFO page did not show the head's versions");
            break;
        }
        if (!tally.Add(state, rig, watch, expected)) {
            break;
        }
        sheet->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    tally.Report(state);
}

// Runs `loop` inside the AUTO PILOT dialog, with LOAD pressed first when `loaded`.
template <class Loop>
void InAutoPilot(benchmark::State& state, PanelRig& rig, bool loaded, Loop loop) {
    rig.head().setMemory(0x7FB4, kProgram);
    bool opened = false;
    rig.OnModal([&](QDialog& editor) {
        opened = true;
        if (loaded) {
            Click(Button(&editor, IDC_AP_LOAD));
        }
        loop(editor);
        return static_cast<int>(QDialog::Rejected);
    });
    Click(Button(&rig.panel(), IDC_AUTO_PILOT));
    if (!opened) {
        state.SkipWithError("the AUTO PILOT dialog did not open");
    }
}

void BM_AutoPilotLoad(benchmark::State& state, Line line) {
    PanelRig rig(line);
    Tally tally(line);
    if (!ReadyAndConnected(state, rig, tally)) {
        return;
    }
    const Exchanges expected = AutoPilotLoadExchanges();
    InAutoPilot(state, rig, false, [&](QDialog& editor) {
        QAbstractButton* load = Button(&editor, IDC_AP_LOAD);
        for (auto _ : state) {
            rig.head().clearRequests();
            Settle();
            Stopwatch watch;
            Click(load, watch);
            watch.Stop();
            if (!Button(&editor, IDC_AP_SET)->isEnabled() || !rig.TakeMessages().isEmpty()) {
                Fail(state, "LOAD did not fill the grid");
                break;
            }
            if (!tally.Add(state, rig, watch, expected)) {
                break;
            }
        }
    });
    tally.Report(state);
}

void BM_AutoPilotSet(benchmark::State& state, Line line) {
    PanelRig rig(line);
    Tally tally(line);
    if (!ReadyAndConnected(state, rig, tally)) {
        return;
    }
    const Exchanges expected = AutoPilotSetExchanges(kProgram);
    const QStringList messages{QStringLiteral("SET AUTO PILOT. ARE YOU OK?"),
                               QStringLiteral("SET AUTO PILOT COMPLETE.")};
    InAutoPilot(state, rig, true, [&](QDialog& editor) {
        QAbstractButton* set = Button(&editor, IDC_AP_SET);
        for (auto _ : state) {
            rig.head().clearRequests();
            rig.TakeMessages();
            Settle();
            Stopwatch watch;
            Click(set, watch);
            watch.Stop();
            if (rig.TakeMessages() != messages) {
                Fail(state, "SET did not complete");
                break;
            }
            if (!tally.Add(state, rig, watch, expected)) {
                break;
            }
        }
    });
    tally.Report(state);
}

// From the label dialog's OK to the end of SET.
void BM_PresetSet(benchmark::State& state, Line line) {
    PanelRig rig(line);
    Tally tally(line);
    if (!ReadyAndConnected(state, rig, tally)) {
        return;
    }
    Click(Button(&rig.panel(), IDC_PRESET));
    QAbstractButton* set = Button(PanelRig::Window(QStringLiteral("PRESET")), kPresetSetButton);
    if (set == nullptr) {
        state.SkipWithError("the PRESET dialog did not open");
        return;
    }
    headsim::Bytes record(8, 0);
    const QByteArray label = kLabel.toUtf8();
    std::copy(label.begin(), label.end(), record.begin());
    const Exchanges expected = PresetSetExchanges(kPreset, record);
    for (auto _ : state) {
        rig.head().clearRequests();
        rig.TakeMessages();
        Stopwatch watch;
        rig.OnModal([&watch](QDialog& dialog) {
            FindControl<QLineEdit>(&dialog, IDC_PRESET_LABEL)->setText(kLabel);
            Click(Button(&dialog, kOk), watch);
            return dialog.result();
        });
        Settle();
        Click(set);
        watch.Stop();
        if (rig.TakeMessages() != QStringList{QStringLiteral("SET PRESET.")}) {
            Fail(state, "SET did not complete");
            break;
        }
        if (!tally.Add(state, rig, watch, expected)) {
            break;
        }
    }
    Click(Button(PanelRig::Window(QStringLiteral("PRESET")), IDC_EXIT));
    tally.Report(state);
}

void BM_PresetButton(benchmark::State& state, Line line) {
    PanelRig rig(line);
    Tally tally(line);
    if (!ReadyAndConnected(state, rig, tally)) {
        return;
    }
    QAbstractButton* preset = Button(&rig.panel(), kPresetButtonIds[kPreset - 1]);
    const Exchanges expected = PresetButtonExchanges(kPreset);
    for (auto _ : state) {
        rig.head().clearRequests();
        Settle();
        Stopwatch watch;
        Click(preset, watch);
        watch.Stop();
        if (!tally.Add(state, rig, watch, expected)) {
            break;
        }
    }
    tally.Report(state);
}

}  // namespace

// The paced line: iterations chosen for about a second of line time each.
BENCHMARK_CAPTURE(BM_Connect, Paced, Line::PacedSerial)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OtherSetting, Paced, Line::PacedSerial)
    ->UseManualTime()
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AutoPilotLoad, Paced, Line::PacedSerial)
    ->UseManualTime()
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AutoPilotSet, Paced, Line::PacedSerial)
    ->UseManualTime()
    ->Iterations(50)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PresetSet, Paced, Line::PacedSerial)
    ->UseManualTime()
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PresetButton, Paced, Line::PacedSerial)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(BM_Connect, Tcp, Line::Tcp)->UseManualTime()->Iterations(100);
BENCHMARK_CAPTURE(BM_OtherSetting, Tcp, Line::Tcp)->UseManualTime()->Iterations(50);
BENCHMARK_CAPTURE(BM_AutoPilotLoad, Tcp, Line::Tcp)->UseManualTime()->Iterations(500);
BENCHMARK_CAPTURE(BM_AutoPilotSet, Tcp, Line::Tcp)->UseManualTime()->Iterations(500);
BENCHMARK_CAPTURE(BM_PresetSet, Tcp, Line::Tcp)->UseManualTime()->Iterations(500);
BENCHMARK_CAPTURE(BM_PresetButton, Tcp, Line::Tcp)->UseManualTime()->Iterations(1000);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // Loaded up front, as the program does once its window is drawn, so that no CONNECT pays
    // for it.
    SetJoystickModulePath(QStringLiteral(ORBANEL_JOYSTICK_MODULE));
    StartJoystickLayer();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
