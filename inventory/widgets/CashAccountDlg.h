// The cash-account dialog (936): the accounts of the related inventory file, to pick one (pick
// mode) and to add, change and delete them with the operator's cash-account right. Its edit
// dialog (937) writes one account; a series of new accounts proposes the next code and the
// name typed last.
#pragma once

#include "inventory/CashAccount.h"
#include "inventory/InvDataSettings.h"
#include "ui/widgets/TqDlg.h"
#include "ui/widgets/TqListCtrl.h"

#include <functional>

class QLineEdit;
class QMenu;

class CCashAccountListCtrl : public CTqListCtrl {
    Q_OBJECT
public:
    CCashAccountListCtrl(platform::Database &inv, const CInvOperator &op, bool pick,
                         QWidget *parent = nullptr);
    void Reload();
    // Outside pick mode no open entry; never cut, copy or paste.
    void CustomizePopup(QMenu *popup) override;
    void GetIconIds(QList<unsigned> &ids) override { ids = {644}; }
    bool IsCommandAllowed(int id) override;
    void OnCommand(int id) override;
    void OnNewItem() override;
    void OnOpenItem() override;
    void OnModifyItem() override;
    void OnDeleteItems() override;

    platform::Database &m_inv;
    CInvOperator m_op;
    bool m_bPick;
    CCashAccountArray m_rows;
    std::function<void()> m_onPick;

private:
    void SelectCode(const QString &code);
};

class CCashAccountEditDlg : public CTqDlg {
    Q_OBJECT
public:
    CCashAccountEditDlg(platform::Database &inv, const CInvOperator &op, const CCashAccountRecord &record,
                        bool isNew, QWidget *parent = nullptr);
    bool CommitData() override;
    // Starts the next record of a series: the code proposed, the name as typed last.
    void Restart(const QString &code);

    CCashAccountRecord m_record; // the code written after OK
    QLineEdit *m_code, *m_name;

private:
    platform::Database &m_inv;
    CInvOperator m_op;
    QString m_strOldCode;
    bool m_bNew;
};

class CCashAccountDlg : public CTqDlg {
    Q_OBJECT
public:
    CCashAccountDlg(platform::Database &inv, const CInvOperator &op, const QString &code, bool pick,
                    QWidget *parent = nullptr);
    void OnInitDialog() override;
    bool CommitData() override;

    QString m_strCode;
    bool m_bPick;
    CCashAccountListCtrl *m_list;
    CInvDataSettings m_settings; // read and checked when the dialog opens
};
