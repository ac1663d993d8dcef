// The voucher generator's data relations (943, command 43709): the data sources in a box, the
// relation categories of the chosen one on the left (their context command checks that the
// category's relations are complete), and the relations of the chosen category on the right,
// added, changed and deleted there; and the dialog of one relation (945), whose subject and keys
// are typed or picked from the chart of accounts and the related file's warehouses, goods,
// customers and cash accounts.
#pragma once

#include "generator/PzMakerSettings.h"
#include "inventory/InventoryRights.h"
#include "platform/db/Database.h"
#include "ui/widgets/PlacementDlg.h"
#include "ui/widgets/TqDlg.h"
#include "ui/widgets/TqListCtrl.h"

#include <QList>

class CDataRelationsDlg;
class CFilterEdit;
class CLogWriter;
class QComboBox;
class QLabel;
class QPushButton;

// The categories of the data source shown; 打开 is the completeness check.
class CRelationCategoryList : public CTqListCtrl {
    Q_OBJECT
public:
    explicit CRelationCategoryList(CDataRelationsDlg &dlg, QWidget *parent = nullptr);
    void Fill();
    void OnOpenItem() override;
    void CustomizePopup(QMenu *popup) override;
    bool IsCommandAllowed(int id) override;
    void GetIconIds(QList<unsigned> &ids) override;

private:
    CDataRelationsDlg &m_dlg;
};

// The relations of the category shown, row i showing relation i.
class CRelationList : public CTqListCtrl {
    Q_OBJECT
public:
    explicit CRelationList(CDataRelationsDlg &dlg, QWidget *parent = nullptr);
    // Columns for the category (none for -1) and its relations; enabled only with a category
    // and an open related file.
    void ShowCategory(int category);
    void Reload();
    void OnNewItem() override;
    void OnOpenItem() override;
    void OnModifyItem() override;
    void OnDeleteItems() override;
    void CustomizePopup(QMenu *popup) override;
    bool IsCommandAllowed(int id) override;
    void GetIconIds(QList<unsigned> &ids) override;

    int m_nCategory = -2;
    CDataRelationArray m_relations;

private:
    // The item dialog for relation; true when it ended with OK (the relation then holds its
    // texts).
    bool EditRelation(bool add, CDataRelation &relation);
    void SelectRow(int row);
    // Makes the row showing relation (its subject and keys) current.
    void SelectRelation(const CDataRelation &relation);
    CDataRelationsDlg &m_dlg;
};

class CDataRelationsDlg : public CTqDlg {
    Q_OBJECT
public:
    // op: the operator, whose rights let the pickers maintain the related file's lists.
    CDataRelationsDlg(platform::Database &yearDb, CLogWriter &log, const CInvOperator &op,
                      QWidget *parent = nullptr);
    ~CDataRelationsDlg() override;
    void OnInitDialog() override;
    // The data source chosen in the box: its related file is opened and its categories listed.
    void OnSourceCloseUp();
    // The category selected in the left list: its relations are listed.
    void OnCategoryChanged();
    bool HasSources() const { return !m_settings.m_dataSources.isEmpty(); }
    bool IsRelatedOpen() const { return m_related.IsOpen(); }

    platform::Database &m_db;
    CLogWriter &m_log;
    CInvOperator m_op;
    CPzMakerSettings m_settings;
    platform::Database m_related;
    QComboBox *m_sourceBox;
    CRelationCategoryList *m_categories;
    CRelationList *m_relations;
    int m_nSource = -10;
};

class CDataRelationItemDlg : public CPlacementDlg {
    Q_OBJECT
public:
    // Set before it is shown: data source, category, add flag and the relation (six texts).
    CDataRelationItemDlg(int keyCount, CPzMakerSettings &settings, platform::Database &related,
                         CLogWriter &log, const CInvOperator &op, QWidget *parent = nullptr);
    void OnInitDialog() override;
    bool CommitData() override;
    void OnBrowseSubject();
    // Key 1 or 2: the picker of the related file that holds the category's items of that key.
    void OnBrowseKey(int key);

    int m_nSource = 0;
    int m_nCategory = 0;
    bool m_bAdd = true;
    CDataRelation m_relation;
    QList<QLabel *> m_labels;
    QList<CFilterEdit *> m_edits;
    QList<QPushButton *> m_browse;

private:
    int m_nKeys;
    CPzMakerSettings &m_settings;
    platform::Database &m_related;
    CLogWriter &m_log;
    CInvOperator m_op;
    CDataRelation m_unchanged;
};
