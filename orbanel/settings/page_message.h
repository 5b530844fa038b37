// Messages of the setting pages: an OK box captioned with the application's name. An operation
// that the head did not carry out shows the communication error in place of its confirmation.
#pragma once

#include <QString>

class QWidget;

void ShowPageMessage(QWidget* page, const QString& text);
void ShowCommunicationError(QWidget* page);
// `confirmation` when `result` (a library result) is 0, otherwise the communication error.
void ShowOutcome(QWidget* page, int result, const QString& confirmation);
