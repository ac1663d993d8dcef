// The currency edit dialog (865): code, name and exchange gain and loss subject of one foreign
// currency, added or changed. Its OK checks the fields in order; a refusal names the field,
// which gets the focus, and the dialog stays open. Every OK says in the status bar and the
// information box what it stored, or that it stored nothing; a confirmed change is logged.
#pragma once

#include "accounting/Currencies.h"
#include "ui/widgets/PlacementDlg.h"

class CFilterEdit;

class CCurrencyEditDlg : public CPlacementDlg {
    Q_OBJECT
public:
    enum { IDD = 865 };
    // bAdd: a new currency (the next free code proposed); else a change of rec.
    CCurrencyEditDlg(platform::Database *pDb, bool bAdd, const CCurrencyRecord &rec,
                     QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    bool CommitData() override;

    platform::Database *m_pDb;
    bool m_bAdd;
    QString m_strOldCode;
    CCurrencyRecord m_loaded; // a change: the currency as the list showed it
    CCurrencyRecord m_rec;    // the record as confirmed

    CFilterEdit *m_editCode = nullptr;    // 1031
    CFilterEdit *m_editName = nullptr;    // 1032
    CFilterEdit *m_editSubject = nullptr; // 1033

private:
    bool Refuse(const QString &message, QWidget *field);
    // Checks and writes; Refused when the dialog stays open.
    CurrencySave Store();
};
