// The program's message boxes: the message service (platform/message) shown with QMessageBox.
//
// Windows call MessageBox directly when they need to name a parent; logic goes through the
// message service, which the shell implements with the same boxes. Scripts
// (ScriptedMessageBoxes) answer both.
#pragma once

#include "platform/message/MessageService.h"

#include <QList>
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

// Windows that only say "please wait" (the wait box, the progress box) stay on top of every
// other window: a message shown while one is up would open under it, unread. Each message
// box, and each message of the message service, first hides every visible window marked
// here; a wait box stays hidden, since what follows the message is mostly the end of the work;
// a progress box shows again at its next step.
void MarkAsWaitWindow(QWidget *window);
void HideWaitWindows();
// The marked windows now visible.
QList<QWidget *> VisibleWaitWindows();

// Makes the shell's message boxes the message service (done once the shell is linked in;
// calling it again does no harm).
void InstallShellMessageService();

} // namespace platform
