// File choosers for opening and saving: the platform's file dialog with a filter, a default
// extension that a typed name without one receives, and, for saving, the question whether
// an existing file may be replaced.
//
// Tests install a ScriptedFileChoosers: each chooser takes the next answer (a path as the
// user would type it, or an empty text for Cancel); the default extension and the overwrite
// question apply to the scripted answer as to a typed one.
#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace platform {

struct FileChoice {
    QString title;
    // Filters as the dialog shows them, e.g. "年度数据文件 (*.hsd);;所有文件 (*.*)".
    QString filter;
    // Without the dot ("hsd"); empty: names are taken as typed.
    QString defaultExtension;
    // The folder to start in, or a file name proposed (save).
    QString initialPath;
};

// An existing file; empty when cancelled.
QString GetOpenFileName(const FileChoice &choice, QWidget *parent = nullptr);
// A file to write; empty when cancelled. An existing file is written only when the user
// agrees to replace it ("<path> 已存在。\n要替换它吗？"); a No asks for another name.
QString GetSaveFileName(const FileChoice &choice, QWidget *parent = nullptr);
// The name with the default extension when the last element has no extension.
QString WithDefaultExtension(const QString &path, const QString &defaultExtension);

class ScriptedFileChoosers {
public:
    ScriptedFileChoosers();
    ~ScriptedFileChoosers();
    ScriptedFileChoosers(const ScriptedFileChoosers &) = delete;
    ScriptedFileChoosers &operator=(const ScriptedFileChoosers &) = delete;

    ScriptedFileChoosers &Choose(const QString &path);
    ScriptedFileChoosers &Cancel() { return Choose(QString()); }
    // The choices shown so far (titles and filters, to check what was asked).
    const QList<FileChoice> &Shown() const { return m_shown; }

private:
    friend QString AskFileName(const FileChoice &, bool, QWidget *);
    QList<QString> m_answers;
    QList<FileChoice> m_shown;
    ScriptedFileChoosers *m_outer;
};

} // namespace platform
