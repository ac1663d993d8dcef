// The customer dialog (941): the parties of one kind of the related inventory file (suppliers,
// customers, retail points, using units) as a tree of class groups shown one level at a time.
// The operator steps into a class group and back, picks a code (mode 1: one without
// descendants, 2 or more: any code, or all of the kind) and, with the customer right read once
// when the dialog is made, adds class groups and customers, modifies, deletes, cuts and pastes
// them; browsing, copying and picking need no right. In mode 0 the kind box changes the kind
// shown, each kind remembering the group it was left at. The edit dialog (920) adds or modifies
// one class group or customer with the extra fields of its kind.
#pragma once

#include "inventory/Customers.h"
#include "inventory/InventoryRights.h"
#include "ui/widgets/ListMaintDlg.h"
#include "ui/widgets/TqDlg.h"

#include <QPoint>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class CFilterEdit;
namespace platform {
class Database;
}

enum CustomerCommand : int {
    ID_CUSTOMER_NEW = 44218, // 增客户
    ID_CUSTOMER_ALL = 44231, // 打开全部
};

class CCustomerEditDlg : public CTqDlg {
    Q_OBJECT
public:
    // code: the record to modify, or for a new record the row it starts from (its name and extra
    // fields are proposed) or empty.
    CCustomerEditDlg(platform::Database &inv, const CInvOperator &op, int kind, const QString &parentCode,
                     const QString &code, bool isNew, bool isCustomer, QWidget *parent = nullptr);
    // The extra fields in use and their captions; a class group has none.
    void SetExtraFields(const QStringList &captions);
    void OnInitDialog() override;
    bool CommitData() override;
    // The name of the record changed as the dialog loaded it.
    QString LoadedName() const { return m_old.NA; }

    QString m_strPrefix; // the parent code and "-"; after OK the full code written
    QRect m_place;       // where it was last closed (empty: not yet placed)
    bool m_bRefused =
        false; // an OK was refused (the row as stored differs, or the input): the list reads again
    QLabel *m_prefix;
    QLineEdit *m_code;
    CFilterEdit *m_name;
    QList<QLabel *> m_extraCaptions;
    QList<CFilterEdit *> m_extras;
    CFrd m_record;

private:
    platform::Database &m_inv;
    CInvOperator m_op;
    int m_nKind;
    QString m_strCode;
    bool m_bNew, m_bCustomer;
    int m_nCount = 0;
    CFrd m_old;
    // A new record's class group as the dialog opened under it (none at the top level).
    std::optional<CFrd> m_parent;
};

class CCustomerDlg : public CListMaintDlg {
    Q_OBJECT
public:
    // mode 0 browse and maintain, 1 pick a code without descendants, 2 or more pick any code (or
    // all: an empty code). startCode: the code to show, its group opened.
    CCustomerDlg(platform::Database &inv, const CInvOperator &op, int kind, const QString &startCode,
                 int mode, QWidget *parent = nullptr);

    bool PreCommand(int commandId) override;
    void SetupColumns() override;
    void FillList() override;
    // Reads again the rows of codes at the level shown and puts them in place; none when the level
    // itself is among them (then the list is read whole).
    std::optional<QList<QTreeWidgetItem *>> RereadRows(const QStringList &codes);
    // The texts of f's row in the list.
    QStringList RowTexts(const CFrd &f) const;
    void CustomizeListPopup(QMenu *popup) override;
    bool IsListCommandAllowed(int commandId) override;
    void GetListIconIds(QList<unsigned> &ids) override;
    unsigned GetListClipboardFormat() override { return 517; }
    void CloseOK() override;
    bool CodeExists(const QString &code) override;
    bool IsCodeReferenced(const QString &code) override;
    bool IsLeafCode(const QString &code) override;
    bool CanGoDown(const QString &code) override;
    bool EditItem(QString &code, bool isNew) override;
    void BeforeInitList() override;

    // The kind box was closed on a kind (mode 0 only).
    void OnKindChanged();
    // Picks all parties of the kind (pick modes 2 and above).
    void OnAll();
    void OnBackOrClose();
    // A new class group (true) or customer (false): the list's new command with that flag.
    void NewRecord(bool group);

    int m_nKind;
    // The rows the list shows, as read: a delete acts only on a row still so.
    CFrdArray m_rows;
    // Every row under the level as read with m_rows, by code and name: a class group's delete
    // takes only the rows under it the list read.
    QList<CRowName> m_below;
    bool m_bMayChange; // the customer right, read once
    QComboBox *m_kind;
    QLabel *m_group;
    // 1007 new class group, 1008 new customer, 1009 modify, 1003 delete, 1054 forward, 1066 back
    // or close, 1053 OK, 1055 all.
    QPushButton *m_newGroup, *m_newCustomer, *m_modify, *m_delete, *m_forward, *m_back, *m_ok, *m_all;
    QStringList m_captions;
    int m_nClipKind = -1; // the kind of the clipboard record read last

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowCurrentGroup();
    void DeleteSelected();
    void CopySelected(bool cut);
    void PasteHere();

    platform::Database &m_inv;
    CInvOperator m_op;
    QString m_remembered[4];
    QRect m_places[5]; // the edit dialog's place: class groups, then customers of each kind
    bool m_bNewGroup = false;
};
