// The subject edit dialog (861): a new subject under the level being browsed, or a change of a
// subject's own code part and name, with its opening balance (direction, quantity or foreign
// amount, unit price or rate, amount) where one may be entered. The subject and its balance are
// written together or not at all.
#pragma once

#include "accounting/OpeningBalance.h"
#include "app/Money.h"
#include "ui/QuantityPriceAmount.h"
#include "ui/widgets/PlacementDlg.h"

#include <optional>

class CFilterEdit;
class QGroupBox;
class QLabel;
class QRadioButton;

namespace platform {
class Database;
}

class CSubjectEditDlg : public CPlacementDlg {
    Q_OBJECT
public:
    enum { IDD = 861 };
    // code: the subject to change, or in add mode the selected subject (may be empty).
    CSubjectEditDlg(int nTableFlag, platform::Database *db, const QString &parentCode, const QString &code,
                    bool bAdd, QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    bool CommitData() override;

    // Leaving quantity or amount recomputes the unit price; leaving the price the amount; each only
    // when the operator changed the text left. A product the year file cannot keep empties the
    // amount, says so, and keeps OK refused until a price that fits is left or an amount is typed.
    void RecalcPrice();
    void RecalcAmount();

    int m_nTableFlag;
    platform::Database *m_pDb;
    bool m_bAdd;
    QString m_strPrefix; // parent code and "-"; after OK the full code written
    QString m_strGivenCode;
    QString m_strOldName;
    // Add: the parent's name as the list showed it (set by the caller; read when the dialog opens
    // when it is not). The save goes only while the parent is stored so.
    QString m_strParentName;
    bool m_bBalanceFlag = false; // opening balances may be entered (set by the caller)
    int m_nDirection = 1;        // the direction shown: the stored row's or the class's; out: the one chosen
    int m_nFocusKind = 0;        // 0 no balance fields, 1 amount only, 2 quantity, price and amount
    bool m_bBalanceAllowed = false;
    bool m_bDirectionChosen = false;       // the operator clicked a side himself
    QString m_strFz = QStringLiteral("0"); // subsidiary accounting of the subject shown
    QString m_strFzn;
    QString m_strFznName; // the name of the currency m_strFzn (strFz "2") as shown
    // Add: m_strFz, m_strFzn and m_strFznName were set by the caller from the row its list showed
    // (else read from the selected subject when the dialog opens).
    bool m_bShownAccounting = false;
    bool m_bStoreRefused = false; // an OK was refused by the save (said), nothing written

    QString m_strCodePart;
    QString m_strName;
    QString m_strQuantity;
    QString m_strPrice;
    QString m_strAmount;
    // A changed subject's own opening rows as the balance fields show them: what its save may
    // replace (none while no balance is shown).
    std::optional<CLoadedOpeningRows> m_loadedBalance;
    bool m_bProductUnstorable = false; // the last price × quantity was beyond what is kept
    Amount m_unstorableProduct;
    CQuantityPriceAmount m_figures; // which of quantity, price and amount the operator changed

    QLabel *m_labelPrefix = nullptr;       // 1037
    CFilterEdit *m_editCode = nullptr;     // 1023
    CFilterEdit *m_editName = nullptr;     // 1024
    QLabel *m_labelDirection = nullptr;    // 1036
    QGroupBox *m_groupDirection = nullptr; // 1035
    QRadioButton *m_radioDebit = nullptr;  // 1025
    QRadioButton *m_radioCredit = nullptr; // 1026
    QLabel *m_labelRow1 = nullptr;         // 1032
    QLabel *m_labelRow2 = nullptr;         // 1033
    QLabel *m_labelRow3 = nullptr;         // 1034
    CFilterEdit *m_editQuantity = nullptr; // 1027
    CFilterEdit *m_editPrice = nullptr;    // 1028
    CFilterEdit *m_editAmount = nullptr;   // 1029
    QLabel *m_labelUnit = nullptr;         // 1031

private:
    void Prepare();
    // Checks what was typed and saves the subject with its balance; false when refused (said).
    bool Store();
    // A figure left by the operator: what follows from it.
    void Leave(CQuantityPriceAmount::Field field);
    // The side a balance of the code's class stands on (debit when the class is not known).
    int ClassDirection(const QString &code) const;
    void HideBalance();
    void ForgetUnstorableProduct();
    // "单价×数量的金额…超出了能精确保存的范围（须小于10万亿元）" + consequence + "！请改正单价或数量。"
    QString UnstorableProductText(const QString &consequence) const;
};
