// The account book document; see the header.
#include "books/ZwSanLDoc.h"

#include "app/BusinessMonths.h"
#include "app/LoginSession.h"
#include "app/TextChecks.h"
#include "books/BookLayout.h"
#include "books/BookLines.h"
#include "books/LedgerQueries.h"
#include "books/MultiColumnBooks.h"
#include "forms/TqDocTemplate.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "platform/message/MessageService.h"

#include <QFile>

using namespace booklayout;

namespace {

// Positions of the saved texts in the template's parameter list. DefaultParameters, InitParameters
// and StoreParameters all rely on this order, so moving a slot would make texts saved earlier be
// read as other settings.
enum ZwSanLDocSlot : int {
    kZwSanLDocStartSlot = 0,
    kZwSanLDocEndSlot = 1,
    kZwSanLDocCodeSlot = 2,
    kLayoutSlot = 3,
    kDetailSlot = 4,
    kZwSanLDocUnpostedSlot = 5,
    kZwSanLDocOwnBookSlot = 6,
    kMultiSlot = 7,
    kHideSlot = 8,
};

// A code with any of these characters is treated as a pattern or a list of codes. PrepareBook then
// looks up no single account for it and takes the book as covering several subjects.
bool HasWildcards(const QString &code) {
    return code.contains(QLatin1Char('*')) || code.contains(QLatin1Char('?')) ||
           code.contains(QLatin1Char(';'));
}

// A number text of the saved parameters: leading digits, 0 when there are none.
int ZwSanLDocReadNumber(const QString &text) {
    // toInt converts the whole trimmed text or fails: " 2 " gives 2, while an empty text or "2a"
    // gives 0. Bad saved texts therefore turn a setting off instead of stopping the book.
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Works on a copy because remove() edits in place; "1,234.50" becomes "1234.50".
QString ZwSanLDocPlain(const QString &formatted) {
    return QString(formatted).remove(QLatin1Char(','));
}

QString AmountText(const Amount &a) {
    return ZwSanLDocPlain(a.Format(0, 0, 2));
}

QString QuantityText(const Quantity &q) {
    return ZwSanLDocPlain(q.Format(0, 0, 4));
}

// The balance is signed with debit positive. The sign is shown only through this word, so callers
// print the absolute amount beside it: -1250.00 appears as "贷" and 1250.00.
QString ZwSanLDocDirectionText(const Amount &balance) {
    return balance.Sign() > 0   ? QStringLiteral("借")
           : balance.Sign() < 0 ? QStringLiteral("贷")
                                : QStringLiteral("平");
}

// Rows without voucher number whose caption is the year total or the carry to the next year
// show neither direction nor balance.
bool HidesBalance(const QString &voucher, QString summary) {
    // Only rows without a voucher number can be captions. An ordinary entry whose summary happens
    // to read "本年累计" keeps its direction and balance.
    if (!voucher.trimmed().isEmpty())
        return false;
    // The captions are spaced out for display, so blanks and line breaks are dropped before
    // comparing: "  结 转 下 年" becomes "结转下年". The summary is passed by value, which leaves the
    // record's own text as it was.
    summary.remove(QLatin1Char(' '))
        .remove(QLatin1Char('\t'))
        .remove(QLatin1Char('\r'))
        .remove(QLatin1Char('\n'));
    return summary == QStringLiteral("本年累计") || summary == QStringLiteral("结转下年");
}

// The caption of the row that StartFill and FillMultiColumnRows append. Without its blanks it must
// stay equal to the text HidesBalance tests for, or the carry row would show a direction and a
// balance.
const QString kCarryCaption = QStringLiteral("  结 转 下 年");

} // namespace

// The texts stand in slot order: months 01 to 12, no code, automatic layout, detail on, the
// unposted option off, own book on, multi-column off, empty columns hidden.
QStringList CZwSanLDoc::DefaultParameters() {
    return {QStringLiteral("01"), QStringLiteral("12"), QString(),
            QStringLiteral("0"),  QStringLiteral("1"),  QStringLiteral("0"),
            QStringLiteral("1"),  QStringLiteral("0"),  QStringLiteral("1")};
}

// The level is the number of parts between hyphens, so "1001" is level 1 and "1001-01" level 2. An
// empty code still splits into one part and gets the general ledger title. Quantity forms and the
// other module share one fixed title whatever the level.
QString CZwSanLDoc::BookTitle(int moduleNo, int form, const QString &code) {
    if (moduleNo != 1 || IsQuantityForm(form))
        return QStringLiteral("会 计 账 页");
    const int level = int(code.split(QLatin1Char('-')).size());
    static const char16_t *const numerals[] = {u"二", u"三", u"四", u"五",   u"六",   u"七",
                                               u"八", u"九", u"十", u"十一", u"十二", u"十三"};
    if (level <= 1)
        return QStringLiteral("总 分 类 账");
    // The numerals start at level 2, hence the offset: level 2 reads entry 0 and level 13 the last
    // entry, 11. Raising this limit needs a longer table, otherwise the index runs past its end.
    if (level <= 13)
        return QString::fromUtf16(numerals[level - 2]) + QStringLiteral(" 级 分 类 账");
    return QStringLiteral("明 细 账");
}

// ---- parameters and conditions ----------------------------------------------------------------

void CZwSanLDoc::InitParameters() {
    // Must come first: it fills the year from the login when none is set, and the texts below are
    // built from that year.
    LoadYearState();
    sYearText = QString::number(m_nYear);
    sPeriodText = sYearText + QStringLiteral(" 年 01 月至 12 月");
    // Room for the two cells AddCells writes behind the displayed ones: the joined date and the
    // voucher number.
    m_nExtraCells = 2;
    nLayoutChoice = 0;
    bDetail = 1;
    nColumnCount = 0;
    nDebitColumnCount = 0;
    QStringList defaults = DefaultParameters();
    // Without a template the local defaults stand in, so the reads below need no second path. With
    // one, the pointer leads to the template's own list, and a list of the wrong length is
    // replaced there as well; this also keeps the at() calls within bounds.
    QStringList *params = m_pTemplate ? &m_pTemplate->m_openParameters : &defaults;
    if (params->size() != kParameterCount)
        *params = DefaultParameters();
    sStartMonth = params->at(kZwSanLDocStartSlot);
    sEndMonth = params->at(kZwSanLDocEndSlot);
    sSubjectCode = params->at(kZwSanLDocCodeSlot);
    nLayoutChoice = ZwSanLDocReadNumber(params->at(kLayoutSlot));
    bDetail = ZwSanLDocReadNumber(params->at(kDetailSlot));
    bUnpostedOrOther = ZwSanLDocReadNumber(params->at(kZwSanLDocUnpostedSlot));
    bOwnBook = ZwSanLDocReadNumber(params->at(kZwSanLDocOwnBookSlot));
    sAccountName.clear();
    bMultiColumn = ZwSanLDocReadNumber(params->at(kMultiSlot));
    bHideEmptyColumns = ZwSanLDocReadNumber(params->at(kHideSlot));
}

// Writes the current conditions back in slot order. InitParameters reads them from the same
// places, so a new setting has to be added in both methods, in the enum and in the defaults.
void CZwSanLDoc::StoreParameters() {
    if (!m_pTemplate)
        return;
    QStringList &params = m_pTemplate->m_openParameters;
    if (params.size() != kParameterCount)
        params = DefaultParameters();
    params[kZwSanLDocStartSlot] = sStartMonth;
    params[kZwSanLDocEndSlot] = sEndMonth;
    params[kZwSanLDocCodeSlot] = sSubjectCode;
    params[kLayoutSlot] = QString::number(nLayoutChoice);
    params[kDetailSlot] = QString::number(bDetail);
    params[kZwSanLDocUnpostedSlot] = QString::number(bUnpostedOrOther);
    params[kZwSanLDocOwnBookSlot] = QString::number(bOwnBook);
    params[kMultiSlot] = QString::number(bMultiColumn);
    params[kHideSlot] = QString::number(bHideEmptyColumns);
}

// Takes start month, end month and code from a caller. Nothing is changed unless all three pass,
// so a refused call leaves the previous conditions whole. The template's saved texts are not
// touched here.
bool CZwSanLDoc::TakeParameters(QStringList parameters) {
    if (parameters.size() != 3)
        return false;
    // The months are compared as text, which follows the calendar only for two-digit months: "09"
    // to "10" is accepted, "10" to "09" refused.
    const QString &start = parameters[0], &end = parameters[1], &code = parameters[2];
    // A code with a control character names no subject (and a NUL would cut the statements).
    if (start > end || start < QStringLiteral("01") || end > QStringLiteral("12") ||
        code.trimmed().isEmpty() || HasControlCharacter(code))
        return false;
    sStartMonth = start;
    sEndMonth = end;
    sSubjectCode = code.trimmed();
    return true;
}

bool CZwSanLDoc::AskConditions(int /*openMode*/) {
    // With no dialog registered the present conditions count as accepted, so the book can be
    // opened without asking.
    if (!FindHook<ConditionAsker>())
        return true;
    // The dialog works on a copy. On cancel the method returns before anything is copied back, so
    // neither the members nor the saved texts change.
    CBookConditions c;
    c.nModuleNo = m_nModuleNo;
    c.sStartMonth = sStartMonth;
    c.sEndMonth = sEndMonth;
    c.sSubjectCode = sSubjectCode;
    c.bUnpostedOrOther = bUnpostedOrOther != 0;
    c.bOwnBook = bOwnBook != 0;
    c.bMultiColumn = bMultiColumn != 0;
    c.bHideEmptyColumns = bHideEmptyColumns != 0;
    // Year and both months run together: 2024 with months 01 to 03 gives "20240103".
    c.sQueryTime = sYearText + sStartMonth + sEndMonth;
    if (!(*FindHook<ConditionAsker>())(m_pDatabase, c))
        return false;
    sStartMonth = c.sStartMonth;
    sEndMonth = c.sEndMonth;
    sSubjectCode = c.sSubjectCode.trimmed();
    bUnpostedOrOther = c.bUnpostedOrOther ? 1 : 0;
    bOwnBook = c.bOwnBook ? 1 : 0;
    bMultiColumn = c.bMultiColumn ? 1 : 0;
    bHideEmptyColumns = c.bHideEmptyColumns ? 1 : 0;
    StoreParameters();
    return true;
}

void CZwSanLDoc::OnCloseDocument() {
    // The template's saved texts always belong to form 0, whatever layout the book ended in.
    m_formItem.nForm = 0;
    CTqDoc::OnCloseDocument();
}

void CZwSanLDoc::LoadYearState() {
    // The closed month is the year file's own; the next year's file is found beside it.
    bool nextYearFile = false;
    if (m_pLogin && m_pLogin->IsOpen()) {
        // A year already set is kept; only 0 is replaced by the login's year.
        if (m_nYear == 0)
            m_nYear = m_pLogin->GetYear();
        const QString next = m_pLogin->GetAdjacentYearFilePath(false);
        nextYearFile = !next.isEmpty() && QFile::exists(next);
    }
    int closed = 0;
    // Only the accounting module reads the closed month. In the other one it stays 0, and the next
    // year's file alone decides whether the year counts as carried.
    if (IsAccounting() && m_pDatabase && m_pDatabase->IsOpen()) {
        platform::Recordset rs(m_pDatabase);
        rs.Open(QStringLiteral("Select MM From SYSTAB"));
        closed = rs.IsEOF() ? 0 : rs.GetText(0).trimmed().toInt();
    }
    // Either sign is enough: a file for the next year exists, or month 12 is closed. The fill
    // methods add the carry row only when this flag is set.
    m_bYearCarried = nextYearFile || closed == 12;
}

// ---- the form definition ----------------------------------------------------------------------

void CZwSanLDoc::LoadFormDefinition() {
    // The base class loads the definition first and the book's title is put over it afterwards; in
    // the reverse order the loaded name could replace the title.
    CTqDoc::LoadFormDefinition();
    ApplyTitle();
}

void CZwSanLDoc::InitDefinitionHeader(CFormDefinition &def) {
    DefineFormDefaults(def);
}

void CZwSanLDoc::BuildDefaultColumns(CFormDefinition &def) {
    DefineColumns(def, FormNumber(), IsAccounting());
    NormaliseColumns(def);
}

int CZwSanLDoc::GetColumnVisibility(CFormDefinition &def, int column) {
    // The remainder drops the 100 that marks a shown column, so 104 and 4 ask about the same data
    // code.
    return ColumnVisibility(def.m_columns.value(column).nType % 100, FormNumber(), IsAccounting());
}

void CZwSanLDoc::BuildDefaultHeadNotes(CFormDefinition &def) {
    DefineHeadNotes(def, FormNumber());
}

void CZwSanLDoc::BuildDefaultHeaderBlocks(CFormDefinition &def) {
    BuildHeaderBlocks(*this, def, FormNumber());
}

void CZwSanLDoc::AdjustDefinition(CFormDefinition &def) {
    // What follows changes the definition in memory only: it is stored without the columns of
    // one parent and with the year placeholder.
    if (FormNumber() == kMultiColumnForm && !aColumnNames.isEmpty()) {
        // Adds one column for each collected name. The names, widths and debit count must
        // therefore already be final, which is why LoadBook collects and thins them out before it
        // loads the definition.
        AddMultiColumns(*this, def, aColumnNames, aColumnWidths, nDebitColumnCount);
        // The added columns make the earlier display lists stale, so they are rebuilt from the
        // columns marked as shown (type 100 or more). AddCells finds its columns through
        // m_dataIndexes and sizes its loop by m_nDisplayCols, so these must agree with the
        // definition.
        m_displayWidths.clear();
        m_dataIndexes.clear();
        for (int i = 0; i < def.m_columns.size(); ++i)
            if (def.m_columns[i].nType >= 100) {
                m_displayWidths.append(def.m_columns[i].nFact / 100);
                m_dataIndexes.append(i);
            }
        m_nDisplayCols = int(m_dataIndexes.size());
    }
    // With no year known the placeholder is left standing.
    if (m_nYear > 0)
        ReplaceYearPlaceholder(def, m_nYear);
}

void CZwSanLDoc::ApplyTitle() {
    if (!m_strTitle.isEmpty())
        m_definition.sFna = m_strTitle;
}

// Does nothing when the form is already current. With load false only the number changes, and the
// caller must load the definition later; PrepareBook does this for the multi-column form, whose
// columns LoadBook has yet to collect.
void CZwSanLDoc::SetForm(int form, bool load) {
    if (form == m_formItem.nForm)
        return;
    m_formItem.nForm = form;
    if (load)
        LoadFormDefinition();
}

// ---- preparing and loading --------------------------------------------------------------------

void CZwSanLDoc::PrepareBook() {
    sAccountName.clear();
    const QString table = SubjectTable();
    QString kind, aux;
    bool exists = false;
    if (!HasWildcards(sSubjectCode)) {
        if (m_pDatabase) {
            QStringList names;
            const QStringList parts = sSubjectCode.split(QLatin1Char('-'));
            platform::Recordset rs(m_pDatabase);
            for (int i = 0; i < parts.size(); ++i) {
                // Looks up each level of the code in turn: "1001-01-02" asks for "1001", "1001-01"
                // and "1001-01-02". A level that is not found adds an empty name. The names are
                // joined with "/" only if the full code itself exists; otherwise the account name
                // stays empty.
                rs.Open(QStringLiteral("Select NA From ") + table + QStringLiteral(" Where KNO=?"),
                        {QStringList(parts.mid(0, i + 1)).join(QLatin1Char('-'))});
                names << (rs.IsEOF() ? QString() : rs.GetText(0).trimmed());
                rs.Close();
            }
            rs.Open(QStringLiteral("Select FZ,FZN From ") + table + QStringLiteral(" Where KNO=?"),
                    {sSubjectCode});
            exists = !rs.IsEOF();
            if (exists) {
                kind = rs.GetText(0).trimmed();
                aux = rs.GetText(1).trimmed();
                sAccountName = names.join(QLatin1Char('/'));
            }
            rs.Close();
            const platform::SqlCondition own = platform::CodeAndBelow(QStringLiteral("KNO"), sSubjectCode);
            rs.Open(QStringLiteral("Select Count(*) From ") + table + QStringLiteral(" Where ") + own.text,
                    own.values);
            // The count includes the subject itself, so two or more means that at least one
            // account lies below it.
            bSeveralSubjects = !rs.IsEOF() && rs.GetText(0).toInt() >= 2 ? 1 : 0;
            rs.Close();
        } else {
            bSeveralSubjects = 0;
        }
    } else {
        bSeveralSubjects = 1;
    }
    sPeriodText = sStartMonth != sEndMonth
                      ? sYearText + QStringLiteral(" 年 ") + sStartMonth + QStringLiteral(" 月至 ") +
                            sEndMonth + QStringLiteral(" 月")
                      : sYearText + QStringLiteral(" 年 ") + sStartMonth + QStringLiteral(" 月");
    sAuxText.clear();
    // Also the form for a code that names no existing subject.
    int form = kThreeColumnForm;
    if (bSeveralSubjects) {
        form = bMultiColumn ? kMultiColumnForm : kThreeColumnForm;
    } else if (exists) {
        form = ZwSanLDocReadNumber(kind);
        // A multi-column kind read from a leaf has no columns to show: its amounts are a
        // three-column book.
        if (form == kMultiColumnForm)
            form = kThreeColumnForm;
        // For form 1 the auxiliary field is itself the text to show. For form 2 it is a key into
        // Wbt, whose name is shown, or nothing when the key is not found.
        if (form == 1) {
            sAuxText = aux;
        } else if (form == 2 && m_pDatabase) {
            platform::Recordset rs(m_pDatabase);
            rs.Open(QStringLiteral("Select NA From Wbt Where WNO=?"), {aux});
            sAuxText = rs.IsEOF() ? QString() : rs.GetText(0).trimmed();
        }
    }
    // Set before SetForm, because loading a definition applies the title.
    m_strTitle = BookTitle(m_nModuleNo, form, sSubjectCode);
    if (form != m_formItem.nForm) {
        // Columns collected for an earlier subject must not reach AdjustDefinition under the new
        // form; LoadBook collects them afresh.
        aColumnNames.clear();
        aColumnCodes.clear();
        aColumnWidths.clear();
        SetForm(form, form != kMultiColumnForm);
    }
    // Needed even after SetForm, which loads nothing when the form is unchanged or is the
    // multi-column one, while the title may have changed with the code.
    ApplyTitle();
    // Choice 0 decides by the subject: detail lines for a single account or a multi-column book,
    // monthly rows for several subjects in three columns. Choice 1 forces detail and any other
    // value forces monthly rows.
    if (nLayoutChoice == 0)
        bDetail = form == kMultiColumnForm || bSeveralSubjects == 0 ? 1 : 0;
    else
        bDetail = nLayoutChoice == 1 ? 1 : 0;
}

// Reads the records for the current form and fills the grid. Returns the number of rows filled,
// including a carry row but not the blank row added to an empty grid; without a database it
// returns 0.
int CZwSanLDoc::LoadBook() {
    nColumnCount = 0;
    nDebitColumnCount = 0;
    LoadYearState();
    int result = 0;
    const bool accounting = IsAccounting();
    if (!m_pDatabase) {
        m_rows.clear();
        m_rowFlags.clear();
    } else if (FormNumber() == kMultiColumnForm) {
        aColumnCodes.clear();
        aColumnNames.clear();
        aColumnWidths.clear();
        const int moduleFlag = accounting ? 1 : 0;
        nDebitColumnCount = CollectMultiColumns(moduleFlag, sSubjectCode, aColumnCodes, aColumnNames,
                                                aColumnWidths, *m_pDatabase);
        nColumnCount = int(aColumnCodes.size());
        QList<CMultiColumnRowRecord> records;
        LoadMultiColumnRows(moduleFlag, bUnpostedOrOther != 0, bOwnBook != 0, sSubjectCode, aColumnCodes,
                            nDebitColumnCount, sStartMonth, sEndMonth, records, *m_pDatabase, bDetail == 0);
        if (bHideEmptyColumns && nColumnCount > 0) {
            // Runs from the last column to the first, so a removal does not shift the columns
            // still to be checked. A column stays if any row has a non-zero amount in it.
            for (int c = nColumnCount - 1; c >= 0; --c) {
                bool used = false;
                for (const CMultiColumnRowRecord &r : records)
                    used = used || !r.aAmounts.value(c).IsZero();
                if (used)
                    continue;
                // Codes, names, widths and the amounts in each record are parallel lists, so the
                // same index is removed from all of them; missing one would put amounts under the
                // wrong heading.
                aColumnCodes.removeAt(c);
                aColumnNames.removeAt(c);
                aColumnWidths.removeAt(c);
                for (CMultiColumnRowRecord &r : records)
                    if (c < r.aAmounts.size())
                        r.aAmounts.removeAt(c);
                // Debit columns come first, so only a removal among them lowers their count. With
                // 3 debit columns, dropping column 1 leaves 2, while dropping column 4 leaves 3.
                if (c < nDebitColumnCount)
                    --nDebitColumnCount;
            }
            nColumnCount = int(aColumnCodes.size());
        }
        // Loaded only now, when the final columns are known. It must precede the fill, which lays
        // out its cells by the definition's display lists.
        LoadFormDefinition();
        result = FillMultiColumnRows(int(records.size()), records);
    } else if (FormNumber() == kThreeColumnForm) {
        const CBookLineRecord context(LineTable());
        QList<CBookLineRecord> records;
        if (bDetail)
            context.LoadDetailRows(bUnpostedOrOther != 0, bOwnBook != 0, sSubjectCode, sStartMonth, sEndMonth,
                                   records, *m_pDatabase);
        else
            context.LoadMonthlyRows(bUnpostedOrOther != 0, bOwnBook != 0, sSubjectCode, sStartMonth,
                                    sEndMonth, records, *m_pDatabase);
        result = FillAmountRows(records);
    } else {
        QList<CQtyBookLineRecord> records;
        CQtyBookLineRecord::LoadQuantityRows(bUnpostedOrOther != 0, bOwnBook != 0, sSubjectCode, sStartMonth,
                                             sEndMonth, records, *m_pDatabase, LineTable());
        result = FillQuantityRows(records);
    }
    // Keeps at least one row in the grid when there is no database or no record.
    if (m_rows.isEmpty())
        AddBlankRow();
    ComputeColumnFormulas();
    ScaleNumberColumns();
    return result;
}

void CZwSanLDoc::LoadRows() {
    // The subject may come from the conditions kept from the last time or from another window:
    // a control character in it names no subject, and a NUL would cut the book's statements
    // short (SQLite's "unrecognized token").
    if (HasControlCharacter(sSubjectCode)) {
        platform::ReportError(QStringLiteral("科目代码中含有控制字符，不是一个科目，账簿不能查询！"));
        m_rows.clear();
        AddBlankRow();
        return;
    }
    // The first call settles the form and detail flag by which the second picks its query.
    PrepareBook();
    LoadBook();
}

// ---- filling the grid -------------------------------------------------------------------------

void CZwSanLDoc::AddCells(const QString &year, const QString &month, const QString &day,
                          const QString &voucher, const std::function<QString(int code)> &cellOf) {
    QStringList row;
    QString flags;
    MakeBlankRow(row, flags);
    // The two cells behind the displayed ones carry the joined date and the voucher number. They
    // are written only if the blank row was made with room for them.
    if (row.size() >= m_nDisplayCols + 2) {
        row[m_nDisplayCols] = year + month + day;
        row[m_nDisplayCols + 1] = voucher;
    }
    for (int c = 0; c < m_nDisplayCols; ++c) {
        const int code = m_definition.m_columns.value(m_dataIndexes.value(c)).nType % 100;
        switch (code) {
        case kYear:
            row[c] = year;
            break;
        case kMonth:
            row[c] = month;
            break;
        case kDay:
            row[c] = day;
            break;
        case kVoucherNo:
            row[c] = voucher;
            break;
        default:
            row[c] = cellOf(code);
        }
    }
    m_rows.append(row);
    m_rowFlags.append(flags);
}

// Empties the grid and, when the year is carried and a balance is left, appends the carry row to
// the caller's records. It returns false when there is nothing to fill. The carry record has no
// voucher number, so HidesBalance blanks its balance cells.
template <class Record> bool CZwSanLDoc::StartFill(QList<Record> &records, bool balanceLeft) {
    m_rows.clear();
    m_rowFlags.clear();
    if (records.isEmpty())
        return false;
    if (m_bYearCarried && balanceLeft) {
        Record carry;
        books::SplitDate(FormatBusinessMonthDate(m_pDatabase, 12, true), carry.sYear, carry.sMonth,
                         carry.sDay);
        carry.sSummary = kCarryCaption;
        records.append(carry);
    }
    return true;
}

int CZwSanLDoc::FillAmountRows(QList<CBookLineRecord> &records) {
    // The balance is tested before the call because StartFill may append a record, and last()
    // needs a list that is not empty.
    if (!StartFill(records, !records.isEmpty() && !records.last().balance.IsZero()))
        return 0;
    for (const CBookLineRecord &r : records) {
        const bool hide = HidesBalance(r.sVoucherNo, r.sSummary);
        AddCells(r.sYear, r.sMonth, r.sDay, r.sVoucherNo, [&](int code) -> QString {
            switch (code) {
            case kSummary:
                return r.sSummary;
            case kOperator:
                return r.sOperator;
            case kDebit:
                return AmountText(r.debit);
            case kCredit:
                return AmountText(r.credit);
            case kDirection:
                return hide ? QString() : ZwSanLDocDirectionText(r.balance);
            case kBalance:
                return hide ? QString() : AmountText(r.balance.Abs());
            default:
                return QString();
            }
        });
    }
    return int(records.size());
}

int CZwSanLDoc::FillQuantityRows(QList<CQtyBookLineRecord> &records) {
    // A remaining quantity is enough to carry forward, even when the amount has come to zero.
    const bool balanceLeft =
        !records.isEmpty() && !(records.last().balanceAmount.IsZero() && records.last().balanceQty.IsZero());
    if (!StartFill(records, balanceLeft))
        return 0;
    for (const CQtyBookLineRecord &r : records) {
        const bool hide = HidesBalance(r.sVoucherNo, r.sSummary);
        AddCells(r.sYear, r.sMonth, r.sDay, r.sVoucherNo, [&](int code) -> QString {
            switch (code) {
            case kSummary:
                return r.sSummary;
            case kOperator:
                return r.sOperator;
            case kDebitQty:
                return QuantityText(r.debitQty);
            case kDebitPrice:
                return books::UnitPriceText(r.debitAmount, r.debitQty, 2);
            case kDebit:
                return AmountText(r.debitAmount);
            case kCreditQty:
                return QuantityText(r.creditQty);
            case kCreditPrice:
                return books::UnitPriceText(r.creditAmount, r.creditQty, 0);
            case kCredit:
                return AmountText(r.creditAmount);
            case kDirection:
                // The direction follows the amount, not the quantity, and the quantity is shown
                // without its sign. An amount of zero with 5 units left reads "平" beside a
                // quantity of 5.
                return hide ? QString() : ZwSanLDocDirectionText(r.balanceAmount);
            case kBalanceQty:
                return hide ? QString() : QuantityText(r.balanceQty.Abs());
            case kBalancePrice:
                return hide ? QString() : books::UnitPriceText(r.balanceAmount, r.balanceQty, 0);
            case kBalance:
                return hide ? QString() : AmountText(r.balanceAmount.Abs());
            default:
                return QString();
            }
        });
    }
    return int(records.size());
}

int CZwSanLDoc::FillMultiColumnRows(int count, QList<CMultiColumnRowRecord> &records) {
    m_rows.clear();
    m_rowFlags.clear();
    if (count < 1 || records.isEmpty())
        return 0;
    bool anyAmount = false;
    // Here the carry row depends on the column amounts of the last record, not on its balance.
    for (const Amount &a : records.last().aAmounts)
        anyAmount = anyAmount || !a.IsZero();
    if (m_bYearCarried && anyAmount) {
        CMultiColumnRowRecord carry;
        // Gives the carry record as many amounts as the other rows have, so the records stay
        // uniform.
        carry.SetColumnCount(int(records.first().aAmounts.size()));
        books::SplitDate(FormatBusinessMonthDate(m_pDatabase, 12, true), carry.sYear, carry.sMonth,
                         carry.sDay);
        carry.sSummary = kCarryCaption;
        records.append(carry);
    }
    for (const CMultiColumnRowRecord &r : records) {
        const bool hide = HidesBalance(r.sVoucherNo, r.sSummary);
        // Starts again at 0 for each row. All added columns share one code, so the counter tells
        // them apart: the first such cell takes amount 0, the next amount 1. The displayed order
        // must therefore match the order of the collected columns.
        int column = 0;
        AddCells(r.sYear, r.sMonth, r.sDay, r.sVoucherNo, [&](int code) -> QString {
            switch (code) {
            case kMultiColumn:
                return AmountText(r.aAmounts.value(column++));
            case kSummary:
                return r.sSummary;
            case kDirection:
                return hide ? QString() : ZwSanLDocDirectionText(r.balance);
            case kBalance:
                return hide ? QString() : AmountText(r.balance.Abs());
            default:
                return QString();
            }
        });
    }
    return int(m_rows.size());
}
