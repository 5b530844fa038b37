#include "common/dialog_units.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// The 52 letters whose average width is the horizontal base, as Windows measures it.
const QString kLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

constexpr int kReferenceBaseX = 7;
constexpr int kReferenceBaseY = 12;

// value × numerator / denominator rounded to the nearest, halves away from zero, as Windows'
// MulDiv does for the template-to-pixel mapping.
int MulDiv(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator
                                         : -((-product + half) / denominator));
}

const QWidget* DialogOf(const QWidget* widget) {
    // Controls are placed right after they are made, so their parent is already the dialog or
    // a frame inside it whose font is the dialog's.
    return widget->isWindow() || widget->parentWidget() == nullptr ? widget
                                                                   : widget->parentWidget();
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font, const QPaintDevice* device) {
    // Every control placed asks for its dialog's units, and measuring the letters shapes them
    // anew each time: a window's controls would pay for it some hundred times over. The bases
    // are kept per font and DPI, on the thread that measured them (only the GUI thread does), and
    // forgotten when the program's fonts change: a font added later must not find the bases of
    // the stand-in that drew it before.
    struct Measured {
        QFont font;
        int dpiX;
        int dpiY;
        int baseX;
        int baseY;
    };
    thread_local std::vector<Measured> known;
    // What was measured under one application object (its screens, its fonts) is not kept for the
    // next.
    thread_local QPointer<QGuiApplication> watched;
    if (watched != qGuiApp) {
        known.clear();
        watched = qGuiApp;
        if (qGuiApp != nullptr) {
            QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, [] { known.clear(); });
        }
    }
    const int dpiX = device != nullptr ? device->logicalDpiX() : 0;
    const int dpiY = device != nullptr ? device->logicalDpiY() : 0;
    for (const Measured& measured : known) {
        if (measured.dpiX == dpiX && measured.dpiY == dpiY && measured.font == font) {
            m_baseX = measured.baseX;
            m_baseY = measured.baseY;
            return;
        }
    }
    const QFontMetrics metrics =
        device != nullptr ? QFontMetrics(font, device) : QFontMetrics(font);
    // Windows takes the extent of the 52 letters, halves it twice with its own rounding (to the
    // pixel, then to the nearest) and never lets a unit vanish.
    const int extent = metrics.horizontalAdvance(kLetters);
    m_baseX = std::max(1, (extent / 26 + 1) / 2);
    m_baseY = std::max(1, metrics.height());
    known.push_back(Measured{font, dpiX, dpiY, m_baseX, m_baseY});
}

DialogUnits::DialogUnits(const QWidget* widget)
    : DialogUnits(DialogOf(widget)->font(), DialogOf(widget)) {}

int DialogUnits::X(int units) const {
    return MulDiv(units, m_baseX, 4);
}

int DialogUnits::Y(int units) const {
    return MulDiv(units, m_baseY, 8);
}

QRect DialogUnits::Rect(int x, int y, int width, int height) const {
    return QRect(X(x), Y(y), X(width), Y(height));
}

int DialogUnits::PixelX(int pixels) const {
    return MulDiv(pixels, m_baseX, kReferenceBaseX);
}

int DialogUnits::PixelY(int pixels) const {
    return MulDiv(pixels, m_baseY, kReferenceBaseY);
}

int DluX(const QWidget* widget, int units) {
    return DialogUnits(widget).X(units);
}

int DluY(const QWidget* widget, int units) {
    return DialogUnits(widget).Y(units);
}

void PlaceControl(QWidget* control, int x, int y, int width, int height) {
    control->setGeometry(DialogUnits(control).Rect(x, y, width, height));
}

void UseWholeDevicePixels() {
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::RoundPreferFloor);
}
