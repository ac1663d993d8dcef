// The account directory; see the header.
#include "books/ZwSubtPrnDoc.h"

#include "app/DataAccess.h"
#include "app/TextChecks.h"
#include "forms/TqDocTemplate.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Recordset.h"
#include "platform/message/MessageService.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

// Lists the accounts below sSubjectCode, or the whole chart when it is empty. LoadDirectoryRows
// reads them into these records, sorts them with DepthFirst, keeps those whose parent was kept
// too, and turns the rest into grid rows. GoForward and GoBack change sSubjectCode, save it in the
// template and load again, so the saved text and the rows stay in step. Codes are parts joined by
// '-': "1002-01-3" gives parts {"1002", "01", "3"}, on which sorting relies, while indentation
// comes from the number of dashes and not from the stored level.
struct Account {
    QString code, name, multi, aux;
    int level = 0;
    int direction = 0;
    QStringList parts;
};

// Counts the parts of a code: "1002-01" has one dash and gives 2. The empty code gives 0, the
// level above the top accounts, which LoadDirectoryRows uses when the whole chart is listed.
int CodeLevel(const QString &code) {
    return code.isEmpty() ? 0 : int(code.count(QLatin1Char('-'))) + 1;
}

// Depth first: a parent before its children, siblings in the numeric order of their own part
// (texts that are not numbers in text order after the numbers).
bool DepthFirst(const Account &a, const Account &b) {
    const qsizetype n = std::min(a.parts.size(), b.parts.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString &x = a.parts[i], &y = b.parts[i];
        if (x == y)
            continue;
        bool xn = false, yn = false;
        const qlonglong xv = x.toLongLong(&xn), yv = y.toLongLong(&yn);
        // Compared as numbers, "2" comes before "10". Equal values written differently, such as
        // "1" and "01", go on to the text comparison below, so two different codes never count as
        // equal.
        if (xn && yn && xv != yv)
            return xv < yv;
        if (xn != yn)
            return xn;
        return x < y;
    }
    // All shared parts are equal here, so the shorter code is an ancestor and goes first.
    // Identical codes give false, as std::sort requires of its comparison.
    return a.parts.size() < b.parts.size();
}

void ZwSubtPrnDocAddBlock(CFormDefinition &def, int col1, int row1, int col2, int row2,
                          const QString &words) {
    CFormTopWord w;
    w.Set(col1, row1, col2, row2, words);
    def.m_topWords.append(w);
}

} // namespace

// ---- parameters and conditions ----------------------------------------------------------------

void CZwSubtPrnDoc::InitParameters() {
    m_nExtraCells = 0;
    sSubjectCode.clear();
    if (m_pTemplate) {
        QStringList &params = m_pTemplate->m_openParameters;
        // Any other number of saved texts is replaced, in the template itself, by one empty text,
        // which lists the whole chart.
        if (params.size() != 1)
            params = QStringList{QString()};
        sSubjectCode = params.first().trimmed();
    }
}

void CZwSubtPrnDoc::StoreParameters() {
    if (m_pTemplate)
        m_pTemplate->m_openParameters = QStringList{sSubjectCode};
}

// Nothing is asked. The table test stands before the count because && stops at the first false, so
// no query runs against a table that does not exist.
bool CZwSubtPrnDoc::AskConditions(int /*openMode*/) {
    // A year file without the module's account table has no directory either.
    if (m_pDatabase && m_pDatabase->HasTable(AccountTable()) &&
        QueryIntValue(*m_pDatabase, QStringLiteral("Select Count(*) From ") + AccountTable()) > 0)
        return true;
    platform::ShowMessage(QStringLiteral("本年度尚未建立账户目录"), platform::MB_OK);
    return false;
}

// ---- the form definition ----------------------------------------------------------------------

void CZwSubtPrnDoc::InitDefinitionHeader(CFormDefinition &def) {
    def.sFna = QStringLiteral("账户目录表");
    // Two header rows leave room for a shared title above the captions of the three analysis
    // columns; see BuildDefaultHeaderBlocks.
    def.nTopNum = 2;
    def.nOpen = 0;
}

void CZwSubtPrnDoc::BuildDefaultColumns(CFormDefinition &def) {
    struct Column {
        int type, fact;
        const char16_t *descriptor;
    };
    static const Column columns[] = {
        {2, 1414, u"账户代码/CLASSNOSTRING/LEFT"},
        {3, 4550, u"账 户 名 称/STRING/LEFT"},
        {4, 404, u"级别/STRING/MID"},
        {105, 404, u"多栏/STRING/MID"},
        {106, 808, u"多栏方向/STRING/MID"},
        {107, 1010, u"数量或外币/STRING/LEFT"},
    };
    for (const Column &c : columns) {
        CFormColumn column;
        column.Set(c.type, c.fact, 0, 0, QString::fromUtf16(c.descriptor));
        def.m_columns.append(column);
    }
    NormaliseColumns(def);
}

int CZwSubtPrnDoc::GetColumnVisibility(CFormDefinition &def, int column) {
    // The remainder drops the 100 that some column types carry, so 105 and 5 both mean
    // kMultiColumn.
    const int code = def.m_columns.value(column).nType % 100;
    return code == kCode || code == kName || code == kLevel ? 1 : 2;
}

void CZwSubtPrnDoc::BuildDefaultHeadNotes(CFormDefinition &def) {
    struct Note {
        int tail, colPecent;
        const char16_t *note, *words;
    };
    static const Note notes[] = {
        {0, 0, u"主体名", u"系统生成"},     {0, 40, u"日期", u"系统生成"},
        {0, 88, u"页码", u"第 #pp 页"},     {0, 89, u"套打页码", u"#pp"},
        {1, 0, u"主管前导", u"会计主管："}, {1, 10, u"主管名", u"系统生成"},
        {1, 80, u"制表员前导", u"制表："},  {1, 88, u"操作员(制表)", u""},
    };
    for (const Note &n : notes) {
        CFormHeadNote note;
        note.Set(n.tail, 0, n.colPecent, 1, 0, QString::fromUtf16(n.note), QString::fromUtf16(n.words));
        def.m_headNotes.append(note);
    }
}

void CZwSubtPrnDoc::BuildDefaultHeaderBlocks(CFormDefinition &def) {
    // A single header row cannot hold a title above captions, so the base class lays out the plain
    // header.
    if (def.nTopNum < 2) {
        CTqDoc::BuildDefaultHeaderBlocks(def);
        return;
    }
    def.m_topWords.clear();
    AddHeaderBlocksForCodes(def, {kCode, kName, kLevel});
    int first = -1;
    QList<int> found;
    const QList<int> aux = {kMultiColumn, kMultiDirection, kAuxKind};
    // The shared title is drawn only if all three analysis columns are present and stand side by
    // side; otherwise a block across them would cover a foreign column, and each gets its own
    // block.
    if (AreColumnsContiguous(def, first, found, aux) && found.size() == aux.size()) {
        // The title takes the upper half and the captions the rest: of 2 rows, row 1 and row 2; of
        // 3 rows, row 1 and rows 2 to 3. Blocks count columns from 1 while first counts from 0, so
        // first = 3 puts the title over columns 4 to 6.
        const int half = def.nTopNum / 2;
        ZwSubtPrnDocAddBlock(def, first + 1, 1, first + 3, half, QStringLiteral("辅  助  核  算"));
        const QStringList below = {QStringLiteral("多栏"), QStringLiteral("多栏方向"),
                                   QStringLiteral("数量或外币")};
        for (int i = 0; i < 3; ++i)
            ZwSubtPrnDocAddBlock(def, first + 1 + i, half + 1, first + 1 + i, def.nTopNum, below[i]);
    } else {
        AddHeaderBlocksForCodes(def, aux);
    }
}

// ---- rows -------------------------------------------------------------------------------------

void CZwSubtPrnDoc::LoadRows() {
    LoadDirectoryRows();
}

bool CZwSubtPrnDoc::HasSubAccounts(const QString &code) const {
    // An empty code, as a blank row has, gives false, so GoForward stays where it is.
    const QString c = code.trimmed();
    if (!m_pDatabase || c.isEmpty() || !m_pDatabase->HasTable(AccountTable()))
        return false;
    const platform::SqlCondition below = platform::CodesBelow(QStringLiteral("KNO"), c);
    return QueryIntValue(*m_pDatabase,
                         QStringLiteral("Select Count(*) From ") + AccountTable() +
                             QStringLiteral(" Where ") + below.text,
                         below.values) > 0;
}

int CZwSubtPrnDoc::LoadDirectoryRows() {
    m_rows.clear();
    m_rowFlags.clear();
    QList<Account> accounts;
    bool ownMulti = false;
    if (m_pDatabase && m_pDatabase->HasTable(AccountTable())) {
        const QString root = sSubjectCode.trimmed();
        platform::Recordset rs(m_pDatabase);
        if (!root.isEmpty()) {
            rs.Open(QStringLiteral("Select Val(DL) From ") + AccountTable() +
                        QStringLiteral(" Where Trim(KNO)=?"),
                    {root});
            // The listed account is not among the accounts below it, so its own multi-column flag
            // is read separately; its direct children need it for their direction.
            ownMulti = !rs.IsEOF() && rs.GetLong(0) == 1;
            rs.Close();
        }
        QString sql =
            QStringLiteral("Select RTrim(KNO),RTrim(NA),CLAS,RTrim(DL),DLF,RTrim(FZ) From ") + AccountTable();
        QVariantList values;
        if (!root.isEmpty()) {
            const platform::SqlCondition below = platform::CodesBelow(QStringLiteral("KNO"), root);
            sql += QStringLiteral(" Where ") + below.text;
            values << below.values;
        }
        for (rs.Open(sql, values); !rs.IsEOF(); rs.MoveNext()) {
            Account a;
            a.code = rs.GetText(0).trimmed();
            a.name = rs.GetText(1);
            a.level = int(rs.GetLong(2));
            a.multi = rs.GetText(3).trimmed();
            a.direction = int(rs.GetLong(4));
            a.aux = rs.GetText(5).trimmed();
            a.parts = a.code.split(QLatin1Char('-'));
            accounts.append(a);
        }
        rs.Close();
        // Parents must come before their children, both for the reached test and for the flags per
        // level further down.
        std::sort(accounts.begin(), accounts.end(), DepthFirst);
        // As a walk down from the listed account: an account whose parent is missing is not
        // reached, nor is anything below it.
        QSet<QString> reached{root};
        QList<Account> walked;
        for (const Account &a : accounts) {
            // With root "1002", the account "1002-02-1" is dropped if "1002-02" is not in the
            // table, because only kept codes enter the set.
            if (!reached.contains(LeftOfLastChar(a.code, '-')))
                continue;
            reached.insert(a.code);
            walked.append(a);
        }
        accounts = walked;
    }
    // The multi-column flag of the latest account seen at each level.
    QString flags[kLevels];
    // The listed account fills the slot just above its children: level 0 for the whole chart,
    // level 1 for "1002". The clamp keeps the index within the 14 slots.
    const int rootLevel = std::clamp(CodeLevel(sSubjectCode.trimmed()), 0, kLevels - 1);
    flags[rootLevel] = ownMulti ? QStringLiteral("1") : QStringLiteral("0");
    for (const Account &a : accounts) {
        // At least 1, so that flags[level - 1] exists; codes deeper than 13 parts are treated as
        // level 13.
        const int level = std::clamp(CodeLevel(a.code), 1, kLevels - 1);
        QStringList row;
        QString rowFlags;
        MakeBlankRow(row, rowFlags);
        // Rows come depth first, so the slot one level up still holds the flag of this account's
        // own parent when the direction is decided.
        flags[level] = a.multi;
        for (int c = 0; c < m_nDisplayCols; ++c) {
            switch (m_definition.m_columns.value(m_dataIndexes.value(c)).nType % 100) {
            case kCode:
                row[c] = a.code;
                break;
            case kName:
                // Two spaces for each level below the top: a level 3 name is indented by four.
                row[c] = QString(2 * (level - 1), QLatin1Char(' ')) + a.name;
                break;
            case kLevel:
                row[c] = QString::number(a.level);
                break;
            case kMultiColumn:
                row[c] = a.multi == QLatin1String("1") ? QStringLiteral("多栏") : QString();
                break;
            case kMultiDirection:
                // A direction only as a column of a multi-column parent.
                row[c] = flags[level - 1] != QLatin1String("1") ? QString()
                         : a.direction == -1                    ? QStringLiteral("贷")
                                                                : QStringLiteral("借");
                break;
            case kAuxKind:
                row[c] = a.aux == QLatin1String("1")   ? QStringLiteral("数量核算")
                         : a.aux == QLatin1String("2") ? QStringLiteral("外币核算")
                                                       : QString();
                break;
            default:
                break;
            }
        }
        m_rows.append(row);
        m_rowFlags.append(rowFlags);
    }
    // Counted before the blank row is added, so an empty directory returns 0 although the grid
    // shows one row.
    const int count = int(m_rows.size());
    if (m_rows.isEmpty())
        AddBlankRow();
    NoteContentChanged();
    return count;
}

// Without sub-accounts neither the listed account nor the rows change. Otherwise sSubjectCode must
// be set before loading, because LoadDirectoryRows takes its root from it.
bool CZwSubtPrnDoc::GoForward(const QString &code) {
    if (!HasSubAccounts(code))
        return false;
    sSubjectCode = code.trimmed();
    StoreParameters();
    LoadDirectoryRows();
    return true;
}

// From "1002-01" this lists the accounts below "1002" and returns "1002-01"; from "1002" it lists
// the whole chart. Already at the whole chart, it returns an empty text and loads nothing.
QString CZwSubtPrnDoc::GoBack() {
    const QString previous = sSubjectCode.trimmed();
    if (previous.isEmpty())
        return QString();
    sSubjectCode = LeftOfLastChar(previous, '-');
    StoreParameters();
    LoadDirectoryRows();
    return previous;
}
