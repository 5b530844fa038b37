// Drawing of the simulated head. Pan is seen from above with 0° pointing up and pan right turning
// clockwise; tilt is seen from the side with 0° level and tilt up pointing up.
#include "head_view.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <array>
#include <cstdio>
#include <utility>

namespace headsim {
namespace {

// The layout is in fixed pixels. The pointer reaches kDialRadius + 14 = 109 from its centre at y
// 130, so it spans 21 to 239, just above the text row at 240. A larger radius needs the centres,
// text boxes and window size changed too.
constexpr int kWidth = 560;
constexpr int kHeight = 330;
constexpr int kDialRadius = 95;

// Searched from the top by command code, so the order is free and the first of two equal codes
// would win.
const std::pair<uint8_t, const char*> kCommandNames[] = {
    {0x00, "GetSystemInfo"},      {0x10, "GetSystemSettingInfo"},
    {0x12, "SetIrControl"},       {0x19, "ExecInitialize"},
    {0x80, "ExecMotorHP"},        {0x81, "SetMotorPos"},
    {0x82, "GetMotorPos"},        {0x83, "ActMotor"},
    {0x84, "StopMotor"},          {0x85, "GetMotorSpeed"},
    {0x86, "SetMotorSpeed"},      {0x8B, "GetPTZStatus"},
    {0x8C, "SetPTPos"},           {0x8E, "SetUserHP"},
    {0x8F, "MoveUserHP"},         {0x91, "SetPresetPos"},
    {0x92, "MovePresetPos"},      {0x95, "GetAutoReturn"},
    {0x96, "SetAutoReturn"},      {0x97, "ExecAutoPan"},
    {0x98, "GetPTPos"},           {0x99, "GetPanTiltSyncMode"},
    {0x9A, "SetPanTiltSyncMode"}, {0xF4, "EepRead"},
    {0xF5, "EepWrite"},           {0xF6, "EepBurn"},
};

// The code is byte 3 of the frame. A request of three bytes or fewer, an empty one included, gets
// the same text as a code that the table lacks.
QString commandName(const Bytes& request) {
    if (request.size() > 3) {
        for (const auto& [code, name] : kCommandNames) {
            if (code == request[3]) {
                return QString::fromLatin1(name);
            }
        }
    }
    return QStringLiteral("unknown command");
}

// The request's bytes in hex; a long frame (a memory write) is cut with an ellipsis.
QString hexText(const Bytes& request) {
    // Counts bytes, not characters: 16 bytes give 47 characters, and the ellipsis appears from the
    // 17th byte on.
    constexpr size_t kShown = 16;
    QString text;
    for (size_t i = 0; i < request.size() && i < kShown; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, i == 0 ? "%02X" : " %02X", request[i]);
        text += QString::fromLatin1(hex);
    }
    if (request.size() > kShown) {
        text += QStringLiteral(" …");
    }
    return text;
}

// Movement wins over the limit: atLimit counts only when the axis has no travel, so an axis just
// leaving its limit reads as moving.
QString travelText(Travel travel, bool atLimit) {
    switch (travel) {
        case Travel::Run:
            return QStringLiteral("moving");
        case Travel::HomeSearch:
            return QStringLiteral("searching home");
        case Travel::Goto:
            return QStringLiteral("travelling");
        case Travel::None:
            break;
    }
    return atLimit ? QStringLiteral("at its limit") : QStringLiteral("standing");
}

// A point at `degrees` on a circle around `centre`, 0° straight up and angles clockwise.
QPointF onDial(QPointF centre, double radius, double degrees) {
    // Widget y grows downwards, hence the minus on the cosine: 0° gives a point one radius above
    // the centre, 90° one radius to its right.
    const double r = qDegreesToRadians(degrees);
    return {centre.x() + radius * std::sin(r), centre.y() - radius * std::cos(r)};
}

// The travel range as an arc from `from` to `to` degrees, in the dial's convention.
void drawRange(QPainter& p, QPointF centre, double radius, double from, double to) {
    // The square around the whole circle, as drawArc wants it. From -90 to 90 the start is 180 *
    // 16 = 2880 and the span -2880: clockwise from 9 o'clock over the top.
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // QPainter counts from 3 o'clock anticlockwise in 1/16 degrees.
    p.drawArc(box, qRound((90 - from) * 16), qRound(-(to - from) * 16));
}

void drawPan(QPainter& p, QPointF centre, const Head::Snapshot& shot) {
    const double angle = panDegrees(shot.pan);
    p.setPen(QPen(QColor(0xB0, 0xB0, 0xB0), 6));
    drawRange(p, centre, kDialRadius + 8, -kPanLimit * 360.0 / kPanCountsPerTurn,
              kPanLimit * 360.0 / kPanCountsPerTurn);
    p.setPen(QPen(Qt::darkGray, 2));
    p.setBrush(QColor(0xE8, 0xE8, 0xE8));
    p.drawEllipse(centre, kDialRadius, kDialRadius);
    // The camera body, turned to the pan angle, with its lens at the front.
    p.save();
    // Positive rotation is clockwise on screen, as pan right is, so the angle goes in unchanged.
    // The pointer must wait for restore(), because onDial already gives window coordinates.
    p.translate(centre);
    p.rotate(angle);
    p.setBrush(QColor(0x30, 0x50, 0x80));
    p.drawRoundedRect(QRectF(-22, -40, 44, 80), 6, 6);
    p.setBrush(QColor(0x20, 0x20, 0x20));
    p.drawRect(QRectF(-14, -62, 28, 22));
    p.restore();
    p.setPen(QPen(QColor(0xD0, 0x30, 0x30), 2));
    p.drawLine(centre, onDial(centre, kDialRadius + 14, angle));
}

// Tilting up turns the camera anticlockwise, against the dial: at 30° the body is rotated by -30
// and the pointer stands at 90 - 30 = 60. For the same reason the arc starts at the upper limit.
void drawTilt(QPainter& p, QPointF pivot, const Head::Snapshot& shot) {
    const double angle = tiltDegrees(shot.tilt);
    p.setPen(QPen(QColor(0xB0, 0xB0, 0xB0), 6));
    // Seen from the side the camera looks right: level is 90° on the dial, up is towards 0°.
    drawRange(p, pivot, kDialRadius + 8, 90 - kTiltHigh / 90.0, 90 - kTiltLow / 90.0);
    p.setPen(QPen(Qt::darkGray, 2));
    p.setBrush(QColor(0xE8, 0xE8, 0xE8));
    p.drawRect(QRectF(pivot.x() - 30, pivot.y() + 20, 60, 60));  // the base
    p.drawLine(pivot, QPointF(pivot.x(), pivot.y() + 20));
    p.save();
    p.translate(pivot);
    p.rotate(-angle);
    p.setBrush(QColor(0x30, 0x50, 0x80));
    p.drawRoundedRect(QRectF(-35, -18, 80, 36), 6, 6);
    p.setBrush(QColor(0x20, 0x20, 0x20));
    p.drawRect(QRectF(45, -12, 22, 24));
    p.restore();
    p.setPen(QPen(QColor(0xD0, 0x30, 0x30), 2));
    p.drawLine(pivot, onDial(pivot, kDialRadius + 14, 90 - angle));
}

}  // namespace

// Working in double keeps the fraction, and nothing wraps: negative counts give negative degrees,
// and half of kPanCountsPerTurn gives 180.
double panDegrees(int32_t counts) {
    return static_cast<double>(counts) * 360.0 / static_cast<double>(kPanCountsPerTurn);
}

double tiltDegrees(int32_t counts) {
    return static_cast<double>(counts) * 360.0 / static_cast<double>(kTiltCountsPerTurn);
}

HeadView::HeadView(const Head& head, std::chrono::milliseconds period, QWidget* parent)
    : QWidget(parent), head_(head) {
    setWindowTitle(QStringLiteral("Simulated head"));
    setFixedSize(kWidth, kHeight);
    // The white fill covers the previous frame before paintEvent runs, which therefore draws
    // without erasing.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    // update() only queues a paint, and Qt merges queued ones, so slow painting does not pile up
    // work. The default period of 40 ms asks for 25 frames a second.
    connect(&timer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    timer_.start(period);
}

void HeadView::paintEvent(QPaintEvent*) {
    // One snapshot serves the whole frame, so that dials and texts describe the same moment; a
    // second call could mix two states of a moving head.
    const Head::Snapshot shot = head_.snapshot();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    drawPan(p, QPointF(140, 130), shot);
    drawTilt(p, QPointF(400, 130), shot);

    p.setPen(Qt::black);
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.drawText(QRectF(20, 8, 240, 18), Qt::AlignHCenter, QStringLiteral("FROM ABOVE"));
    p.drawText(QRectF(280, 8, 240, 18), Qt::AlignHCenter, QStringLiteral("FROM THE SIDE"));
    const QString pan = QStringLiteral("PAN %1°  %2  speed %3")
                            .arg(panDegrees(shot.pan), 0, 'f', 1)
                            .arg(travelText(shot.panTravel, shot.panAtLimit))
                            .arg(shot.panSpeed);
    const QString tilt = QStringLiteral("TILT %1°  %2  speed %3")
                             .arg(tiltDegrees(shot.tilt), 0, 'f', 1)
                             .arg(travelText(shot.tiltTravel, shot.tiltAtLimit))
                             .arg(shot.tiltSpeed);
    p.drawText(QRectF(10, 240, 260, 18), Qt::AlignHCenter, pan);
    p.drawText(QRectF(280, 240, 270, 18), Qt::AlignHCenter, tilt);
    p.setFont(font());

    // kReachedHome has to be tested before the non-zero case, or it would be shown as a preset
    // number.
    QString reached = QStringLiteral("none yet");
    if (shot.reached == Head::kReachedHome) {
        reached = QStringLiteral("home position");
    } else if (shot.reached != 0) {
        reached = QStringLiteral("preset %1").arg(shot.reached);
    }
    p.drawText(QRectF(14, 268, 530, 18), Qt::AlignLeft, QStringLiteral("Last reached: ") + reached);
    // Name and hex text fill %1 and %2 in one pass; the count then takes the marker that is left.
    const QString request = shot.requestCount == 0
                                ? QStringLiteral("none yet")
                                : QStringLiteral("%1 (%2), request %3")
                                      .arg(commandName(shot.lastRequest), hexText(shot.lastRequest))
                                      .arg(shot.requestCount);
    p.drawText(QRectF(14, 290, 530, 36), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("Last request: ") + request);
}

}  // namespace headsim
