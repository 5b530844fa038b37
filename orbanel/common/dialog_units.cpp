#include "common/dialog_units.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QPaintDevice>
#include <QWidget>

#include <algorithm>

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
    // are kept per font and DPI, on the thread that measured them (only the GUI thread does).
    struct Bases {
        int x;
        int y;
    };
    thread_local QHash<QString, Bases> known;
    // The family drawn, not only the one asked for: a font added to the program later must not
    // find the bases of the fallback that stood in for it.
    const QString key =
        font.key() + QLatin1Char('|') + QFontInfo(font).family() + QLatin1Char('@') +
        QString::number(device != nullptr ? device->logicalDpiX() : 0) + QLatin1Char('x') +
        QString::number(device != nullptr ? device->logicalDpiY() : 0);
    if (const auto found = known.constFind(key); found != known.constEnd()) {
        m_baseX = found->x;
        m_baseY = found->y;
        return;
    }
    const QFontMetrics metrics =
        device != nullptr ? QFontMetrics(font, device) : QFontMetrics(font);
    // Windows takes the extent of the 52 letters, halves it twice with its own rounding (to the
    // pixel, then to the nearest) and never lets a unit vanish.
    const int extent = metrics.horizontalAdvance(kLetters);
    m_baseX = std::max(1, (extent / 26 + 1) / 2);
    m_baseY = std::max(1, metrics.height());
    known.insert(key, Bases{m_baseX, m_baseY});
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
