/*
 * Each helper forwards to the overload that also takes a caption and passes kAppName for it, so
 * pages never supply one themselves.
 */
#include "settings/page_message.h"

#include "common/message_box.h"

void ShowPageMessage(QWidget* page, const QString& text) {
    ShowMessage(page, text, QString::fromLatin1(kAppName));
}

void ShowCommunicationError(QWidget* page) {
    ShowCommunicationError(page, QString::fromLatin1(kAppName));
}

void ShowOutcome(QWidget* page, int result, const QString& confirmation) {
    ShowOutcome(page, result, confirmation, QString::fromLatin1(kAppName));
}
