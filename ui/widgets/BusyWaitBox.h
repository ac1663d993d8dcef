// The window of a wait for a file another program holds (app/BusyFileWait.h): which file, the
// seconds waited of the most that will be, and a button that stops the wait.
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

    // Shows the waits of the program whose window services these are in this box from now on.
    static void Install(CWindowServices &services);

private:
    QLabel *m_text = nullptr;
    QProgressBar *m_bar = nullptr;
    bool m_bCancelled = false;
};
