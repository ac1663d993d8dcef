// The currency and exchange-rate store.
#include "accounting/Currencies.h"

#include "accounting/AccountingMessages.h"
#include "accounting/SetupChecks.h"

#include "accounting/VoucherExchange.h"

#include "accounting/VoucherClasses.h"
#include "accounting/ZwSubt.h"
#include "app/ChartStore.h"
#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/DatabaseCopy.h"
#include "app/ExchangeText.h"
#include "app/Money.h"
#include "app/ShownRow.h"
#include "platform/db/ChangedColumns.h"
#include "platform/db/SqlText.h"
#include "platform/message/ActionReport.h"
#include "platform/text/GbkText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

CRowName RowName(const CCurrencyRecord &row) {
    return {row.WNO, row.NA};
}

using platform::Database;

namespace {

int CountKey(Database &db, const QString &code) {
    return QueryIntValue(db, QStringLiteral("Select Count(*) From Wbt Where WNO=?"), {code});
}

// The integer of a text's first three characters.
int LeadingInt(const QString &text) {
    return int(ScanDecimal(text.left(3)));
}

} // namespace

bool CRateRecord::operator==(const CRateRecord &o) const {
    return T == o.T && MY1 == o.MY1 && MY2 == o.MY2;
}

namespace {
constexpr platform::RowKind kCurrencyRows{u"外币"};
} // namespace

const platform::RowKind &CurrencyRows() {
    return kCurrencyRows;
}

namespace {
constexpr platform::RowKind kRateRows{u"外币汇率"};
} // namespace

const platform::RowKind &RateRows() {
    return kRateRows;
}

int LoadCurrencies(CCurrencyArray &out, Database &db) {
    return int(platform::Recordset(&db).Scan(
        QStringLiteral("Select Trim(WNO),Trim(NA),Trim(HO) From Wbt Order By WNO"),
        [&out](const platform::RowView &row) {
            out.append(CCurrencyRecord{row.GetTrimmedText(0), row.GetTrimmedText(1), row.GetTrimmedText(2)});
        }));
}

bool LookupCurrency(const QString &code, QString &name, QString &subject, Database &db) {
    name.clear();
    subject.clear();
    return platform::Recordset(&db).Scan(QStringLiteral("Select Trim(NA),Trim(HO) From Wbt Where WNO=?"),
                                         {code}, [&](const platform::RowView &row) {
                                             name = row.GetTrimmedText(0);
                                             subject = row.GetTrimmedText(1);
                                         }) > 0;
}

int FindCurrencyIndex(const QString &code, const CCurrencyArray &currencies) {
    for (int i = 0; i < currencies.size(); ++i) {
        if (currencies.at(i).WNO == code)
            return i;
    }
    return 0;
}

int NextCurrencyCode(Database &db) {
    return QueryIntValue(db, QStringLiteral("Select iif(Count(*)>0,Max(Val(WNO)),0) From Wbt")) + 1;
}

bool AddCurrency(const CCurrencyRecord &rec, Database &db) {
    ScopedTransaction transaction(&db);
    db.Execute(QStringLiteral("Insert Into Wbt(WNO,NA,HO) Values(?,?,?)"), {rec.WNO, rec.NA, rec.HO},
               platform::dbFailOnError);
    if (CountKey(db, rec.WNO) >= 2)
        return false;
    transaction.Commit();
    return true;
}

namespace {

QString CodeTakenText(const QString &code) {
    return QStringLiteral("代码为") + code + QStringLiteral("的外币已存在，重新指定代码！");
}

// The gain and loss subject a save writes, looked at under its write lock as the dialog looked at
// it before: another copy may have deleted it, or given it a child, meanwhile.
QString GainLossSubjectRefusal(const QString &subject, Database &db) {
    QString checked = subject;
    if (CheckGainLossSubject(checked, db) && checked == subject.trimmed())
        return QString();
    return QStringLiteral("汇兑损益科目%1已被其他窗口或其他程序删除或增加了下级科目，未存盘！")
        .arg(subject.trimmed());
}

// The currency stored under code now (none when there is none).
std::optional<CCurrencyRecord> StoredCurrency(Database &db, const QString &code) {
    CCurrencyRecord stored{code, QString(), QString()};
    if (!LookupCurrency(code, stored.NA, stored.HO, db))
        return std::nullopt;
    return stored;
}

// The currency a window showed, found again under its code; same (when given) compares the columns
// a change or an add goes by instead of the whole row.
CShownRow<CCurrencyRecord> ShownCurrency(const CCurrencyRecord &shown,
                                         CShownRow<CCurrencyRecord>::Same same = {}) {
    const QString code = shown.WNO;
    return CShownRow<CCurrencyRecord>(
        shown, [code](Database &db) { return StoredCurrency(db, code); }, std::move(same));
}

CurrencySave Result(bool written, const CWriteRefusal &refused, QString &refusal) {
    if (written)
        return CurrencySave::Saved;
    refusal = refused.text;
    return CurrencySave::Refused;
}

} // namespace

CurrencySave SaveNewCurrency(const CCurrencyRecord &rec, Database &db, QString &refusal) {
    const auto check = [&]() -> QString {
        if (CountKey(db, rec.WNO) > 0)
            return CodeTakenText(rec.WNO);
        return GainLossSubjectRefusal(rec.HO, db);
    };
    const auto write = [&] {
        db.Execute(QStringLiteral("Insert Into Wbt(WNO,NA,HO) Values(?,?,?)"), {rec.WNO, rec.NA, rec.HO},
                   platform::dbFailOnError);
    };
    CWriteRefusal refused;
    return Result(RunCheckedWrite(db, CWriteOutcome(CurrencyRows(), {rec.WNO}), check, write, &refused),
                  refused, refusal);
}

CurrencySave ModifyCurrency(const CCurrencyRecord &loaded, const CCurrencyRecord &rec, Database &db,
                            QString &refusal) {
    if (rec == loaded)
        return CurrencySave::Unchanged;
    const QString &oldCode = loaded.WNO;
    // The currency changed is the one the dialog loaded, its code and name: one renamed meanwhile
    // cannot be told from one deleted and made anew under the code, which this change must not
    // rename. A subject another copy chose for it stays unless this change chose one.
    const CShownRow<CCurrencyRecord> shown = ShownCurrency(loaded, SameRowName<CCurrencyRecord>);
    const auto check = [&]() -> QString {
        if (const CWriteRefusal changed =
                shown.Check(db, QStringLiteral("外币") + oldCode, ShownRowAct::Save);
            !changed.text.isEmpty())
            return changed.text;
        if (rec.WNO != oldCode && CountKey(db, rec.WNO) > 0)
            return CodeTakenText(rec.WNO);
        if (rec.HO != loaded.HO)
            return GainLossSubjectRefusal(rec.HO, db);
        return QString();
    };
    const auto write = [&] {
        // Only what this change changed.
        platform::ChangedColumns changes;
        changes.Set("WNO", rec.WNO, loaded.WNO);
        changes.Set("NA", rec.NA, loaded.NA);
        changes.Set("HO", rec.HO, loaded.HO);
        changes.Update(db, "Wbt", "WNO=?", {oldCode});
        if (rec.WNO == oldCode)
            return;
        // The references move with the code in the same unit of work.
        db.Execute(QStringLiteral("Update Wbr Set WNO=? Where WNO=?"), {rec.WNO, oldCode},
                   platform::dbFailOnError);
        if (TableExists(&db, QStringLiteral("SUBT")))
            MoveChartCurrency(db, rec.WNO, oldCode);
        if (TableExists(&db, QStringLiteral("XM")))
            db.Execute(QStringLiteral("Update XM Set FZN=? Where FZN=?"), {rec.WNO, oldCode},
                       platform::dbFailOnError);
    };
    CWriteRefusal refused;
    return Result(
        RunCheckedWrite(db, CWriteOutcome(CurrencyRows(), {loaded.WNO, rec.WNO}), check, write, &refused),
        refused, refusal);
}

CCurrencyPaste CopyCurrency(const QString &code, Database &target, Database &source) {
    CCurrencyPaste paste;
    paste.rec.WNO = code;
    if (!LookupCurrency(code, paste.rec.NA, paste.rec.HO, source)) {
        paste.note = QStringLiteral("外币%1在源文件中已不存在，未粘贴！").arg(code);
        return paste;
    }
    // Whether the code is free and whether the gain and loss subject is a subject of this file
    // without children are asked under the paste's write lock: another copy may add the currency,
    // or delete the subject or give it a child, meanwhile. A subject that is not so here is left
    // out: the currency goes in without it, and the note says so.
    const QString subject = paste.rec.HO.trimmed();
    const auto check = [&]() -> QString {
        if (CountKey(target, code) > 0)
            return QStringLiteral("代码为") + code + QStringLiteral("的外币已存在，未粘贴！");
        paste.rec.HO = subject;
        paste.note.clear();
        if (!GainLossSubjectRefusal(subject, target).isEmpty()) {
            paste.rec.HO.clear();
            paste.note =
                QStringLiteral("外币%1的汇兑损益科目%2在此文件中不存在或不是最低级科目，未随外币粘贴")
                    .arg(code, subject);
        }
        return QString();
    };
    const auto write = [&] {
        target.Execute(QStringLiteral("Insert Into Wbt(WNO,NA,HO) Values(?,?,?)"),
                       {paste.rec.WNO, paste.rec.NA, paste.rec.HO}, platform::dbFailOnError);
    };
    CWriteRefusal refused;
    paste.pasted = RunCheckedWrite(target, CWriteOutcome(CurrencyRows(), {code}), check, write, &refused);
    if (!paste.pasted)
        paste.note = refused.text;
    return paste;
}

QList<CRowName> CurrencyRatesBelow(const CRateArray &rates) {
    QList<CRowName> names;
    for (const CRateRecord &rate : rates)
        names << CRowName(rate.T, rate.MY1.Text() + u'/' + rate.MY2.Text());
    return names;
}

QList<CRowName> CurrencyRatesBelow(const QString &code, Database &db) {
    CRateArray rates;
    LoadRates(code, rates, db);
    return CurrencyRatesBelow(rates);
}

bool DeleteCurrency(const CListedBranch<CCurrencyRecord> &shown, Database &db, QString *refusal) {
    const QString &code = shown.row.WNO;
    // The currency must be the one the list showed with the rates read below it, and whether a
    // subject or an account uses it is asked, under the delete's write lock: another copy may
    // replace the currency, add a rate the user never saw, or give a subject the currency, while
    // this one waits for the lock; that subject would keep a currency that no longer exists,
    // without rates.
    const CShownBranch<CCurrencyRecord> listed(ShownCurrency(shown.row), shown.below,
                                               [code](Database &db) { return CurrencyRatesBelow(code, db); });
    const auto check = [&]() -> QString {
        if (const CWriteRefusal changed =
                listed.Check(db, QStringLiteral("外币") + code, ShownRowAct::Delete);
            !changed.text.isEmpty())
            return changed.text;
        const struct { const char *table, *kind; } users[] = {{"SUBT", "科目"}, {"XM", "账户"}};
        for (const auto &user : users) {
            const QString table = QString::fromLatin1(user.table);
            if (!TableExists(&db, table))
                continue;
            QString used;
            platform::Recordset(&db).Scan(
                QStringLiteral("Select Trim(KNO) From %1 Where FZN=? Order By KNO").arg(table), {code},
                [&used](const platform::RowView &row) {
                    if (used.isEmpty())
                        used = row.GetTrimmedText(0);
                });
            if (!used.isEmpty())
                return QStringLiteral("外币%1正被%2%3使用，不能删除！")
                    .arg(code, QString::fromUtf8(user.kind), used);
        }
        return QString();
    };
    const auto write = [&] {
        db.Execute(QStringLiteral("Delete From Wbt Where WNO=?"), {code}, platform::dbFailOnError);
        db.Execute(QStringLiteral("Delete From Wbr Where WNO=?"), {code}, platform::dbFailOnError);
    };
    CWriteRefusal refused;
    const bool deleted = RunCheckedWrite(db, CWriteOutcome(CurrencyRows(), {code}), check, write, &refused);
    if (refusal)
        *refusal = refused.text;
    return deleted;
}

namespace {

// The columns of a rate, read by RateFromRow.
const QString kRateColumns = QStringLiteral("Select Trim(T),MY1,MY2 From Wbr Where WNO=? ");

CRateRecord RateFromRow(const platform::RowView &row) {
    CRateRecord r;
    r.T = row.GetTrimmedText(0);
    r.MY1 = Amount::FromDouble(row.GetDouble(1));
    r.MY2 = Amount::FromDouble(row.GetDouble(2));
    return r;
}

} // namespace

int LoadRates(const QString &code, CRateArray &out, Database &db) {
    if (code.isEmpty())
        return 0;
    return int(platform::Recordset(&db).Scan(
        kRateColumns + QStringLiteral("Order By T"), {code},
        [&out](const platform::RowView &row) { out.append(RateFromRow(row)); }));
}

namespace {
// The reader of the currency's rate of that date (none when there is none).
CLoadedRate::Reader RateReader(const QString &code, const QString &date) {
    return [code, date](Database &file) {
        CRateArray rates;
        platform::Recordset(&file).Scan(
            kRateColumns + QStringLiteral("And T=?"), {code, date},
            [&rates](const platform::RowView &row) { rates.append(RateFromRow(row)); });
        return rates;
    };
}
} // namespace

CLoadedRate LoadRateForSave(const QString &code, const QString &date, Database &db) {
    return CLoadedRate(db, RateReader(code, date));
}

namespace {
void InsertRate(const QString &code, const CRateRecord &rate, Database &db) {
    db.Execute(QStringLiteral("Insert Into Wbr(WNO,T,MY1,MY2) Values(?,?,?,?)"),
               {code, rate.T, rate.MY1.ToDouble(), rate.MY2.ToDouble()}, platform::dbFailOnError);
}
int CountRates(const QString &code, const QString &date, Database &db) {
    return QueryIntValue(db, QStringLiteral("Select Count(*) From Wbr Where WNO=? And T=?"), {code, date});
}
} // namespace

RateSave AddRate(const CCurrencyRecord &currency, const CRateRecord &rate, Database &db, QString &refusal) {
    refusal.clear();
    // The rate goes to the currency the list showed, its code and name, found under the write
    // lock: a rate kept for a currency another copy deleted would be taken by the next one made
    // under its code.
    const CShownRow<CCurrencyRecord> shown = ShownCurrency(currency, SameRowName<CCurrencyRecord>);
    RateSave result = RateSave::ChangedElsewhere;
    const auto check = [&]() -> CWriteRefusal {
        if (CWriteRefusal changed = shown.Check(db, QStringLiteral("外币") + currency.WNO, ShownRowAct::Save);
            changed.Refused())
            return changed;
        if (CountRates(currency.WNO, rate.T, db) > 0) {
            result = RateSave::DateTaken;
            return RateDateTakenText();
        }
        return CWriteRefusal();
    };
    CWriteRefusal refused;
    if (RunCheckedWrite(
            db, CWriteOutcome(RateRows(), {currency.WNO}), check, [&] { InsertRate(currency.WNO, rate, db); },
            &refused))
        return RateSave::Saved;
    refusal = refused.text;
    return result;
}

bool AddRate(const QString &code, const CRateRecord &rate, Database &db) {
    CCurrencyRecord currency{code, QString(), QString()};
    if (!LookupCurrency(code, currency.NA, currency.HO, db))
        return false;
    QString refusal;
    return AddRate(currency, rate, db, refusal) == RateSave::Saved;
}

QString RateDateTakenText() {
    return QStringLiteral("当前设置日期的汇率已存在，重新指定一个日期！");
}

RateSave ReplaceRate(const QString &code, const QString &oldDate, const CRateRecord &rate,
                     CLoadedRate &loaded, Database &db, QString &refusal) {
    const QString changed = ChangedElsewhere(
        RateName(code, oldDate), QStringLiteral("未存盘！请关闭本窗口，重新打开该汇率后再录入。"));
    // A rate gone when it was loaded has nothing the save may replace.
    if (loaded.Get().isEmpty()) {
        refusal = changed;
        return RateSave::ChangedElsewhere;
    }
    // A date another rate holds is found under the same write lock, after the comparison.
    bool dateTaken = false;
    const auto write = [&] {
        if (rate.T != oldDate && CountRates(code, rate.T, db) > 0) {
            dateTaken = true;
            return false;
        }
        db.Execute(QStringLiteral("Delete From Wbr Where WNO=? And T=?"), {code, oldDate},
                   platform::dbFailOnError);
        InsertRate(code, rate, db);
        return true;
    };
    if (!loaded.Save(db, CWriteOutcome(RateRows(), {code}), write, changed, &refusal))
        return dateTaken ? RateSave::DateTaken : RateSave::ChangedElsewhere;
    return RateSave::Saved;
}

bool DeleteRate(const QString &code, const CRateRecord &shown, Database &db, QString &refusal) {
    // The rate as the list read it, compared with what is stored under the delete's write lock: a
    // rate another copy stored for that date since is not the one the user chose to delete.
    CLoadedRate loaded(RateReader(code, shown.T), CRateArray{shown});
    const auto write = [&] {
        db.Execute(QStringLiteral("Delete From Wbr Where WNO=? And T=?"), {code, shown.T},
                   platform::dbFailOnError);
    };
    return loaded.Save(db, CWriteOutcome(RateRows(), {code}), write,
                       ChangedElsewhere(RateName(code, shown.T), ShownRowAct::Delete), &refusal);
}

QString RateName(const QString &code, const QString &date) {
    return QStringLiteral("外币%1在%2年%3月%4日的汇率")
        .arg(code, date.mid(0, 4), date.mid(4, 2), date.mid(6, 2));
}

int FindRateIndex(const QString &date, const CRateArray &rates) {
    for (int i = 0; i < rates.size(); ++i) {
        if (rates.at(i).T == date)
            return i;
    }
    return 0;
}

double GetSubjectExchangeRate(const QString &date, const QString &subject, Database &db, int nTableFlag) {
    if (subject.isEmpty())
        return 0.0;
    CZwSubt subt(nTableFlag);
    subt.m_texts[CZwSubt::KNO] = subject;
    if (subt.LoadFirst(&db, CTqData::CodeAndBelow, true) != 1)
        return 0.0;
    if (subt.m_texts.value(CZwSubt::FZ).trimmed() != QLatin1String("2"))
        return 0.0;
    const QString currency = subt.m_texts.value(CZwSubt::FZN).trimmed();
    QString rateDate;
    qint64 rates = 0;
    platform::Recordset(&db).Scan(
        QStringLiteral("Select Rtrim(Max(T)),Count(*) From Wbr Where WNO=? And T<=?"), {currency, date},
        [&](const platform::RowView &row) {
            rateDate = row.GetTrimmedText(0);
            rates = row.GetInt(1);
        });
    if (rates == 0)
        return 0.0;
    return QueryDoubleValue(db, QStringLiteral("Select iif(My1=0,0,My2/My1) From Wbr Where WNO=? And T=?"),
                            {currency, rateDate});
}

bool ExportCurrencies(Database &db, const QString &folder) {
    CCurrencyArray currencies;
    LoadCurrencies(currencies, db);
    QFile file(QDir(folder).filePath(QStringLiteral("货币.txt")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray out;
    for (const CCurrencyRecord &c : currencies)
        out += platform::ToGbk(c.WNO + QLatin1Char('\t') + c.NA + QStringLiteral("\t0")) + "\r\n";
    return file.write(out) == out.size() && file.flush();
}

int ImportCurrencies(const QString &description, Database &db, const QString &folder) {
    const QString section = ExtractIniSection(description, QStringLiteral("货币"));
    if (section.isEmpty())
        return 0;
    const QString fileName = ExtractIniValue(section, QStringLiteral("文件名"), 0);
    const QFileInfo info(QDir(folder).filePath(fileName));
    if (fileName.isEmpty() || !info.isFile())
        return 0;
    const int f = LeadingInt(ExtractIniValue(section, QStringLiteral("字段数"), 0));
    int codeColumn = -1, nameColumn = -1, baseColumn = -1;
    for (int i = 0; i < f; ++i) {
        const QStringList parts = ExtractIniValue(section, QStringLiteral("字段"), i).split(QLatin1Char(','));
        const int column = LeadingInt(parts.value(1));
        if (column < 0 || column >= f)
            continue;
        const QString name = parts.value(0);
        if (name == QStringLiteral("货币代码"))
            codeColumn = column;
        else if (name == QStringLiteral("货币名称"))
            nameColumn = column;
        else if (name == QStringLiteral("是否本位币"))
            baseColumn = column;
    }
    if (codeColumn < 0)
        return 0;
    QList<ExchangeLine> lines;
    if (const QString why = ReadExchangeLines(info.filePath(), lines); !why.isEmpty()) {
        zw::ReportError(why);
        return -1;
    }
    // A line with another number of fields is damaged: nothing of the file is taken then.
    for (const ExchangeLine &line : std::as_const(lines)) {
        const qsizetype count = line.text.count(QLatin1Char('\t')) + 1;
        if (!line.text.trimmed().isEmpty() && count != f) {
            zw::ReportError(QStringLiteral("%1第%2行：有%3个字段，应为%4个。\n导入已取消。")
                                .arg(info.fileName(), QString::number(line.number), QString::number(count),
                                     QString::number(f)));
            return -1;
        }
    }
    int added = 0;
    for (const ExchangeLine &line : std::as_const(lines)) {
        if (line.text.trimmed().isEmpty())
            continue;
        const QStringList fields = line.text.split(QLatin1Char('\t'));
        if (baseColumn >= 0 && ScanDecimal(fields.at(baseColumn)) != 0)
            continue; // the base currency is no foreign currency
        bool ok = false;
        const long long value = ScanDecimal(fields.at(codeColumn).trimmed().left(4), &ok);
        // A line without a usable code would add a currency nobody can select or change.
        if (!ok || value <= 0)
            continue;
        CCurrencyRecord rec;
        rec.WNO = QString::number(value).rightJustified(4, QLatin1Char('0'));
        if (nameColumn >= 0)
            rec.NA = platform::GbkLeft(fields.at(nameColumn), 10);
        if (AddCurrency(rec, db))
            ++added;
    }
    return added;
}
