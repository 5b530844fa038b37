// One page of a tabbed settings sheet. The controls exist from construction, so the sheet can
// size itself, but the page reads the head only when the operator first brings it to the front:
// a page that is never looked at costs no link traffic.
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

    // The page has come to the front: initialises it the first time, never again.
    void Activate();

  protected:
    virtual void OnInitDialog() = 0;

  private:
    int m_nTemplateId;
    QString m_strCaption;
    bool m_bInitialised = false;
};
