// What the panel's filters add to every input the operator makes: one key press (and its release)
// and one mouse move, delivered through the toolkit as the window system's input is, to a button
// of the connected panel and, in turn with it, to a button of a plain Qt dialog of the same size.
// The panel watches every event of the application (its keys, the one question open at a time),
// so a cost here is paid on each keystroke and each movement of the mouse over any window.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/zandor_dlg.h"
#include "common/control_id.h"
#include "panel_rig.h"

namespace {

// Events per window and turn: enough that the clock's own cost does not count.
constexpr int kBatch = 50;

// A key the panel leaves to the focused control: the common case, and the one that passes
// through all of its filters.
constexpr Qt::Key kPlainKey = Qt::Key_A;

template <class Deliver>
double BatchNs(Deliver deliver) {
    const auto start = Clock::now();
    for (int i = 0; i < kBatch; ++i) {
        deliver(i);
    }
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kBatch;
}

double Median(std::vector<double> values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

struct PlainDialog {
    QDialog window;
    QPushButton* button;

    PlainDialog() : button(new QPushButton(QStringLiteral("EXIT"), &window)) {
        window.setFixedSize(585, 404);
        button->setGeometry(485, 355, 88, 40);
        window.show();
        QCoreApplication::processEvents();
    }
};

// Runs `deliver` against the panel's EXIT button and the plain dialog's in turn, each first every
// other time, and reports nanoseconds per event for both.
template <class Deliver>
void PanelBesidePlain(benchmark::State& state, Deliver deliver) {
    PanelRig rig(Line::PacedSerial);
    if (!rig.error().empty()) {
        state.SkipWithError(rig.error().c_str());
        return;
    }
    if (!rig.Connect()) {
        state.SkipWithError("the panel did not connect");
        return;
    }
    QAbstractButton* panelButton = Button(&rig.panel(), IDC_EXIT);
    PlainDialog plain;
    // Medians of the turns: another program taking the processor spoils a turn, not the result.
    std::vector<double> panelNs;
    std::vector<double> plainNs;
    for (auto _ : state) {
        Settle();
        const bool panelFirst = panelNs.size() % 2 == 0;
        double panel = 0.0;
        if (panelFirst) {
            panel = BatchNs([&](int i) { deliver(panelButton, i); });
        }
        plainNs.push_back(BatchNs([&](int i) { deliver(plain.button, i); }));
        if (!panelFirst) {
            panel = BatchNs([&](int i) { deliver(panelButton, i); });
        }
        // The time of one event to the panel.
        state.SetIterationTime(panel / 1e9);
        panelNs.push_back(panel);
    }
    if (!panelNs.empty()) {
        const double panelMedian = Median(panelNs);
        const double plainMedian = Median(plainNs);
        state.counters["floor_ns"] = plainMedian;
        state.counters["measured_ns"] = panelMedian;
        state.counters["ratio"] = panelMedian / plainMedian;
    }
}

void BM_KeyPressBesidePlain(benchmark::State& state) {
    PanelBesidePlain(
        state, [](QWidget* target, int) { QTest::keyClick(target, kPlainKey, Qt::NoModifier); });
}

void BM_MouseMoveBesidePlain(benchmark::State& state) {
    PanelBesidePlain(state, [](QWidget* target, int i) {
        // Back and forth within the button, so that every event is a move.
        const QPoint centre = target->rect().center();
        QTest::mouseMove(target, centre + QPoint(i % 2 == 0 ? -2 : 2, 0));
    });
}

}  // namespace

BENCHMARK(BM_KeyPressBesidePlain)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MouseMoveBesidePlain)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);
