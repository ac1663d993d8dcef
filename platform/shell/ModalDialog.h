// Running dialogs modally: one service that returns IDOK or IDCANCEL (or the code a dialog
// ends with through done()).
//
// Tests install a ScriptedDialogs: each run takes the next step of the script, which may fill
// the dialog's fields and then accepts or rejects it through the dialog's own accept()/reject(),
// so the dialog's checks run as they would on a click. Nothing blocks.
#pragma once

#include "platform/shell/MessageBox.h"

#include <QList>
#include <QString>
#include <functional>

class QDialog;

namespace platform {

// Runs dlg modally and answers IDOK when it was accepted, IDCANCEL when it was rejected or
// closed, or the code passed to done() for any other code.
int RunModalDialog(QDialog &dlg);

// One dialog run under a script.
struct DialogRun {
    QString className; // metaObject()->className()
    QString title;     // windowTitle()
    int result = 0;
};

class ScriptedDialogs {
public:
    // A step works on the shown dialog; it usually ends with dlg.accept() or dlg.reject().
    using Step = std::function<void(QDialog &dlg)>;

    ScriptedDialogs();
    ~ScriptedDialogs();
    ScriptedDialogs(const ScriptedDialogs &) = delete;
    ScriptedDialogs &operator=(const ScriptedDialogs &) = delete;

    // Accepts through the dialog's accept() (its OK path, with its checks).
    ScriptedDialogs &Accept();
    ScriptedDialogs &Reject();
    ScriptedDialogs &Then(Step step);

    const QList<DialogRun> &Runs() const { return m_runs; }
    // Runs that found the script empty (they were cancelled).
    int Unexpected() const { return m_unexpected; }
    // Runs whose step left the dialog open (e.g. a refused OK); they end as IDCANCEL.
    int LeftOpen() const { return m_leftOpen; }

private:
    friend int RunModalDialog(QDialog &);
    int Run(QDialog &dlg);

    QList<Step> m_steps;
    QList<DialogRun> m_runs;
    int m_unexpected = 0;
    int m_leftOpen = 0;
    ScriptedDialogs *m_outer = nullptr;
};

} // namespace platform
