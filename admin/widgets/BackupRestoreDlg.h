// The backup and restore dialog: in backup mode it archives the open year data file beside
// itself and copies the archive to other folders; in restore mode 浏览 names a folder, whose
// usable archives it lists, and it replaces the year file's content with the chosen one.
#pragma once

#include "ui/widgets/TqDlg.h"

#include <functional>

class CFilterEdit;
class CFrameworkApp;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class CBackupRestoreDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 817 };
    enum Mode { Backup = 0, Restore = 1 };
    CBackupRestoreDlg(int nMode, CFrameworkApp &app, QWidget *parent = nullptr);

    void OnInitDialog() override;
    // OK on the step: unload, copy, restore, or (after a restore) end the dialog.
    bool CommitData() override;

    void OnBrowse();
    void OnFileBox();
    // Shows what the selected archive holds.
    void OnDescribeSelection();

    int m_nMode;
    // 0 ready to unload, 1 unloaded, 2 copied; 10 ready to restore, 11 restored.
    int m_nStep;
    QString m_strLocation;   // the folder of the copies or of the archives, ending with "/"
    QString m_strUnloadFile; // the archive beside the year file
    QString m_strBackupName; // the default name of a copy

    QPlainTextEdit *m_editHint = nullptr; // 1058
    QLabel *m_labelLocation = nullptr;    // 1061
    CFilterEdit *m_editTarget = nullptr;  // 1059
    QComboBox *m_comboArchives = nullptr; // 1060
    QPushButton *m_btnOk = nullptr;       // 1
    QPushButton *m_btnCancel = nullptr;   // 2
    QPushButton *m_btnBrowse = nullptr;   // 3
    QPushButton *m_btnFileBox = nullptr;  // 4

private:
    bool Unload();
    bool Copy();
    bool RestoreSelected();
    // Lists the usable archives in the location folder and its sub-folders (浏览 in restore mode),
    // the first one chosen and described; OK restores only while the list holds one. False when
    // none.
    bool ListArchives();
    void SetLocation(const QString &folder);
    void SetHint(const QStringList &paragraphs);

    CFrameworkApp &m_app;
};
