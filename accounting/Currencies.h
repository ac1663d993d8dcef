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

int LoadCurrencies(CCurrencyArray &out, platform::Database &db);
bool LookupCurrency(const QString &code, QString &name, QString &subject, platform::Database &db);
int FindCurrencyIndex(const QString &code, const CCurrencyArray &currencies);
int NextCurrencyCode(platform::Database &db);
bool AddCurrency(const CCurrencyRecord &rec, platform::Database &db);
// Changes the currency and renames its code in WBR, SUBT.FZN and XM.FZN in one unit of work;
// false (nothing changed) when the new code exists already.
bool ModifyCurrency(const QString &oldCode, const CCurrencyRecord &rec, platform::Database &db);
void CopyCurrency(const QString &code, platform::Database &target, platform::Database &source);
// Deletes the currency with its rates; false (nothing deleted) while a subject or single-entry
// account uses the currency, found under the delete's write lock, and refusal (when given) then
// names the first of them: "外币0002正被科目1002-1使用，不能删除！". Nothing is shown.
bool DeleteCurrency(const QString &code, platform::Database &db, QString *refusal = nullptr);

int LoadRates(const QString &code, CRateArray &out, platform::Database &db);
bool AddRate(const QString &code, const CRateRecord &rate, platform::Database &db);
// The currency's rate of that date as stored now (none when there is none): what a dialog that
// changes it shows, and what its save may replace.
using CLoadedRate = CLoadedRows<CRateArray>;
CLoadedRate LoadRateForSave(const QString &code, const QString &date, platform::Database &db);
enum class RateSave { Saved, DateTaken, ChangedElsewhere };
// Replaces the rate of oldDate by rate in one unit of work, only while it is stored as loaded
// holds it: otherwise (changed, or deleted, also before it was loaded) nothing is written,
// ChangedElsewhere is answered and refusal says so. DateTaken (nothing written) when another rate
// has the new date. loaded stands as before unless it is Saved.
RateSave ReplaceRate(const QString &code, const QString &oldDate, const CRateRecord &rate,
                     CLoadedRate &loaded, platform::Database &db, QString &refusal);
void DeleteRate(const QString &code, const QString &date, platform::Database &db);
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
