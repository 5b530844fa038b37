#include "settings/page_message.h"

#include "app/message_box.h"

namespace {

constexpr char kAppCaption[] = "Orbanel";

}  // namespace

void ShowPageMessage(QWidget* page, const QString& text) {
    ShowMessage(page, text, QString::fromLatin1(kAppCaption));
}

void ShowCommunicationError(QWidget* page) {
    ShowMessage(page, QString::fromLatin1(kCommunicationError), QString::fromLatin1(kAppCaption),
                MsgButtons::Ok, MsgIcon::Warning);
}

void ShowOutcome(QWidget* page, int result, const QString& confirmation) {
    if (result == 0) {
        ShowPageMessage(page, confirmation);
    } else {
        ShowCommunicationError(page);
    }
}
