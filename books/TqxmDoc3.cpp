// The interest table's document; see the header.
#include "books/TqxmDoc3.h"

#include "app/AmountText.h"
#include "app/BusinessMonths.h"
#include "app/LoginSession.h"
#include "books/BalanceQuery.h"
#include "books/DefaultDefinition.h"
#include "forms/TqDocTemplate.h"
#include "platform/db/Recordset.h"

namespace {

// Holds the conditions of an interest calculation twice, as fifteen texts in the template and as a
// typed record, and computes the grid from the record. InitParameters turns the texts into the
// record and TakeConditions writes an accepted record back, both by the slot order below, which
// DefaultParameters follows too. LoadInterestRows must run again before changed conditions show in
// the rows. The level moves change the record's account code but not the saved texts. PostingRows
// reads the computed interest from hidden cells, so it depends on the last load.
enum TqxmDoc3Slot : int {
    kTqxmDoc3StartYear = 0,
    kTqxmDoc3StartMonth,
    kTqxmDoc3StartDay,
    kTqxmDoc3EndYear,
    kTqxmDoc3EndMonth,
    kTqxmDoc3EndDay,
    kTqxmDoc3CodeSlot,
    kRateSlot,
    kDebitSlot,
    kEqualMonthsSlot,
    kUnitSlot,
    kAllLevelsSlot,
    kIncludeSlot,
    kThisAccountSlot,
    kTqxmDoc3DropZeroSlot,
};

// Text that is no whole number, such as "" or "0.5", counts as 0, so an unreadable switch is off;
// " 1 " gives 1.
int ReadNumber(const QString &text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

QString Flag(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

// The order is that of TqxmDoc3Slot. For 2026 it gives 20260101 to 20261231, no account, rate 0.3,
// debit direction and equal months on, rate unit 0 and, of the last four switches, only the one
// for this account on.
QStringList CTqxmDoc3::DefaultParameters(int year) {
    const QString y = QString::number(year);
    return {y, "01", "01", y, "12", "31", "", "0.3", "1", "1", "0", "0", "0", "1", "0"};
}

void CTqxmDoc3::InitParameters() {
    m_nExtraCells = kHiddenCells;
    if (m_nYear == 0 && m_pLogin && m_pLogin->IsOpen())
        m_nYear = m_pLogin->GetYear();
    // Without a year already set or an open login, the first four characters of the date for month
    // 1 serve: "20260101" gives 2026.
    if (m_nYear == 0)
        m_nYear = FormatBusinessMonthDate(m_pDatabase, 1, false).left(4).toInt();
    // A document without a template works on this temporary list, so the slots below can be read
    // the same way; its texts are lost on return.
    QStringList local;
    QStringList &p = m_pTemplate ? m_pTemplate->m_openParameters : local;
    // Any other count resets all conditions, not just the missing ones, because the slots are read
    // by fixed position.
    if (p.size() != kParameterCount)
        p = DefaultParameters(m_nYear);
    // A saved period always falls into the open year.
    p[kTqxmDoc3StartYear] = p[kTqxmDoc3EndYear] = QString::number(m_nYear);
    CInterestConditions &c = m_conditions;
    c.sStartDate = p[kTqxmDoc3StartYear] + p[kTqxmDoc3StartMonth] + p[kTqxmDoc3StartDay];
    c.sEndDate = p[kTqxmDoc3EndYear] + p[kTqxmDoc3EndMonth] + p[kTqxmDoc3EndDay];
    c.sCode = p[kTqxmDoc3CodeSlot].trimmed();
    c.dDailyRate = p[kRateSlot].trimmed().toDouble();
    c.bDebitDirection = ReadNumber(p[kDebitSlot]) != 0;
    c.bEqualMonths = ReadNumber(p[kEqualMonthsSlot]) != 0;
    // HeadFootText has three unit words, so 7 becomes 2 and -1 becomes 0.
    c.nRateUnit = std::clamp(ReadNumber(p[kUnitSlot]), 0, 2);
    c.bAllLevels = ReadNumber(p[kAllLevelsSlot]) != 0;
    c.bIncludeFlag = ReadNumber(p[kIncludeSlot]) != 0;
    c.bThisAccountFlag = ReadNumber(p[kThisAccountSlot]) != 0;
    c.bDropZero = ReadNumber(p[kTqxmDoc3DropZeroSlot]) != 0;
}

void CTqxmDoc3::TakeConditions(const CInterestConditions &c) {
    m_conditions = c;
    m_conditions.sCode = c.sCode.trimmed();
    if (!m_pTemplate)
        return;
    m_pTemplate->m_openParameters = {c.sStartDate.left(4),
                                     c.sStartDate.mid(4, 2),
                                     c.sStartDate.mid(6, 2),
                                     c.sEndDate.left(4),
                                     c.sEndDate.mid(4, 2),
                                     c.sEndDate.mid(6, 2),
                                     m_conditions.sCode,
                                     FormatAmount(c.dDailyRate, 0, 0, 6).remove(QLatin1Char(',')),
                                     Flag(c.bDebitDirection),
                                     Flag(c.bEqualMonths),
                                     QString::number(c.nRateUnit),
                                     Flag(c.bAllLevels),
                                     Flag(c.bIncludeFlag),
                                     Flag(c.bThisAccountFlag),
                                     Flag(c.bDropZero)};
}

bool CTqxmDoc3::AskConditions(int /*openMode*/) {
    if (!FindHook<ConditionAsker>())
        return true;
    // The dialog works on a copy, so a cancel leaves both the record and the saved texts as they
    // were.
    CInterestConditions c = m_conditions;
    if (!(*FindHook<ConditionAsker>())(*this, c))
        return false;
    TakeConditions(c);
    return true;
}

// ---- the form definition ----------------------------------------------------------------------

void CTqxmDoc3::InitDefinitionHeader(CFormDefinition &def) {
    def.sFna = QStringLiteral("利息计算表");
    def.nOpen = 0;
    def.nTopNum = 1;
}

void CTqxmDoc3::BuildDefaultColumns(CFormDefinition &def) {
    const CBookDefaultColumn columns[] = {
        {u"账户代码/CLASSNOSTRING/LEFT", 2, 1414, 0, 0},
        {u"账户名称/MDBSTRING/LEFT", 103, 4550, 0, 0},
        {u"积    数/NUMBER/RIGHT", 120, 1515, 2, 2},
        {u"利    息/NUMBER/RIGHT", 121, 1515, 2, 2},
    };
    AppendDefaultColumns(def, columns);
    NormaliseColumns(def);
}

int CTqxmDoc3::GetColumnVisibility(CFormDefinition &def, int column) {
    // The code column is always shown: the walk and the posting read it.
    return def.m_columns.value(column).nType % 100 == kCode ? 1 : 2;
}

void CTqxmDoc3::BuildDefaultHeadNotes(CFormDefinition &def) {
    // HeadFootText finds its notes by these names, so a renamed note such as 利率 would no longer
    // get its text there.
    const CBookDefaultNote notes[] = {
        {u"账户代码前导", u"账户代码：", 0, 0, 0},
        {u"账户代码", u"系统生成", 0, 0, 9},
        {u"账户名称前导", u"账户名称：", 0, 1, 0},
        {u"账户名称", u"系统生成", 0, 1, 9},
        {u"利率名称", u"系统生成", 0, 2, 0},
        {u"利率", u"系统生成", 0, 2, 9},
        {u"计息方法前导", u"计息方法：", 0, 3, 0},
        {u"计息方法", u"系统生成", 0, 3, 9},
        {u"时间", u"系统生成", 0, 3, 38},
        {u"页码", u"第 #pp 页", 0, 3, 88},
        {u"套打页码", u"#pp", 0, 3, 89},
        {u"主管前导", u"会计主管：", 1, 0, 0},
        {u"主管名", u"系统生成", 1, 0, 10},
        {u"制表员前导", u"制表：", 1, 0, 80},
        {u"操作员", u"", 1, 0, 88},
    };
    AppendDefaultNotes(def, notes);
}

// ---- loading ----------------------------------------------------------------------------------

void CTqxmDoc3::LoadRows() {
    CTqDoc::LoadRows();
    LoadInterestRows();
}

void CTqxmDoc3::LoadInterestRows() {
    m_rows.clear();
    m_rowFlags.clear();
    NoteContentChanged();
    CInterestRecordArray records;
    sAccountName.clear();
    // Without a database no new basis is read; dropping the old one makes ComputedFrom answer null
    // instead of the basis of earlier rows.
    m_computedFrom.reset();
    if (m_pDatabase) {
        // The basis first: a line stored between it and the figures makes the posting refuse
        // rather than post figures computed without it.
        m_computedFrom.emplace(*m_pDatabase, InterestBasisReader(LineTable(), m_conditions.sCode));
        ComputeInterest(m_conditions, records, *m_pDatabase, LineTable());
        if (!m_conditions.sCode.isEmpty()) {
            platform::Recordset rs(m_pDatabase);
            rs.Open(QStringLiteral("Select NA From ") +
                        (IsAccounting() ? QStringLiteral("SUBT") : QStringLiteral("XM")) +
                        QStringLiteral(" Where KNO=?"),
                    {m_conditions.sCode});
            if (!rs.IsEOF())
                sAccountName = rs.GetText(0).trimmed();
        }
    }
    const int codeAt = FindDisplayedColumn(kCode), nameAt = FindDisplayedColumn(kName);
    const int sumAt = FindDisplayedColumn(kProductSum), interestAt = FindDisplayedColumn(kInterest);
    const int hidden = m_nDisplayCols;
    for (const CInterestRecord &r : records) {
        QStringList row;
        QString flags;
        MakeBlankRow(row, flags);
        if (codeAt >= 0)
            row[codeAt] = r.sCode;
        if (nameAt >= 0)
            row[nameAt] = r.sName;
        row[hidden + kHiddenName] = r.sName;
        // Plain text without grouping, so 1,234.50 is kept as 1234.50; the displayed cells below
        // start from the same text.
        row[hidden + kHiddenProductSum] = r.productSum.Format(0, 2, 2).remove(QLatin1Char(','));
        row[hidden + kHiddenInterest] = r.interest.Format(0, 2, 2).remove(QLatin1Char(','));
        if (sumAt >= 0)
            row[sumAt] = row[hidden + kHiddenProductSum];
        if (interestAt >= 0)
            row[interestAt] = row[hidden + kHiddenInterest];
        m_rows.append(row);
        m_rowFlags.append(flags);
    }
    // The grid keeps one row even without results; its empty code makes PostingRows pass over it.
    if (m_rows.isEmpty())
        AddBlankRow();
}

// ---- head notes, the walk and the posting's rows ----------------------------------------------

bool CTqxmDoc3::HeadFootText(const QString &note, QString &text) const {
    const CInterestConditions &c = m_conditions;
    if (note == QStringLiteral("账户代码")) {
        text = c.sCode;
    } else if (note == QStringLiteral("账户名称")) {
        text = sAccountName;
    } else if (note == QStringLiteral("利率名称")) {
        static const QString words[] = {QStringLiteral("日 利 率："), QStringLiteral("月 利 率："),
                                        QStringLiteral("年 利 率：")};
        // TakeConditions stores the unit as given, without the clamp of InitParameters, so the
        // index is limited here too.
        text = words[std::clamp(c.nRateUnit, 0, 2)];
    } else if (note == QStringLiteral("利率")) {
        text = RateText(c.dDailyRate, c.nRateUnit) + QStringLiteral("‰");
    } else if (note == QStringLiteral("计息方法")) {
        text = c.bEqualMonths ? QStringLiteral("等月法") : QStringLiteral("实月法");
    } else if (note == QStringLiteral("时间")) {
        const QString &s = c.sStartDate, &e = c.sEndDate;
        text = s.left(4) + QStringLiteral("年") + s.mid(4, 2) + QStringLiteral("月") + s.mid(6, 2) +
               QStringLiteral("日 至 ") + e.left(4) + QStringLiteral("年") + e.mid(4, 2) +
               QStringLiteral("月") + e.mid(6, 2) + QStringLiteral("日");
    } else {
        return false;
    }
    return true;
}

// Cuts the code at its last dash: 101-02-03 gives 101-02, then 101, then an empty code, where the
// next call answers false. Without apply it only tells whether a move is possible. The rows and
// the account name change at the next LoadInterestRows.
bool CTqxmDoc3::GoToParentLevel(QString &previousCode, bool apply) {
    previousCode = m_conditions.sCode.trimmed();
    if (previousCode.isEmpty())
        return false;
    if (apply) {
        const qsizetype dash = previousCode.lastIndexOf(QLatin1Char('-'));
        m_conditions.sCode = dash < 0 ? QString() : previousCode.left(dash);
    }
    return true;
}

bool CTqxmDoc3::GoToSubAccounts(const QString &code, bool apply) {
    // The tree count includes the account itself, so 1 means no sub-accounts. The database is
    // tested first because it is dereferenced in the same condition.
    if (!m_pDatabase || code.trimmed().isEmpty() || CountSubjectTree(*m_pDatabase, IsAccounting(), code) <= 1)
        return false;
    if (apply)
        m_conditions.sCode = code.trimmed();
    return true;
}

// codes[i] and interests[i] belong to the same row. Both lists stay empty unless the code and
// interest columns are displayed, though the interest itself comes from the hidden cell.
void CTqxmDoc3::PostingRows(QStringList &codes, QStringList &interests) const {
    codes.clear();
    interests.clear();
    const int codeAt = FindDisplayedColumn(kCode);
    if (codeAt < 0 || FindDisplayedColumn(kInterest) < 0)
        return;
    // The interest as computed: the shown column may be scaled to another unit.
    for (const QStringList &row : m_rows) {
        if (row.value(codeAt).trimmed().isEmpty())
            continue;
        codes << row.value(codeAt);
        interests << row.value(m_nDisplayCols + kHiddenInterest);
    }
}
