// Entry by account; see the header.
#include "books/TqxmDoc1.h"

#include "app/AmountText.h"
#include "app/DateText.h"
#include "app/GeneralTools.h"
#include "app/Money.h"
#include "books/DefaultDefinition.h"
#include "books/XmEntryRules.h"
#include "platform/message/MessageService.h"

#include <QDate>

namespace {

// Turns one account's lines of one month into grid rows and back. AskConditions sets the account
// and the six-digit month, LoadRows reads the lines and the opening balance, switches to the form
// of the account's kind and has BuildRows write the grid, and CollectLines reads the grid into
// lines again when SaveData runs. The account and month are the key shared by loading, day
// checking and saving, so both must be set before LoadRows. The closing balance is summed from the
// cells, not from stored lines.
const CXmDefaultColumn kColumns[] = {
    {1, 202, 0, 0, u"日/STRING 0123456789/MID", false}, {2, 3040, 0, 0, u"摘      要/MDBSTRING/LEFT", false},
    {10, 1014, 0, 4, u"外币或数量/NUMBER/RIGHT", true}, {14, 1014, 2, 4, u"汇率或单价/NUMBER/RIGHT", true},
    {20, 1214, 2, 2, u"借方金额/NUMBER/RIGHT", false},  {22, 1214, 2, 2, u"贷方金额/NUMBER/RIGHT", false},
    {3, 401, 0, 0, u"对账/STRING 012/LEFT", false},
};

// The first text of an entry is the name NoteText compares with, so a note renamed here alone
// would no longer be filled by it.
const CBookDefaultNote kNotes[] = {
    {u"账户代码前导", u"账户代码：", 0, 0, 1}, {u"账户代码", u"系统生成", 0, 0, 10},
    {u"账户名称前导", u"账户名称：", 0, 1, 1}, {u"账户名称", u"系统生成", 0, 1, 10},
    {u"辅助核算前导", u"辅助核算：", 0, 2, 1}, {u"辅助核算", u"系统生成", 0, 2, 10},
    {u"时间", u"系统生成", 0, 2, 44},          {u"页码", u"第 #pp 页", 0, 2, 90},
    {u"套打页码", u"#pp", 0, 2, 91},           {u"主管前导", u"会计主管：", 1, 0, 0},
    {u"主管名", u"系统生成", 1, 0, 10},        {u"记账员前导", u"记账：", 1, 0, 20},
    {u"操作员(记账)", u"", 1, 0, 26},          {u"出纳员前导", u"出纳：", 1, 0, 40},
    {u"操作员(出纳)", u"", 1, 0, 46},          {u"月初余额", u"系统生成", 1, 0, 60},
    {u"月末余额", u"系统生成", 1, 0, 80},
};

} // namespace

CTqxmDoc1::CTqxmDoc1() = default;
CTqxmDoc1::~CTqxmDoc1() = default;

void CTqxmDoc1::InitParameters() {
    // One extra cell for each HiddenCell code (0 and 1); a further hidden text needs a larger
    // count here.
    m_nExtraCells = 2;
    // Form 0 is only the start of a new window; a repeated call keeps the form already in use.
    if (m_bFirstInit) {
        m_formItem.nForm = 0;
        m_definition.nForm = 0;
    }
    PrepareParameters(QString());
    m_bFirstInit = 0;
}

void CTqxmDoc1::InitDefinitionHeader(CFormDefinition &def) {
    def.sFna = QStringLiteral("按户数据录入");
    def.nOpen = 0;
    def.nTopNum = 1;
}

void CTqxmDoc1::BuildDefaultColumns(CFormDefinition &def) {
    BuildColumns(def, kColumns);
}

int CTqxmDoc1::GetColumnVisibility(CFormDefinition &def, int column) {
    return ColumnVisibility(def, column, {kDay, kSummary, kMark});
}

void CTqxmDoc1::BuildDefaultHeadNotes(CFormDefinition &def) {
    def.m_headNotes.clear();
    AppendDefaultNotes(def, kNotes);
}

bool CTqxmDoc1::AskConditions(int openMode) {
    if (openMode == 0)
        return true;
    if (!FindHook<AccountAsker>()) {
        platform::ShowMessage(QStringLiteral("本版本未提供此功能！"),
                              platform::MB_OK | platform::MB_ICONINFORMATION);
        return false;
    }
    // A reference, so the dialog's choice lands in the document's own parameters. A cancelled
    // dialog returns before the account and month members change.
    QStringList &params = OpenParameters();
    if (!(*FindHook<AccountAsker>())(m_pDatabase, params, !MayEnterLines()))
        return false;
    m_strAccount = params.value(2).trimmed();
    // Padding gives fixed positions: year 2024 and month 3 become "202403", which left(4) and
    // mid(4, 2) take apart elsewhere.
    m_strMonth = QString::number(TextToInt(params.value(0))).rightJustified(4, QLatin1Char('0')) +
                 QString::number(TextToInt(params.value(1))).rightJustified(2, QLatin1Char('0'));
    UpdateReadOnly();
    return true;
}

void CTqxmDoc1::LoadRows() {
    if (!m_pDatabase)
        return;
    const CXmAccountInfo info = LookupXmAccount(m_strAccount, *m_pDatabase);
    m_strAccountName = info.name;
    m_strAuxText.clear();
    // For kind 1 the auxiliary text is shown as it is; for kind 2 it is a key that must first be
    // looked up to get the currency's name.
    if (info.kind == QLatin1String("1"))
        m_strAuxText = info.auxiliary;
    else if (info.kind == QLatin1String("2"))
        m_strAuxText = XmCurrencyName(info.auxiliary, *m_pDatabase);
    m_nAuxFlag = info.kind != QLatin1String("0") ? 2 : 0;
    // Text that is no number converts to 0 and so opens the plain form; a number above 2 is held
    // at 2.
    const int form = std::clamp(info.kind.toInt(), 0, 2);
    CPxLineArray lines;
    LoadPxLines(m_strAccount, m_strMonth, lines, *m_pDatabase, CurrentOperator(), true);
    // Taken from the same read that fills the grid, so the save compares against exactly what the
    // operator was shown.
    KeepLoadedLines(m_strAccount, m_strMonth, true, lines);
    m_openingBalance = QueryPxOpeningBalance(m_strAccount, m_strMonth, *m_pDatabase);
    // The form has to be switched before the rows are built, because BuildRows asks which columns
    // are displayed.
    SwitchForm(form);
    BuildRows(lines);
    UpdateHeadFootCells(1);
}

void CTqxmDoc1::BuildRows(const CPxLineArray &given) {
    m_rows.clear();
    m_rowFlags.clear();
    CPxLineArray lines = given;
    if (lines.isEmpty())
        lines.append(CPxLineRecord());
    const QString me = CurrentOperator();
    const int dayColumn = FindDisplayedColumn(kDay);
    for (const CPxLineRecord &line : lines) {
        AddBlankRow();
        const int r = int(m_rows.size()) - 1;
        // Only a foreign operator is noted. An empty name or one's own leaves the hidden text
        // empty, and IsOtherOperatorsRow then lets CollectLines take the row.
        if (!line.sOperator.isEmpty() && line.sOperator != me)
            SetHidden(r, kHiddenOperator, line.sOperator);
        // The day is the end of the stored date: "20240307" gives "07". The blank record's empty
        // date gives an empty day.
        const QString day = line.sDate.size() >= 2 ? line.sDate.right(2) : QString();
        SetCell(r, kDay, day);
        // The bounds test covers a day column that is not displayed (negative index) and a flag
        // text shorter than the grid.
        if (day.isEmpty() && dayColumn >= 0 && dayColumn < m_rowFlags[r].size())
            m_rowFlags[r][dayColumn] = QLatin1Char('1');
        SetCell(r, kSummary, line.sSummary);
        SetCell(r, kMark, line.sMark);
        WriteLineValues(r, line, kHiddenQuantity);
    }
    NoteContentChanged();
}

// The month is tested before GetDaysInMonth is asked about it. In "202402" day 30 fails there,
// while day 5 becomes "20240205" and is compared with the business year as text, which orders like
// dates because month and day are zero-padded.
bool CTqxmDoc1::IsValidDay(const QString &dayText) const {
    bool ok = false;
    const int day = dayText.trimmed().toInt(&ok);
    const int year = m_strMonth.left(4).toInt(), month = m_strMonth.mid(4, 2).toInt();
    if (!ok || month < 1 || month > 12 || day < 1 || day > GetDaysInMonth(year, month) || !m_pDatabase)
        return false;
    const QString date = m_strMonth + QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'));
    const CXmYear businessYear = LoadXmYear(*m_pDatabase);
    return date >= businessYear.first && date <= businessYear.last;
}

int CTqxmDoc1::CollectLines(CPxLineArray &lines) {
    AddInfo(QStringLiteral("文档存盘信息："));
    // Without these columns no row can be read properly, so every row counts as a problem and no
    // line is handed over.
    if (FindDisplayedColumn(kSummary) < 0 || FindDisplayedColumn(kDay) < 0)
        return int(m_rows.size());
    const bool markShown = FindDisplayedColumn(kMark) >= 0;
    int problems = 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (IsOtherOperatorsRow(i))
            continue;
        const QString prefix = QStringLiteral("第%1行：").arg(i + 1);
        CPxLineRecord line;
        line.sSummary = CellText(i, kSummary);
        line.sMark = markShown ? CellText(i, kMark).trimmed() : QString();
        // Anything but 1 or 2, an empty cell included, is stored as 0.
        if (line.sMark != QLatin1String("1") && line.sMark != QLatin1String("2"))
            line.sMark = QStringLiteral("0");
        QString problem;
        // False with a text is a problem to list; false without one leaves the row out silently
        // and does not stop the save.
        if (!ReadLineValues(i, line, problem)) {
            if (!problem.isEmpty()) {
                AddInfo(prefix + problem);
                ++problems;
            }
            continue;
        }
        // The product of the signs is negative only when they differ: quantity 3 with amount -50
        // gives -1 and is refused, while a zero on either side passes.
        if (line.amount.Sign() * line.quantity.Sign() < 0 && m_nAuxFlag == 2) {
            AddInfo(prefix + (m_formItem.nForm == 1 ? QStringLiteral("数量、金额的符号不匹配！")
                                                    : QStringLiteral("外币与本位币金额的符号不匹配！")));
            ++problems;
            continue;
        }
        const QString day = CellText(i, kDay).trimmed();
        if (!IsValidDay(day)) {
            AddInfo(prefix + QStringLiteral("非法日期！"));
            ++problems;
            continue;
        }
        line.sDate = m_strMonth + QStringLiteral("%1").arg(day.toInt(), 2, 10, QLatin1Char('0'));
        line.sAccount = m_strAccount;
        lines.append(line);
    }
    return problems;
}

bool CTqxmDoc1::SaveData(bool) {
    // Account, month and the flag true repeat what LoadRows gave to KeepLoadedLines; the save must
    // address the same set of lines that was loaded.
    return SaveEnteredLines([this](CPxLineArray &lines) { return CollectLines(lines); }, m_strAccount,
                            m_strMonth, true,
                            QStringLiteral("修改账户：") + m_strAccountName + QLatin1Char('(') +
                                m_strAccount + QLatin1Char(')') + m_strMonth.left(4) + QStringLiteral("年") +
                                m_strMonth.mid(4, 2) + QStringLiteral("月的账簿记录"));
}

bool CTqxmDoc1::GetSaveQuestion(QString &question) {
    question.clear();
    return !UpdateReadOnly() && IsAnyViewModified();
}

Amount CTqxmDoc1::MonthEndBalance() const {
    Amount balance = m_openingBalance;
    for (int r = 0; r < m_rows.size(); ++r) {
        if (CellText(r, kMark).trimmed() == QLatin1String("1"))
            continue;
        balance += Amount::FromDouble(TextToDouble(CellText(r, kDebit)));
        balance -= Amount::FromDouble(TextToDouble(CellText(r, kCredit)));
    }
    return balance;
}

QString CTqxmDoc1::NoteText(const QString &note) const {
    // An empty text still replaces the note's placeholder words.
    const auto shown = [](const QString &text) { return text.isEmpty() ? QStringLiteral("") : text; };
    if (note == u"月初余额")
        return QStringLiteral("月初：") + XmBalanceText(m_openingBalance.ToDouble());
    if (note == u"月末余额")
        return QStringLiteral("月末：") + XmBalanceText(MonthEndBalance().ToDouble());
    if (note == u"账户代码")
        return shown(m_strAccount);
    if (note == u"账户名称")
        return shown(m_strAccountName);
    if (note == u"辅助核算")
        return shown(m_strAuxText);
    // "202403" is shown as 2024年03月; before a month is chosen the note is blank.
    if (note == u"时间")
        return shown(m_strMonth.isEmpty() ? QString()
                                          : m_strMonth.left(4) + QStringLiteral("年") + m_strMonth.mid(4, 2) +
                                                QStringLiteral("月"));
    return QString();
}
