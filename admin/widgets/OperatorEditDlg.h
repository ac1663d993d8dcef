// The operator dialog: a new operator's code and name, or a change of an existing one. Its OK
// checks the fields in order (code, name, the name's width, a code in use) and writes the
// operator; a refusal names the field, which gets the focus, and the dialog stays open.
#pragma once

#include "admin/OperatorRights.h"
#include "ui/widgets/PlacementDlg.h"

class CFilterEdit;

namespace platform {
class Database;
}

class COperatorEditDlg : public CPlacementDlg {
    Q_OBJECT
public:
    enum { IDD = 811 };
    COperatorEditDlg(platform::Database *pDb, bool bNew, const QString &code, const QString &name,
                     broadcast::ModuleList modules, QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    bool CommitData() override;

    QString m_strName;
    QString m_strCode;
    bool m_bNew;
    // An OK was refused because the operator as stored is not the one the list showed: the list
    // reads again, whatever the dialog closes with.
    bool m_bRefused = false;
    QString m_strOldName;
    QString m_strOldCode;
    platform::Database *m_pDb;
    broadcast::ModuleList m_modules;

    CFilterEdit *m_editCode = nullptr; // 1001
    CFilterEdit *m_editName = nullptr; // 1002
};
