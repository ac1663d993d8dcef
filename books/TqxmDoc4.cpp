// The balance reconciliation sheet's document; see the header.
#include "books/TqxmDoc4.h"

#include "app/BusinessMonths.h"
#include "app/LoginSession.h"
#include "books/DefaultDefinition.h"
#include "forms/TqDocTemplate.h"
#include "platform/db/Recordset.h"

namespace {

// Turns the saved period, account and other party's balance into a sheet that by default has this
// account's items on the left and the other party's on the right. InitParameters reads the saved
// texts, TakeConditions stores the dialog's answer, and both rebuild the period text that
// HeadFootText hands out: 20260101 and 20260331 give 2026年01月01日至2026年03月31日. LoadRows takes the
// items and the account name from the database, so it has to follow a change of conditions. The
// column codes tie items, visibility and header blocks together.
QString PeriodText(const QString &s, const QString &e) {
    return s.left(4) + QStringLiteral("年") + s.mid(4, 2) + QStringLiteral("月") + s.mid(6, 2) +
           QStringLiteral("日至") + e.left(4) + QStringLiteral("年") + e.mid(4, 2) + QStringLiteral("月") +
           e.mid(6, 2) + QStringLiteral("日");
}

} // namespace

void CTqxmDoc4::InitParameters() {
    m_nExtraCells = 0;
    if (m_nYear == 0 && m_pLogin && m_pLogin->IsOpen())
        m_nYear = m_pLogin->GetYear();
    if (m_nYear == 0)
        m_nYear = FormatBusinessMonthDate(m_pDatabase, 1, false).left(4).toInt();
    QStringList local;
    QStringList &p = m_pTemplate ? m_pTemplate->m_openParameters : local;
    // A longer list is kept and its first eight texts are read; a shorter one is replaced whole,
    // because the indexes below are fixed.
    if (p.size() < kParameterCount) {
        const QString y = QString::number(m_nYear);
        p = QStringList{y, "01", "01", y, "12", "31", "", "0"};
    }
    CReconcileConditions &c = m_conditions;
    c.nYear = m_nYear;
    c.sStartDate = p[0] + p[1] + p[2];
    c.sEndDate = p[3] + p[4] + p[5];
    c.sCode = p[6].trimmed();
    // The program's own text: the balance TakeConditions wrote from the checked conditions, or
    // "0". Only a file changed by hand holds another; it starts as no balance, shown as such.
    c.otherBalance = Amount::Parse(p[7]).value_or(Amount());
    sPeriodText = PeriodText(c.sStartDate, c.sEndDate);
}

void CTqxmDoc4::TakeConditions(const CReconcileConditions &c) {
    m_conditions = c;
    m_conditions.sCode = c.sCode.trimmed();
    sPeriodText = PeriodText(c.sStartDate, c.sEndDate);
    if (!m_pTemplate)
        return;
    // Split in the order InitParameters joins: three texts a date, then account and balance.
    // Grouping commas are taken out of the balance.
    m_pTemplate->m_openParameters = {
        c.sStartDate.left(4),   c.sStartDate.mid(4, 2),
        c.sStartDate.mid(6, 2), c.sEndDate.left(4),
        c.sEndDate.mid(4, 2),   c.sEndDate.mid(6, 2),
        m_conditions.sCode,     c.otherBalance.Format(0, 0, 2).remove(QLatin1Char(','))};
    // A balance that formats as blank is saved as "0", the same text a new form starts with.
    if (m_pTemplate->m_openParameters[7].trimmed().isEmpty())
        m_pTemplate->m_openParameters[7] = QStringLiteral("0");
}

bool CTqxmDoc4::AskConditions(int /*openMode*/) {
    if (!FindHook<ConditionAsker>())
        return true;
    CReconcileConditions c = m_conditions;
    if (!(*FindHook<ConditionAsker>())(m_pDatabase, c))
        return false;
    TakeConditions(c);
    return true;
}

// ---- the form definition ----------------------------------------------------------------------

void CTqxmDoc4::InitDefinitionHeader(CFormDefinition &def) {
    def.sFna = QStringLiteral("余额调节表");
    def.nOpen = 0;
    def.nTopNum = 2;
}

void CTqxmDoc4::BuildDefaultColumns(CFormDefinition &def) {
    // The three columns of a side stand next to each other, which BuildDefaultHeaderBlocks needs
    // for one caption across them.
    const CBookDefaultColumn columns[] = {
        {u"本账日期/CLASSNOSTRING/LEFT", 2, 808, 0, 0}, {u"本账摘要/MDBSTRING/LEFT", 3, 3030, 0, 0},
        {u"本账金额/NUMBER/RIGHT", 20, 1212, 2, 2},     {u"对方日期/CLASSNOSTRING/LEFT", 4, 808, 0, 0},
        {u"对方摘要/MDBSTRING/LEFT", 5, 3030, 0, 0},    {u"对方金额/NUMBER/RIGHT", 21, 1212, 2, 2},
    };
    AppendDefaultColumns(def, columns);
    NormaliseColumns(def);
}

int CTqxmDoc4::GetColumnVisibility(CFormDefinition &def, int column) {
    // The remainder drops the 100 of a displayed column, so 20 and 120 both mean kOwnAmount.
    switch (def.m_columns.value(column).nType % 100) {
    case kOwnDate:
    case kOwnSummary:
    case kOwnAmount:
    case kOtherDate:
    case kOtherSummary:
    case kOtherAmount:
        return 1;
    default:
        return 2;
    }
}

void CTqxmDoc4::BuildDefaultHeadNotes(CFormDefinition &def) {
    // The names 账户代码, 账户名称 and 时间 are matched letter by letter in HeadFootText.
    const CBookDefaultNote notes[] = {
        {u"账户代码前导", u"账户代码：", 0, 0, 0}, {u"账户代码", u"系统生成", 0, 0, 9},
        {u"账户前导", u"账户名称：", 0, 1, 0},     {u"账户名称", u"系统生成", 0, 1, 9},
        {u"时间", u"系统生成", 0, 1, 38},          {u"页码", u"第 #pp 页", 0, 1, 90},
        {u"套打页码", u"#pp", 0, 1, 91},           {u"主管前导", u"会计主管：", 1, 0, 0},
        {u"主管名", u"系统生成", 1, 0, 10},        {u"制表员前导", u"制表：", 1, 0, 80},
        {u"操作员(制表)", u"", 1, 0, 88},
    };
    AppendDefaultNotes(def, notes);
}

void CTqxmDoc4::BuildDefaultHeaderBlocks(CFormDefinition &def) {
    def.m_topWords.clear();
    const int rows = def.nTopNum;
    // A caption above the column words takes at least two header rows; with fewer the framework's
    // blocks are used.
    if (rows < 2) {
        CTqDoc::BuildDefaultHeaderBlocks(def);
        return;
    }
    // Rows 1 to half carry the side's caption, the others the words: 2 rows give 1 and 1, 3 rows
    // give 1 and 2.
    const int half = rows / 2;
    const auto side = [&](const QList<int> &codes, const QString &caption) {
        int first = -1;
        QList<int> found;
        // If a column of the side is missing or another stands between them, one caption could not
        // span them, so the side gets plain blocks; the other side is decided on its own.
        if (!AreColumnsContiguous(def, first, found, codes) || found.size() != codes.size()) {
            AddHeaderBlocksForCodes(def, codes);
            return;
        }
        // first counts from 0, the block from 1: a side starting at 3 spans columns 4 to 6.
        CFormTopWord top;
        top.Set(first + 1, 1, first + int(codes.size()), half, caption);
        def.m_topWords.append(top);
        const QStringList words = {QStringLiteral("日期"), QStringLiteral("摘     要"),
                                   QStringLiteral("金  额")};
        for (int i = 0; i < codes.size(); ++i) {
            // Each word is placed by its code, so it stays over its column when the three are in
            // another order.
            const int p = FindDisplayedColumn(codes[i], &def);
            CFormTopWord w;
            w.Set(p + 1, half + 1, p + 1, rows, words[i]);
            def.m_topWords.append(w);
        }
    };
    side({kOwnDate, kOwnSummary, kOwnAmount}, QStringLiteral("本 账 账 户"));
    side({kOtherDate, kOtherSummary, kOtherAmount}, QStringLiteral("对 账 账 户"));
}

// ---- loading ----------------------------------------------------------------------------------

void CTqxmDoc4::LoadRows() {
    m_rows.clear();
    m_rowFlags.clear();
    NoteContentChanged();
    CReconcileItemArray items;
    sAccountName.clear();
    // A file without the table PX gives no items, and the sheet shows one blank row.
    if (m_pDatabase && m_pDatabase->HasTable(QStringLiteral("PX"))) {
        const CReconcileConditions &c = m_conditions;
        BuildReconcileItems(c.sStartDate, c.sEndDate, c.sCode, c.otherBalance, *m_pDatabase, items);
        if (!c.sCode.isEmpty()) {
            platform::Recordset rs(m_pDatabase);
            rs.Open(QStringLiteral("Select NA From XM Where KNO=?"), {c.sCode});
            if (!rs.IsEOF())
                sAccountName = rs.GetText(0).trimmed();
        }
    }
    // Same order as cells below, since both are read with one index; -1 marks a column that is not
    // displayed.
    const int at[6] = {FindDisplayedColumn(kOwnDate),      FindDisplayedColumn(kOwnSummary),
                       FindDisplayedColumn(kOwnAmount),    FindDisplayedColumn(kOtherDate),
                       FindDisplayedColumn(kOtherSummary), FindDisplayedColumn(kOtherAmount)};
    for (const CReconcileItemRecord &item : items) {
        QStringList row;
        QString flags;
        MakeBlankRow(row, flags);
        const QString cells[6] = {
            item.sOwnDate,   item.sOwnSummary,   item.ownAmount.Format(0, 0, 2).remove(QLatin1Char(',')),
            item.sOtherDate, item.sOtherSummary, item.otherAmount.Format(0, 0, 2).remove(QLatin1Char(','))};
        // Text of blanks only becomes an empty cell.
        for (int i = 0; i < 6; ++i)
            if (at[i] >= 0)
                row[at[i]] = cells[i].trimmed().isEmpty() ? QString() : cells[i];
        m_rows.append(row);
        m_rowFlags.append(flags);
    }
    if (m_rows.isEmpty())
        AddBlankRow();
}

bool CTqxmDoc4::HeadFootText(const QString &note, QString &text) const {
    if (note == QStringLiteral("账户代码"))
        text = m_conditions.sCode;
    else if (note == QStringLiteral("账户名称"))
        text = sAccountName;
    else if (note == QStringLiteral("时间"))
        text = sPeriodText;
    else
        return false;
    return true;
}
