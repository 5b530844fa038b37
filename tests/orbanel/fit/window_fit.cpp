/*
 * Finds controls whose text is larger than the room the current style leaves for it, and presents
 * the panel's windows one after another for such checks. UnfitControls() passes each visible
 * descendant of a window to the check for its class; the check works out the size of the text and
 * the free rectangle, and Compare() turns an excess into a line of text. An empty list therefore
 * means that no measured control is too small. ForEachPanelWindow() builds each window, shows it
 * and hands it to the caller's function, which can run UnfitControls() on it. Both need a running
 * QApplication, as sizes depend on its style and fonts.
 */
#include "window_fit.h"

#include "app/about_dlg.h"
#include "app/selport_dlg.h"
#include "app/zandor_dlg.h"
#include "autopilot/ap_dlg.h"
#include "joystick/joystick_dlg.h"
#include "presets/preset_dlg.h"
#include "presets/preset_reg_dlg.h"
#include "settings/axis_pages.h"
#include "settings/network_ppg.h"
#include "settings/other_pst.h"
#include "settings/sysinfo_ppg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabWidget>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// QLineEdit keeps this much room inside its contents on each side before the text.
constexpr int kLineEditMarginX = 2;
constexpr int kLineEditMarginY = 1;

// Builds a label such as `QPushButton "SAVE" (name)`, leaving out an empty text or object name.
// Line breaks in the text become spaces, so each problem stays on one line.
QString Describe(const QWidget& control, const QString& text) {
    QString name = control.metaObject()->className();
    if (!text.isEmpty()) {
        name += QStringLiteral(" \"%1\"").arg(QString(text).replace(QLatin1Char('\n'), ' '));
    }
    if (!control.objectName().isEmpty()) {
        name += QStringLiteral(" (%1)").arg(control.objectName());
    }
    return name;
}

// Only the size of `room` counts, not its position. Width and height are judged separately, so one
// control can add two lines, and an exact fit passes: a text 52 wide and 13 high in a room of 50
// by 13 yields just "52 > 50 wide".
void Compare(QStringList* problems, const QWidget& control, const QString& text,
             const QSize& needed, const QRect& room) {
    if (needed.width() > room.width()) {
        problems->append(QStringLiteral("%1: %2 > %3 wide")
                             .arg(Describe(control, text))
                             .arg(needed.width())
                             .arg(room.width()));
    }
    if (needed.height() > room.height()) {
        problems->append(QStringLiteral("%1: %2 > %3 high")
                             .arg(Describe(control, text))
                             .arg(needed.height())
                             .arg(room.height()));
    }
}

// The text's lines side by side at the font's height each, as Windows measures a caption (a
// mnemonic's ampersand takes no room).
QSize TextSize(const QWidget& control, const QString& text) {
    // The width is that of the longest line and the height grows with the line count: two lines of
    // 40 and 55 pixels in a font 13 high need 55 by 26. An empty text still counts as one line.
    const QFontMetrics metrics = control.fontMetrics();
    const QStringList lines = QString(text).remove(QLatin1Char('&')).split(QLatin1Char('\n'));
    int width = 0;
    for (const QString& line : lines) {
        width = std::max(width, metrics.horizontalAdvance(line));
    }
    return QSize(width, metrics.height() * static_cast<int>(lines.size()));
}

void CheckPushButton(QStringList* problems, const QPushButton& button) {
    if (button.text().isEmpty()) {
        return;
    }
    // The option is filled by hand from the button's state and rectangle, and the style then
    // answers with the area left inside its frame and padding.
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    const QRect contents =
        button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
    Compare(problems, button, button.text(), TextSize(button, button.text()), contents);
}

// `sub` must belong to the button's class. The rectangle it names starts after the indicator, so
// only the caption is measured. An empty caption is not skipped here: it still needs one line of
// height.
void CheckCheckable(QStringList* problems, const QAbstractButton& button, QStyle::SubElement sub) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    const QRect contents = button.style()->subElementRect(sub, &option, &button);
    // The style draws the caption with a little room for the focus frame.
    const QSize needed = TextSize(button, button.text()) + QSize(2, 0);
    Compare(problems, button, button.text(), needed, contents);
}

// Wrapped text has no single width to compare, and rich text would be measured with its markup as
// if that were visible.
void CheckLabel(QStringList* problems, const QLabel& label) {
    if (label.text().isEmpty() || label.wordWrap() || label.textFormat() == Qt::RichText) {
        return;
    }
    // contentsRect() already leaves out the frame, but not the label's own margin, which is taken
    // off on all four sides here.
    const QRect room = label.contentsRect().marginsRemoved(
        QMargins(label.margin(), label.margin(), label.margin(), label.margin()));
    Compare(problems, label, label.text(), TextSize(label, label.text()), room);
}

void CheckGroupBox(QStringList* problems, const QGroupBox& group) {
    if (group.title().isEmpty()) {
        return;
    }
    QStyleOptionGroupBox option;
    option.initFrom(&group);
    // The title must be set before the style is asked, because the label rectangle is computed
    // from it.
    option.text = group.title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect label = group.style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                      QStyle::SC_GroupBoxLabel, &group);
    // The title stands on the frame: it must end inside the box.
    Compare(problems, group, group.title(), QSize(label.right() + 1, 0),
            QRect(0, 0, group.width(), 0));
}

// The longest text a field takes: what it holds, or as many of the widest digit as it accepts.
QString WidestText(const QLineEdit& field) {
    // With a maximum of 3, a field holding "12" is measured as "888", while one holding "255" is
    // already full and is measured as it is. Above 8 characters the limit says little about the
    // intended width (Qt's default is 32767), so just the present text counts.
    QString widest = field.text();
    if (field.maxLength() <= 8 && field.maxLength() > widest.size()) {
        widest = QString(field.maxLength(), QLatin1Char('8'));
    }
    return widest;
}

void CheckLineEdit(QStringList* problems, const QLineEdit& field) {
    QStyleOptionFrame option;
    option.initFrom(&field);
    // initFrom() does not set the frame width. It has to be given here, as 0 for a frameless
    // field, so that the style takes off the right amount.
    option.lineWidth =
        field.hasFrame() ? field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field)
                         : 0;
    QRect room = field.style()->subElementRect(QStyle::SE_LineEditContents, &option, &field);
    room = room.marginsRemoved(field.textMargins());
    // The room shrinks in three steps: the style's frame, the field's text margins, then the fixed
    // inner margin. A rectangle of 60 by 20 that reaches this step leaves 56 by 18.
    room.adjust(kLineEditMarginX, kLineEditMarginY, -kLineEditMarginX, -kLineEditMarginY);
    const QString text = WidestText(field);
    const QSize needed(field.fontMetrics().horizontalAdvance(text), field.fontMetrics().height());
    Compare(problems, field, text, needed, room);
}

// Measures every item, not just the current one, since any of them may be selected later. Among
// equally wide items the first is reported. A box without items is still checked for the height of
// a line.
void CheckComboBox(QStringList* problems, const QComboBox& box) {
    QStyleOptionComboBox option;
    option.initFrom(&box);
    option.editable = box.isEditable();
    const QRect room = box.style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                   QStyle::SC_ComboBoxEditField, &box);
    int widest = 0;
    QString widestText;
    for (int i = 0; i < box.count(); ++i) {
        const int width = box.fontMetrics().horizontalAdvance(box.itemText(i));
        if (width > widest) {
            widest = width;
            widestText = box.itemText(i);
        }
    }
    Compare(problems, box, widestText, QSize(widest, box.fontMetrics().height()), room);
}

}  // namespace

// Searches all levels below `window`, but does not measure the window itself. Widgets of classes
// not named in the chain are passed over without a report.
QStringList UnfitControls(const QWidget& window) {
    QStringList problems;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        // Asks whether the control would show if `window` were shown, so the window itself may be
        // hidden. Controls on a tab page that is not in front are skipped, which is why
        // ForEachPanelWindow() presents a tabbed window once per page.
        if (!control->isVisibleTo(&window)) {
            continue;
        }
        if (const auto* button = qobject_cast<const QPushButton*>(control)) {
            CheckPushButton(&problems, *button);
        } else if (const auto* box = qobject_cast<const QCheckBox*>(control)) {
            CheckCheckable(&problems, *box, QStyle::SE_CheckBoxContents);
        } else if (const auto* radio = qobject_cast<const QRadioButton*>(control)) {
            CheckCheckable(&problems, *radio, QStyle::SE_RadioButtonContents);
        } else if (const auto* label = qobject_cast<const QLabel*>(control)) {
            CheckLabel(&problems, *label);
        } else if (const auto* group = qobject_cast<const QGroupBox*>(control)) {
            CheckGroupBox(&problems, *group);
        } else if (const auto* field = qobject_cast<const QLineEdit*>(control)) {
            // A combo box's own field is measured with its box.
            if (qobject_cast<const QComboBox*>(control->parentWidget()) == nullptr) {
                CheckLineEdit(&problems, *field);
            }
        } else if (const auto* list = qobject_cast<const QComboBox*>(control)) {
            CheckComboBox(&problems, *list);
        }
    }
    return problems;
}

namespace {

// Events are processed between show() and the call so that pending layout and resize work is done
// before anything is measured. The window is hidden, not closed, so it stays valid for the caller
// even if it is set to delete itself on close.
void Visit(const std::function<void(const QString&, QWidget&)>& visit, const QString& name,
           QWidget& window) {
    window.show();
    QApplication::processEvents();
    visit(name, window);
    window.hide();
}

}  // namespace

// Calls `visit` synchronously, in a fixed order. The window reference is good only during the
// call, and the four setting pages arrive as the same sheet under different names.
void ForEachPanelWindow(const std::function<void(const QString& name, QWidget& window)>& visit) {
    // Parent of every window below, so it must outlive them. The inner scopes destroy each dialog
    // before the next is built; otherwise the panel's destructor would try to delete dialogs that
    // live on the stack.
    CZandorDlg panel;
    Visit(visit, QStringLiteral("panel"), panel);
    {
        CSelportDlg dialog(&panel, [](const ConnectionChoice&) { return false; });
        Visit(visit, QStringLiteral("connection-select"), dialog);
    }
    {
        auto* dialog = new CPresetDlg(&panel);
        Visit(visit, QStringLiteral("preset"), *dialog);
        // Deleted explicitly rather than left to the parent, so that it is gone before the next
        // window is built.
        delete dialog;
    }
    {
        CPresetRegDlg dialog(&panel);
        Visit(visit, QStringLiteral("preset-label"), dialog);
    }
    {
        CApDlg dialog(&panel);
        Visit(visit, QStringLiteral("auto-pilot"), dialog);
    }
    {
        CJoystickDlg dialog(&panel);
        Visit(visit, QStringLiteral("joy-stick"), dialog);
    }
    {
        // Shown without its Create(), which would read the head for the page in front.
        auto* sheet = new COtherPst(QStringLiteral("OTHER SETTING"), &panel, 0);
        const QString profiles = QStringLiteral("rimso.ini");
        // The array order is also the tab order, because the pages are added in this sequence and
        // the loop below uses one index for both. A new page needs its name here and a larger
        // array size.
        const std::array<std::pair<CPropertyPage*, const char*>, 4> pages{{
            {new CNetworkPpg(), "other-setting-network"},
            {new CPanPpg(profiles), "other-setting-pan"},
            {new CTiltPpg(profiles), "other-setting-tilt"},
            {new CSysinfoPpg(), "other-setting-system-info"},
        }};
        for (const auto& [page, name] : pages) {
            sheet->AddPage(page);
        }
        auto* tabs = sheet->findChild<QTabWidget*>();
        for (int index = 0; index < static_cast<int>(pages.size()); ++index) {
            // Done for each page before its tab comes to the front and the sheet is visited.
            pages[static_cast<size_t>(index)].first->EnsureControls();
            tabs->setCurrentIndex(index);
            Visit(visit, QString::fromLatin1(pages[static_cast<size_t>(index)].second), *sheet);
        }
        // With this attribute off, closing cannot delete the sheet as well, and the delete below
        // stays the only one.
        sheet->setAttribute(Qt::WA_DeleteOnClose, false);
        delete sheet;
    }
    {
        CAboutDlg dialog(&panel);
        Visit(visit, QStringLiteral("version"), dialog);
    }
}
