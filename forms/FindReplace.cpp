// Find requests and the find histories; see the header.
#include "forms/FindReplace.h"

#include "app/DataAccess.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"

// Tests and rewrites a cell's text for find and replace, and keeps the typed texts and the
// whole-cell option in the database. Store is the entry for a finished request; the transactions
// of Add and SaveWholeCell run inside its own. An empty find text matches nothing, although every
// string contains it.
bool CFindRequest::Matches(const QString &cellText) const {
    if (strFind.isEmpty())
        return false;
    // Both comparisons regard case, unlike the duplicate test of the history.
    return bWholeCell ? cellText == strFind : cellText.contains(strFind);
}

bool CFindRequest::ReplaceIn(const QString &cellText, QString &result) const {
    result = cellText;
    if (!Matches(cellText))
        return false;
    // "aab" with "a" replaced by "aa" becomes "aaaab".
    result.replace(strFind, strReplace);
    return true;
}

QStringList CFindHistory::Load(platform::Database *db, int cs) {
    QStringList texts;
    platform::Recordset rs(db);
    rs.Open(QStringLiteral("Select RTrim(CsVal) From SysCsTab Where Cs=? Order By CsN"), {cs});
    for (; !rs.IsEOF(); rs.MoveNext())
        texts.append(rs.GetText(0));
    return texts;
}

bool CFindHistory::LoadWholeCell(platform::Database *db) {
    const QString value = QueryStringValue(
        *db, QStringLiteral("Select RTrim(CsVal) From SysCsTab Where Cs=? And CsN=0"), {kCsWholeCell});
    // Text that is not a number counts as false, since toInt gives 0 for it.
    return value.trimmed().toInt() != 0;
}

bool CFindHistory::Add(platform::Database *db, int cs, const QString &text) {
    // A text already held keeps its old place; it does not move to the front.
    for (const QString &held : Load(db, cs))
        if (held.compare(text, Qt::CaseInsensitive) == 0)
            return false;
    platform::ScopedTransaction trans(db);
    // Ageing comes first: it frees age 0 for the new text and lifts the text of age 50 to 51,
    // which the delete then removes.
    db->Execute(QStringLiteral("Update SysCsTab Set CsN=CsN+1 Where Cs=?"), {cs}, platform::dbFailOnError);
    db->Execute(QStringLiteral("Delete From SysCsTab Where Cs=? And CsN>?"), {cs, kOldest},
                platform::dbFailOnError);
    db->Execute(QStringLiteral("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(?,0,'',?)"), {cs, text},
                platform::dbFailOnError);
    trans.Commit();
    return true;
}

void CFindHistory::SaveWholeCell(platform::Database *db, bool wholeCell) {
    platform::ScopedTransaction trans(db);
    // Delete and insert serve both the first save and later ones.
    db->Execute(QStringLiteral("Delete From SysCsTab Where Cs=? And CsN=0"), {kCsWholeCell},
                platform::dbFailOnError);
    db->Execute(QStringLiteral("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(?,0,'',?)"),
                {kCsWholeCell, wholeCell ? QStringLiteral("1") : QStringLiteral("0")},
                platform::dbFailOnError);
    trans.Commit();
}

void CFindHistory::Store(platform::Database *db, const CFindRequest &request) {
    platform::ScopedTransaction trans(db);
    if (request.bReplace) {
        Add(db, kCsReplaceFind, request.strFind);
        Add(db, kCsReplacement, request.strReplace);
    } else {
        Add(db, kCsFind, request.strFind);
    }
    SaveWholeCell(db, request.bWholeCell);
    trans.Commit();
}
