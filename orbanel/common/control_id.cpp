#include "common/control_id.h"

#include <QPushButton>
#include <QVariant>

namespace {

constexpr char kIdProperty[] = "controlId";

QString NameFor(int id) {
    return QStringLiteral("ctl%1").arg(id);
}

// `name` is NameFor(id): comparing names first spares a property look-up on every widget passed,
// which made a search through a whole dialog cost more than the commands sent around it.
QWidget* FindIn(const QWidget* parent, int id, const QString& name) {
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget == nullptr || widget->isWindow()) {
            continue;
        }
        if (widget->objectName() == name && ControlId(widget) == id) {
            return widget;
        }
        if (QWidget* found = FindIn(widget, id, name)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

void SetControlId(QWidget* control, int id) {
    control->setProperty(kIdProperty, id);
    control->setObjectName(NameFor(id));
}

int ControlId(const QWidget* control) {
    const QVariant id = control->property(kIdProperty);
    return id.isValid() ? id.toInt() : -1;
}

QWidget* FindControlWidget(const QWidget* root, int id) {
    return root == nullptr ? nullptr : FindIn(root, id, NameFor(id));
}

QPushButton* AddPushButton(QWidget* parent, int id, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    SetControlId(button, id);
    return button;
}
