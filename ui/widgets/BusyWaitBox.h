// The window of a wait for a file another program holds (app/BusyFileWait.h): which file, the
// seconds waited of the most that will be, and a button that stops the wait (as Esc and the
// window's close button do).
#pragma once

#include "app/BusyFileWait.h"

#include <QDialog>

class QLabel;
class QProgressBar;

class CBusyWaitBox : public QDialog, public IBusyWaitView {
public:
    CBusyWaitBox();
    bool Waiting(const QString &file, int elapsedMs, int limitMs) override;
    bool IsCancelled() const { return m_bCancelled; }
    // 取消, Esc and the close button: the wait stops at its next try.
    void reject() override;

    // Shows the waits of the program whose window services these are in this box from now on.
    static void Install(CWindowServices &services);

private:
    QLabel *m_text = nullptr;
    QProgressBar *m_bar = nullptr;
    bool m_bCancelled = false;
};
