// The income and expenditure table's document; see the header.
#include "unified/YsSheet1Doc.h"

#include "app/LogWriter.h"
#include "app/LoginSession.h"
#include "app/SysCsRecord.h"
#include "forms/TqDocTemplate.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/MessageService.h"
#include "unified/RowLoadWait.h"
#include "unified/Tqsx.h"

#include <QDate>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

// Fills an income and expenditure table with summed records of the central account set. The tens
// digit of the type chooses what the rows are, the units digit what the columns select by.
// InitParameters reads the type and the conditions, AskConditions may replace the conditions, and
// LoadRows then builds rows from the code tables, adds the amounts and indents. Indenting has to
// come last, because the amounts are matched to rows by their plain codes. The conditions live on
// in the template's open parameters as a list read by position, so the slot order here binds the
// defaults, the reading and the writing.
enum Slot : int {
    kUnitSlot = 0,
    kItemSlot,
    kLkxSlot,
    kMujieSlot,
    kStartSlot,
    kEndSlot,
    kEmptySlot,
    kFullLkxSlot,
    kFullMujieSlot
};

// The Cs number under which SysCsTab keeps the sheet types: CsN is the form number and CsNa the
// type as text.
constexpr int kTypeRow = 9107;

// Empty or unreadable text gives the fallback, so each caller picks one that suits its use: 1 for
// a month, -1 for a record number, 0 for a switch.
int YsSheet1DocReadNumber(const QString &text, int fallback) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : fallback;
}

// The empty case is handled apart because splitting an empty text would give one empty key instead
// of none.
QStringList Keys(const QString &list) {
    return list.trimmed().isEmpty() ? QStringList() : list.trimmed().split(u';');
}

// A formula column as the fill reads it. Its text, normalised, is the selector, ";", then the
// keys each closed by ";": "L" the cumulative amount of F = 1 records, "l" of F = -1 records,
// "F" and "f" the same for the months of the span. A text of the selector alone (or none, read
// as "L") takes every record.
struct FormulaColumn {
    int display = 0;
    int sign = 1;
    bool span = false;
    bool every = false;
    QString text;
    QSet<QString> keys;

    FormulaColumn(int displayed, QString formula) : display(displayed), text(std::move(formula)) {
        // "101;102" becomes "L101;102", then "L;101;102" and at last "L;101;102;". The empty test
        // must come before front(), which needs at least one character.
        text = text.trimmed();
        if (!text.isEmpty() && !QStringLiteral("LFlf").contains(text.front()))
            text.prepend(u'L');
        if (text.size() > 1) {
            if (text[1] != u';')
                text.insert(1, u';');
            if (!text.endsWith(u';'))
                text.append(u';');
        }
        const QChar selector = text.isEmpty() ? QChar(u'L') : text.front();
        sign = selector == u'L' || selector == u'F' ? 1 : -1;
        span = selector == u'F' || selector == u'f';
        every = text.size() <= 1;
        const QStringList parts = text.split(u';');
        // "L;101;102;" splits into "L", "101", "102" and an empty piece after the last ";". The
        // loop leaves out the first and the last, so only real keys enter the set.
        for (qsizetype i = 1; i + 1 < parts.size(); ++i)
            keys.insert(parts[i]);
    }
    // ";key;" occurs in the text. A key holding ";" itself is looked for in the text as it is.
    bool Lists(const QString &key) const {
        return key.contains(u';') ? text.contains(u';' + key + u';') : keys.contains(key);
    }
};

// The code lengths of the budget levels: 类, 类款 and 类款项 (KNO1), 目 and 目节 (KNO2).
struct CodeLengths {
    // Lengths counted from the start of a code, not the widths of single levels. With level widths
    // 3, 2, 2, 3 and 2 they are 3, 5 and 7 for KNO1, then 3 and 5 for KNO2, which starts counting
    // anew.
    int w0, w01, w012, w3, w34;
};

CodeLengths LengthsOf(const CBudgetCodeWidths &widths) {
    return {widths.SumCodeWidths({0}), widths.SumCodeWidths({0, 1}), widths.SumCodeWidths({0, 1, 2}),
            widths.SumCodeWidths({3}), widths.SumCodeWidths({3, 4})};
}

// A key that is not a number is looked up as -1. When nothing is found the name is empty.
QString NameOf(platform::Database &db, int cs, const QString &key) {
    CSysCsRecord row;
    return CSysCsRecord(&db).Find(cs, YsSheet1DocReadNumber(key, -1), row) > 0 ? row.CsNa.trimmed()
                                                                               : QString();
}

// The table name is written into the SQL text, since a table cannot be a bound value; pass only
// names fixed in the code. The code itself is bound, and Trim lets it match stored codes padded
// with spaces.
QString CodeName(platform::Database &db, const char *table, const QString &code) {
    platform::Recordset rs(&db);
    rs.Open(QStringLiteral("Select NA From %1 Where Trim(KNO)=?").arg(QLatin1String(table)), {code});
    return rs.IsEOF() ? QString() : rs.GetText(0).trimmed();
}

} // namespace

// ---- free functions ---------------------------------------------------------------------------

QString CheckSheetConditions(CTgSheetConditions &c, int *field) {
    // An empty month counts as 1, so start "03" with an empty end is refused as end before start.
    const int start = YsSheet1DocReadNumber(c.start, 1), end = YsSheet1DocReadNumber(c.end, 1);
    // Stays -1 for a month error and on success; 0 to 3 names the faulty list in the order of
    // Lists(). The returned text, not this number, tells whether the check passed.
    if (field)
        *field = -1;
    if (start < 1 || end > 12 || end < start)
        return QStringLiteral("起止时间不正确！");
    const std::array<QString *, 4> lists = c.Lists();
    for (int i = 0; i < 4; ++i) {
        // Texts such as ";1", "1;" and "1;;2" are refused because Keys would split them into empty
        // keys.
        const QString list = lists[i]->trimmed();
        if (!list.isEmpty() &&
            (list.startsWith(u';') || list.endsWith(u';') || list.contains(QLatin1String(";;")))) {
            if (field)
                *field = i;
            return QStringLiteral("录入代码不合规范，请重输入！");
        }
    }
    // Written only after all the checks, so refused conditions stay as they were typed. "3"
    // becomes "03".
    c.start = QStringLiteral("%1").arg(start, 2, 10, QLatin1Char('0'));
    c.end = QStringLiteral("%1").arg(end, 2, 10, QLatin1Char('0'));
    return QString();
}

QString SheetDigitCaption(int digit) {
    // The index is the digit used in a sheet type. The first seven captions are also the notes
    // HeadFootText answers, in the order of m_keys and m_names, so neither wording nor order can
    // change alone.
    static const char16_t *const captions[] = {u"核算单位", u"收支项目", u"类", u"款",
                                               u"项",       u"目",       u"节", u"类款项目节"};
    return digit >= 0 && digit < 8 ? QString::fromUtf16(captions[digit]) : QString();
}

// Type 12 gives "收支项目×类": rows by digit 1, columns by digit 2.
QString SheetTypeCaption(int type) {
    return SheetDigitCaption(type / 10) + QStringLiteral("×") + SheetDigitCaption(type % 10);
}

// Looks for the row StoreSheetType writes for the form. Without an open central database or such a
// row the default type applies.
int ReadSheetType(platform::Database *centralDb, int form) {
    if (!centralDb || !centralDb->IsOpen())
        return CYsSheet1Doc::kDefaultType;
    CSysCsRecord row;
    if (CSysCsRecord(centralDb).Find(kTypeRow, form, row) <= 0)
        return CYsSheet1Doc::kDefaultType;
    return YsSheet1DocReadNumber(row.CsNa, 0);
}

// Deleting and then inserting works whether or not the form had a type before. Both steps share
// one transaction, so the old row is not lost without a new one in its place, and the log entry
// follows the commit so that it records only a stored change.
void StoreSheetType(platform::Database &centralDb, int form, int type, CLogWriter *log) {
    platform::ScopedTransaction transaction(&centralDb);
    centralDb.Execute(QStringLiteral("Delete From SysCsTab Where Cs=? And CsN=?"), {kTypeRow, form},
                      platform::dbFailOnError);
    centralDb.Execute(QStringLiteral("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(?,?,?,'')"),
                      {kTypeRow, form, QString::number(type)}, platform::dbFailOnError);
    transaction.Commit();
    if (log)
        log->Write(408, QString());
}

void AddAmountColumnsToDeliveredForms(platform::Database &db) {
    if (!db.HasTable(QStringLiteral("TqFormList")))
        return;
    // The form numbers are collected and the recordset closed before the loop, which reads and
    // writes form definitions on the same database.
    QList<int> forms;
    platform::Recordset rs(&db);
    for (rs.Open(QStringLiteral("Select nForm From TqFormList Where nFlag=?"), {CYsSheet1Doc::kFlag});
         !rs.IsEOF(); rs.MoveNext())
        forms << int(rs.GetLong(0));
    rs.Close();
    for (int form : forms) {
        CFormDefinition def;
        def.SetKeys(&db, CYsSheet1Doc::kFlag, form);
        if (!def.LoadListRow())
            continue;
        def.LoadColumns();
        def.LoadTopWords();
        // Only a form still as an earlier version delivered it: the code and name columns alone,
        // each headed by its caption over the header lines.
        const auto column = [&](int i, int code, const char16_t *descriptor) {
            // The last two digits of nType tell the column's kind: the name column, built with
            // type 103, is of kind 3.
            const CFormColumn &c = def.m_columns[i];
            return c.nType % 100 == code && c.sFormula == QString::fromUtf16(descriptor);
        };
        const auto block = [&](int i, const char16_t *words) {
            const CFormTopWord &w = def.m_topWords[i];
            return w.nCol1 == i + 1 && w.nCol2 == i + 1 && w.nRow1 == 1 && w.nRow2 == def.nTopNum &&
                   w.sWords == QString::fromUtf16(words);
        };
        // The size tests must stay in front, because column and block index the lists without a
        // check. A form extended here has four columns and fails the first test, so running this
        // again leaves it alone.
        if (def.m_columns.size() != 2 || def.m_topWords.size() != 2 || def.nTopNum < 1 ||
            !column(0, CYsSheet1Doc::kCode, u"代码/STRING/LEFT") ||
            !column(1, CYsSheet1Doc::kName, u"名称/MDBSTRING/LEFT") || !block(0, u"代码") ||
            !block(1, u"名称"))
            continue;
        // Header positions count from 1, so after the code and name columns the two amounts take
        // positions 3 and 4.
        int position = 3;
        for (const QString &descriptor : {CYsSheet1Doc::kIncomeColumn, CYsSheet1Doc::kExpenditureColumn}) {
            CFormColumn amount;
            amount.Set(100, 1414, 2, 2, descriptor);
            def.m_columns.append(amount);
            CFormTopWord head;
            head.Set(position, 1, position, def.nTopNum, descriptor.section(u'/', 0, 0));
            def.m_topWords.append(head);
            ++position;
        }
        // One transaction for each form keeps its columns and their headings together; forms
        // already committed stay changed if a later one fails.
        platform::ScopedTransaction transaction(&db);
        def.SaveColumns();
        def.SaveTopWords();
        transaction.Commit();
    }
}

// ---- the document -----------------------------------------------------------------------------

QStringList CYsSheet1Doc::DefaultParameters(int clockMonth) {
    // The order is that of Slot: four empty code lists, the first and last month in two digits (7
    // gives "07"), then the three switches, all on.
    return {QString(),
            QString(),
            QString(),
            QString(),
            QStringLiteral("01"),
            QStringLiteral("%1").arg(clockMonth, 2, 10, QLatin1Char('0')),
            QStringLiteral("1"),
            QStringLiteral("1"),
            QStringLiteral("1")};
}

void CYsSheet1Doc::InitParameters() {
    // One cell behind the displayed ones holds the leaf mark that AppendRow writes and IsLeafRow
    // reads.
    m_nExtraCells = 1;
    // A central account set that cannot be opened refuses the conditions.
    OpenCentral();
    m_nType = ReadSheetType(m_pCentral, FormNumber());
    QStringList local;
    // A reference, so with a template the defaults are stored in it at once; without one they fill
    // a list that ends with this call. A list of the wrong length is replaced whole, because its
    // values are known only by position.
    QStringList &params = m_pTemplate ? m_pTemplate->m_openParameters : local;
    if (params.size() != kParameterCount)
        params = DefaultParameters(QDate::currentDate().month());
    m_conditions.units = params[kUnitSlot];
    m_conditions.items = params[kItemSlot];
    m_conditions.lkx = params[kLkxSlot];
    m_conditions.mujie = params[kMujieSlot];
    m_conditions.start = params[kStartSlot];
    m_conditions.end = params[kEndSlot];
    m_conditions.removeEmpty = YsSheet1DocReadNumber(params[kEmptySlot], 0) != 0;
    m_conditions.fullLkx = YsSheet1DocReadNumber(params[kFullLkxSlot], 0) != 0;
    m_conditions.fullMujie = YsSheet1DocReadNumber(params[kFullMujieSlot], 0) != 0;
}

// Changes the type in memory only. StoreSheetType is what keeps it, and rows already loaded stay
// as they are until LoadRows runs again.
void CYsSheet1Doc::SetType(int type) {
    m_nType = IsAllowedSheetType(type) ? type : kDefaultType;
}

void CYsSheet1Doc::TakeConditions(const CTgSheetConditions &c) {
    m_conditions = c;
    if (!m_pTemplate)
        return;
    // Must list kParameterCount values in Slot order: with another count the next InitParameters
    // would drop them all for the defaults, with another order it would read them into the wrong
    // conditions.
    m_pTemplate->m_openParameters = {c.units,
                                     c.items,
                                     c.lkx,
                                     c.mujie,
                                     c.start,
                                     c.end,
                                     QString::number(c.removeEmpty ? 1 : 0),
                                     QString::number(c.fullLkx ? 1 : 0),
                                     QString::number(c.fullMujie ? 1 : 0)};
}

bool CYsSheet1Doc::AskConditions(int /*openMode*/) {
    if (!m_pCentral || !m_pCentral->IsOpen())
        return false;
    // With no asker registered the conditions from InitParameters stand and opening goes on.
    if (!FindHook<ConditionAsker>())
        return true;
    // The asker works on a copy, so a cancelled dialog leaves the conditions in force untouched.
    CTgSheetConditions c = m_conditions;
    if (!(*FindHook<ConditionAsker>())(*m_pCentral, c, m_nType))
        return false;
    TakeConditions(c);
    return true;
}

void CYsSheet1Doc::InitDefinitionHeader(CFormDefinition &def) {
    def.sFna = QStringLiteral("收支明细表");
    def.nTopNum = 2;
    def.nOpen = 0;
}

void CYsSheet1Doc::BuildDefaultColumns(CFormDefinition &def) {
    CFormColumn code, name, income, expenditure;
    code.Set(2, 1010, 0, 0, QStringLiteral("代码/STRING/LEFT"));
    name.Set(103, 4040, 0, 0, QStringLiteral("名称/MDBSTRING/LEFT"));
    // A new table shows amounts at once: the cumulative amounts of the income rows (F = -1) and
    // of the expenditure rows (F = 1), summed in the totals line. Keys after the selector narrow
    // a column to some items or codes.
    income.Set(100, 1414, 2, 2, kIncomeColumn);
    expenditure.Set(100, 1414, 2, 2, kExpenditureColumn);
    def.m_columns << code << name << income << expenditure;
    NormaliseColumns(def);
}

int CYsSheet1Doc::GetColumnVisibility(CFormDefinition &def, int column) {
    // value() answers an index outside the list with a default-built column, so no range check is
    // needed here.
    return def.m_columns.value(column).nType % 100 == kCode ? 1 : 2;
}

void CYsSheet1Doc::BuildDefaultHeadNotes(CFormDefinition &def) {
    struct Note {
        int tail, percent;
        const char16_t *note, *words;
    };
    // The notes "起始月" and "终止月" are the very texts HeadFootText compares with; reword them in both
    // places or the months are no longer filled in.
    static const Note notes[] = {
        {0, 1, u"主体名", u"系统生成"},    {0, 38, u"当前时间(年)", u"#fy"},
        {0, 42, u"年后缀", u"年"},         {0, 46, u"起始月", u"系统生成"},
        {0, 50, u"起止月连接词", u"月至"}, {0, 56, u"终止月", u"系统生成"},
        {0, 60, u"终止月后缀", u"月"},     {0, 85, u"页码", u"第 #pp 页"},
        {0, 86, u"套打页码", u"#pp"},      {1, 0, u"主管前导", u"会计主管："},
        {1, 10, u"主管名", u"系统生成"},   {1, 80, u"制表员前导", u"制表："},
        {1, 88, u"操作员(制表)", u""},
    };
    for (const Note &n : notes) {
        CFormHeadNote note;
        note.Set(n.tail, 0, n.percent, 1, 0, QString::fromUtf16(n.note), QString::fromUtf16(n.words));
        def.m_headNotes.append(note);
    }
}

// ---- keys, names and rows ---------------------------------------------------------------------

void CYsSheet1Doc::DeriveKeysAndNames() {
    // Drops at most one leading character that is not a digit, from the whole text and not from
    // each key of a list.
    const auto clean = [](QString key) {
        key = key.trimmed();
        if (!key.isEmpty() && !key.front().isDigit())
            key.remove(0, 1);
        return key;
    };
    const QString unit = clean(m_conditions.units), item = clean(m_conditions.items);
    QString lei, kuan, xiang = clean(m_conditions.lkx), mu, jie = clean(m_conditions.mujie);
    const auto [w0, w01, w012, w3, w34] = LengthsOf(m_widths);
    // Only a single code is split into its levels; a list stays whole in xiang. With lengths 3, 5
    // and 7, "20101" gives lei "201" and kuan "20101", and xiang is cleared because the code does
    // not reach the third level.
    if (!xiang.isEmpty() && !xiang.contains(u';')) {
        const int n = int(xiang.size());
        if (n >= w0)
            lei = xiang.left(w0);
        if (n >= w01)
            kuan = xiang.left(w01);
        if (n != w012)
            xiang.clear();
    }
    // The same split for KNO2: with lengths 3 and 5, "301" fills mu and clears jie, while "30101"
    // gives mu "301" and keeps jie.
    if (!jie.isEmpty() && !jie.contains(u';')) {
        const int n = int(jie.size());
        if (n >= w3)
            mu = jie.left(w3);
        if (n != w34)
            jie.clear();
    }
    // The order matches digits 0 to 6 of SheetDigitCaption, by which HeadFootText picks an entry.
    m_keys = {unit, item, lei, kuan, xiang, mu, jie};
    m_names = QStringList(7, QString());
    if (!m_pCentral)
        return;
    const QStringList units = Keys(unit), items = Keys(item);
    // Several units are shown as the first one's name followed by "等". With no unit condition the
    // name of the logged-in unit stands in.
    if (!units.isEmpty())
        m_names[0] =
            NameOf(*m_pCentral, 9101, units.first()) + (units.size() > 1 ? QStringLiteral("等") : QString());
    else if (m_pLogin)
        m_names[0] = m_pLogin->GetUnitName();
    if (!items.isEmpty())
        m_names[1] =
            NameOf(*m_pCentral, 9102, items.first()) + (items.size() > 1 ? QStringLiteral("等") : QString());
    // Entries 2 to 4 are KNO1 codes, named in Lkx, and 5 and 6 are KNO2 codes, named in Mujie. A
    // list has no single name and is left empty.
    for (int i = 2; i < 7; ++i)
        if (!m_keys[i].isEmpty() && !m_keys[i].contains(u';'))
            m_names[i] = CodeName(*m_pCentral, i < 5 ? "Lkx" : "Mujie", m_keys[i]);
}

// Codes longer than maxLength are left out, which limits how deep the rows go. An empty root lets
// all codes through, since each text starts with the empty one.
QList<CYsSheet1Doc::CodeRow> CYsSheet1Doc::ListCodes(int kind, int maxLength, const QString &root) const {
    QList<CodeRow> rows;
    if (!m_pCentral)
        return rows;
    // The subtree of no code is the whole table, in code order.
    for (const CTqsx &subject : CTqsx(m_widths, kind).LoadList(*m_pCentral, CTqsx::kSubtree)) {
        const QString &code = subject.KNO;
        if (code.isEmpty() || code.size() > maxLength || !code.startsWith(root))
            continue;
        rows.append({code, subject.NA, true});
    }
    // In code order the codes below a code follow it directly, so looking at the next row is
    // enough; the last row keeps its mark as a leaf. The marks are set after the length filter:
    // with maxLength 5, "20101" is a leaf even if the table holds "2010101".
    for (qsizetype i = 0; i + 1 < rows.size(); ++i)
        rows[i].leaf = !rows[i + 1].code.startsWith(rows[i].code);
    return rows;
}

void CYsSheet1Doc::AppendRow(int codeColumn, int nameColumn, const QString &code, const QString &name,
                             bool leaf) {
    // nameColumn is -1 when the name is not displayed, whereas codeColumn must be a valid index. A
    // flag is appended with each row because the two lists are read by the same index.
    QStringList row(m_nDisplayCols + m_nExtraCells, QString());
    row[codeColumn] = code;
    if (nameColumn >= 0)
        row[nameColumn] = name;
    row[m_nDisplayCols] = leaf ? QStringLiteral("1") : QStringLiteral("0");
    m_rows.append(row);
    m_rowFlags.append(QString());
}

void CYsSheet1Doc::BuildRows(int codeColumn, int nameColumn) {
    const int rowDigit = m_nType / 10;
    const auto [w0, w01, w012, w3, w34] = LengthsOf(m_widths);
    // Units and items have no levels, so each row is a leaf. The number is written as plain
    // decimal text, which FillAmounts compares with the record's row key.
    if (rowDigit <= 1) {
        QList<CSysCsRecord> numbered;
        CSysCsRecord(m_pCentral).LoadGroup(rowDigit == 0 ? 9101 : 9102, numbered);
        for (const CSysCsRecord &r : numbered)
            AppendRow(codeColumn, nameColumn, QString::number(r.CsN), r.CsNa.trimmed(), true);
        return;
    }
    if (rowDigit <= 6) {
        const int kind = rowDigit <= 4 ? 0 : 1;
        // Indexed by the row digit; the two zeros only fill the places of digits 0 and 1, handled
        // above. Digit 4 lists codes of up to the 项 length, so its 类 and 款 parents become rows
        // too.
        const int lengths[] = {0, 0, w0, w01, w012, w3, w34};
        for (const CodeRow &r : ListCodes(kind, lengths[rowDigit]))
            AppendRow(codeColumn, nameColumn, r.code, r.name, r.leaf);
        return;
    }
    // Row type 7: each 类款项 code, and below each of its leaves the 目节 codes.
    const QList<CodeRow> mujie = ListCodes(1, w34);
    QList<CodeRow> lkx = ListCodes(0, w012);
    // Computed in 64 bits so that two long code tables cannot overflow it. 200 codes times 60 make
    // 12000, above the limit. When empty rows are to be removed the limit does not apply, as
    // FillAmounts drops them afterwards.
    const qint64 product = qint64(lkx.size()) * mujie.size();
    if (product > 5000 && !m_conditions.removeEmpty && !lkx.isEmpty()) {
        QString root = m_conditions.lkx.trimmed();
        if (root.isEmpty())
            root = lkx.first().code;
        platform::Inform(QStringLiteral("记录太多(%1条)，系统只好为您显示类款项代码为：“%2”的记录!")
                             .arg(QString::number(product), root));
        lkx = ListCodes(0, w012, root);
    }
    for (const CodeRow &k : lkx) {
        // Marked as no leaf even when the code is one in its own table, because here the 目节 rows
        // stand below it.
        AppendRow(codeColumn, nameColumn, k.code, k.name, false);
        if (!k.leaf)
            continue;
        // A leaf that ends early is filled up with level codes of value 1: with widths 3, 2 and 2,
        // "201" becomes "2010101". FillAmounts and Indent cut the row's code at the full 类款项
        // length, so the 目节 part has to begin exactly there.
        QString prefix = k.code;
        if (prefix.size() < w01)
            prefix += QStringLiteral("%1").arg(1, m_widths.Width(1), 10, QLatin1Char('0'));
        if (prefix.size() < w012)
            prefix += QStringLiteral("%1").arg(1, m_widths.Width(2), 10, QLatin1Char('0'));
        for (const CodeRow &m : mujie)
            AppendRow(codeColumn, nameColumn, prefix + m.code, m.name, m.leaf);
    }
}

void CYsSheet1Doc::LoadRows() {
    // The named variable holds the wait until the function ends, by whichever return.
    const std::shared_ptr<void> wait = BeginRowLoadWait(m_pWindowServices);
    m_rows.clear();
    m_rowFlags.clear();
    NoteContentChanged();
    // The old rows are gone by now, so without a displayed code column or a central database the
    // table is left empty.
    const int codeColumn = FindDisplayedColumn(kCode);
    if (codeColumn < 0 || !m_pCentral)
        return;
    const int nameColumn = FindDisplayedColumn(kName);
    DeriveKeysAndNames();
    BuildRows(codeColumn, nameColumn);

    CTgSheetFilter filter;
    for (const QString &key : Keys(m_conditions.units))
        filter.units << YsSheet1DocReadNumber(key, -1);
    for (const QString &key : Keys(m_conditions.items))
        filter.items << YsSheet1DocReadNumber(key, -1);
    filter.lkx = Keys(m_conditions.lkx);
    filter.mujie = Keys(m_conditions.mujie);
    filter.strStart = m_conditions.start;
    filter.strEnd = m_conditions.end;
    QList<CTgSheetRecord> records;
    QueryIncomeExpenditureSums(records, *m_pCentral, m_nType, m_widths, filter);

    FillAmounts(codeColumn, records);
    Indent(codeColumn, nameColumn);
}

// Each record is matched once to the rows it feeds and once, by its column key, to the formula
// columns that list it; both answers are kept per key, since many records share them. A record
// then adds its amount to each (row, column) cell it feeds, in exact cents.
//
// A record feeds a row when its row key equals the row's code (row types 0, 1, 2, 5) or begins
// with it (3, 4, 6: parents add up the codes below them). With row type 7 a code of at most the
// 项 length takes the records whose KNO1 begins with it; a longer row (a 项 code followed by a 目节
// code) takes those whose KNO1 begins the row's code and whose KNO2 begins with the row's 目节
// part. A column lists the record when its list holds the record's column key or one of the key's
// parents (column types 3, 4, 6), or for type 7 one of the pairs of the 类款项 code or its parents
// with the 目节 code or its 目 code.
void CYsSheet1Doc::FillAmounts(int codeColumn, const QList<CTgSheetRecord> &records) {
    std::vector<FormulaColumn> columns;
    for (int c = 0; c < m_nDisplayCols; ++c) {
        // Kinds and formulas are held by data column, but the amounts are written by displayed
        // column, so the index is translated here.
        const int data = m_dataIndexes.value(c);
        if (m_columnKinds.value(data) == 1)
            columns.emplace_back(c, m_formulas.value(data));
    }
    const int rowDigit = m_nType / 10, columnDigit = m_nType % 10;
    const auto [w0, w01, w012, w3, w34] = LengthsOf(m_widths);
    const bool prefixRows = rowDigit == 3 || rowDigit == 4 || rowDigit == 6 || rowDigit == 7;

    // The rows by their codes; with row type 7 the longer codes by their 目节 part.
    const qsizetype rowCount = m_rows.size();
    QStringList codes;
    QHash<QString, QList<int>> byCode, byMujie;
    for (qsizetype row = 0; row < rowCount; ++row) {
        codes << m_rows[row][codeColumn];
        const QString &code = codes.constLast();
        // With a 类款项 length of 7, row "201010130101" is filed under "30101". Each 类款项 leaf has a
        // row with that same ending, which is why a key leads to a list of rows.
        if (rowDigit == 7 && code.size() > w012)
            byMujie[code.mid(w012)].append(int(row));
        else
            byCode[code].append(int(row));
    }
    const auto rowsFed = [&](const CTgSheetRecord &r) {
        QList<int> rows;
        const QString &key = r.sRowKey;
        if (!prefixRows) {
            rows = byCode.value(key);
            return rows;
        }
        // Key "20101" tries "", "2", "20" and so on up to itself; beginnings that are no row's
        // code find nothing. For row type 7 the search stops at the 类款项 length, as longer codes
        // are filed in byMujie.
        const qsizetype longest = rowDigit == 7 ? std::min<qsizetype>(key.size(), w012) : key.size();
        for (qsizetype n = 0; n <= longest; ++n)
            rows += byCode.value(key.left(n));
        // The rows found by their 目节 part still belong to any 类款项 code, so their beginning is
        // checked too. An empty key is shut out first, since it would pass that check for all of
        // them.
        if (rowDigit == 7 && !key.isEmpty()) {
            for (qsizetype n = 1; n <= r.sMiddleKey.size(); ++n)
                for (int row : byMujie.value(r.sMiddleKey.left(n)))
                    if (codes[row].startsWith(key))
                        rows.append(row);
        }
        return rows;
    };
    const auto columnsListing = [&](const CTgSheetRecord &r) {
        // The middle key is the other half of a pair: the 目节 code when the rows are of type 7, the
        // 类款项 code when the columns are.
        const QString &k = r.sColumnKey, &m = r.sMiddleKey;
        QStringList candidates;
        switch (columnDigit) {
        case 3:
            candidates = {k, k.left(w0)};
            break;
        case 4:
            // With lengths 3 and 5, "2010101" gives "2010101", "20101" and "201", so a column that
            // lists only "201" takes the record. A short key may give the same candidate twice,
            // which does no harm because one match is enough.
            candidates = {k, k.left(w01), k.left(w0)};
            break;
        case 6:
            candidates = {k, k.left(w3)};
            break;
        case 7:
            // Up to six pairs, 类款项 code first: for "2010101" and "30101" they run from
            // "2010101-30101" to "201-301". A column's keys must be written in this form to match.
            for (const QString &j : {k, k.left(w3)})
                for (const QString &x : {m, m.left(w01), m.left(w0)})
                    candidates << x + u'-' + j;
            break;
        default:
            candidates = {k};
        }
        // Holds indexes into columns, not displayed columns. The sign is left out of the test here
        // because the answer is kept per key and shared by records of both signs; the adding loop
        // compares it.
        QList<int> listing;
        for (size_t c = 0; c < columns.size(); ++c)
            if (columns[c].every || std::any_of(candidates.cbegin(), candidates.cend(),
                                                [&](const QString &x) { return columns[c].Lists(x); }))
                listing.append(int(c));
        return listing;
    };

    // Records come grouped by their row keys: the rows fed are looked up again only when the key
    // changes, and kept per key in case it comes back.
    const size_t width = columns.size();
    // One flat array, row after row: with two formula columns, row 3 and column 1 are cell 3 * 2 +
    // 1 = 7.
    std::vector<Amount> sums(size_t(rowCount) * width);
    QHash<QString, QList<int>> rowsByKey, columnsByKey;
    QString pairKey;
    const CTgSheetRecord *last = nullptr;
    QList<int> rows;
    for (const CTgSheetRecord &r : records) {
        // The columns have sign 1 or -1 only, so a record with another F could feed none of them.
        if (r.nF != 1 && r.nF != -1)
            continue;
        if (!last || r.sRowKey != last->sRowKey || (rowDigit == 7 && r.sMiddleKey != last->sMiddleKey)) {
            // The null character between the codes keeps pairs apart that would read the same when
            // joined, such as "20" with "101" and "201" with "01".
            const QString rowKey = rowDigit == 7 ? r.sRowKey + QChar(u'\0') + r.sMiddleKey : r.sRowKey;
            const auto found = rowsByKey.constFind(rowKey);
            rows = found != rowsByKey.cend() ? *found : *rowsByKey.insert(rowKey, rowsFed(r));
            last = &r;
        }
        if (rows.isEmpty())
            continue;
        // A pair of codes is written into one reused text, not a new one for each record.
        const QString *columnKey = &r.sColumnKey;
        if (columnDigit == 7) {
            pairKey.resize(0);
            pairKey.append(r.sMiddleKey).append(QChar(u'\0')).append(r.sColumnKey);
            columnKey = &pairKey;
        }
        auto listing = columnsByKey.constFind(*columnKey);
        if (listing == columnsByKey.cend())
            listing = columnsByKey.insert(*columnKey, columnsListing(r));
        for (int c : *listing) {
            const FormulaColumn &column = columns[size_t(c)];
            if (column.sign != r.nF)
                continue;
            const Amount amount = column.span ? r.span : r.cumulative;
            for (int row : rows)
                sums[size_t(row) * width + size_t(c)] += amount;
        }
    }

    QList<QStringList> kept;
    QStringList keptFlags;
    for (qsizetype row = 0; row < rowCount; ++row) {
        bool any = false;
        for (size_t c = 0; c < width; ++c) {
            const Amount sum = sums[size_t(row) * width + c];
            // Amounts that cancel out to exactly zero leave the cell blank, and a row with nothing
            // but such cells counts as empty.
            if (sum.Units() != 0) {
                m_rows[row][columns[c].display] = AmountText(sum);
                any = true;
            }
        }
        if (any || !m_conditions.removeEmpty) {
            // Moving leaves an emptied row behind in m_rows, so the whole list is replaced after
            // the loop. The flags go through the same choice to stay in step, and the leaf marks
            // remain as BuildRows set them.
            kept.append(std::move(m_rows[row]));
            keptFlags.append(m_rowFlags.value(row));
        }
    }
    m_rows = std::move(kept);
    m_rowFlags = std::move(keptFlags);
}

void CYsSheet1Doc::Indent(int codeColumn, int nameColumn) {
    const int rowDigit = m_nType / 10;
    const auto [w0, w01, w012, w3, w34] = LengthsOf(m_widths);
    const bool fk = m_conditions.fullLkx, fm = m_conditions.fullMujie;
    // For a code of this length: how many spaces go in front and how many leading characters are
    // cut. With lengths 3 and 5, "20101" shows as two spaces and "01", or with the full code when
    // the switch sets the cut to 0.
    struct Level {
        int length, spaces, cut;
    };
    QList<Level> levels;
    switch (rowDigit) {
    case 3:
        levels = {{w01, 2, fk ? 0 : w0}};
        break;
    case 4:
        levels = {{w01, 2, fk ? 0 : w0}, {w012, 4, fk ? 0 : w01}};
        break;
    case 6:
        levels = {{w34, 2, fm ? 0 : w3}};
        break;
    case 7:
        // Row "201010130101", with lengths 7 and 5, is of the last level: eight spaces, and a cut
        // of 10 leaves "01". The full form of a 目节 row shows the 类款项 part as well.
        levels = {{w01, 2, fk ? 0 : w0},
                  {w012, 4, fk ? 0 : w01},
                  {w012 + w3, 6, fm ? 0 : w012},
                  {w012 + w34, 8, fm ? 0 : w012 + w3}};
        break;
    default:
        return;
    }
    // Codes of a length not listed, such as the top level, stay unchanged. From here on a row's
    // code cell is text for display and can no longer serve as a key.
    for (QStringList &row : m_rows) {
        const QString code = row[codeColumn];
        for (const Level &l : levels) {
            if (code.size() != l.length)
                continue;
            const QString spaces(l.spaces, u' ');
            row[codeColumn] = spaces + code.mid(l.cut);
            if (nameColumn >= 0)
                row[nameColumn] = spaces + row[nameColumn];
            break;
        }
    }
}

// A row outside the list yields an empty mark, which differs from "0" and therefore counts as a
// leaf.
bool CYsSheet1Doc::IsLeafRow(int row) const {
    return m_rows.value(row).value(m_nDisplayCols) != QLatin1String("0");
}

// False means the note is not one this document fills, and text is then left untouched.
bool CYsSheet1Doc::HeadFootText(const QString &note, QString &text) const {
    if (note == QStringLiteral("起始月")) {
        text = m_conditions.start;
        return true;
    }
    if (note == QStringLiteral("终止月")) {
        text = m_conditions.end;
        return true;
    }
    for (int i = 0; i < 7; ++i) {
        const QString caption = SheetDigitCaption(i);
        if (note == caption) {
            text = m_keys.value(i);
            return true;
        }
        // "类" asks for the code and "类名" for its name. Before DeriveKeysAndNames has run, value()
        // gives an empty text for both.
        if (note == caption + u'名') {
            text = m_names.value(i);
            return true;
        }
    }
    return false;
}
