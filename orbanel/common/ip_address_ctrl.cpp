#include "common/ip_address_ctrl.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QValidator>

namespace {

// One field: up to two digits, or three from 100 to 255. A regular expression would say the same,
// but the toolkit compiles one for each validator, sixteen times for the OTHER SETTING sheet.
class COctetValidator : public QValidator {
  public:
    using QValidator::QValidator;

    State validate(QString& input, int&) const override {
        if (input.size() > 3) {
            return Invalid;
        }
        for (QChar c : input) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                return Invalid;
            }
        }
        if (input.size() < 3) {
            return Acceptable;
        }
        return input.front() != QLatin1Char('0') && input.toInt() <= 255 ? Acceptable : Invalid;
    }
};

// The frame, the field's own text margins and a caret's room around three digits.
int OctetFieldWidth(const QLineEdit* field) {
    const int frame = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field);
    const QMargins margins = field->textMargins();
    constexpr int kInnerMargin = 2;  // QLineEdit's own, each side
    return field->fontMetrics().horizontalAdvance(QStringLiteral("255")) + 2 * frame +
           margins.left() + margins.right() + 2 * kInnerMargin + 2;
}

}  // namespace

CIpAddressCtrl::CIpAddressCtrl(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (size_t i = 0; i < m_field.size(); ++i) {
        if (i > 0) {
            layout->addWidget(new QLabel(QStringLiteral("."), this));
        }
        auto* field = new QLineEdit(this);
        field->setValidator(new COctetValidator(field));
        field->setAlignment(Qt::AlignCenter);
        // Wide enough for "255" in whatever font: a field left to the style's own minimum can be
        // pushed past the control's right edge by its neighbours.
        field->setMinimumWidth(OctetFieldWidth(field));
        field->installEventFilter(this);
        layout->addWidget(field);
        m_field[i] = field;
        // Three digits complete a field: go on to the next one, as typing an address expects.
        if (i + 1 < m_field.size()) {
            connect(field, &QLineEdit::textEdited, this, [this, i](const QString& text) {
                if (text.size() == 3) {
                    m_field[i + 1]->setFocus();
                    m_field[i + 1]->selectAll();
                }
            });
        }
    }
}

bool CIpAddressCtrl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Period) {
        for (size_t i = 0; i + 1 < m_field.size(); ++i) {
            if (watched == m_field[i]) {
                m_field[i + 1]->setFocus();
                m_field[i + 1]->selectAll();
                return true;
            }
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CIpAddressCtrl::SetAddress(uint32_t address) {
    for (size_t i = 0; i < m_field.size(); ++i) {
        m_field[i]->setText(QString::number((address >> (24 - 8 * i)) & 0xFF));
    }
}

std::array<int, 4> CIpAddressCtrl::Fields() const {
    std::array<int, 4> fields{};
    for (size_t i = 0; i < m_field.size(); ++i) {
        fields[i] = m_field[i]->text().toInt();
    }
    return fields;
}

uint32_t CIpAddressCtrl::Address() const {
    uint32_t address = 0;
    for (int field : Fields()) {
        address = (address << 8) | static_cast<uint32_t>(field);
    }
    return address;
}
