// The SysCsTab accessor. Every read runs its own short recordset; every text goes into SQL as
// a quoted literal.
#include "app/SysCsRecord.h"

#include "app/TqDbset.h"
#include "platform/db/Database.h"
#include "platform/db/SqlText.h"
#include "platform/text/CFormat.h"

#include <charconv>

using platform::CFormat;

QString SysCsNoDatabaseText() {
    return QString(QChar(0xFF));
}

namespace {

// Appends the text of sql's one column, an expression, row by row, each without its first
// skip characters.
void AppendTexts(platform::Database *db, const QString &sql, QStringList &out, int skip = 0) {
    TQ_Dbset rs(0, 0, 1, db);
    rs.m_strNames[0] = QStringLiteral("Expr1000");
    rs.Open(sql);
    for (; !rs.IsEOF(); rs.MoveNext())
        out.append(rs.m_strValues[0].mid(skip));
}

// Opens the whole rows of SysCsTab that where selects.
void OpenFullRows(TQ_Dbset &rs, const QString &where) {
    rs.m_intNames[0] = QStringLiteral("Cs");
    rs.m_intNames[1] = QStringLiteral("CsN");
    rs.m_strNames[0] = QStringLiteral("Expr1002");
    rs.m_strNames[1] = QStringLiteral("Expr1003");
    rs.Open(QStringLiteral("Select Cs,CsN,Rtrim(CsNa),Rtrim(CsVal) From SysCsTab Where ") + where);
}

void SetFromRow(CSysCsRecord &row, const TQ_Dbset &rs) {
    row.Set(rs.m_lValues[0], rs.m_lValues[1], rs.m_strValues[0], rs.m_strValues[1]);
}

} // namespace

CSysCsRecord::CSysCsRecord(const CSysCsRecord &other)
    : Cs(other.Cs), CsN(other.CsN), CsNa(other.CsNa), CsVal(other.CsVal) {}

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

bool CSysCsRecord::operator==(const CSysCsRecord &o) const {
    return Cs == o.Cs && CsN == o.CsN && CsNa == o.CsNa && CsVal == o.CsVal;
}

QString CSysCsRecord::GetValue(int cs, int csn) const {
    if (!m_db)
        return QString();
    return QueryStringValue(m_db,
                            CFormat("SELECT Rtrim(CsVal) FROM SysCsTab Where Cs=%d And CsN=%d", cs, csn));
}

double CSysCsRecord::GetNumber(int cs, int csn) const {
    const QString text = GetValue(cs, csn);
    if (text.isEmpty())
        return -1.0;
    // The leading number of the text, as "%lf" reads it, whatever the process locale: 0.0 when
    // there is none.
    const QByteArray bytes = text.trimmed().toLatin1();
    const char *begin = bytes.constData();
    const char *end = begin + bytes.size();
    if (begin != end && *begin == '+')
        ++begin;
    double v = 0.0;
    const auto [ptr, ec] = std::from_chars(begin, end, v);
    return ec == std::errc() ? v : 0.0;
}

int CSysCsRecord::GetCountedList(int cs, QStringList &out) const {
    out.clear();
    if (!m_db)
        return 0;
    const double count = GetNumber(5, cs);
    // A damaged count row must not make the program build a list it cannot hold; no list of
    // the system comes near this many entries.
    constexpr int kMaxCountedEntries = 65535;
    const int n = count >= kMaxCountedEntries ? kMaxCountedEntries : int(count);
    if (n <= 0)
        return 0;
    TQ_Dbset rs(0, 0, 1, m_db);
    rs.m_strNames[0] = QStringLiteral("Expr1000");
    rs.Open(CFormat("SELECT Rtrim(CsVal) FROM SysCsTab Where Cs=%d Order By CsN", cs));
    for (int i = 0; i < n; ++i) {
        if (!rs.IsEOF()) {
            out.append(rs.m_strValues[0]);
            rs.MoveNext();
        } else {
            out.append(QStringLiteral("未定义"));
        }
    }
    return n;
}

int CSysCsRecord::Find(int cs, int csn, CSysCsRecord &out, platform::Database *db) const {
    out.Clear();
    db = Db(db);
    if (!db)
        return -1;
    TQ_Dbset rs(2, 0, 2, db);
    OpenFullRows(rs, CFormat("Cs=%d And CsN=%d", cs, csn));
    if (rs.IsEOF())
        return 0;
    SetFromRow(out, rs);
    return 1;
}

QString CSysCsRecord::GetValueByName(int cs, int csn, const QString &csna, platform::Database *db) const {
    db = Db(db);
    if (!db)
        return SysCsNoDatabaseText();
    return QueryStringValue(
        db, QStringLiteral("Select Rtrim(CsVal) From SysCsTab Where Cs=? And CsN=? And CsNa=?"),
        {cs, csn, csna});
}

int CSysCsRecord::LoadGroup(int cs, QList<CSysCsRecord> &out, platform::Database *db) const {
    db = Db(db);
    if (!db)
        return -1;
    TQ_Dbset rs(2, 0, 2, db);
    OpenFullRows(rs, CFormat("Cs=%d Order By CsN", cs));
    int n = 0;
    for (; !rs.IsEOF(); rs.MoveNext(), ++n) {
        CSysCsRecord row;
        SetFromRow(row, rs);
        out.append(row);
    }
    return n;
}

int CSysCsRecord::LoadValuesByName(int cs, int csn, QStringList &out, platform::Database *db) const {
    db = Db(db);
    if (!db)
        return -1;
    out.clear();
    AppendTexts(
        db, CFormat("Select Rtrim(CsVal) From SysCsTab Where Cs=%d And CsN=%d Order By Val(CsNa)", cs, csn),
        out);
    return int(out.size());
}

int CSysCsRecord::LoadRowsByName(int cs, int csn, QList<CSysCsRecord> &out, platform::Database *db) {
    db = Db(db);
    if (!db)
        return -1;
    out.clear();
    TQ_Dbset rs(0, 0, 2, db);
    rs.m_strNames[0] = QStringLiteral("Expr1000");
    rs.m_strNames[1] = QStringLiteral("Expr1001");
    rs.Open(CFormat("Select Rtrim(CsNa),Rtrim(CsVal) From SysCsTab Where Cs=%d And CsN=%d Order By Val(CsNa)",
                    cs, csn));
    Cs = cs;
    CsN = csn;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        CsNa = rs.m_strValues[0];
        CsVal = rs.m_strValues[1];
        out.append(*this);
    }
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
        CFormat("Select Rtrim(CsVal) From SysCsTab Where Cs=%d And CsN=%d And CsNa='%d' Order By CsVal", cs,
                csn, key),
        out, 3);
    return int(out.size());
}

void CSysCsRecord::Delete(int cs, int csn, platform::Database *db) const {
    if ((db = Db(db)))
        db->Execute(CFormat("Delete From SysCsTab Where Cs=%d And CsN=%d", cs, csn), platform::dbFailOnError);
}

void CSysCsRecord::DeleteGroup(int cs, platform::Database *db) const {
    if ((db = Db(db)))
        db->Execute(CFormat("Delete From SysCsTab Where Cs=%d", cs), platform::dbFailOnError);
}

void CSysCsRecord::Insert(const CSysCsRecord &row, platform::Database *db, int options) const {
    if (!(db = Db(db)))
        return;
    db->Execute(QStringLiteral("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(?,?,?,?)"),
                {row.Cs, row.CsN, row.CsNa, row.CsVal}, options);
}

void CSysCsRecord::InsertAll(const QList<CSysCsRecord> &rows, platform::Database *db, int options) const {
    if (!(db = Db(db)))
        return;
    ScopedTransaction trans(db);
    for (const CSysCsRecord &row : rows)
        Insert(row, db, options);
    trans.Commit();
}

void CSysCsRecord::SetValue(int cs, int csn, const QString &value, platform::Database *db) const {
    if ((db = Db(db)))
        db->Execute(QStringLiteral("Update SysCsTab Set CsVal=? Where Cs=? And CsN=?"), {value, cs, csn},
                    platform::dbFailOnError);
}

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

void CSysCsRecord::DeleteOrderedList(int cs, int csn, int key, platform::Database *db) const {
    if ((db = Db(db)))
        db->Execute(CFormat("Delete From SysCsTab Where Cs=%d And CsN=%d And CsNa='%d'", cs, csn, key),
                    platform::dbFailOnError);
}
