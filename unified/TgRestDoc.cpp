// The last-year balance table's document; see the header.
#include "unified/TgRestDoc.h"

#include "app/DbErrorText.h"
#include "app/LoadedRows.h"
#include "app/LoginSession.h"
#include "app/SysCsRecord.h"
#include "forms/TqDocTemplate.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/message/MessageService.h"
#include "unified/IncomeItems.h"
#include "unified/ListedParamRows.h"
#include "unified/P1Store.h"
#include "unified/RowLoadWait.h"
#include "unified/Tqsx.h"

#include <optional>
#include <utility>

namespace {

// Loads, edits and stores the balances of one unit and one item, which are kept as P1 rows and
// shown one code to a grid row. InitParameters or AskConditions settles the pair and its names,
// LoadRows fills the grid from the rows held in m_loaded, and TakeCode keeps name and mark in step
// with a changed code. IsDataChanged compares the grid with m_loaded, and SaveData replaces those
// rows through it. LoadRows must therefore have run before a save can succeed. Text that is no
// number reads as 0 in the open parameters.
int ReadNumber(const QString &text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

} // namespace

// With no asker installed the present unit and item stand and the answer is true. False means that
// the central file is not open or that the asker was declined.
bool CTgRestDoc::AskConditions(int) {
    if (!m_pCentral || !m_pCentral->IsOpen())
        return false;
    if (!FindHook<ItemAsker>())
        return true;
    // The asker works on copies, so a declined question leaves the document's unit and item as
    // they were.
    int unit = m_nUnit, item = m_nItem;
    if (!(*FindHook<ItemAsker>())(*m_pCentral, unit, item))
        return false;
    m_nUnit = unit;
    m_nItem = item;
    // The chosen pair goes back into the template, where InitParameters reads it from.
    if (m_pTemplate)
        m_pTemplate->m_openParameters = {QString::number(unit), QString::number(item)};
    LookUpNames();
    return true;
}

// Both names are emptied first, so a name that is not found stays empty and never keeps the
// previous pair's text. GoneTarget relies on this: an empty name tells it that there is nothing to
// compare with.
void CTgRestDoc::LookUpNames() {
    m_strUnitName.clear();
    m_strItemName.clear();
    if (!m_pCentral || !m_pCentral->IsOpen())
        return;
    const CSysCsRecord access(m_pCentral);
    CSysCsRecord row;
    if (access.Find(9101, m_nUnit, row) > 0)
        m_strUnitName = row.CsNa.trimmed();
    if (access.Find(9102, m_nItem, row) > 0)
        m_strItemName = row.CsNa.trimmed();
}

void CTgRestDoc::InitParameters() {
    // The central file has to be opened before LookUpNames below, which finds no names without it.
    OpenCentral();
    QStringList local;
    // This is a reference: with a template, the reset below changes the template's own list. The
    // local list only stands in when there is no template.
    QStringList &params = m_pTemplate ? m_pTemplate->m_openParameters : local;
    // A list of the wrong length is replaced whole, so that the two reads below stay within range.
    if (params.size() != kParameterCount)
        params = {QStringLiteral("0"), QStringLiteral("0")};
    m_nUnit = ReadNumber(params[0]);
    m_nItem = ReadNumber(params[1]);
    LookUpNames();
}

void CTgRestDoc::InitDefinitionHeader(CFormDefinition &def) {
    def.sFna = QStringLiteral("上年结余表");
    def.nTopNum = 1;
    def.nOpen = 0;
}

void CTgRestDoc::BuildDefaultColumns(CFormDefinition &def) {
    CFormColumn code, name, amount;
    code.Set(2, 1212, 0, 0, QStringLiteral("科目代码/STRING DIGIT/LEFT"));
    name.Set(3, 4040, 0, 0, QStringLiteral("科目名称/MDBSTRING/LEFT"));
    amount.Set(10, 1616, 2, 2, QStringLiteral("上年结余数/NUMBER/RIGHT"));
    def.m_columns << code << name << amount;
    NormaliseColumns(def);
}

int CTgRestDoc::GetColumnVisibility(CFormDefinition &, int) {
    return 1;
}

void CTgRestDoc::BuildDefaultHeadNotes(CFormDefinition &def) {
    for (const auto &[note, percent] : {std::pair{u"单位", 0}, std::pair{u"结余项目", 50}}) {
        CFormHeadNote n;
        n.Set(0, 0, percent, 1, 0, QString::fromUtf16(note), QStringLiteral("系统生成"));
        def.m_headNotes.append(n);
    }
}

bool CTgRestDoc::IsReadOnly() {
    // Without a login the table counts as read-only, just as it does without the right.
    return !m_pLogin || !m_pLogin->HasRight(QStringLiteral("0420"));
}

QString CTgRestDoc::NotLowestText(const QStringList &codes) {
    return QStringLiteral("以下科目代码不是最底级的类款项代码，结余数不能存盘：\n") +
           codes.join(QStringLiteral("、"));
}

// Looks again at what the balances will be stored under and returns the reason against saving, or
// an empty text when there is none. SaveData calls it inside its write, so it shows nothing itself
// and hands the message and its style back. The unit is tested first, then the item, then the
// codes; the first two give an error style, the codes a warning.
QString CTgRestDoc::GoneTarget(platform::Database &db, const QList<Stored> &rows, const QString &unitName,
                               const QString &itemName, unsigned &style) const {
    style = platform::MB_OK | platform::MB_ICONERROR;
    const QString notSaved = QStringLiteral("上年结余表的结余数未存盘！");
    // The unit and the item as the table named them when it opened (when it found their names): one
    // another copy renamed, or deleted and made anew under its number, is not the one the balances
    // were typed for.
    CSysCsRecord unitShown, itemShown;
    unitShown.Set(9101, m_nUnit, m_strUnitName, QString());
    itemShown.Set(9102, m_nItem, m_strItemName, QString());
    const CShownRow<CSysCsRecord> unit = NamedParamRow(unitShown), item = NamedParamRow(itemShown);
    const CShownRowNow<CSysCsRecord> unitNow = unit.Compare(db);
    if (unitNow.Gone())
        return QStringLiteral("分户账套“%1”已被其他窗口或其他程序删除，").arg(unitName) + notSaved;
    // When no name was found at opening, a differing name proves nothing, so only the row's
    // existence counts.
    if (!m_strUnitName.isEmpty() && !unitNow.Same())
        return ChangedElsewhere(QStringLiteral("分户账套“%1”").arg(unitName), notSaved);
    const CShownRowNow<CSysCsRecord> itemNow = item.Compare(db);
    // The order matters: Gone is asked first, so that the stored row is read only when there is
    // one. An item that still exists under its name but is no longer a balance item is refused as
    // well.
    if (itemNow.Gone() || (!m_strItemName.isEmpty() && !itemNow.Same()) ||
        !CIncomeItems::IsBalanceItem(itemNow.stored->CsVal.trimmed()))
        return ChangedElsewhere(QStringLiteral("结余项目“%1”").arg(itemName), notSaved);
    QStringList notLowest;
    for (const Stored &r : rows)
        if (!IsLowestCode(r.code) && !notLowest.contains(r.code))
            notLowest << r.code;
    style = platform::MB_OK | platform::MB_ICONWARNING;
    return notLowest.isEmpty() ? QString() : NotLowestText(notLowest);
}

bool CTgRestDoc::IsLowestCode(const QString &code) const {
    if (!m_pCentral || code.trimmed().isEmpty())
        return false;
    // The answer comes from the central file as it is now, so the same code can pass in SaveData's
    // first check and fail in GoneTarget's.
    return CTqsx(m_widths, 0, code.trimmed()).IsLeaf(*m_pCentral);
}

// The balance is the F = -1 amounts less the F = 1 amounts. For one code, a row of 500.25 with F =
// -1 and one of 100.00 with F = 1 give 50025 - 10000 = 40025 cents, a balance of 400.25. The
// grouping merges a code's rows into one entry, and qRound64 turns the sum, read as a double, back
// into whole cents.
QList<CTgRestDoc::Stored> CTgRestDoc::ReadStored(platform::Database &db) const {
    QList<Stored> stored;
    platform::Recordset rs(&db);
    // Each row's cents once, then the sum: exact for balances of two decimals.
    for (rs.Open(QStringLiteral("Select KNO1,Sum(-F*Money_Cents(My)) From P1 "
                                "Where Dw=? And PNO=? Group By KNO1 Order By KNO1"),
                 {m_nUnit, m_nItem});
         !rs.IsEOF(); rs.MoveNext())
        stored.append({rs.GetText(0).trimmed(), Amount::FromCents(qRound64(rs.GetDouble(1)))});
    return stored;
}

void CTgRestDoc::LoadRows() {
    // The returned handle is held until the function ends, so the wait covers both the reading and
    // the filling of the rows.
    const std::shared_ptr<void> wait = BeginRowLoadWait(m_pWindowServices);
    m_rows.clear();
    m_rowFlags.clear();
    NoteContentChanged();
    const int code = FindDisplayedColumn(kCode), name = FindDisplayedColumn(kName),
              amount = FindDisplayedColumn(kAmount);
    // What is read here is the state that IsDataChanged compares with and SaveData replaces.
    // Without a central file it is reset, so that an earlier table's rows cannot be taken for this
    // one's.
    if (m_pCentral)
        m_loaded.emplace(*m_pCentral, [this](platform::Database &db) { return ReadStored(db); });
    else
        m_loaded.reset();
    for (const Stored &s : m_loaded ? m_loaded->Get() : QList<Stored>()) {
        // The cells include the extra ones behind the displayed columns; the flags have one
        // character for each displayed column only.
        QStringList row(m_nDisplayCols + m_nExtraCells, QString());
        QString flags(m_nDisplayCols, u'0');
        if (code >= 0) {
            row[code] = s.code;
            if (m_pCentral) {
                // A stored code the 类款项 table no longer has as a lowest-level code shows marked.
                CTqsx subject(m_widths, 0, s.code);
                const int found = subject.Find(*m_pCentral, CTqsx::kSubtree);
                if (name >= 0 && found > 0)
                    row[name] = subject.NA.trimmed();
                // Only a result of exactly 1 leaves the code unmarked. With 3 the name is filled
                // in and the code still marked; with 0 the name stays empty and the code is
                // marked.
                if (found != 1)
                    flags[code] = u'1';
            }
        }
        if (amount >= 0)
            row[amount] = AmountText(s.balance);
        m_rows.append(row);
        m_rowFlags.append(flags);
    }
}

// Brings the name and the mark of a row in line with code, by the same test as LoadRows, and
// returns false when the code ends up marked. The code cell itself is not written here. A row out
// of range or a missing code column changes nothing and returns true.
bool CTgRestDoc::TakeCode(int row, const QString &code) {
    const int codeColumn = FindDisplayedColumn(kCode), name = FindDisplayedColumn(kName);
    if (row < 0 || row >= m_rows.size() || codeColumn < 0)
        return true;
    int found = 0;
    QString subjectName;
    if (!code.isEmpty() && m_pCentral) {
        CTqsx subject(m_widths, 0, code);
        found = subject.Find(*m_pCentral, CTqsx::kSubtree);
        if (found > 0)
            subjectName = subject.NA.trimmed();
    }
    // An emptied code is no error: its mark and its name are both cleared.
    const bool marked = !code.isEmpty() && found != 1;
    // The flags may be fewer than the grid's rows or shorter than its columns, so they are filled
    // up with "0" before one is set.
    while (m_rowFlags.size() <= row)
        m_rowFlags.append(QString(m_nDisplayCols, u'0'));
    QString &flags = m_rowFlags[row];
    if (flags.size() < m_nDisplayCols)
        flags = flags.leftJustified(m_nDisplayCols, u'0');
    flags[codeColumn] = marked ? u'1' : u'0';
    if (name >= 0 && name < m_rows[row].size())
        m_rows[row][name] = subjectName;
    NoteContentChanged();
    return !marked;
}

bool CTgRestDoc::IsMarked(int row, int col) const {
    // A row without flags yields an empty text and so reads as unmarked.
    const QString flags = m_rowFlags.value(row);
    return col >= 0 && col < flags.size() && flags.at(col) == u'1';
}

bool CTgRestDoc::GetSaveQuestion(QString &question) {
    question.clear();
    // When there are views and none was modified, the comparison of the rows is spared. Without
    // views the rows themselves decide.
    if (UpdateReadOnly() || (HasViews() && !IsAnyViewModified()))
        return false;
    return IsDataChanged();
}

// Compares grid and loaded rows without regard to order, by striking each matching pair off a
// copy. With 201 = 100 and 202 = 50 loaded, the same two rows in reverse order are no change. A
// second row 201 = 100 finds no partner left and is one.
bool CTgRestDoc::IsDataChanged() {
    const int code = FindDisplayedColumn(kCode), amount = FindDisplayedColumn(kAmount);
    if (code < 0 || amount < 0)
        return false;
    QList<Stored> stored = m_loaded ? m_loaded->Get() : QList<Stored>();
    for (const QStringList &row : m_rows) {
        const QString c = row.value(code).trimmed();
        if (c.isEmpty() || row.value(amount).trimmed().isEmpty())
            continue;
        // A balance that reads as no number is a change: the save says so rather than store it.
        const std::optional<Amount> a = Amount::Parse(row.value(amount).trimmed());
        if (!a)
            return true;
        qsizetype twin = -1;
        for (qsizetype i = 0; i < stored.size() && twin < 0; ++i)
            if (stored[i].code == c)
                twin = i;
        if (twin < 0 || stored[twin].balance != *a)
            return true;
        stored.removeAt(twin);
    }
    // Whatever was not struck off has been removed from the grid, or had its amount blanked, and
    // counts as a change.
    return !stored.isEmpty();
}

// Checks the whole grid before anything is written, then replaces all balances of the unit and
// item in one go. False means that the save did not go through; an unreadable amount or a code
// that is not lowest-level is reported before the write begins.
bool CTgRestDoc::SaveData(bool) {
    if (IsReadOnly()) {
        platform::Inform(QStringLiteral("该文档是只读的，不能存盘！"));
        return false;
    }
    if (!m_pCentral)
        return false;
    const int code = FindDisplayedColumn(kCode), amount = FindDisplayedColumn(kAmount);
    if (code < 0 || amount < 0)
        return false;
    QList<Stored> rows;
    QStringList refused;
    for (qsizetype r = 0; r < m_rows.size(); ++r) {
        const QStringList &row = m_rows[r];
        const QString c = row.value(code).trimmed();
        if (c.isEmpty())
            continue;
        // A balance that reads as no number is refused, never stored as none: the row's stored
        // balance would go.
        const QString typed = row.value(amount).trimmed();
        const std::optional<Amount> parsed = Amount::Parse(typed);
        if (!parsed) {
            platform::Warn(QStringLiteral("第%1行：").arg(r + 1) + NotANumberText(amount, typed) +
                           QStringLiteral("，结余数不能存盘！"));
            return false;
        }
        const Amount a = *parsed;
        // A zero balance is not stored and its code is not checked. Since the save deletes the
        // pair's rows first, typing 0 for a stored code removes its balance.
        if (a.Units() == 0)
            continue;
        if (!IsLowestCode(c))
            refused << c;
        else
            rows.append({c, a});
    }
    // All refused codes are gathered and named together, whereas an unreadable amount stops at the
    // first row found.
    if (!refused.isEmpty()) {
        platform::Warn(NotLowestText(refused));
        return false;
    }
    // The number stands in for a missing name in messages only; GoneTarget tests the member names
    // themselves for being empty.
    const QString unit = m_strUnitName.isEmpty() ? QString::number(m_nUnit) : m_strUnitName;
    const QString item = m_strItemName.isEmpty() ? QString::number(m_nItem) : m_strItemName;
    const QString refusal = ChangedByOthers(QStringLiteral("上年结余表（%1，%2）的结余数").arg(unit, item),
                                            QStringLiteral("未存盘！请关闭后重新打开该表，再录入修改。"));
    // A table that loaded nothing replaces nothing.
    if (!m_loaded) {
        platform::ReportError(refusal);
        return false;
    }
    try {
        // Only the balances this table loaded (or stored last) are replaced, and only while they
        // are stored so: balances another window or copy stored since stay, and the refusal is
        // told once the write lock is given back; the grid keeps what was typed. What the rows
        // are stored under is looked at again under the same lock: a unit, an item or a code
        // another copy deleted while this one waited would otherwise hold a balance no list
        // shows (and a new item given the deleted number would inherit it).
        QString gone;
        unsigned goneStyle = platform::MB_OK | platform::MB_ICONERROR;
        const bool saved = m_loaded->Save(
            *m_pCentral, CWriteOutcome(kLastYearBalanceRows, {QString::number(m_nUnit)}),
            [&] {
                gone = GoneTarget(*m_pCentral, rows, unit, item, goneStyle);
                // Leaving here, ahead of the delete, keeps the stored rows untouched. The text in
                // gone carries the reason out to the message below.
                if (!gone.isEmpty())
                    return false;
                // The delete has to come before the inserts, or it would take the new rows too. It
                // clears every code of the pair, so codes taken out of the grid disappear from P1
                // as well.
                DeleteP1RowsOfUnitItem(*m_pCentral, m_nUnit, m_nItem);
                for (const Stored &r : rows)
                    InsertP1OpeningRow(*m_pCentral, m_nUnit, m_nItem, r.code, r.balance);
                return true;
            },
            refusal);
        if (!gone.isEmpty())
            platform::ShowMessage(gone, goneStyle);
        return saved;
    } catch (const platform::DbError &e) {
        platform::ReportError(DbErrorText(e));
        return false;
    }
}
