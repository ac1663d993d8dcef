// The base of the single-entry entry documents; see the header.
#include "books/XmEntryDoc.h"

#include "app/AmountText.h"
#include "app/LogWriter.h"
#include "app/LoginSession.h"
#include "app/Money.h"
#include "books/XmEntryRules.h"
#include "forms/TqDocTemplate.h"
#include "platform/message/MessageService.h"

#include <QDate>

#include <algorithm>
#include <optional>

// Keeps the state of a grid entry document and carries its save. The open parameters, held by the
// template when there is one, give the year and the read-only mark; each row holds its displayed
// cells, found by column code, and then its hidden texts. SaveEnteredLines takes the lines from a
// collect callback, checks their accounts again inside the store's transaction and replaces what
// m_loadedLines says was loaded. KeepLoadedLines must therefore run after a load and before the
// next save.
bool CXmEntryDoc::IsReadOnly() {
    // A list shorter than four gives an empty text here, so a document without prepared parameters
    // counts as writable.
    return OpenParameters().value(3) == QLatin1String("1");
}

void CXmEntryDoc::InitNewRows() {
    AddBlankRow();
    UpdateHeadFootCells(1);
}

void CXmEntryDoc::OnCloseDocument() {
    // Both form numbers return to 0 before the base class closes the document, so its closing work
    // already sees form 0.
    m_formItem.nForm = 0;
    m_definition.nForm = 0;
    CTqDoc::OnCloseDocument();
}

void CXmEntryDoc::ResetInfo() {
    m_infoMessages.clear();
    if (m_pInfoList)
        m_pInfoList->ResetContent();
}

void CXmEntryDoc::AddInfo(const QString &text) {
    m_infoMessages.append(text);
    if (m_pInfoList)
        m_pInfoList->AddString(text);
}

// The caller gets the list itself: PrepareParameters writes through this reference straight into
// the template's saved parameters.
QStringList &CXmEntryDoc::OpenParameters() {
    return m_pTemplate ? m_pTemplate->m_openParameters : m_localParameters;
}

QString CXmEntryDoc::CurrentOperator() const {
    return m_pLogin ? m_pLogin->GetOperatorNo() : QString();
}

bool CXmEntryDoc::MayEnterLines() const {
    return m_pLogin && m_pLogin->HasRight(ModuleRightCode(kModule, QStringLiteral("13")));
}

// An undisplayed column and a blank cell both give an empty text; a caller that must tell them
// apart asks FindDisplayedColumn, as ReadLineValues does for the quantity.
QString CXmEntryDoc::CellText(int row, int kind) const {
    const int column = FindDisplayedColumn(kind);
    if (column < 0 || row < 0 || row >= m_rows.size())
        return QString();
    return m_rows[row].value(column);
}

// Does nothing for a column the form does not display, so WriteLineValues can write quantity and
// rate without asking which form is open. Unlike SetHidden it never lengthens a row.
void CXmEntryDoc::SetCell(int row, int kind, const QString &text) {
    const int column = FindDisplayedColumn(kind);
    if (column >= 0 && row >= 0 && row < m_rows.size() && column < m_rows[row].size())
        m_rows[row][column] = text;
}

QString CXmEntryDoc::HiddenText(int row, int which) const {
    if (row < 0 || row >= m_rows.size())
        return QString();
    return m_rows[row].value(m_nDisplayCols + which);
}

void CXmEntryDoc::SetHidden(int row, int which, const QString &text) {
    if (row < 0 || row >= m_rows.size())
        return;
    QStringList &r = m_rows[row];
    // Grows a short row up to the wanted place: with 8 displayed columns and which = 2 the row
    // reaches 11 texts and the value goes to index 10.
    while (r.size() <= m_nDisplayCols + which)
        r.append(QString());
    r[m_nDisplayCols + which] = text;
}

void CXmEntryDoc::SwitchForm(int form) {
    m_formItem.nForm = form;
    m_definition.nForm = form;
    LoadFormDefinition();
}

void CXmEntryDoc::PrepareParameters(const QString &third) {
    QStringList &params = OpenParameters();
    const QDate today = QDate::currentDate();
    const int year = m_pLogin ? m_pLogin->GetYear() : today.year();
    // A list of another length is replaced whole. The month is today's even when the login's year
    // is another one: year 2023 opened in March 2024 gives "2023", "03".
    if (params.size() != 4)
        params = QStringList{QString::number(year),
                             QStringLiteral("%1").arg(today.month(), 2, 10, QLatin1Char('0')), third,
                             QStringLiteral("0")};
    // A list kept from an earlier opening retains its month, third value and read-only mark; only
    // its year is brought to the open one.
    params[0] = QString::number(year);
}

void CXmEntryDoc::RefuseReadOnlySave() {
    const QString text = QStringLiteral("该文档是只读的，不能存盘！");
    AddInfo(text);
    AddInfo(QStringLiteral("存盘失败！"));
    platform::ShowMessage(text, platform::MB_OK | platform::MB_ICONWARNING);
}

void CXmEntryDoc::WriteLog(const QString &note) {
    if (m_pLog)
        m_pLog->Write(kModule, kLogDataOperation, note);
}

int CXmEntryDoc::ColumnVisibility(const CFormDefinition &def, int column, std::initializer_list<int> shown) {
    // Only the last two digits of the type are the column code, so types 20 and 120 both count as
    // the debit column.
    const int code = def.m_columns.value(column).nType % 100;
    // Tested before the shown list, so naming quantity or rate there cannot bring them onto form
    // 0.
    if (code == kQuantity || code == kRate)
        return def.nForm != 0 ? 1 : 0;
    if (code == kDebit || code == kCredit || std::find(shown.begin(), shown.end(), code) != shown.end())
        return 1;
    return 2;
}

void CXmEntryDoc::BuildColumns(CFormDefinition &def, std::span<const CXmDefaultColumn> columns) {
    def.m_columns.clear();
    for (const CXmDefaultColumn &c : columns) {
        // def.nForm must be set before this call, since it decides here which columns are left
        // out.
        if (c.auxiliary && def.nForm == 0)
            continue;
        CFormColumn column;
        column.Set(c.type, c.fact, c.less, c.more, QString::fromUtf16(c.descriptor));
        def.m_columns.append(column);
    }
    NormaliseColumns(def);
}

// False has two meanings: with problem empty the row holds no value, with problem filled a figure
// could not be read. Callers must look at problem before they skip a row.
bool CXmEntryDoc::ReadLineValues(int row, CPxLineRecord &line, QString &problem) const {
    problem.clear();
    const std::optional<Quantity> quantity =
        FindDisplayedColumn(kQuantity) >= 0 ? Quantity::Parse(CellText(row, kQuantity)) : Quantity();
    const std::optional<Amount> typedDebit = Amount::Parse(CellText(row, kDebit));
    const std::optional<Amount> typedCredit = Amount::Parse(CellText(row, kCredit));
    if (!quantity || !typedDebit || !typedCredit) {
        // One problem a row: the first unreadable figure in the order quantity, debit, credit is
        // named.
        const int code = !quantity ? kQuantity : !typedDebit ? kDebit : kCredit;
        problem = NotANumberText(FindDisplayedColumn(code), CellText(row, code).trimmed());
        return false;
    }
    line.quantity = *quantity;
    const Amount debit = *typedDebit, credit = *typedCredit;
    // The debit is looked at first, so it decides the direction when both cells are filled. The
    // sign is kept: -5.00 in debit is direction 1 with amount -5.00.
    if (!debit.IsZero()) {
        line.nDirection = 1;
        line.amount = debit;
    } else if (!credit.IsZero()) {
        line.nDirection = -1;
        line.amount = credit;
    } else if (!line.quantity.IsZero()) {
        // A quantity alone makes a debit line. line.amount stays as the caller passed it, so the
        // record should come in with a zero amount.
        line.nDirection = 1;
    } else {
        return false;
    }
    return true;
}

void CXmEntryDoc::WriteLineValues(int row, const CPxLineRecord &line, int hiddenQuantity) {
    const QString quantity = XmNumberText(line.quantity.ToDouble(), 6);
    SetCell(row, kQuantity, quantity);
    // The hidden copy keeps the quantity in the row when the form has no quantity column and
    // SetCell wrote nothing.
    SetHidden(row, hiddenQuantity, quantity);
    // The opposite cell is not cleared, so the row should be blank on that side beforehand.
    SetCell(row, line.nDirection >= 1 ? kDebit : kCredit, XmNumberText(line.amount.ToDouble(), 2));
    // The rate with the decimals the view gives it, so that a rate shown is the one the amount
    // was worked out from.
    if (!line.quantity.IsZero())
        SetCell(row, kRate, XmNumberText(line.amount.ToDouble() / line.quantity.ToDouble(), 6));
}

bool CXmEntryDoc::SaveEnteredLines(const std::function<int(CPxLineArray &)> &collect, const QString &account,
                                   const QString &dateOrMonth, bool byAccount, const QString &logNote) {
    if (UpdateReadOnly()) {
        // TRUE lets a closing window close; the frame still says that nothing was stored.
        RefuseReadOnlySave();
        NoteStoredNothing();
        return true;
    }
    ResetInfo();
    CPxLineArray lines;
    const int problems = collect(lines);
    if (problems > 0) {
        const QString count = QStringLiteral("一共有 %1 行记录有问题").arg(problems);
        AddInfo(count);
        AddInfo(QStringLiteral("存盘失败！"));
        // value(1) is the second message since ResetInfo, so the box names the first faulty row
        // only if collect writes exactly one line ahead of it.
        platform::ShowMessage(InfoMessages().value(1) + QLatin1Char('\n') + count +
                                  QStringLiteral("\n\n不能存盘！"),
                              platform::MB_OK | platform::MB_ICONWARNING);
        return false;
    }
    AddInfo(QStringLiteral("全部记录行正确！"));
    // A grid that loaded nothing gets an empty baseline under this key, which also makes the
    // dereference of m_loadedLines below valid.
    if (!m_loadedLines)
        KeepLoadedLines(account, dateOrMonth, byAccount, {});
    // The accounts were checked before the write lock was taken: one another copy deleted, or gave
    // a sub-account, since then is seen under the lock, so no line is stored on a code the chart of
    // accounts no longer has as a lowest-level account.
    const auto accountsStillLeaves = [&](platform::Database &db) {
        // With no lines nothing is looked up, so a save that only removes lines is not stopped by
        // the state of the account.
        for (const CPxLineRecord &line : lines) {
            const QString code = byAccount ? account : line.sAccount;
            const int count = LookupXmAccount(code, db).count;
            if (count != 1)
                return QStringLiteral("账户%1%2\n\n不能存盘！")
                    .arg(code, count == 0 ? QStringLiteral("不存在") : QStringLiteral("非最低级"));
        }
        return QString();
    };
    // Any result other than Saved ends as a failure, before the open mode changes or the operation
    // log is written.
    if (!m_pDatabase || SavePxLines(account, dateOrMonth, lines, *m_pDatabase, CurrentOperator(), byAccount,
                                    *m_loadedLines, accountsStillLeaves) != PxSaveResult::Saved) {
        AddInfo(QStringLiteral("存盘失败！"));
        return false;
    }
    m_nOpenMode = 1;
    AddInfo(lines.isEmpty() ? QStringLiteral("无有效记录！")
                            : QStringLiteral("有效记录：%1行").arg(lines.size()));
    AddInfo(QStringLiteral("存盘成功！"));
    WriteLog(logNote);
    return true;
}

// Replaces an earlier baseline. The key must be the one the next save uses, as the two are
// compared there.
void CXmEntryDoc::KeepLoadedLines(const QString &account, const QString &dateOrMonth, bool byAccount,
                                  const CPxLineArray &lines) {
    m_loadedLines.emplace(PxLoadedLines(account, dateOrMonth, CurrentOperator(), byAccount, lines));
}

void CXmEntryDoc::GetCellInfo(int row, int column, const QString &region, QString &text, QString &type,
                              int &size1, int &size2, bool entering) {
    // The base class fills size1 first; the limit then works on that value and would be
    // overwritten in the other order.
    CTqDoc::GetCellInfo(row, column, region, text, type, size1, size2, entering);
    LimitStoredValueDigits(column, region, size1);
}
