// The program's message boxes: the message service (platform/message) shown with QMessageBox.
//
// Windows call MessageBox directly when they need to name a parent; logic goes through the
// message service, which the shell implements with the same boxes. Scripts
// (ScriptedMessageBoxes) answer both.
#pragma once

#include "platform/message/MessageService.h"

#include <QString>

class QWidget;

namespace platform {

// Shows a message box and returns the button chosen (IDOK, IDCANCEL, IDYES, IDNO, ...).
// With no parent the active window (else the main frame) owns it. Closing the box without a
// button answers as its Cancel button would (IDCANCEL, or IDNO/IDOK where there is none).
int MessageBox(const QString &text, const QString &caption = QString(), unsigned style = MB_OK,
               QWidget *parent = nullptr);
// Shorthand with the application's caption, like the class library's.
inline int AfxMessageBox(const QString &text, unsigned style = MB_OK) {
    return MessageBox(text, QString(), style);
}

// Makes the shell's message boxes the message service (done once the shell is linked in;
// calling it again does no harm).
void InstallShellMessageService();

} // namespace platform
