// The budget subject tables (dialog 883): the 类款项 table Lkx (kind 0, "类款项科目表") or the
// 目节 table Mujie (kind 1, "目节科目表") one level at a time, to maintain (add, modify, delete,
// copy and move subtrees through the clipboard, also between year files) or to pick a subject
// (mode 1 a lowest-level one, mode 2 any). One subject is entered in dialog 884. The tree work is
// CTqsx's; what changed is written to the operation log under 405 (类款项) or 406 (目节).
#pragma once

#include "ui/widgets/ListMaintDlg.h"
#include "ui/widgets/PlacementDlg.h"
#include "unified/BudgetCodeWidths.h"
#include "unified/Tqsx.h"

#include <QList>

#include <optional>

class CFilterEdit;
class CLogWriter;
class CLoginSession;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidgetItem;

class CBudgetSubjectDlg : public CListMaintDlg {
    Q_OBJECT
public:
    enum { IDD = 883 };
    // The operator may change the table when he holds the kind's right (BudgetSubjectEditRight);
    // without a login nobody may. pLog, when given, records the changes.
    CBudgetSubjectDlg(platform::Database *db, int mode, int nKind, const QString &startCode,
                      const CBudgetCodeWidths &widths, const CLoginSession *pLogin, CLogWriter *pLog,
                      QWidget *parent = nullptr);

    // --- The list-maintenance hooks ---
    void BeforeInitList() override;
    void SetupColumns() override;
    void FillList() override;
    // Reads again the subjects of codes below the parent shown, with the subjects below them, and
    // puts those of the level shown in place; none when the parent shown or a subject above it is
    // among them (then the list is read whole).
    std::optional<QList<QTreeWidgetItem *>> RereadRows(const QStringList &codes);
    void ShowWrittenRows() override;
    bool IsListCommandAllowed(int commandId) override;
    unsigned GetListClipboardFormat() override;
    bool CodeExists(const QString &code) override;
    bool IsCodeReferenced(const QString &code) override;
    bool IsLeafCode(const QString &code) override;
    bool CanGoDown(const QString &code) override;
    QString GetParentCode(const QString &code) override;
    bool EditItem(QString &code, bool isNew) override;
    bool CanDeleteItem(const QString &code) override;
    bool DeleteItem(const QString &code) override;
    bool PasteItem(platform::Database *sourceDb, const QString &oldCode, QString &newCode,
                   bool isCut) override;

    // Button 2: back while a parent is shown, else close.
    void OnCloseOrBack();

    int m_nKind;
    CBudgetCodeWidths m_widths;
    bool m_bEditRight;
    CLogWriter *m_pLog;

    // The name of the parent the list shows (m_strCode), as it read it: a paste goes under it only
    // while it is stored so.
    QString m_strParentName;
    // Every subject below the parent shown (the whole table at the top level), read with the list
    // and, below each subject an outcome names, with that outcome: what a delete of a listed
    // subject takes with it.
    QList<CTqsx> m_listedTree;
    QLineEdit *m_editParent = nullptr;  // 1001
    QPushButton *m_btnNew = nullptr;    // 1017
    QPushButton *m_btnModify = nullptr; // 1018
    QPushButton *m_btnDelete = nullptr; // 1019
    QPushButton *m_btnOpen = nullptr;   // 1
    QPushButton *m_btnClose = nullptr;  // 2

private:
    void Log(const QString &note);
};

class CBudgetSubjectEditDlg : public CPlacementDlg {
    Q_OBJECT
public:
    enum { IDD = 884 };
    // A new subject under parentCode, or (bNew false) a change of oldCode.
    CBudgetSubjectEditDlg(platform::Database *db, const CBudgetCodeWidths &widths, int nKind, bool bNew,
                          const QString &parentCode, const QString &oldCode, CLogWriter *pLog,
                          QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    bool CommitData() override;

    // The level entered: from the parent code's length.
    int Level() const;

    platform::Database *m_pDb;
    CBudgetCodeWidths m_widths;
    int m_nKind;
    bool m_bNew;
    QString m_strParent;
    // The parent's name as the dialog read it when it opened: a new subject goes under it only while
    // it is stored so.
    QString m_strParentName;
    QString m_strOldCode;
    QString m_strOldName;
    QString m_strDigits;
    QString m_strName;
    int m_nWidth;
    CLogWriter *m_pLog;
    // After OK: the subject's full code.
    QString m_strCode;

    QLabel *m_labelParent = nullptr;     // 1010
    CFilterEdit *m_editDigits = nullptr; // 1008
    CFilterEdit *m_editName = nullptr;   // 1009

private:
    bool Refuse(const QString &message, QWidget *field);
};
