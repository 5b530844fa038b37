// A direction pad button: the head moves while the left mouse button is held on it. The press
// starts the motion of the button's axis or axes, the release stops tilt and then pan. A click
// from the keyboard, the right button or the second press of a double-click starts nothing.
#pragma once

#include <QPushButton>

class CZandorDlg;

class CPtButton : public QPushButton {
    Q_OBJECT

  public:
    CPtButton(int nButtonID, CZandorDlg* pPanel, QWidget* parent);

    int m_nButtonID;
    CZandorDlg* m_pPanel;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    // The second press of a double-click arrives as an ordinary press before the double-click
    // event, so it is recognised by its time and place relative to the previous press.
    bool IsSecondOfDoubleClick(const QMouseEvent* event);

    bool m_bFirstPress = false;
    quint64 m_nPressTime = 0;
    QPointF m_ptPress;
};

// The motion a pad button starts: axis code and direction value. False for an identifier that
// is not a pad arrow.
bool PadMotion(int buttonId, int* axis, int* direction);
