// The modal-dialog service and its scripted form for tests.
#include "platform/shell/ModalDialog.h"

#include "platform/message/ActionReport.h"

#include "platform/message/MessageService.h"
#include "platform/shell/Headless.h"

#include <QDialog>
#include <QGuiApplication>

namespace platform {

namespace {
ScriptedDialogs *g_dialogScript = nullptr;

int ToDialogResult(int qtResult) {
    if (qtResult == QDialog::Accepted)
        return IDOK;
    if (qtResult == QDialog::Rejected)
        return IDCANCEL;
    return qtResult;
}
} // namespace

int RunModalDialog(QDialog &dlg) {
    // A dialog waits for the user as a box does: every run is checked, scripted or not.
    CheckWaitingWindow(QStringLiteral("modal dialog %1 “%2”")
                           .arg(QString::fromLatin1(dlg.metaObject()->className()), dlg.windowTitle()));
    // The dialog's own commands tell the lists what they changed when each ends.
    const ScopedOutcomeContext outcomes;
    if (g_dialogScript)
        return g_dialogScript->Run(dlg);
    if (IsHeadless()) {
        // Headless (tests, CI): nobody can answer, so a dialog must never wait.
        qWarning("Unscripted modal dialog cancelled: %s", qPrintable(dlg.windowTitle()));
        return IDCANCEL;
    }
    return ToDialogResult(dlg.exec());
}

ScriptedDialogs::ScriptedDialogs() : m_outer(g_dialogScript) {
    g_dialogScript = this;
}
ScriptedDialogs::~ScriptedDialogs() {
    g_dialogScript = m_outer;
}

ScriptedDialogs &ScriptedDialogs::Accept() {
    return Then([](QDialog &dlg) { dlg.accept(); });
}

ScriptedDialogs &ScriptedDialogs::Reject() {
    return Then([](QDialog &dlg) { dlg.reject(); });
}

ScriptedDialogs &ScriptedDialogs::Then(Step step) {
    m_steps << std::move(step);
    return *this;
}

int ScriptedDialogs::Run(QDialog &dlg) {
    // Shown (offscreen in tests) so that initialisation done on showing runs as it would.
    dlg.setResult(QDialog::Rejected);
    dlg.show();
    if (m_steps.isEmpty()) {
        ++m_unexpected;
        dlg.reject();
    } else {
        Step step = m_steps.takeFirst();
        step(dlg);
    }
    if (dlg.isVisible()) {
        ++m_leftOpen;
        dlg.setResult(QDialog::Rejected);
        dlg.hide();
    }
    const int result = ToDialogResult(dlg.result());
    m_runs.append({QString::fromLatin1(dlg.metaObject()->className()), dlg.windowTitle(), result});
    return result;
}

} // namespace platform
