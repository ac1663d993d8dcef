// Entry types (Flxz): a kind of double entry named by debit and credit subject-code patterns,
// with a rule for the entry as written (Use0) and for its reverse (Use1): 0 forbidden,
// 1 allowed but not mixed with other entries on both sides, 2 not specified (Use1 only).
//
// A pattern is a subject code with "?" for one character and "*" for any run; it also covers
// the descendants of the codes it matches. Patterns are joined by ";".
#pragma once

#include "accounting/VoucherRecord.h"
#include "app/ShownRow.h"
#include "platform/message/ActionReport.h"

#include <QList>
#include <QString>

class CEntryTypeRecord;
using CEntryTypeArray = QList<CEntryTypeRecord>;

// The rows an entry type's save or delete reports its outcome on, keyed by its code.
const platform::RowKind &EntryTypeRows();

class CEntryTypeRecord {
public:
    virtual ~CEntryTypeRecord() = default;

    QString KNO;
    QString NA;
    QString KNOJ; // debit patterns
    QString KNOD; // credit patterns
    qint32 Use0 = 1;
    qint32 Use1 = 1;

    void Clear() {
        KNO.clear(), NA.clear(), KNOJ.clear(), KNOD.clear();
        Use0 = Use1 = 1;
    }

    bool operator==(const CEntryTypeRecord &o) const {
        return KNO == o.KNO && NA == o.NA && KNOJ == o.KNOJ && KNOD == o.KNOD && Use0 == o.Use0 &&
               Use1 == o.Use1;
    }

    bool Load(const QString &code, platform::Database &db);
    // Insert and Update show their refusal themselves: a used code, or a rule outside the
    // accepted values (Use0 0 or 1, Use1 0 to 2), which is never written.
    bool Insert(platform::Database &db);
    // Changes the type a dialog loaded (loaded: as it loaded it) into this one, writing only the
    // fields that differ from loaded: a rule or pattern another copy stored meanwhile stays when
    // this change left it alone. Under the write lock the type must still be stored under its code
    // with the name loaded (one renamed meanwhile cannot be told from one made anew), and a new
    // code be free there. Nothing differs: nothing is written.
    bool Update(const CEntryTypeRecord &loaded, platform::Database &db);

    // 0 the entry does not occur, 1 it occurs (amount: its sum), 2 it occurs mixed with
    // other entries on both sides.
    static int MatchVoucherLines(const QString &first, const QString &second, const CVoucherLineArray &lines,
                                 Amount &amount);
    // True when the lines keep every rule of every type; else this record takes the first
    // type they break. The stored types are read once per open year file and again only after
    // Flxz may have changed (here or in another running copy).
    bool CheckVoucher(const CVoucherLineArray &lines, platform::Database &db);
    // The same against types the caller loaded once (many vouchers in a row).
    bool CheckVoucher(const CVoucherLineArray &lines, const CEntryTypeArray &types);
};
// What names an entry type to its user: its code and name.
CRowName RowName(const CEntryTypeRecord &row);

QString NextEntryTypeCode(platform::Database &db);
// The types the filter lets through (all for an empty one), in code order.
int LoadEntryTypes(CEntryTypeArray &out, platform::Database &db, const platform::SqlCondition &filter = {});
// Deletes the type the list showed (shown: the record the list read), only while it is stored so,
// every field, under the write lock; otherwise nothing is deleted and refusal says so. Nothing is
// shown.
bool DeleteEntryType(const CEntryTypeRecord &shown, platform::Database &db, QString &refusal);
// True when no two types overlap; else the first overlapping pair (lower index first).
bool CheckDisjoint(const CEntryTypeArray &types, int &first, int &second);
// 0 when the first pair of lists is covered by the second, 1 otherwise.
int PatternListsOverlap(const QString &firstA, const QString &secondA, const QString &firstB,
                        const QString &secondB);
// Whether code matches one of the patterns of the list (or a descendant of what they match).
bool MatchPatternList(const QString &code, const QString &list);
