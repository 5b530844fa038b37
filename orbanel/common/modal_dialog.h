// The one way the application runs a dialog modally. Tests install a runner that drives the
// dialog's real widgets and returns its result, instead of entering a nested event loop.
#pragma once

#include <functional>

class QDialog;

// Runs `dialog` modally and returns its result (QDialog::Accepted or QDialog::Rejected).
int RunModal(QDialog& dialog);

// Shows `dialog` and waits until it is closed, like QDialog::exec, but blocks only the window
// that owns it (its parent's window); the program's other windows stay usable. Returns the
// dialog's result. The real loop behind RunModal, and what message boxes run in.
int ExecBlockingOwner(QDialog& dialog);

// Replaces QDialog::exec (an empty function restores it). The runner receives the dialog after
// it has been constructed and returns the result the dialog ended with.
using ModalRunner = std::function<int(QDialog& dialog)>;
void SetModalRunner(ModalRunner runner);
