// Choosing a folder: a field with the path and a tree of the file system (drives and folders,
// loaded as they are opened) in which selecting a folder writes its full path into the field.
// Opened without a folder it shows the home folder, in the tree and in the field alike. On OK the
// path must be a valid folder name; a missing folder may be created on the spot.
#pragma once
#include "ui/widgets/TqDlg.h"

class QFileSystemModel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTimer;
class QTreeView;

class CFolderDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 804 };

    explicit CFolderDlg(const QString &folder, QWidget *parent = nullptr);

    QString GetFolder() const { return m_strFolder; }

    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    bool CommitData() override;

    QString m_strFolder;
    QLineEdit *m_pEdit = nullptr;     // 1013
    QTreeView *m_pTree = nullptr;     // 1014
    QPushButton *m_pOk = nullptr;     // 1
    QPushButton *m_pCancel = nullptr; // 2
    QFileSystemModel *m_pModel = nullptr;

    // The tree item of a path (for selecting it in code and tests).
    QModelIndex IndexOf(const QString &path) const;

private:
    void OnSelectionChanged(const QModelIndex &current);
    // Opens the tree at the folder of the field.
    void ShowCurrentFolder();
    // Expands the tree down to m_strOpening, makes it current and scrolls it into view.
    void RevealOpeningFolder();
    // The folder the tree opens at while the folders above it are still loading (they load
    // in the background and would leave the tree scrolled to the top); empty once the
    // operator chose another.
    QString m_strOpening;
    QTimer *m_pReveal = nullptr;
    bool m_bRevealing = false; // the tree moves to the opening folder, not the operator
    // The operator has typed in the field since he last worked in the tree: selection changes
    // he did not make (a reload of the tree) leave his text alone.
    bool m_bTyped = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
