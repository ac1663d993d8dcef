// File choosers.
#include "platform/shell/FileChooser.h"

#include "platform/message/MessageService.h"
#include "platform/shell/Headless.h"
#include "platform/shell/MessageBox.h"

#include <QFileDialog>
#include <QFileInfo>

namespace platform {

namespace {
// Asks for file names and repeats the question until the answer is usable or cancelled.
// AskFileName gets one raw answer, from the innermost live script, from the headless rule or from
// the dialog, and the open and save loops add the extension and check the file on top of it.
// Scripts form a stack through g_script and m_outer, so they must be destroyed in reverse order of
// creation.
ScriptedFileChoosers *g_script = nullptr;
} // namespace

QString AskFileName(const FileChoice &choice, bool save, QWidget *parent) {
    // A chooser waits for the user as a box does: every one is checked, scripted or not.
    CheckWaitingWindow(QStringLiteral("file chooser “%1”").arg(choice.title));
    // Tested before the headless rule, so scripted answers also work under the offscreen platform.
    if (g_script) {
        g_script->m_shown << choice;
        // A script that has run out of answers cancels, which also ends the loops of the callers.
        return g_script->m_answers.isEmpty() ? QString() : g_script->m_answers.takeFirst();
    }
    if (IsHeadless()) {
        qWarning("Unscripted file choice cancelled: %s", qPrintable(choice.title));
        return QString();
    }
    QFileDialog dialog(parent, choice.title, choice.initialPath, choice.filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The question is ours (after the default extension is added), not the dialog's.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString WithDefaultExtension(const QString &path, const QString &defaultExtension) {
    if (path.isEmpty() || defaultExtension.isEmpty())
        return path;
    const QFileInfo info(path);
    // Just the last path element counts: "a.b/data" with "hsd" becomes "a.b/data.hsd", while
    // "data.v2" already has a dot and stays.
    if (!info.fileName().contains(QLatin1Char('.')))
        return path + QLatin1Char('.') + defaultExtension;
    return path;
}

QString GetOpenFileName(const FileChoice &choice, QWidget *parent) {
    for (;;) {
        const QString typed = AskFileName(choice, false, parent);
        if (typed.isEmpty())
            return QString();
        // The name as typed is tried first, so an existing file without an extension can still be
        // opened.
        if (QFileInfo::exists(typed))
            return typed;
        const QString path = WithDefaultExtension(typed, choice.defaultExtension);
        if (QFileInfo::exists(path))
            return path;
        MessageBox(QStringLiteral("%1\n找不到文件。\n请检查文件名是否正确。").arg(path), choice.title,
                   MB_OK | MB_ICONWARNING, parent);
    }
}

QString GetSaveFileName(const FileChoice &choice, QWidget *parent) {
    for (;;) {
        const QString path = WithDefaultExtension(AskFileName(choice, true, parent), choice.defaultExtension);
        // An empty answer gets no extension, so a cancel is still recognised here.
        if (path.isEmpty())
            return QString();
        if (!QFileInfo::exists(path))
            return path;
        // A folder cannot be replaced by a file, so the chooser comes up again without a question.
        if (QFileInfo(path).isDir())
            continue;
        if (MessageBox(QStringLiteral("%1 已存在。\n要替换它吗？").arg(QFileInfo(path).fileName()),
                       choice.title, MB_YESNO | MB_ICONWARNING, parent) == IDYES)
            return path;
    }
}

ScriptedFileChoosers::ScriptedFileChoosers() : m_outer(g_script) {
    g_script = this;
}

ScriptedFileChoosers::~ScriptedFileChoosers() {
    g_script = m_outer;
}

ScriptedFileChoosers &ScriptedFileChoosers::Choose(const QString &path) {
    m_answers << path;
    return *this;
}

} // namespace platform
