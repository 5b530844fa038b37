#include "settings/digit_edit.h"

#include "common/control_id.h"

#include <QLineEdit>
#include <QValidator>

namespace {

bool AllDigits(QStringView text) {
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

class DigitValidator : public QValidator {
  public:
    explicit DigitValidator(QLineEdit* edit) : QValidator(edit) {
        // The edit already holds the candidate text while it is validated, so whether the text
        // before the edit began with a minus is kept here.
        connect(edit, &QLineEdit::textChanged, this,
                [this](const QString& text) { m_bHadMinus = text.startsWith(QLatin1Char('-')); });
    }

    State validate(QString& input, int& /*pos*/) const override {
        if (AllDigits(input)) {
            return Acceptable;
        }
        // A minus that is already there may stay (the operator edits the digits behind it), but
        // none can be typed.
        const bool keptMinus = m_bHadMinus && input.startsWith(QLatin1Char('-')) &&
                               AllDigits(QStringView(input).mid(1));
        return keptMinus ? Acceptable : Invalid;
    }

  private:
    bool m_bHadMinus = false;
};

}  // namespace

QLineEdit* CreateDigitEdit(QWidget* parent, int id) {
    auto* edit = new QLineEdit(parent);
    SetControlId(edit, id);
    edit->setMaxLength(255);
    edit->setValidator(new DigitValidator(edit));
    return edit;
}
