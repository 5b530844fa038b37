// A push button for a dialog's OK that closes the dialog when its work succeeds.
#pragma once

#include <QPushButton>

// A push button whose mouse click starts its work before the button is drawn released. A plain
// button draws itself released, and waits for the drawing to reach the screen, before it tells
// of the click: a frame's time (a third of a millisecond under Wine) by which the dialog's work,
// here the opening of the link, is held back, for a drawing that nobody sees once the dialog
// goes. When the dialog stays, the button is drawn released with the window's next drawing,
// which a message shown by the work also brings. The keyboard's click draws nothing first. A
// mouse click emits pressed() twice, once at the press and once as it clicks.
class CPromptButton : public QPushButton {
    Q_OBJECT

  public:
    CPromptButton(const QString& text, QWidget* parent);

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
