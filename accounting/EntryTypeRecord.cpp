// The entry-type store and the matching engine that judges vouchers against the types.
#include "accounting/EntryTypeRecord.h"

#include "accounting/AccountingMessages.h"
#include "accounting/VoucherClasses.h"
#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/Money.h"
#include "app/ShownRow.h"
#include "app/TextChecks.h"
#include "app/TextFields.h"
#include "platform/db/ChangedColumns.h"
#include "platform/db/SqlText.h"
#include "platform/db/TableCache.h"

#include <cmath>

CRowName RowName(const CEntryTypeRecord &row) {
    return {row.KNO, row.NA};
}

using platform::Database;

namespace {

QStringList Patterns(const QString &list) {
    QStringList out;
    const int n = CountDelimitedFields(list, ';', 0);
    for (int i = 0; i < n; ++i) {
        const QString p = GetDelimitedField(list, i, ';', 0);
        if (!p.isEmpty())
            out << p;
    }
    return out;
}

bool MatchPattern(const QString &code, const QString &pattern) {
    return MatchWildcard(code, pattern, '?', '*') ||
           MatchWildcard(code, pattern + QStringLiteral("-*"), '?', '*');
}

// The types the condition selects (its values bound) in code order.
int ReadTypes(Database &db, const QString &where, const QVariantList &values, CEntryTypeArray &out) {
    return int(platform::Recordset(&db).Scan(QStringLiteral("Select KNO,NA,KNOj,KNOd,Use0,Use1 From Flxz ") +
                                                 where + QStringLiteral(" Order By KNO"),
                                             values, [&out](const platform::RowView &row) {
                                                 CEntryTypeRecord r;
                                                 r.KNO = row.GetTrimmedText(0);
                                                 r.NA = row.GetTrimmedText(1);
                                                 r.KNOJ = row.GetTrimmedText(2);
                                                 r.KNOD = row.GetTrimmedText(3);
                                                 // A rule that is not a number reads as 0 (forbidden).
                                                 r.Use0 = qint32(ScanDecimal(row.GetTrimmedText(4)));
                                                 r.Use1 = qint32(ScanDecimal(row.GetTrimmedText(5)));
                                                 out.append(r);
                                             }));
}

bool RulesValid(const CEntryTypeRecord &r) {
    return (r.Use0 == 0 || r.Use0 == 1) && r.Use1 >= 0 && r.Use1 <= 2;
}

int CountCode(Database &db, const QString &code) {
    return QueryIntValue(db, QStringLiteral("Select Count(*) From Flxz Where KNO=?"), {code});
}

const QString kBadRule = QStringLiteral("分录限制只能是√或×（反向分录还可以不指定）！");

// The type a window showed, found again by its code; same (when given) compares the columns a change
// goes by instead of the whole row.
CShownRow<CEntryTypeRecord> ShownType(const CEntryTypeRecord &shown,
                                      CShownRow<CEntryTypeRecord>::Same same = {}) {
    const QString code = shown.KNO;
    return CShownRow<CEntryTypeRecord>(
        shown,
        [code](Database &db) -> std::optional<CEntryTypeRecord> {
            CEntryTypeRecord stored;
            if (!stored.Load(code, db))
                return std::nullopt;
            return stored;
        },
        std::move(same));
}

QString TypeName(const QString &code) {
    return QStringLiteral("分录类型") + code;
}

} // namespace

bool MatchPatternList(const QString &code, const QString &list) {
    for (const QString &p : Patterns(list)) {
        if (MatchPattern(code, p))
            return true;
    }
    return false;
}

QString NextEntryTypeCode(Database &db) {
    const int next =
        QueryIntValue(db, QStringLiteral("Select iif(Count(*)>0,Max(Val(KNO)),0) From Flxz")) + 1;
    return QString::number(next % 10000).rightJustified(4, QLatin1Char('0'));
}

int LoadEntryTypes(CEntryTypeArray &out, Database &db, const platform::SqlCondition &filter) {
    ReadTypes(db, platform::WhereClause(filter), filter.values, out);
    return int(out.size());
}

bool CEntryTypeRecord::Load(const QString &code, Database &db) {
    CEntryTypeArray found;
    if (ReadTypes(db, QStringLiteral("Where KNO=?"), {code}, found) == 0)
        return false;
    *this = found.first();
    KNO = code;
    return true;
}

bool CEntryTypeRecord::Insert(Database &db) {
    if (!RulesValid(*this)) {
        zw::ReportError(kBadRule);
        return false;
    }
    {
        ScopedTransaction transaction(&db);
        db.Execute(QStringLiteral("Insert Into Flxz(KNO,NA,KNOj,KNOd,Use0,Use1) Values(?,?,?,?,?,?)"),
                   {KNO, NA, KNOJ, KNOD, QString::number(Use0), QString::number(Use1)},
                   platform::dbFailOnError);
        if (CountCode(db, KNO) == 1) {
            transaction.Commit();
            return true;
        }
    }
    zw::ReportError(QStringLiteral("该顺序码已被使用！"));
    return false;
}

namespace {
constexpr platform::RowKind kEntryTypeRows{u"分录类型"};
} // namespace

const platform::RowKind &EntryTypeRows() {
    return kEntryTypeRows;
}

bool CEntryTypeRecord::Update(const CEntryTypeRecord &loaded, Database &db) {
    if (!RulesValid(*this)) {
        zw::ReportError(kBadRule);
        return false;
    }
    // Only what this change changed.
    platform::ChangedColumns changes;
    changes.Set("KNO", KNO, loaded.KNO);
    changes.Set("NA", NA, loaded.NA);
    changes.Set("KNOj", KNOJ, loaded.KNOJ);
    changes.Set("KNOd", KNOD, loaded.KNOD);
    changes.Set("Use0", QString::number(Use0), QString::number(loaded.Use0));
    changes.Set("Use1", QString::number(Use1), QString::number(loaded.Use1));
    if (changes.IsEmpty())
        return true;
    const QString &oldCode = loaded.KNO;
    // The type must still be stored under its code with the name the dialog loaded when the write
    // lock is taken: an update of a type another copy deleted meanwhile changes nothing and must not
    // be reported as saved, and one it renamed cannot be told from one made anew under the code.
    const CShownRow<CEntryTypeRecord> shown = ShownType(loaded, SameRowName<CEntryTypeRecord>);
    const auto check = [&] { return shown.Check(db, TypeName(oldCode), ShownRowAct::Save); };
    const auto write = [&]() -> CWriteRefusal {
        changes.Update(db, "Flxz", "KNO=?", {oldCode});
        if (CountCode(db, KNO) != 1)
            return QStringLiteral("目标顺序码已存在！");
        return CWriteRefusal();
    };
    CWriteRefusal refusal;
    if (RunCheckedWrite(db, CWriteOutcome(EntryTypeRows(), {loaded.KNO.trimmed(), KNO.trimmed()}), check,
                        write, &refusal))
        return true;
    zw::ReportError(refusal.text);
    return false;
}

bool DeleteEntryType(const CEntryTypeRecord &shown, Database &db, QString &refusal) {
    // The type must be the one the list showed, every column: another copy may have changed its
    // rules, or deleted it and stored another under its code, while this one waited for the lock.
    const CShownRow<CEntryTypeRecord> listed = ShownType(shown);
    const auto check = [&] { return listed.Check(db, TypeName(shown.KNO), ShownRowAct::Delete); };
    const auto write = [&] {
        db.Execute(QStringLiteral("Delete From Flxz Where KNO=?"), {shown.KNO}, platform::dbFailOnError);
    };
    CWriteRefusal refused;
    if (RunCheckedWrite(db, CWriteOutcome(EntryTypeRows(), {shown.KNO.trimmed()}), check, write, &refused))
        return true;
    refusal = refused.text;
    return false;
}

int CEntryTypeRecord::MatchVoucherLines(const QString &first, const QString &second,
                                        const CVoucherLineArray &lines, Amount &amount) {
    amount = Amount();
    const QStringList firstPatterns = Patterns(first);
    const QStringList secondPatterns = Patterns(second);
    bool hit[2] = {false, false}, miss[2] = {false, false};
    Amount sum[2];
    for (const CVoucherLineRecord &line : lines) {
        const int side = line.F < 0 ? 1 : 0;
        const QStringList &patterns = side == 1 ? secondPatterns : firstPatterns;
        bool matched = false;
        for (const QString &p : patterns) {
            if (MatchPattern(line.KNO, p)) {
                matched = true;
                break;
            }
        }
        if (line.MY.IsZero())
            continue;
        if (matched) {
            hit[side] = true;
            sum[side] += line.MY;
        } else {
            miss[side] = true;
        }
    }
    if (!hit[0] || !hit[1])
        return 0;
    if (miss[0] && miss[1])
        return 2;
    amount = miss[0] ? sum[0] : sum[1];
    return 1;
}

bool CEntryTypeRecord::CheckVoucher(const CVoucherLineArray &lines, Database &db) {
    // Judging many vouchers in a row (a review of a month) reads the types once.
    // One cache for the process, kept on purpose: entries are keyed by the open file and its
    // change stamps (whose opening numbers are the process's), so it answers only what the file
    // holds now and nobody can change what it gives.
    static platform::TableCache<CEntryTypeArray> stored(QStringLiteral("Flxz"), [](Database &d) {
        CEntryTypeArray types;
        LoadEntryTypes(types, d);
        return types;
    });
    return CheckVoucher(lines, stored.Get(db));
}

bool CEntryTypeRecord::CheckVoucher(const CVoucherLineArray &lines, const CEntryTypeArray &types) {
    for (const CEntryTypeRecord &type : types) {
        Amount amount;
        // A stored rule outside 0 and 1 counts as forbidden: it breaks only vouchers that hold
        // its entry, never every voucher of the file.
        int r = MatchVoucherLines(type.KNOJ, type.KNOD, lines, amount);
        bool violated = (type.Use0 == 1) ? r == 2 : r != 0;
        if (!violated && (type.Use1 == 0 || type.Use1 == 1)) {
            r = MatchVoucherLines(type.KNOD, type.KNOJ, lines, amount);
            violated = type.Use1 == 0 ? r != 0 : r == 2;
        }
        if (violated) {
            *this = type;
            return false;
        }
    }
    return true;
}

int PatternListsOverlap(const QString &firstA, const QString &secondA, const QString &firstB,
                        const QString &secondB) {
    const QString listsA[2] = {firstA, secondA};
    const QString listsB[2] = {firstB, secondB};
    for (int side = 0; side < 2; ++side) {
        const QStringList b = Patterns(listsB[side]);
        for (const QString &a : Patterns(listsA[side])) {
            bool partner = false;
            for (const QString &p : b) {
                if (MatchWildcard(a, p, '?', '*') || MatchWildcard(p, a, '?', '*') ||
                    MatchWildcard(a, p + QStringLiteral("-*"), '?', '*') ||
                    MatchWildcard(p, a + QStringLiteral("-*"), '?', '*')) {
                    partner = true;
                    break;
                }
            }
            if (!partner)
                return 1;
        }
    }
    return 0;
}

bool CheckDisjoint(const CEntryTypeArray &types, int &first, int &second) {
    for (int x = 0; x < types.size(); ++x) {
        for (int y = x + 1; y < types.size(); ++y) {
            const CEntryTypeRecord &a = types.at(x);
            const CEntryTypeRecord &b = types.at(y);
            for (int j = 0; j < 2; ++j) {
                if ((j == 0 ? a.Use0 : a.Use1) != 1)
                    continue;
                for (int k = 0; k < 2; ++k) {
                    if ((k == 0 ? b.Use0 : b.Use1) != 1)
                        continue;
                    const QString &a1 = j == 0 ? a.KNOJ : a.KNOD, &a2 = j == 0 ? a.KNOD : a.KNOJ;
                    const QString &b1 = k == 0 ? b.KNOJ : b.KNOD, &b2 = k == 0 ? b.KNOD : b.KNOJ;
                    if (PatternListsOverlap(a1, a2, b1, b2) == 0) {
                        first = x;
                        second = y;
                        return false;
                    }
                }
            }
        }
    }
    return true;
}
