// A modeless window of tabbed pages without OK, Cancel or Apply: each page applies its own
// settings with its own buttons, and the operator closes the window with its close box.
//
// The window deletes itself once it is closed, whichever way that happens (close box, Escape),
// after telling its owner through OnSheetClosed.
#pragma once

#include <QDialog>
#include <QString>

class QTabWidget;
class CPropertyPage;

class CPropertySheet : public QDialog {
    Q_OBJECT

  public:
    // `parentWindow` keeps the sheet above it and lets the operator use the sheet while that
    // window runs modally. `startPage` is the page shown first.
    CPropertySheet(const QString& caption, QWidget* parentWindow, int startPage = 0);

    // Pages become the sheet's; add them before Prepare and Create.
    void AddPage(CPropertyPage* page);
    // Builds the start page and lays out the hidden window, so that Create only shows it. Reads
    // nothing from the head: its owner calls this while the operator has not asked for the sheet.
    void Prepare();
    // Shows the window modelessly with the start page in front.
    bool Create();

    QTabWidget* TabControl() const { return m_pTabs; }
    CPropertyPage* GetPage(int index) const;
    CPropertyPage* GetActivePage() const;

    void done(int result) override;

  protected:
    // The window is gone; the object is deleted right after, when control returns to the event
    // loop.
    virtual void OnSheetClosed() {}

  private:
    // Builds the first page that has no controls yet, then comes back for the next.
    void BuildNextPage();

    QTabWidget* m_pTabs = nullptr;
    int m_nStartPage;
    bool m_bCreated = false;
    bool m_bClosed = false;
};
