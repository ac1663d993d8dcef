// The exchange-rate edit dialog (864): date and the two amounts of one rate of a currency,
// added or changed. A change shows the rate as stored when the dialog opens, and replaces it only
// together with the accepted new one, only while it is still stored so: a rate another window or
// copy changed or deleted since is refused, the dialog left open with what was typed.
#pragma once

#include "accounting/Currencies.h"
#include "ui/widgets/PlacementDlg.h"

#include <optional>

class CFilterEdit;

class CRateEditDlg : public CPlacementDlg {
    Q_OBJECT
public:
    enum { IDD = 864 };
    // currency: the currency row the list shows (code and name); a new rate goes to it only while
    // it is stored so.
    CRateEditDlg(platform::Database *pDb, const CCurrencyRecord &currency, bool bAdd, const CRateRecord &rec,
                 int nYear, QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool CommitData() override;

    platform::Database *m_pDb;
    QString m_strCurrency;
    CCurrencyRecord m_currency; // the currency as the list showed it
    // An add was refused because the currency is no longer stored as shown (said): the list is to
    // show what is stored now.
    bool m_bCurrencyChanged = false;
    bool m_bAdd;
    int m_nYear;
    QString m_strOldDate;
    CRateRecord m_rec;                   // the rate as confirmed
    std::optional<CLoadedRate> m_loaded; // a changed rate as stored when the dialog opened

    CFilterEdit *m_editYear = nullptr;    // 1009
    CFilterEdit *m_editMonth = nullptr;   // 1062
    CFilterEdit *m_editDay = nullptr;     // 1063
    CFilterEdit *m_editForeign = nullptr; // 1010
    CFilterEdit *m_editBase = nullptr;    // 1011

private:
    // Checks what was typed and stores the rate; false when refused (said) or stored nothing. A
    // change that changed nothing writes nothing and sets m_bUnchanged.
    bool Store();
    bool m_bUnchanged = false;
    // "外币0002在2026年01月05日的汇率"; without a date "外币0002的新汇率".
    QString RateLabel(const QString &date) const;
};
