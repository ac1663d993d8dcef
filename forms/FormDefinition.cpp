// Form definitions: the descriptor text of a column and the rows of the four definition tables.
#include "forms/FormDefinition.h"

#include "app/DataAccess.h"
#include "app/ShownRow.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"

#include <algorithm>

namespace {

// Moves a form definition between memory and its rows in TqFormList, TqFormFormula, TqFormTopWord
// and TqFormHeadNote, and packs a column's settings into one slash-separated descriptor text.
// SetKeys comes first: it supplies the database and the pair nFlag, nForm that the loading and
// saving methods put into their statements. LoadAll reads the list row and goes on only if that
// row exists; Store replaces the rows of all four tables in one transaction. SelectOpenForm
// settles which form of a kind carries the default mark and may write to do so. DeleteAndRenumber
// closes the gap a removed form leaves, also in tables that hold the form number as text.
constexpr int kFail = platform::dbFailOnError;
// The Cs value of the SysCsTab rows that belong to forms. In those rows CsN holds the form kind
// and CsNa the form number as decimal text, so they must follow when forms are renumbered.
constexpr int kCsOpenParameters = 9000;

// The leading number of a text as the C library reads it: optional blanks and sign, then digits.
int LeadingNumber(const QString &text) {
    int i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    // Reading stops at the first character that is not an ASCII digit: "-12abc" gives -12 and
    // "abc" gives 0. The cap applied after every digit keeps the 64-bit value from overflowing,
    // however long the run of digits is.
    long long value = 0;
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i)
        value = std::min<long long>(value * 10 + (text[i].unicode() - '0'), 1LL << 31);
    return int(negative ? -value : value);
}

// Stored forms or field modes above a number, ascending, read from one statement's first column
// as decimal texts; texts that are not plain numbers are left alone.
QList<int> NumbersAbove(platform::Database *db, const QString &sql, const QVariantList &values, int above) {
    QList<int> numbers;
    platform::Recordset rs(db);
    for (rs.Open(sql, values); !rs.IsEOF(); rs.MoveNext()) {
        bool ok = false;
        const int n = rs.GetText(0).trimmed().toInt(&ok);
        // Texts are trimmed before the conversion, so "3" and "3 " can both arrive as distinct
        // texts and yield the same number; the contains test keeps it once.
        if (ok && n > above && !numbers.contains(n))
            numbers.append(n);
    }
    // Sorted as numbers, because as texts "10" would come before "9" and the callers shift their
    // keys from the lowest up.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

} // namespace

void CFormColumn::Set(int type, int fact, int less, int more, const QString &descriptor) {
    nType = type;
    nFact = fact;
    nLess = less;
    nMore = more;
    sFormula = descriptor;
}

bool CFormColumn::operator==(const CFormColumn &o) const {
    return nType == o.nType && nFact == o.nFact && nLess == o.nLess && nMore == o.nMore &&
           sFormula == o.sFormula;
}

// Splits sFormula into name, pattern, alignment, digits, scale and formula. For example,
// "Amount/NUMBER/RIGHT/12/2/a/b" gives totals 1, kind 2, scale 2 and the formula "a/b", whose own
// slash survives because only the first five slashes separate parts.
void CFormColumn::ParseDescriptor(QString &name, QString &pattern, QString &alignment, int &kind,
                                  QString &formula, int &scale, int &totals) const {
    name.clear();
    pattern = QStringLiteral("MDBSTRING");
    alignment = QStringLiteral("LEFT");
    kind = 0;
    formula.clear();
    scale = 0;
    totals = 1;

    // Parts up to each "/"; the sixth, and the last one found, take the whole rest.
    QStringList parts;
    QString rest = sFormula;
    while (parts.size() < 5) {
        const int slash = int(rest.indexOf(QLatin1Char('/')));
        if (slash < 0)
            break;
        parts.append(rest.left(slash));
        rest = rest.mid(slash + 1);
    }
    parts.append(rest);

    // A missing part reads as empty, and an empty pattern, alignment, digits or scale keeps the
    // default set above. A descriptor holding just a name is therefore valid.
    const auto part = [&parts](int i) { return i < parts.size() ? parts[i] : QString(); };
    name = part(0);
    if (!part(1).isEmpty())
        pattern = part(1);
    if (!part(2).isEmpty())
        alignment = part(2);
    const QString digits = part(3);
    const auto digitOf = [](QChar c) { return c.isDigit() && c.unicode() < 128 ? c.unicode() - '0' : 0; };
    // Two characters are the totals digit followed by the kind digit. With any other length only
    // the last character counts, as the kind, and totals keeps its default: "2" gives kind 2 and
    // totals 1.
    if (digits.size() == 2) {
        totals = digitOf(digits[0]);
        kind = digitOf(digits[1]);
    } else if (!digits.isEmpty()) {
        kind = digitOf(digits.back());
    }
    if (!part(4).isEmpty())
        scale = LeadingNumber(part(4));
    formula = part(5);
    // Totals apply only to patterns that begin with NUMBER, so the default of 1 is dropped for all
    // others. ComposeDescriptor applies the same rule when writing.
    if (!pattern.startsWith(QLatin1String("NUMBER")))
        totals = 0;
}

// Builds the text that ParseDescriptor reads: name "Qty", pattern "NUMBER", no alignment, kind 0,
// no formula, scale 2 and totals 1 give "Qty/NUMBER/LEFT/10/2/". Name, pattern and alignment must
// hold no slash, or the later parts shift on reading; the formula may, being last. Totals must be
// a single digit, since the reader expects exactly two characters there.
void CFormColumn::ComposeDescriptor(const QString &name, const QString &pattern, const QString &alignment,
                                    int kind, const QString &formula, int scale, int totals) {
    // An empty pattern is written out as STRING, while ParseDescriptor reports an empty one as
    // MDBSTRING, so the two defaults are not interchangeable.
    const QString type = pattern.isEmpty() ? QStringLiteral("STRING") : pattern;
    const QString align = alignment.isEmpty() ? QStringLiteral("LEFT") : alignment;
    const int totalsFlag = type.startsWith(QLatin1String("NUMBER")) ? totals : 0;
    // The later test uses this limited code and not the kind passed in. With kind 1 an nType of
    // 312 becomes 300, keeping its hundreds; with kind 3 the digit written is 0 and nType stays
    // 312.
    const int kindCode = kind >= 0 && kind <= 2 ? kind : 0;
    sFormula = name + QLatin1Char('/') + type + QLatin1Char('/') + align + QLatin1Char('/') +
               QString::number(totalsFlag) + QString::number(kindCode) + QLatin1Char('/') +
               QString::number(scale) + QLatin1Char('/') + formula;
    // Only a formula or a computed column gives up its data code; a kind outside 0..2 is stored
    // as a data column and stays one.
    if (kindCode != 0)
        nType = nType / 100 * 100;
}

void CFormTopWord::Set(int col1, int row1, int col2, int row2, const QString &words) {
    nCol1 = col1;
    nRow1 = row1;
    nCol2 = col2;
    nRow2 = row2;
    sWords = words;
}

bool CFormTopWord::operator==(const CFormTopWord &o) const {
    return nCol1 == o.nCol1 && nRow1 == o.nRow1 && nCol2 == o.nCol2 && nRow2 == o.nRow2 && sWords == o.sWords;
}

void CFormHeadNote::Set(int isTail, int row, int colPecent, int isUse, int isSystem, const QString &note,
                        const QString &words) {
    bIsTail = isTail;
    nRow = row;
    nColPecent = colPecent;
    bIsUse = isUse;
    bIsSystem = isSystem;
    sNote = note;
    sWords = words;
}

bool CFormHeadNote::operator==(const CFormHeadNote &o) const {
    return bIsTail == o.bIsTail && nRow == o.nRow && nColPecent == o.nColPecent && bIsUse == o.bIsUse &&
           bIsSystem == o.bIsSystem && sNote == o.sNote && sWords == o.sWords;
}

// Compares keys and content but not the database, so equal definitions from two files match. The
// lists are compared in order: the same columns in another sequence make a different definition.
bool CFormDefinition::operator==(const CFormDefinition &o) const {
    return nFlag == o.nFlag && nForm == o.nForm && sFna == o.sFna && nOpen == o.nOpen &&
           nTopNum == o.nTopNum && bPageTotals == o.bPageTotals && m_columns == o.m_columns &&
           m_topWords == o.m_topWords && m_headNotes == o.m_headNotes;
}

// Only the keys change; loaded content stays. A definition loaded under one number can thus be
// given another and stored there as a copy. The database pointer is kept and must stay valid for
// later loads and saves.
void CFormDefinition::SetKeys(platform::Database *db, int flag, int form) {
    m_db = db;
    nFlag = flag;
    nForm = form;
}

// Page totals have no column of their own: a leading tab in the stored name carries the flag.
// "\tLedger" stands for the name "Ledger" with bPageTotals 1, and SetStoredName undoes it.
QString CFormDefinition::GetStoredName() const {
    return bPageTotals ? QLatin1Char('\t') + sFna : sFna;
}

void CFormDefinition::SetStoredName(const QString &stored) {
    bPageTotals = stored.startsWith(QLatin1Char('\t')) ? 1 : 0;
    sFna = bPageTotals ? stored.mid(1) : stored;
}

// The fields are reset first, so a missing row leaves an empty name and zeros instead of the
// values of a form loaded earlier. Columns, top words and head notes are not touched here.
bool CFormDefinition::LoadListRow() {
    nOpen = 0;
    nTopNum = 0;
    sFna.clear();
    bPageTotals = 0;
    platform::Recordset rs(m_db);
    rs.Open(QStringLiteral("SELECT Trim(sFna),nOpen,nTopNum FROM TqFormList \t\tWHERE nFlag=? AND nForm=?"),
            {nFlag, nForm});
    if (rs.IsEOF())
        return false;
    nOpen = rs.GetLong(1);
    nTopNum = rs.GetLong(2);
    // Goes through SetStoredName so that the tab mark is turned back into bPageTotals and never
    // shows up in sFna.
    SetStoredName(rs.GetText(0));
    return true;
}

// A plain insert that does not look for an existing row; the caller removes the old one first, as
// Store does.
void CFormDefinition::InsertListRow() {
    m_db->Execute(QStringLiteral("INSERT INTO TqFormList(nFlag,nForm,sFna,nOpen,nTopNum) VALUES(?,?,?,?,?)"),
                  {nFlag, nForm, GetStoredName(), nOpen, nTopNum}, kFail);
}

// nCol serves only for the order and is not kept; a column's place in m_columns becomes its
// number. Rows numbered 0, 2 and 5 are written back by SaveColumns as 0, 1 and 2.
int CFormDefinition::LoadColumns() {
    m_columns.clear();
    platform::Recordset rs(m_db);
    rs.Open(QStringLiteral(
                "Select nType,nFact,nLess,nMore,Trim(sFormula) From TqFormFormula \t\tWhere nFlag=? And "
                "nForm=? Order By nCol"),
            {nFlag, nForm});
    for (; !rs.IsEOF(); rs.MoveNext()) {
        CFormColumn c;
        c.Set(rs.GetLong(0), rs.GetLong(1), rs.GetLong(2), rs.GetLong(3), rs.GetText(4));
        m_columns.append(c);
    }
    return int(m_columns.size());
}

int CFormDefinition::LoadTopWords() {
    m_topWords.clear();
    platform::Recordset rs(m_db);
    rs.Open(
        QStringLiteral("Select nCol1,nRow1,nCol2,nRow2,Trim(sWords) From TqFormTopWord \t\tWhere nFlag=? And "
                       "nForm=? Order By nCol1,nRow1"),
        {nFlag, nForm});
    for (; !rs.IsEOF(); rs.MoveNext()) {
        CFormTopWord w;
        w.Set(rs.GetLong(0), rs.GetLong(1), rs.GetLong(2), rs.GetLong(3), rs.GetText(4));
        m_topWords.append(w);
    }
    return int(m_topWords.size());
}

int CFormDefinition::LoadHeadNotes() {
    m_headNotes.clear();
    platform::Recordset rs(m_db);
    // Right(100+nColPecent,2) pads the position to two digits so that it sorts properly as text: 5
    // becomes "05" and comes before "50". Only the last two digits count, so 100 sorts as "00".
    rs.Open(QStringLiteral(
                "Select bIsTail,nRow,nColPecent,bIsUse,bIsSystem,Trim(sNote),\t\tTrim(sWords) From "
                "TqFormHeadNote Where nFlag=? And nForm=? Order By \t\tbIsTail,nRow,Right(100+nColPecent,2)"),
            {nFlag, nForm});
    for (; !rs.IsEOF(); rs.MoveNext()) {
        CFormHeadNote n;
        n.Set(rs.GetLong(0), rs.GetLong(1), rs.GetLong(2), rs.GetLong(3), rs.GetLong(4), rs.GetText(5),
              rs.GetText(6));
        m_headNotes.append(n);
    }
    return int(m_headNotes.size());
}

// Replaces the stored columns with those in memory, so an empty list clears them. No transaction
// is opened here; Store provides one around the delete and the inserts.
void CFormDefinition::SaveColumns() {
    m_db->Execute(QStringLiteral("Delete From TqFormFormula WHERE nFlag=? AND nForm=?"), {nFlag, nForm},
                  kFail);
    for (int i = 0; i < m_columns.size(); ++i) {
        const CFormColumn &c = m_columns[i];
        // The list index is written as nCol, so moving or removing a column in m_columns is enough
        // to change the stored order.
        m_db->Execute(
            QStringLiteral("INSERT INTO TqFormFormula(nFlag,nForm,nCol,nType,nFact,nLess,nMore,sFormula) "
                           "VALUES(?,?,?,?,?,?,?,?)"),
            {nFlag, nForm, i, c.nType, c.nFact, c.nLess, c.nMore, c.sFormula}, kFail);
    }
}

void CFormDefinition::SaveTopWords() {
    m_db->Execute(QStringLiteral("Delete From TqFormTopWord WHERE nFlag=? AND nForm=?"), {nFlag, nForm},
                  kFail);
    // The list position is not stored. After a reload the words come ordered by nCol1 and nRow1,
    // whatever their order was here.
    for (const CFormTopWord &w : m_topWords)
        m_db->Execute(QStringLiteral("INSERT INTO TqFormTopWord(nFlag,nForm,nCol1,nRow1,nCol2,nRow2,sWords) "
                                     "VALUES(?,?,?,?,?,?,?)"),
                      {nFlag, nForm, w.nCol1, w.nRow1, w.nCol2, w.nRow2, w.sWords}, kFail);
}

void CFormDefinition::SaveHeadNotes() {
    m_db->Execute(QStringLiteral("Delete From TqFormHeadNote WHERE nFlag=? AND nForm=?"), {nFlag, nForm},
                  kFail);
    for (const CFormHeadNote &n : m_headNotes)
        m_db->Execute(
            QStringLiteral("INSERT INTO TqFormHeadNote(nFlag,nForm,bIsTail,nRow,nColPecent,bIsUse,bIsSystem,"
                           "sNote,sWords) VALUES(?,?,?,?,?,?,?,?,?)"),
            {nFlag, nForm, int(n.bIsTail), n.nRow, n.nColPecent, int(n.bIsUse), int(n.bIsSystem), n.sNote,
             n.sWords},
            kFail);
}

// The row in TqFormList decides whether a form exists. When it is missing, the three lists keep
// what they held before the call.
bool CFormDefinition::LoadAll() {
    if (!LoadListRow())
        return false;
    LoadColumns();
    LoadTopWords();
    LoadHeadNotes();
    return true;
}

// Everything stored under the keys is deleted and written again from memory, so the definition
// must be complete: storing after LoadListRow alone would replace the columns, words and notes
// with whatever the lists happen to hold.
void CFormDefinition::Store() {
    ScopedTransaction trans(m_db);
    m_db->Execute(QStringLiteral("Delete From TqFormList WHERE nFlag=? And nForm=?"), {nFlag, nForm}, kFail);
    InsertListRow();
    SaveColumns();
    SaveTopWords();
    SaveHeadNotes();
    trans.Commit();
}

// Gives the height of one side in lines, not its number of notes: notes in rows 0 and 3 give 4,
// since the empty rows between them count. The result is 0 when no note qualifies. Unless all is
// set, notes with bIsUse 0 are skipped.
int CFormDefinition::CountNoteLines(int side, bool all) const {
    int lines = 0;
    for (const CFormHeadNote &n : m_headNotes)
        if ((n.bIsTail != 0) == (side != 0) && (all || n.bIsUse != 0))
            lines = std::max(lines, n.nRow + 1);
    return lines;
}

// A form is the default of its kind when nOpen is at least kOpenDefault; the mark is added on top
// of the form's own value, so 3 becomes kOpenDefault+3 and subtracting restores it. Afterwards
// nForm names the chosen form, but if the kind already had forms, the other members still hold
// their earlier values.
void CFormDefinition::SelectOpenForm() {
    // With no form stored for the kind, the content now in memory is written as form 0, so the
    // caller must have filled in the default columns and texts beforehand.
    if (QueryCount(*m_db, QStringLiteral("SELECT Count(*) FROM TqFormList\tWHERE nFlag=?"), {nFlag}) == 0) {
        nForm = 0;
        nOpen = kOpenDefault;
        bPageTotals = 0;
        Store();
        return;
    }
    platform::Recordset rs(m_db);
    rs.Open(QStringLiteral("SELECT nForm FROM TqFormList WHERE nFlag=? AND nOpen>=? ORDER BY nForm"),
            {nFlag, kOpenDefault});
    ScopedTransaction trans(m_db);
    if (rs.IsEOF()) {
        // The reader is closed before the update, which writes to the same table it was reading.
        rs.Close();
        nForm = 0;
        // No form is marked, so form 0 gets the mark. If the kind has forms but no form 0, this
        // changes no row, and LoadListRow then returns false for it.
        m_db->Execute(
            QStringLiteral("Update TqFormList Set nOpen = nOpen+? WHERE nFlag=? AND nForm=0 AND nOpen<?"),
            {kOpenDefault, nFlag, kOpenDefault}, kFail);
    } else {
        // Several forms may carry the mark; the lowest number wins. If forms 2 and 5 are both
        // marked, 2 is chosen and 5 has kOpenDefault subtracted below.
        nForm = rs.GetLong(0);
        rs.Close();
        m_db->Execute(
            QStringLiteral("Update TqFormList Set nOpen = nOpen-? WHERE nFlag=? AND nForm<>? AND nOpen>=?"),
            {kOpenDefault, nFlag, nForm, kOpenDefault}, kFail);
    }
    trans.Commit();
}

// The list row is read after the selection because the selection may change both nForm and the
// stored nOpen. Columns, words and notes still have to be loaded separately.
bool CFormDefinition::LoadOpenForm() {
    SelectOpenForm();
    return LoadListRow();
}

namespace {

// Each row the statement reads, named by the table it is read from and the texts of its columns.
void AppendRowNames(QList<CRowName> &names, platform::Database &db, const QString &table, const QString &sql,
                    const QVariantList &values) {
    platform::Recordset(&db).Scan(sql, values, [&](const platform::RowView &row) {
        QStringList texts;
        for (int i = 0; i < row.ColumnCount(); ++i)
            texts << row.GetTrimmedText(i);
        // The name is made of the values themselves, in the statement's column order, so a change
        // to any column read gives the row a different name.
        names << CRowName(table, texts.join(QLatin1Char('/')));
    });
}

} // namespace

// Lists what is stored for one form across the same seven tables that Delete clears. From the list
// row only nTopNum is read, so a change of the form's name or of nOpen does not show in the
// result.
QList<CRowName> CFormDefinition::StoredRows(int flag, int form, platform::Database &db) {
    QList<CRowName> names;
    // The list row's default mark is the kind's choice among its forms, not part of this one.
    AppendRowNames(names, db, QStringLiteral("TqFormList"),
                   QStringLiteral("SELECT nTopNum FROM TqFormList WHERE nFlag=? And nForm=?"), {flag, form});
    // Table names cannot be bound as statement parameters, so they are put into the text from this
    // fixed list; the keys are still bound.
    for (const char *table : {"TqFormFormula", "TqFormTopWord", "TqFormHeadNote"})
        AppendRowNames(names, db, QLatin1String(table),
                       QStringLiteral("SELECT * FROM %1 WHERE nFlag=? And nForm=?").arg(QLatin1String(table)),
                       {flag, form});
    const QString mode = QString::number(form);
    AppendRowNames(names, db, QStringLiteral("FIELDWIDTH"),
                   QStringLiteral("SELECT * FROM FIELDWIDTH WHERE nFlag=? AND RTrim(SFIELDMODE) = ?"),
                   {flag, mode});
    for (const char *table : {"TQPAGESET", "TQFONT"})
        AppendRowNames(
            names, db, QLatin1String(table),
            QStringLiteral("SELECT * FROM %1 WHERE nFlag=? AND SFIELDMODE=?").arg(QLatin1String(table)),
            {flag, mode});
    return names;
}

// Names the rows of the given nType values, in the order of types. A type without a row adds
// nothing, and one shared by several columns adds a name for each.
QList<CRowName> CFormDefinition::ColumnRows(int flag, int form, const QList<int> &types,
                                            platform::Database &db) {
    QList<CRowName> names;
    // Not its place among the columns: a column added or removed before it moves it, as another
    // column's change, not this one's.
    for (int type : types)
        AppendRowNames(names, db, QStringLiteral("TqFormFormula"),
                       QStringLiteral("SELECT nType,nFact,nLess,nMore,sFormula FROM TqFormFormula WHERE "
                                      "nFlag=? And nForm=? And nType=?"),
                       {flag, form, type});
    return names;
}

// Works only on its arguments and leaves the numbers of the other forms alone, so a gap remains;
// DeleteAndRenumber is the variant that closes it.
void CFormDefinition::Delete(int flag, int form, platform::Database *db) {
    ScopedTransaction trans(db);
    for (const char *table : {"TqFormList", "TqFormFormula", "TqFormTopWord", "TqFormHeadNote"})
        db->Execute(QStringLiteral("Delete From %1 WHERE nFlag=? And nForm=?").arg(QLatin1String(table)),
                    {flag, form}, kFail);
    // The field modes are texts: the form's number is compared as its decimal text.
    const QString mode = QString::number(form);
    db->Execute(QStringLiteral("DELETE FROM FIELDWIDTH WHERE nFlag=? AND RTrim(SFIELDMODE) = ?"),
                {flag, mode}, kFail);
    db->Execute(QStringLiteral("DELETE FROM TQPAGESET WHERE nFlag=? AND SFIELDMODE=?"), {flag, mode}, kFail);
    db->Execute(QStringLiteral("DELETE FROM TQFONT WHERE nFlag=? AND SFIELDMODE=?"), {flag, mode}, kFail);
    trans.Commit();
}

// Removes a form and moves the higher ones of the kind down by one: deleting 2 out of 0 to 4 turns
// 3 into 2 and 4 into 3. The data file and the parameter database have separate transactions, and
// the data file is committed first.
void CFormDefinition::DeleteAndRenumber(int form, platform::Database *paramDb) {
    {
        ScopedTransaction trans(m_db);
        // Must come before the updates: it frees the number that the next form moves into.
        Delete(nFlag, form, m_db);
        for (const char *table : {"TqFormList", "TqFormFormula", "TqFormTopWord", "TqFormHeadNote"})
            m_db->Execute(QStringLiteral("Update %1 Set nForm=nForm-1 WHERE nFlag=? And nForm>?")
                              .arg(QLatin1String(table)),
                          {nFlag, form}, kFail);
        // Field modes move one by one from the lowest up, so that no two forms share one
        // number on the way.
        for (const char *table : {"FIELDWIDTH", "TQPAGESET", "TQFONT"}) {
            const QString name = QLatin1String(table);
            // With form 2 deleted and modes "3", "4" and "x" stored, this yields 3 and 4. Then 3
            // becomes 2 before 4 becomes 3, and "x" is left as it is.
            const QList<int> modes = NumbersAbove(
                m_db, QStringLiteral("SELECT DISTINCT sFieldMode FROM %1 WHERE nFlag=?").arg(name), {nFlag},
                form);
            for (int mode : modes)
                m_db->Execute(
                    QStringLiteral("Update %1 Set sFieldMode=? WHERE nFlag=? AND Trim(sFieldMode)=?")
                        .arg(name),
                    {QString::number(mode - 1), nFlag, QString::number(mode)}, kFail);
        }
        trans.Commit();
    }
    // Keeps this object on the form it had: 4 becomes 3 when form 2 goes. If its own form was the
    // one deleted, nForm stays and now denotes the form that moved down into that number.
    if (nForm > form)
        --nForm;
    // The parameter database is optional; without an open one the work ends with the data file
    // already renumbered.
    if (!paramDb || !paramDb->IsOpen())
        return;
    ScopedTransaction trans(paramDb);
    // The deleted form's parameters go first; otherwise those of the next form would be moved onto
    // the same key and mix with them.
    paramDb->Execute(QStringLiteral("Delete From SysCsTab Where Cs=? And CsN=? And CsNa=?"),
                     {kCsOpenParameters, nFlag, QString::number(form)}, kFail);
    const QList<int> keys =
        NumbersAbove(paramDb, QStringLiteral("SELECT DISTINCT CsNa FROM SysCsTab WHERE Cs=? AND CsN=?"),
                     {kCsOpenParameters, nFlag}, form);
    // The keys come in ascending order, so each one moves to a number that has already been
    // vacated.
    for (int key : keys)
        paramDb->Execute(QStringLiteral("Update SysCsTab Set CsNa=? Where Cs=? And CsN=? And CsNa=?"),
                         {QString::number(key - 1), kCsOpenParameters, nFlag, QString::number(key)}, kFail);
    trans.Commit();
}
