// One page of a tabbed settings sheet. The page builds its controls the first time it is about to
// be shown (or earlier, when the sheet has nothing else to do), so opening the sheet costs only
// the page in front; it reads the head only when the operator first brings it to the front: a
// page that is never looked at costs no link traffic.
#pragma once

#include <QString>
#include <QWidget>

class CPropertyPage : public QWidget {
    Q_OBJECT

  public:
    CPropertyPage(int templateId, const QString& caption);

    int TemplateId() const { return m_nTemplateId; }
    QString Caption() const { return m_strCaption; }
    bool IsInitialised() const { return m_bInitialised; }
    bool HasControls() const { return m_bControls; }

    // Builds the controls if they are not there yet; never reads the head.
    void EnsureControls();
    // The page has come to the front: initialises it the first time, never again.
    void Activate();

    void setVisible(bool visible) override;

  protected:
    // Runs once, before the page is first shown and before OnInitDialog.
    virtual void CreateControls() = 0;
    virtual void OnInitDialog() = 0;

  private:
    int m_nTemplateId;
    QString m_strCaption;
    bool m_bControls = false;
    bool m_bInitialised = false;
};
