// The currency dialog (863, "外币币种设置..."): the currencies of the year file on the left, the
// rates of the selected currency on the right. The buttons and Enter act on the list that had
// the focus last (the active list); every change is written when it is confirmed and logged.
#pragma once

#include "accounting/Currencies.h"
#include "ui/widgets/PlacementDlg.h"
#include "ui/widgets/TqListCtrl.h"

#include <QHash>

class CCurrencyDlg;
class QLabel;
class QPushButton;

class CCurrencyListCtrl : public CTqListCtrl {
    Q_OBJECT
public:
    explicit CCurrencyListCtrl(CCurrencyDlg *owner);

    void Reload();
    void CustomizePopup(QMenu *popup) override;
    bool IsCommandAllowed(int id) override;
    unsigned GetClipboardFormat() override { return 0x209; }
    QString GetDatabasePath() override;
    void OnNewItem() override;
    void OnOpenItem() override { OnModifyItem(); }
    void OnModifyItem() override;
    void OnDeleteItems() override;
    void PasteItems() override;
    void SelectAll() override;
    void OnCommand(int id) override;

    CCurrencyDlg *m_owner;
    CCurrencyArray m_currencies; // row i shows element i
    QHash<QString, QList<CRowName>> m_ratesRead; // by code: the rates read below each currency
    CCurrencyRecord m_current;
};

class CRateListCtrl : public CTqListCtrl {
    Q_OBJECT
public:
    explicit CRateListCtrl(CCurrencyDlg *owner);

    // The rates of currency, the row the currency list shows.
    void Reload(const CCurrencyRecord &currency);
    void CustomizePopup(QMenu *popup) override;
    bool IsCommandAllowed(int id) override;
    QString GetDatabasePath() override;
    void OnNewItem() override;
    void OnOpenItem() override { OnModifyItem(); }
    void OnModifyItem() override;
    void OnDeleteItems() override;
    void OnCommand(int id) override;

    CCurrencyDlg *m_owner;
    CCurrencyRecord m_currency; // as the currency list showed it: a new rate goes to it
    QString m_strCurrency;      // its code
    CRateArray m_rates;
    CRateRecord m_current;
};

class CCurrencyDlg : public CPlacementDlg {
    Q_OBJECT
public:
    enum { IDD = 863 };
    CCurrencyDlg(platform::Database *pDb, int nYear, QWidget *parent = nullptr);

    void OnInitDialog() override;
    // Enter changes the active list's selected row and keeps the dialog open.
    void OnOK() override;
    // Makes a list the active one and refreshes the indicator and the buttons.
    void SetActiveList(bool bCurrencies);
    CTqListCtrl *ActiveList() const;
    void UpdateButtons();
    // Shows the rates of the selected currency when it is another one.
    void FollowCurrency();
    // The currencies as stored now, the one whose rates were shown selected again where its code
    // is still stored.
    void RefillCurrencies();

    platform::Database *m_pDb;
    int m_nYear;
    bool m_bCurrencyActive = true;
    CCurrencyListCtrl *m_currencyList = nullptr; // 1032
    CRateListCtrl *m_rateList = nullptr;         // 1033
    QPushButton *m_add = nullptr;                // 1030
    QPushButton *m_modify = nullptr;             // 1036
    QPushButton *m_delete = nullptr;             // 1037
    QLabel *m_indicator = nullptr;               // 1034

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
