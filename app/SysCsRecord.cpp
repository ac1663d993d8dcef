// The SysCsTab accessor. Every read runs its own short recordset; every value reaches SQL bound.
#include "app/SysCsRecord.h"

#include "app/DataAccess.h"
#include "platform/db/Database.h"
#include "platform/db/SqlText.h"
#include "platform/text/CFormat.h"

#include <charconv>

using platform::CFormat;

// A one-character text that GetValueByName hands back when it has no database, so that a caller
// can tell this from an empty value. GetValue answers an empty string in that case.
QString SysCsNoDatabaseText() {
    return QString(QChar(0xFF));
}

namespace {

// Appends the text of sql's one column, an expression, row by row, each without its first
// skip characters.
void AppendTexts(platform::Database *db, const QString &sql, const QVariantList &values, QStringList &out,
                 int skip = 0) {
    // The skip is counted after trimming. A text no longer than skip still adds an empty entry, so
    // out grows by one for each row.
    platform::Recordset(db).Scan(
        sql, values, [&](const platform::RowView &row) { out.append(row.GetTrimmedText(0).mid(skip)); });
}

// Reads the whole rows of SysCsTab that where selects (its values bound) into out.
int ReadFullRows(platform::Database *db, const QString &where, const QVariantList &values,
                 QList<CSysCsRecord> &out) {
    // The condition text may carry an Order By as well, as LoadGroup's does. Rows are added behind
    // those already in out.
    return int(platform::Recordset(db).Scan(
        QStringLiteral("Select Cs,CsN,Rtrim(CsNa),Rtrim(CsVal) From SysCsTab Where ") + where, values,
        [&out](const platform::RowView &row) {
            CSysCsRecord r;
            r.Set(int(row.GetInt(0)), int(row.GetInt(1)), row.GetTrimmedText(2), row.GetTrimmedText(3));
            out.append(r);
        }));
}

} // namespace

// Only the four columns are copied, not m_db: a record put into a list does not take its source's
// database along.
CSysCsRecord::CSysCsRecord(const CSysCsRecord &other)
    : Cs(other.Cs), CsN(other.CsN), CsNa(other.CsNa), CsVal(other.CsVal) {}

// The target keeps its own m_db, so assigning a row read elsewhere does not redirect a record's
// later reads.
CSysCsRecord &CSysCsRecord::operator=(const CSysCsRecord &other) {
    Cs = other.Cs;
    CsN = other.CsN;
    CsNa = other.CsNa;
    CsVal = other.CsVal;
    return *this;
}

void CSysCsRecord::Set(int cs, int csn, const QString &csna, const QString &csval) {
    Cs = cs;
    CsN = csn;
    CsNa = csna;
    CsVal = csval;
}

void CSysCsRecord::Clear() {
    Set(0, 0, QString(), QString());
}

// Compares the columns only; the same row read through two databases is equal.
bool CSysCsRecord::operator==(const CSysCsRecord &o) const {
    return Cs == o.Cs && CsN == o.CsN && CsNa == o.CsNa && CsVal == o.CsVal;
}

QString CSysCsRecord::GetValue(int cs, int csn) const {
    if (!m_db)
        return QString();
    return QueryStringValue(*m_db, QStringLiteral("SELECT Rtrim(CsVal) FROM SysCsTab Where Cs=? And CsN=?"),
                            {cs, csn});
}

// Answers -1.0 for an empty value or no database, and 0.0 for text that does not start with a
// number: "12abc" gives 12, "abc" gives 0. GetCountedList relies on both being no usable count.
double CSysCsRecord::GetNumber(int cs, int csn) const {
    const QString text = GetValue(cs, csn);
    if (text.isEmpty())
        return -1.0;
    // The leading number of the text, as "%lf" reads it, whatever the process locale: 0.0 when
    // there is none.
    const QByteArray bytes = text.trimmed().toLatin1();
    const char *begin = bytes.constData();
    const char *end = begin + bytes.size();
    // from_chars accepts no leading plus sign, so without this step "+5" would be read as 0.0.
    if (begin != end && *begin == '+')
        ++begin;
    double v = 0.0;
    const auto [ptr, ec] = std::from_chars(begin, end, v);
    return ec == std::errc() ? v : 0.0;
}

// The count is kept apart from the entries, in the row 5/cs, while the entries are the rows of
// group cs in CsN order. With a count of 3, two rows A and B give A, B and a placeholder, and four
// rows give the first three.
int CSysCsRecord::GetCountedList(int cs, QStringList &out) const {
    out.clear();
    if (!m_db)
        return 0;
    const double count = GetNumber(5, cs);
    // A damaged count row must not make the program build a list it cannot hold; no list of
    // the system comes near this many entries.
    constexpr int kMaxCountedEntries = 65535;
    // The limit is tested on the double, because converting one beyond the range of int is
    // undefined. A count of 1e12 becomes 65535, and the -1.0 of a missing count ends in an empty
    // list.
    const int n = count >= kMaxCountedEntries ? kMaxCountedEntries : int(count);
    if (n <= 0)
        return 0;
    AppendTexts(m_db, QStringLiteral("SELECT Rtrim(CsVal) FROM SysCsTab Where Cs=? Order By CsN"), {cs}, out);
    // The count row says how many entries there are: extra rows are left out, missing ones named.
    if (out.size() > n)
        out.resize(n);
    while (out.size() < n)
        out.append(QStringLiteral("未定义"));
    return n;
}

// Answers 1 when found, 0 when no row matches and -1 without a database. out is cleared first, so
// in the last two cases it holds no values of an earlier search.
int CSysCsRecord::Find(int cs, int csn, CSysCsRecord &out, platform::Database *db) const {
    out.Clear();
    db = Db(db);
    if (!db)
        return -1;
    QList<CSysCsRecord> rows;
    if (ReadFullRows(db, QStringLiteral("Cs=? And CsN=?"), {cs, csn}, rows) == 0)
        return 0;
    out = rows.first();
    return 1;
}

QString CSysCsRecord::GetValueByName(int cs, int csn, const QString &csna, platform::Database *db) const {
    db = Db(db);
    if (!db)
        return SysCsNoDatabaseText();
    return QueryStringValue(
        *db, QStringLiteral("Select Rtrim(CsVal) From SysCsTab Where Cs=? And CsN=? And CsNa=?"),
        {cs, csn, csna});
}

// out is not cleared here: the group's rows are added to what the caller's list already holds.
int CSysCsRecord::LoadGroup(int cs, QList<CSysCsRecord> &out, platform::Database *db) const {
    db = Db(db);
    if (!db)
        return -1;
    return ReadFullRows(db, QStringLiteral("Cs=? Order By CsN"), {cs}, out);
}

// CsNa holds numbers as text, and Val sorts them by value: 2 comes before 10, where text order
// would put "10" first.
int CSysCsRecord::LoadValuesByName(int cs, int csn, QStringList &out, platform::Database *db) const {
    db = Db(db);
    if (!db)
        return -1;
    out.clear();
    AppendTexts(db,
                QStringLiteral("Select Rtrim(CsVal) From SysCsTab Where Cs=? And CsN=? Order By Val(CsNa)"),
                {cs, csn}, out);
    return int(out.size());
}

// This record serves as the buffer for each row, which is why the method is not const. Afterwards
// it holds cs, csn and the last row read; when no row matches, CsNa and CsVal keep their former
// values.
int CSysCsRecord::LoadRowsByName(int cs, int csn, QList<CSysCsRecord> &out, platform::Database *db) {
    db = Db(db);
    if (!db)
        return -1;
    out.clear();
    Cs = cs;
    CsN = csn;
    platform::Recordset(db).Scan(
        QStringLiteral(
            "Select Rtrim(CsNa),Rtrim(CsVal) From SysCsTab Where Cs=? And CsN=? Order By Val(CsNa)"),
        {cs, csn}, [&](const platform::RowView &row) {
            CsNa = row.GetTrimmedText(0);
            CsVal = row.GetTrimmedText(1);
            // The list receives a copy of the four columns, so the next row overwriting this
            // record leaves earlier entries alone.
            out.append(*this);
        });
    return int(out.size());
}

int CSysCsRecord::LoadOrderedList(int cs, int csn, int key, QStringList &out, platform::Database *db) const {
    db = Db(db);
    if (!db)
        return -1;
    out.clear();
    // The three-character index prefix SaveOrderedList wrote keeps the order and is dropped.
    AppendTexts(
        db,
        QStringLiteral("Select Rtrim(CsVal) From SysCsTab Where Cs=? And CsN=? And CsNa=? Order By CsVal"),
        {cs, csn, QString::number(key)}, out, 3);
    return int(out.size());
}

// Removes each row under cs and csn whatever its CsNa, so all lists told apart by CsNa go
// together; DeleteOrderedList removes just one. Without a database nothing happens and nothing is
// reported.
void CSysCsRecord::Delete(int cs, int csn, platform::Database *db) const {
    if ((db = Db(db)))
        db->Execute(QStringLiteral("Delete From SysCsTab Where Cs=? And CsN=?"), {cs, csn},
                    platform::dbFailOnError);
}

void CSysCsRecord::DeleteGroup(int cs, platform::Database *db) const {
    if ((db = Db(db)))
        db->Execute(QStringLiteral("Delete From SysCsTab Where Cs=?"), {cs}, platform::dbFailOnError);
}

// The caller chooses the options here, while the deletes and updates always use dbFailOnError. No
// check is made for a row already stored under the same codes.
void CSysCsRecord::Insert(const CSysCsRecord &row, platform::Database *db, int options) const {
    if (!(db = Db(db)))
        return;
    db->Execute(QStringLiteral("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(?,?,?,?)"),
                {row.Cs, row.CsN, row.CsNa, row.CsVal}, options);
}

void CSysCsRecord::InsertAll(const QList<CSysCsRecord> &rows, platform::Database *db, int options) const {
    if (!(db = Db(db)))
        return;
    // One transaction spans the whole list, and Commit is reached only when no insert has thrown.
    ScopedTransaction trans(db);
    for (const CSysCsRecord &row : rows)
        Insert(row, db, options);
    trans.Commit();
}

// Updates and never inserts: without a row under cs and csn nothing is stored. Where several rows
// share the two codes, all of them get the value.
void CSysCsRecord::SetValue(int cs, int csn, const QString &value, platform::Database *db) const {
    if ((db = Db(db)))
        db->Execute(QStringLiteral("Update SysCsTab Set CsVal=? Where Cs=? And CsN=?"), {value, cs, csn},
                    platform::dbFailOnError);
}

// Only inserts, so the items of an earlier save under the same key stay until DeleteOrderedList
// removes them. Each item is stored behind its index padded to three characters: item 2 "abc"
// becomes "  2abc", which sorts before " 10" as text. The width holds for indexes 0 to 999.
void CSysCsRecord::SaveOrderedList(int cs, int csn, int key, const QStringList &items,
                                   platform::Database *db) const {
    if (!db)
        return;
    ScopedTransaction trans(db);
    for (int i = 0; i < items.size(); ++i)
        db->Execute(QStringLiteral("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(?,?,?,?)"),
                    {cs, csn, QString::number(key), CFormat("%3d", i) + items[i]}, platform::dbFailOnError);
    trans.Commit();
}

// The key is matched as the text SaveOrderedList stored in CsNa, so lists with other keys under
// the same two codes remain.
void CSysCsRecord::DeleteOrderedList(int cs, int csn, int key, platform::Database *db) const {
    if ((db = Db(db)))
        db->Execute(QStringLiteral("Delete From SysCsTab Where Cs=? And CsN=? And CsNa=?"),
                    {cs, csn, QString::number(key)}, platform::dbFailOnError);
}
