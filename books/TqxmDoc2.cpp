// Entry by date; see the header.
#include "books/TqxmDoc2.h"

#include "app/AmountText.h"
#include "app/Money.h"
#include "books/DefaultDefinition.h"
#include "books/XmEntryRules.h"
#include "platform/message/MessageService.h"

#include <QDate>
#include <cmath>

namespace {

// Turns the lines of one day, across accounts, into grid rows and back. The eight-digit m_strDate
// is the key; LoadDateRows reads its lines and writes them through AppendLineRow, after which
// LoadRows and GoToDate choose the form from the account kinds and read again if it changed.
// CollectLines serves both the save and the question whether to save. m_bDateRead tells that the
// day's stored lines have been read or written by this window; until then SaveData first checks
// that the day has none.
const CXmDefaultColumn kTqxmDoc2Columns[] = {
    {1, 3040, 0, 0, u"摘      要/MDBSTRING/LEFT", false},
    {2, 3014, 0, 0, u"账户代码/CLASSNOSTRING/LEFT", false},
    {3, 3050, 0, 0, u"账户名称/MDBSTRING/LEFT", false},
    {10, 1014, 0, 4, u"外币或数量/NUMBER/RIGHT", true},
    {14, 1014, 2, 4, u"汇率或单价/NUMBER/RIGHT", true},
    {20, 1214, 2, 2, u"借方金额/NUMBER/RIGHT", false},
    {22, 1214, 2, 2, u"贷方金额/NUMBER/RIGHT", false},
    {4, 601, 0, 0, u"对账/STRING 012/LEFT", false},
};

const CBookDefaultNote kTqxmDoc2Notes[] = {
    {u"主体名", u"系统生成", 0, 0, 0, 0},  {u"时间", u"系统生成", 0, 0, 42},
    {u"页码", u"第 #pp 页", 0, 0, 90},     {u"套打页码", u"#pp", 0, 0, 91},
    {u"主管前导", u"会计主管：", 1, 0, 0}, {u"主管名", u"系统生成", 1, 0, 10},
    {u"记账员前导", u"记账：", 1, 0, 50},  {u"操作员(记账)", u"", 1, 0, 56},
    {u"出纳员前导", u"出纳：", 1, 0, 82},  {u"操作员(出纳)", u"", 1, 0, 88},
};

// Both kinds share form 1 here, because one day can mix accounts of either kind in the same grid.
bool IsAuxiliaryKind(const QString &kind) {
    return kind == QLatin1String("1") || kind == QLatin1String("2");
}

} // namespace

CTqxmDoc2::CTqxmDoc2() = default;
CTqxmDoc2::~CTqxmDoc2() = default;

void CTqxmDoc2::InitParameters() {
    if (m_bFirstInit) {
        m_formItem.nForm = 0;
        m_definition.nForm = 0;
    }
    // Three hidden texts a row: the account's kind, the quantity and the account's name.
    m_nExtraCells = 3;
    PrepareParameters(QStringLiteral("%1").arg(QDate::currentDate().day(), 2, 10, QLatin1Char('0')));
    QStringList &params = OpenParameters();
    // Today's month and day are taken into the open year, which may not have the day.
    params[2] = XmDayOfMonth(params.value(0).toInt(), params.value(1).toInt(), params.value(2).toInt());
    // Joined after the day has been fitted to the month, so the date and the parameters agree.
    m_strDate = params.value(0) + params.value(1) + params.value(2);
    m_bFirstInit = 0;
}

void CTqxmDoc2::InitDefinitionHeader(CFormDefinition &def) {
    def.sFna = QStringLiteral("按日期录入");
    def.nOpen = 0;
    def.nTopNum = 1;
}

void CTqxmDoc2::BuildDefaultColumns(CFormDefinition &def) {
    BuildColumns(def, kTqxmDoc2Columns);
}

int CTqxmDoc2::GetColumnVisibility(CFormDefinition &def, int column) {
    return ColumnVisibility(def, column, {kSummary, kAccount, kMark});
}

void CTqxmDoc2::BuildDefaultHeadNotes(CFormDefinition &def) {
    def.m_headNotes.clear();
    AppendDefaultNotes(def, kTqxmDoc2Notes);
}

bool CTqxmDoc2::AskConditions(int openMode) {
    if (openMode == 0)
        return true;
    if (!FindHook<DateAsker>()) {
        platform::ShowMessage(QStringLiteral("本版本未提供此功能！"),
                              platform::MB_OK | platform::MB_ICONINFORMATION);
        return false;
    }
    QStringList &params = OpenParameters();
    if (!(*FindHook<DateAsker>())(m_pDatabase, params))
        return false;
    // The parts are joined as they stand, so the dialog has to write them zero-padded: 2024, 03
    // and 07 give "20240307", whose positions MakeTitle and GoToDate rely on.
    m_strDate = params.value(0) + params.value(1) + params.value(2);
    UpdateReadOnly();
    return true;
}

// Stored lines are not read on this path and m_bDateRead is not set, which is what leaves the
// check in SaveData in force for a new window.
void CTqxmDoc2::InitNewRows() {
    MakeTitle();
    CXmEntryDoc::InitNewRows();
}

void CTqxmDoc2::MakeTitle() {
    m_strTitle = m_strDate.left(4) + QStringLiteral(" 年 ") + m_strDate.mid(4, 2) + QStringLiteral(" 月 ") +
                 m_strDate.mid(6, 2) + QStringLiteral(" 日");
}

void CTqxmDoc2::AppendLineRow(const CPxLineRecord &line, const QString &name, const QString &kind,
                              QChar flag) {
    AddBlankRow();
    const int r = int(m_rows.size()) - 1;
    // Kept with the row so that HasQuantityOrCurrencyRow can choose the form without looking the
    // account up again.
    SetHidden(r, kHiddenKind, kind);
    SetCell(r, kSummary, line.sSummary);
    SetCell(r, kAccount, line.sAccount);
    // The name goes to the cell or to the hidden text, depending on the form; SnapshotRows makes
    // the same choice when it reads the name back.
    if (FindDisplayedColumn(kAccountName) >= 0)
        SetCell(r, kAccountName, name);
    else
        SetHidden(r, kHiddenName, name);
    SetCell(r, kMark, line.sMark);
    WriteLineValues(r, line, kHiddenQuantity);
    const int account = FindDisplayedColumn(kAccount);
    if (account >= 0 && account < m_rowFlags[r].size())
        m_rowFlags[r][account] = flag;
    NoteContentChanged();
}

void CTqxmDoc2::LoadDateRows() {
    MakeTitle();
    m_rows.clear();
    m_rowFlags.clear();
    NoteContentChanged();
    // Dropped before the database test, so that an early return cannot leave another day's lines
    // as the basis of comparison.
    m_loadedLines.reset();
    if (!m_pDatabase)
        return;
    CPxLineArray lines;
    LoadPxLines(QString(), m_strDate, lines, *m_pDatabase, CurrentOperator(), false);
    KeepLoadedLines(QString(), m_strDate, false, lines);
    m_bDateRead = true;
    if (lines.isEmpty())
        lines.append(CPxLineRecord());
    for (const CPxLineRecord &line : lines) {
        // A stored line carries only the account's code; its name and kind are looked up for each
        // row.
        const CXmAccountInfo info = LookupXmAccount(line.sAccount, *m_pDatabase);
        AppendLineRow(line, info.fullName, info.kind, QLatin1Char('0'));
    }
}

// The kinds are known only once the rows exist, so the rows are built first. A switch to form 1
// changes the displayed columns, and the rows must then be built again to fit them.
void CTqxmDoc2::LoadRows() {
    LoadDateRows();
    if (HasQuantityOrCurrencyRow() && m_formItem.nForm != 1) {
        SwitchForm(1);
        LoadDateRows();
    }
}

void CTqxmDoc2::GoToDate(const QString &date) {
    if (date.isEmpty())
        return;
    m_strDate = date;
    QStringList &params = OpenParameters();
    // Indexes 0 to 2 are assigned below and must exist; a shorter list is filled up with null
    // texts first.
    while (params.size() < 4)
        params.append(QString());
    params[0] = date.left(4);
    params[1] = date.mid(4, 2);
    params[2] = date.mid(6, 2);
    LoadDateRows();
    // Unlike LoadRows this goes both ways: a day with only plain accounts returns the window to
    // form 0.
    const int form = HasQuantityOrCurrencyRow() ? 1 : 0;
    if (form != m_formItem.nForm) {
        SwitchForm(form);
        LoadDateRows();
    }
}

bool CTqxmDoc2::HasQuantityOrCurrencyRow() const {
    for (int r = 0; r < m_rows.size(); ++r)
        if (IsAuxiliaryKind(HiddenText(r, kHiddenKind)))
            return true;
    return false;
}

int CTqxmDoc2::CollectLines(CPxLineArray &lines) {
    AddInfo(QStringLiteral("文档存盘信息："));
    if (FindDisplayedColumn(kSummary) < 0 || FindDisplayedColumn(kAccount) < 0)
        return int(m_rows.size());
    int problems = 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        const QString prefix = QStringLiteral("第%1行：").arg(i + 1);
        CPxLineRecord line;
        line.sDate = m_strDate;
        line.sSummary = CellText(i, kSummary);
        line.sMark = CellText(i, kMark).trimmed();
        if (line.sMark.isEmpty())
            line.sMark = QStringLiteral("0");
        QString problem;
        // Comes before the account lookup, so a row without values and without a problem text is
        // passed over and not reported as lacking an account.
        if (!ReadLineValues(i, line, problem)) {
            if (!problem.isEmpty()) {
                AddInfo(prefix + problem);
                ++problems;
            }
            continue;
        }
        line.sAccount = CellText(i, kAccount).trimmed();
        const CXmAccountInfo info =
            m_pDatabase ? LookupXmAccount(line.sAccount, *m_pDatabase) : CXmAccountInfo();
        // A value without an account is a problem too: it would not be saved.
        if (info.count == 0) {
            AddInfo(prefix + QStringLiteral("账户不存在"));
            ++problems;
            continue;
        }
        // A count above 1 means that accounts lie below this code; lines are entered on
        // lowest-level accounts only.
        if (info.count > 1) {
            AddInfo(prefix + QStringLiteral("账户非最低级"));
            ++problems;
            continue;
        }
        // The kind is that of the row's own account, as rows differ. Quantity 2 with amount -30
        // gives -1 and is refused; a zero on either side passes.
        if (line.amount.Sign() * line.quantity.Sign() < 0 && info.kind != QLatin1String("0")) {
            AddInfo(prefix + (info.kind == QLatin1String("1")
                                  ? QStringLiteral("数量、金额的符号不匹配！")
                                  : QStringLiteral("外币与本位币金额的符号不匹配！")));
            ++problems;
            continue;
        }
        lines.append(line);
    }
    return problems;
}

// The four outputs run in parallel, one entry a row at the same index. Unlike CollectLines nothing
// is checked or left out, so half-typed rows are taken as well.
void CTqxmDoc2::SnapshotRows(CPxLineArray &lines, QStringList &names, QStringList &kinds,
                             QString &flags) const {
    const bool quantityShown = FindDisplayedColumn(kQuantity) >= 0;
    const bool nameShown = FindDisplayedColumn(kAccountName) >= 0;
    const int account = FindDisplayedColumn(kAccount);
    for (int r = 0; r < m_rows.size(); ++r) {
        CPxLineRecord line;
        line.sDate = m_strDate;
        line.sSummary = CellText(r, kSummary);
        line.sMark = CellText(r, kMark);
        line.sAccount = CellText(r, kAccount);
        // In a form without the quantity column the quantity lives in the hidden text and is read
        // from there.
        line.quantity = Quantity::FromDouble(
            TextToDouble(quantityShown ? CellText(r, kQuantity) : HiddenText(r, kHiddenQuantity)));
        const Amount debit = Amount::FromDouble(TextToDouble(CellText(r, kDebit)));
        const Amount credit = Amount::FromDouble(TextToDouble(CellText(r, kCredit)));
        // The debit is looked at first. An empty debit with credit 80.00 gives -1 and 80.00; a row
        // with neither becomes a debit of zero.
        line.nDirection = !debit.IsZero() ? 1 : (!credit.IsZero() ? -1 : 1);
        line.amount = line.nDirection == 1 ? debit : credit;
        lines.append(line);
        names.append(nameShown ? CellText(r, kAccountName) : HiddenText(r, kHiddenName));
        const QString kind = HiddenText(r, kHiddenKind);
        kinds.append(IsAuxiliaryKind(kind) ? kind : QStringLiteral("0"));
        const QString &f = m_rowFlags.value(r);
        flags.append(account >= 0 && account < f.size() ? f.at(account) : QLatin1Char('0'));
    }
}

// The counterpart of SnapshotRows. Names, kinds or flags shorter than the lines are made up with
// an empty name, kind "0" and flag '0'. m_loadedLines is left alone, so a later save still
// compares with what was loaded.
void CTqxmDoc2::RestoreRows(const CPxLineArray &lines, const QStringList &names, const QStringList &kinds,
                            const QString &flags) {
    m_rows.clear();
    m_rowFlags.clear();
    for (int i = 0; i < lines.size(); ++i) {
        AppendLineRow(lines.at(i), names.value(i), kinds.value(i, QStringLiteral("0")),
                      i < flags.size() ? flags.at(i) : QLatin1Char('0'));
        // AppendLineRow fills the hidden name only while the name column is not displayed; here it
        // is set in either case.
        SetHidden(int(m_rows.size()) - 1, kHiddenName, names.value(i));
    }
    if (m_rows.isEmpty())
        AddBlankRow();
}

// True lets the save go on. The stored lines are looked up only for a writable window that has not
// yet read its day; if there are any, the refusal goes to the information list and to a message.
bool CTqxmDoc2::CheckNewWindowsDate() {
    if (m_bDateRead || !m_pDatabase || UpdateReadOnly())
        return true;
    CPxLineArray stored;
    LoadPxLines(QString(), m_strDate, stored, *m_pDatabase, CurrentOperator(), false);
    if (stored.isEmpty())
        return true;
    const QString text =
        QStringLiteral("%1年%2月%3日已有您录入的账簿记录，不能新建！请打开这一天的记录后再录入。")
            .arg(m_strDate.left(4), m_strDate.mid(4, 2), m_strDate.mid(6, 2));
    ResetInfo();
    AddInfo(text);
    AddInfo(QStringLiteral("存盘失败！"));
    platform::ReportError(text);
    return false;
}

bool CTqxmDoc2::SaveData(bool) {
    // Looked at before the save's own check under the write lock, which would take lines stored
    // before this window was made for lines another window stored since.
    if (!CheckNewWindowsDate())
        return false;
    // The empty account stands for all accounts of the day, the same key LoadDateRows gave to
    // KeepLoadedLines.
    const bool saved =
        SaveEnteredLines([this](CPxLineArray &lines) { return CollectLines(lines); }, QString(), m_strDate,
                         false, QStringLiteral("修改：") + m_strTitle + QStringLiteral("的账簿记录"));
    // Without this a new window's second save would find the lines of its first one and be refused
    // by CheckNewWindowsDate.
    if (saved)
        m_bDateRead = true;
    return saved;
}

bool CTqxmDoc2::GetSaveQuestion(QString &question) {
    question.clear();
    // The modified state is asked of the views only when there are some; without views the
    // comparison below decides.
    if (UpdateReadOnly() || (HasViews() && !IsAnyViewModified()))
        return false;
    CPxLineArray lines;
    // CollectLines also writes its findings to the information list here. Rows with problems
    // cannot be compared, so they count as unsaved work.
    if (CollectLines(lines) > 0)
        return true;
    if (m_nOpenMode == 0 && lines.isEmpty())
        return false;
    if (!m_pDatabase)
        return true;
    CPxLineArray stored;
    LoadPxLines(QString(), m_strDate, stored, *m_pDatabase, CurrentOperator(), false);
    if (stored.size() != lines.size())
        return true;
    // Compared position by position, so a changed order of rows also counts as a change. The
    // operator is cleared on both sides because CollectLines does not fill it in.
    for (int i = 0; i < lines.size(); ++i) {
        CPxLineRecord a = stored.at(i), b = lines.at(i);
        a.sOperator.clear();
        b.sOperator.clear();
        if (a != b)
            return true;
    }
    return false;
}
