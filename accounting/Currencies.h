// Foreign currencies (WBT) and their dated exchange rates (WBR), and the currency file
// "货币.txt" of the standard-interface exchange.
//
// A rate is MY2/MY1: the base-currency value of MY1 units. The rate valid at a date is the
// one with the latest date not after it. Codes (WNO) and (WNO, T) are kept unique here: a
// writer inserts inside a transaction and commits only when the key occurs once. A rate changed
// in its dialog replaces the stored rate only while it is stored as the dialog loaded it: a rate
// another window or copy stored since is never put back by a dialog that changed only the date.
#pragma once

#include "app/LoadedRows.h"
#include "app/Money.h"
#include "app/ShownRow.h"
#include "platform/message/ActionReport.h"

#include <QList>
#include <QString>

namespace platform {
class Database;
}

class CCurrencyRecord {
public:
    QString WNO; // four digits
    QString NA;
    QString HO; // exchange gain and loss subject
    void Clear() { WNO.clear(), NA.clear(), HO.clear(); }
    bool operator==(const CCurrencyRecord &o) const { return WNO == o.WNO && NA == o.NA && HO == o.HO; }
    bool operator!=(const CCurrencyRecord &o) const { return !(*this == o); }
};
// What names a currency to its user: its code and name.
CRowName RowName(const CCurrencyRecord &row);

class CRateRecord {
public:
    QString T;  // YYYYMMDD
    Amount MY1; // units of the foreign currency, kept to the cent as stored
    Amount MY2; // their value in the base currency
    void Clear() { *this = CRateRecord(); }
    bool operator==(const CRateRecord &o) const;
    bool operator!=(const CRateRecord &o) const { return !(*this == o); }
};

using CCurrencyArray = QList<CCurrencyRecord>;
using CRateArray = QList<CRateRecord>;

// The rows the currency writes report their outcome on (CWriteOutcome): currencies keyed by their
// code, and a currency's rates keyed by the currency's code.
const platform::RowKind &CurrencyRows();
const platform::RowKind &RateRows();

int LoadCurrencies(CCurrencyArray &out, platform::Database &db);
bool LookupCurrency(const QString &code, QString &name, QString &subject, platform::Database &db);
int FindCurrencyIndex(const QString &code, const CCurrencyArray &currencies);
int NextCurrencyCode(platform::Database &db);
// Adds the currency as given (a copy or an import); false (nothing written) when the code exists.
bool AddCurrency(const CCurrencyRecord &rec, platform::Database &db);
enum class CurrencySave { Saved, Unchanged, Refused };
// The currency dialog's add: under the write lock the code must be free and the gain and loss
// subject (when one is given) a subject of the chart without children, as the dialog checked it
// before. Refused: nothing written, refusal says why.
CurrencySave SaveNewCurrency(const CCurrencyRecord &rec, platform::Database &db, QString &refusal);
// The currency dialog's change of the currency it loaded: writes only the fields that differ from
// loaded (a subject another copy stored meanwhile stays when this change left it alone), and a new
// code carries the rates and the references of SUBT.FZN and XM.FZN, all in one unit of work. Under
// the write lock the currency must still be stored under its code with the name loaded (a currency
// renamed meanwhile cannot be told from one made anew: "外币0002已被其他窗口或其他程序修改或删除，
// 未存盘！"), a new code be free and a changed subject be as SaveNewCurrency asks. Unchanged (rec equals
// loaded): nothing is written and no lock taken. Refused: nothing written, refusal says why.
CurrencySave ModifyCurrency(const CCurrencyRecord &loaded, const CCurrencyRecord &rec, platform::Database &db,
                            QString &refusal);
// What the paste of one currency did.
struct CCurrencyPaste {
    bool pasted = false;
    CCurrencyRecord rec; // as written (its gain and loss subject left out when note names it)
    // Not pasted: why ("代码为0002的外币已存在，未粘贴！"). Pasted: empty, or that the gain and loss
    // subject was left out ("外币0002的汇兑损益科目5001-1在此文件中不存在或不是最低级科目，未随外币粘贴").
    QString note;
};
// Pastes currency code as source (another year file) stores it into target, without its rates.
// Under target's write lock the code must be free, or nothing is written; the gain and loss
// subject goes with it only while target holds it as a subject without children. Nothing is
// shown.
CCurrencyPaste CopyCurrency(const QString &code, platform::Database &target, platform::Database &source);
// Rates as a list reads them below their currency, each named by its date and its two amounts
// (CListedBranch).
QList<CRowName> CurrencyRatesBelow(const CRateArray &rates);
// The rates of currency code as stored now, named so: what its delete compares the list's with.
QList<CRowName> CurrencyRatesBelow(const QString &code, platform::Database &db);
// Deletes the currency the list showed (shown: its row as listed, with the rates read below it)
// with its rates; false (nothing deleted) when, under the delete's write lock, the currency or its
// rates are no longer stored as shown (a rate added, changed or deleted meanwhile: "外币0002
// 已被其他窗口或其他程序修改或删除，未删除！") or a subject or single-entry account uses it; refusal
// (when given) then says so, for a subject naming the first: "外币0002正被科目1002-1使用，不能删除！".
// Nothing is shown.
bool DeleteCurrency(const CListedBranch<CCurrencyRecord> &shown, platform::Database &db,
                    QString *refusal = nullptr);

int LoadRates(const QString &code, CRateArray &out, platform::Database &db);
enum class RateSave { Saved, DateTaken, ChangedElsewhere };
// Adds a rate to the currency the window showed (currency: as shown). Under the write lock the
// currency must still be stored with that code and name (ChangedElsewhere otherwise: "外币0002
// 已被其他窗口或其他程序修改或删除，未存盘！") and the date be free (DateTaken, RateDateTakenText).
// Refused: nothing written, refusal says why. Nothing is shown.
RateSave AddRate(const CCurrencyRecord &currency, const CRateRecord &rate, platform::Database &db,
                 QString &refusal);
// The same for the currency as stored under code now (a copy's or an import's rates); false
// (nothing written) when there is none or the date is taken.
bool AddRate(const QString &code, const CRateRecord &rate, platform::Database &db);
// "当前设置日期的汇率已存在，重新指定一个日期！"
QString RateDateTakenText();
// The currency's rate of that date as stored now (none when there is none): what a dialog that
// changes it shows, and what its save may replace.
using CLoadedRate = CLoadedRows<CRateArray>;
CLoadedRate LoadRateForSave(const QString &code, const QString &date, platform::Database &db);
// Replaces the rate of oldDate by rate in one unit of work, only while it is stored as loaded
// holds it: otherwise (changed, or deleted, also before it was loaded) nothing is written,
// ChangedElsewhere is answered and refusal says so. DateTaken (nothing written) when another rate
// has the new date. loaded stands as before unless it is Saved.
RateSave ReplaceRate(const QString &code, const QString &oldDate, const CRateRecord &rate,
                     CLoadedRate &loaded, platform::Database &db, QString &refusal);
// Deletes the rate the list showed (shown: as listed), only while it is stored so under the write
// lock; otherwise nothing is deleted and refusal says so. Nothing is shown.
bool DeleteRate(const QString &code, const CRateRecord &shown, platform::Database &db, QString &refusal);
// The rate's name in what the user is told: "外币0002在2026年01月05日的汇率".
QString RateName(const QString &code, const QString &date);
int FindRateIndex(const QString &date, const CRateArray &rates);
// The rate of the subject's currency at the date; 0 when the subject is missing, has children,
// is not in a foreign currency or has no rate on or before the date. nTableFlag 1 SUBT, 0 XM.
double GetSubjectExchangeRate(const QString &date, const QString &subject, platform::Database &db,
                              int nTableFlag = 1);

// Writes "货币.txt" into folder (GBK text, CR LF lines); false when it cannot be written.
bool ExportCurrencies(platform::Database &db, const QString &folder);
// Reads the currency file that the description's section "[货币]" names (relative to folder)
// and adds its foreign currencies; existing codes are skipped, and so are lines whose code is
// empty, zero or not a number. Answers the number of currencies added; -1 when the file is
// refused (shown): it cannot be read, holds bytes that are no GBK text, or a line has another
// number of fields than the section names. Nothing is added then.
int ImportCurrencies(const QString &description, platform::Database &db, const QString &folder);
