// The subject property dialog (862, "账户属性设置、修改"): the subsidiary accounting (quantity
// and amount with a unit, or a foreign currency) and the multi-column settings of one or
// several selected subjects. With several subjects only what they share is offered, and only
// what the operator set is applied, to all of them or to none.
#pragma once

#include "accounting/ZwSubt.h"
#include "ui/widgets/PlacementDlg.h"

#include <QStringList>

class CFilterEdit;
class QCheckBox;
class QComboBox;
class QSpinBox;

namespace platform {
class Database;
}

class CSubjectPropDlg : public CPlacementDlg {
    Q_OBJECT
public:
    enum { IDD = 862 };
    // codes and names: the selected subjects as the list shows them, a name for each code; the OK
    // writes only while each is stored so.
    CSubjectPropDlg(int nTableFlag, platform::Database *db, const QString &parentCode,
                    const QStringList &codes, const QStringList &names, QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool CommitData() override;

    int m_nTableFlag;
    platform::Database *m_pDb;
    QString m_strParent;
    QStringList m_codes;
    QStringList m_names;     // the name the list shows for each of m_codes
    CZwSubt m_mask;          // "1"/1: the property is applied
    bool m_bColumns = false; // the parent has a multi-column page: side and width are offered
    bool m_bCurrencies = false;

    QCheckBox *m_checkQuantity = nullptr; // 1038
    QCheckBox *m_checkCurrency = nullptr; // 1039
    CFilterEdit *m_editUnit = nullptr;    // 1001
    QComboBox *m_comboCurrency = nullptr; // 1040
    QCheckBox *m_checkMulti = nullptr;    // 1041
    QCheckBox *m_checkDebit = nullptr;    // 1048
    QSpinBox *m_spinWidth = nullptr;      // 1044 with its spin 1045

private:
    void Prepare();
    void UpdateEdits();
    // The properties as the dialog's boxes show them now.
    CZwSubt ShownValues() const;
    // Checks what was set and applies what differs from what the dialog showed when it opened to
    // the selected subjects; false when refused (said) or, with unchanged set, when nothing differs.
    bool Store(bool &unchanged);

    CZwSubt m_loaded; // ShownValues() when the dialog opened
};
