// The warehouse dialog (916): the warehouses of the related inventory file with their extra
// fields, to pick one (mode 1) or to maintain them (mode 0) with the operator's warehouse right:
// new, modify, delete after a question, cut, copy and paste. Its edit dialog (915) writes one
// warehouse.
#pragma once

#include "inventory/Warehouse.h"
#include "ui/widgets/TqDlg.h"
#include "ui/widgets/TqListCtrl.h"

#include <functional>

class QLineEdit;

class CWarehouseListCtrl : public CTqListCtrl {
    Q_OBJECT
public:
    CWarehouseListCtrl(platform::Database &inv, const CInvOperator &op, int mode, QWidget *parent = nullptr);
    void Reload();
    QString GetDatabasePath() override;
    unsigned GetClipboardFormat() override { return 516; }
    void GetIconIds(QList<unsigned> &ids) override { ids = {606}; }
    bool IsCommandAllowed(int id) override;
    void OnCommand(int id) override;
    void OnNewItem() override;
    void OnOpenItem() override;
    void OnModifyItem() override;
    void OnDeleteItems() override;
    void PasteItems() override;
    // A cut remembers each row's name as listed: the move takes only the row so named.
    void CopyToClipboard(bool cut) override;

    platform::Database &m_inv;
    CInvOperator m_op;
    int m_nMode;
    QStringList m_captions;
    CWarehouseArray m_rows;
    std::function<void()> m_onPick;
};

class CWarehouseEditDlg : public CTqDlg {
    Q_OBJECT
public:
    CWarehouseEditDlg(platform::Database &inv, const CInvOperator &op, const CWarehouseRecord &record,
                      const QStringList &captions, bool isNew, QWidget *parent = nullptr);
    bool CommitData() override;

    CWarehouseRecord m_record; // as written after OK
    QLineEdit *m_code, *m_name;
    QList<QLineEdit *> m_extras;

private:
    platform::Database &m_inv;
    CInvOperator m_op;
    CWarehouseRecord m_old;
    bool m_bNew;
};

class CWarehouseDlg : public CTqDlg {
    Q_OBJECT
public:
    CWarehouseDlg(platform::Database &inv, const CInvOperator &op, const QString &code, int mode,
                  QWidget *parent = nullptr);
    void OnInitDialog() override;
    bool CommitData() override;

    QString m_strCode;
    int m_nMode;
    CWarehouseListCtrl *m_list;
};
