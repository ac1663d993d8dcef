// The voucher document; see the header.
#include "accounting/VoucherDoc.h"

#include "accounting/GeneratedLines.h"
#include "app/Money.h"

#include "accounting/EntryTypeRecord.h"
#include "accounting/GeneratedLines.h"
#include "accounting/VoucherClasses.h"
#include "accounting/VoucherList.h"
#include "accounting/VoucherSourceLinks.h"
#include "accounting/ZwSubt.h"
#include "app/AmountText.h"
#include "app/BusinessMonths.h"
#include "app/DataAccess.h"
#include "app/DateText.h"
#include "app/FrameworkApp.h"
#include "app/LogTask.h"
#include "app/LoginSession.h"
#include "app/Money.h"
#include "app/ShownRow.h"
#include "app/StorableValues.h"
#include "forms/FormDataType.h"
#include "forms/TqDocTemplate.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"

#include <QDate>
#include <QScopeGuard>
#include <cmath>
#include <optional>
#include <utility>

using platform::Database;

namespace {

constexpr int kVoucherDocModule = 1;
constexpr int kLogVoucher = 5; // "记账凭证操作"
const QString kCannotSave = QStringLiteral("\n\n不能存盘！");
const QString kSaveFailed = QStringLiteral("存盘失败！");

struct VoucherDocDefaultColumn {
    int type, fact, less, more;
    const char16_t *descriptor;
    bool auxiliary; // only in form 1
};
const VoucherDocDefaultColumn kVoucherDocColumns[] = {
    {1, 3040, 0, 0, u"摘      要/MDBSTRING/LEFT", false},
    {2, 3025, 0, 0, u"会计科目/CLASSNOSTRING/LEFT", false},
    {3, 3050, 0, 0, u"科目名称/MDBSTRING/LEFT", false},
    {10, 1014, 0, 4, u"外币或数量/NUMBER/RIGHT", true},
    {14, 1014, 2, 4, u"汇率或单价/NUMBER/RIGHT", true},
    {20, 1214, 2, 2, u"借方金额/NUMBER/RIGHT", false},
    {22, 1214, 2, 2, u"贷方金额/NUMBER/RIGHT", false},
};

struct VoucherDocDefaultNote {
    const char16_t *note;
    int isTail, colPecent, isUse, isSystem;
    const char16_t *words;
};
const VoucherDocDefaultNote kVoucherDocNotes[] = {
    {u"制证年", 0, 439, 1, 1, u"用户录入"},   {u"制证年后缀", 0, 44, 1, 0, u"年"},
    {u"制证月", 0, 247, 1, 1, u"用户录入"},   {u"制证月后缀", 0, 50, 1, 0, u"月"},
    {u"制证日", 0, 253, 1, 1, u"用户录入"},   {u"制证日后缀", 0, 56, 1, 0, u"日"},
    {u"凭证号前导", 0, 59, 1, 0, u"第"},      {u"凭证号", 0, 462, 1, 1, u"用户录入"},
    {u"凭证号后缀", 0, 68, 1, 0, u"号"},      {u"附件数前导", 0, 85, 1, 0, u"附件："},
    {u"附件数", 0, 491, 1, 1, u"用户录入"},   {u"附件数后缀", 0, 97, 1, 0, u"张"},
    {u"主管前导", 1, 0, 1, 0, u"会计主管："}, {u"主管名", 1, 10, 1, 0, u"系统生成"},
    {u"记账员前导", 1, 20, 1, 0, u"记账："},  {u"记账员", 1, 28, 1, 0, u""},
    {u"出纳员前导", 1, 40, 1, 0, u"出纳："},  {u"出纳员", 1, 48, 1, 0, u""},
    {u"复核员前导", 1, 60, 1, 0, u"复核："},  {u"复核员", 1, 68, 1, 0, u""},
    {u"制证员前导", 1, 80, 1, 0, u"制证："},  {u"制证员", 1, 88, 1, 0, u""},
    {u"主体名", 0, 0, 0, 0, u"系统生成"},
};

QString TwoDigits(int n) {
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

// Lines saved and stored are the same when their texts and direction are equal and the amount
// and quantity are equal as stored.
bool SameLine(const CVoucherLineRecord &stored, const CVoucherLineRecord &line) {
    const auto trimmedRight = [](const QString &s) {
        int n = int(s.size());
        while (n > 0 && s.at(n - 1).isSpace())
            --n;
        return s.left(n);
    };
    return trimmedRight(stored.MRY) == trimmedRight(line.MRY) && stored.KNO.trimmed() == line.KNO.trimmed() &&
           stored.F == line.F && stored.MY == line.MY && stored.NU == line.NU;
}

// The side and amount of a line from its debit and credit cells: a debit wins, then a credit; a
// line with only a quantity is a debit. False (side 0) for a line with neither: amounts that
// round to no cent and quantities that round to no ten-thousandth count as none, since the
// store would keep nothing of them.
bool TakeSide(CVoucherLineRecord &line, double debit, double credit) {
    if (!Amount::FromDouble(debit).IsZero()) {
        line.F = 1;
        line.MY = Amount::FromDouble(debit);
    } else {
        line.MY = Amount::FromDouble(credit);
        line.F = !Amount::FromDouble(credit).IsZero() ? -1 : (line.NU.IsZero() ? 0 : 1);
    }
    return line.F != 0;
}

} // namespace

CTqzwpzDoc::CTqzwpzDoc() = default;
CTqzwpzDoc::~CTqzwpzDoc() = default;

QStringList &CTqzwpzDoc::OpenParameters() {
    return m_pTemplate ? m_pTemplate->m_openParameters : m_localParameters;
}

QString CTqzwpzDoc::CurrentOperator() const {
    return m_pLogin ? m_pLogin->GetOperatorNo() : QString();
}

QString CTqzwpzDoc::OperatorText(const QString &opno) {
    if (opno.isEmpty() || !m_pDatabase)
        return QString();
    platform::Recordset rs(m_pDatabase);
    rs.Open(QStringLiteral("Select NA From OPR Where OPNO=?"), {opno});
    if (rs.IsEOF())
        return QString();
    return rs.GetText(0).trimmed() + QLatin1Char('(') + opno + QLatin1Char(')');
}

// --- Information list ---

void CTqzwpzDoc::ResetInfo() {
    m_infoMessages.clear();
    m_strInfoHeading.clear();
    if (m_pInfoList)
        m_pInfoList->ResetContent();
}

void CTqzwpzDoc::AddInfo(const QString &text) {
    if (!m_strInfoHeading.isEmpty()) {
        const QString heading = std::exchange(m_strInfoHeading, QString());
        AddInfo(heading);
    }
    m_infoMessages.append(text);
    if (m_pInfoList)
        m_pInfoList->AddString(text);
}

bool CTqzwpzDoc::Refuse(const QString &text) {
    AddInfo(text.section(QLatin1Char('\n'), 0, 0));
    AddInfo(kSaveFailed);
    platform::ShowMessage(text, platform::MB_OK | platform::MB_ICONWARNING);
    return false;
}

bool CTqzwpzDoc::RefuseWrite(const QString &text) {
    Refuse(text);
    // The save's refusal leaves its line, as the outcome on the voucher the window holds.
    platform::ReportWriteOutcome(
        {VoucherRows(), {m_saved.TT + QLatin1Char('_') + m_saved.CER}, platform::RefusalLine(text)});
    return false;
}

// --- Form definition ---

QString CTqzwpzDoc::FirstListMonth() {
    // The latest month with a voucher, in a file without vouchers the first open month: the
    // calendar's month is often one with nothing in it yet, or outside the file's year.
    if (!m_pDatabase || !m_pDatabase->IsOpen())
        return TwoDigits(QDate::currentDate().month());
    const QString latest =
        QueryStringValue(*m_pDatabase, QStringLiteral("Select Max(TT) From CerDir")).trimmed();
    if (!latest.isEmpty())
        return latest;
    const int closed =
        QueryIntValue(*m_pDatabase, QStringLiteral("Select iif(Count(*)>0,Max(MM),0) From SysTab"));
    return TwoDigits(std::min(closed + 1, 12));
}

void CTqzwpzDoc::InitParameters() {
    m_nExtraCells = 3;
    QStringList &params = OpenParameters();
    if (params.size() == kParameterCount)
        return;
    const QDate today = QDate::currentDate();
    const int year = m_pLogin ? m_pLogin->GetYear() : today.year();
    // The list's month is chosen when the list first opens (FirstListMonth): parameters made
    // for a new voucher before any voucher exists must not fix it.
    params = QStringList{kListMonthUnchosen,
                         QStringLiteral("0001"),
                         TodayInYear(year, today),
                         QStringLiteral("0"),
                         QStringLiteral("0"),
                         QString(),
                         QString(),
                         QString(),
                         QString(),
                         QStringLiteral("0"),
                         QStringLiteral("0"),
                         QString(),
                         QStringLiteral("1"),
                         QStringLiteral("1")};
}

void CTqzwpzDoc::InitDefinitionHeader(CFormDefinition &def) {
    def.sFna = QStringLiteral("记账凭证");
    def.nOpen = 0;
    def.nTopNum = 1;
}

void CTqzwpzDoc::BuildDefaultColumns(CFormDefinition &def) {
    def.m_columns.clear();
    for (const VoucherDocDefaultColumn &c : kVoucherDocColumns) {
        if (c.auxiliary && def.nForm != 1)
            continue;
        CFormColumn column;
        column.Set(c.type, c.fact, c.less, c.more, QString::fromUtf16(c.descriptor));
        def.m_columns.append(column);
    }
    NormaliseColumns(def);
}

int CTqzwpzDoc::GetColumnVisibility(CFormDefinition &def, int column) {
    switch (def.m_columns.value(column).nType % 100) {
    case kSummary:
    case kSubject:
    case kDebit:
    case kCredit:
        return 1;
    case kQuantity:
    case kRate:
        return def.nForm == 1 ? 1 : 0;
    default:
        return 2;
    }
}

void CTqzwpzDoc::BuildDefaultHeadNotes(CFormDefinition &def) {
    def.m_headNotes.clear();
    for (const VoucherDocDefaultNote &n : kVoucherDocNotes) {
        CFormHeadNote note;
        note.Set(n.isTail, 0, n.colPecent, n.isUse, n.isSystem, QString::fromUtf16(n.note),
                 QString::fromUtf16(n.words));
        def.m_headNotes.append(note);
    }
}

void CTqzwpzDoc::SwitchForm(int form) {
    m_formItem.nForm = form;
    m_definition.nForm = form;
    LoadFormDefinition();
}

// --- Conditions and loading ---

bool CTqzwpzDoc::IsReadOnly() {
    // Rights are whole codes for every operator; a browsing document only shows.
    if (!(m_pLogin && m_pLogin->HasRight(ModuleRightCode(kVoucherDocModule, QStringLiteral("16")))))
        return true;
    if (m_bBrowse)
        return true;
    if (!m_current.OPN.isEmpty())
        return true;
    return m_current.OPP != CurrentOperator();
}

QString CTqzwpzDoc::ReadOnlyReason() {
    if (!(m_pLogin && m_pLogin->HasRight(ModuleRightCode(kVoucherDocModule, QStringLiteral("16")))))
        return QStringLiteral("您无记账凭证制作权，只能查看");
    if (!m_current.OPN.isEmpty())
        return QStringLiteral("该凭证已复核登账，只能查看");
    if (m_bBrowse)
        return QStringLiteral("逐张浏览的凭证只能查看");
    if (m_current.OPP != CurrentOperator())
        return QStringLiteral("该凭证由其他操作员制作，只能查看");
    return QString();
}

bool CTqzwpzDoc::TakeParameters(QStringList parameters) {
    m_nBrowsePosition = -1;
    m_selection.clear();
    if (parameters.size() != 1 || !m_pDatabase)
        return false;
    const QString &key = parameters.first();
    return CVoucherRecord::Load(key.left(2), key.mid(3), m_current, *m_pDatabase);
}

bool CTqzwpzDoc::LoadSelectionEntry(const QString &entry, CVoucherRecord &out) {
    return m_pDatabase && CVoucherRecord::Load(entry.left(2), entry.mid(3, 4), out, *m_pDatabase);
}

bool CTqzwpzDoc::AskConditions(int openMode) {
    if (openMode == 0) {
        if (m_pLogin && m_pLogin->HasRight(ModuleRightCode(kVoucherDocModule, QStringLiteral("16"))))
            return true;
        platform::ShowMessage(QStringLiteral("您无记账凭证制作权！"),
                              platform::MB_OK | platform::MB_ICONERROR);
        return false;
    }
    m_nBrowsePosition = -1;
    m_selection.clear();
    if (!FindHook<VoucherListRunner>()) {
        platform::ShowMessage(QStringLiteral("本版本未提供此功能！"),
                              platform::MB_OK | platform::MB_ICONINFORMATION);
        return false;
    }
    if (QStringList &params = OpenParameters(); !params.isEmpty() && params.first() == kListMonthUnchosen)
        params.first() = FirstListMonth();
    bool browse = false;
    if (!(*FindHook<VoucherListRunner>())(*this, browse))
        return false;
    const QString chosen = OpenParameters().value(8);
    const int n = int(chosen.size()) / 7;
    for (int i = 0; i < n; ++i)
        m_selection.append(chosen.mid(i * 7, 7));
    if (n == 0)
        return false;
    if (browse) {
        m_bBrowse = true;
        m_nBrowsePosition = n - 1;
    } else if (n > 1) {
        // Every further chosen voucher opens in a document of its own; this one shows the last.
        CFormDataType *module = FindModule(kVoucherDocModule);
        for (int i = 0; module && i < n - 1; ++i)
            module->OpenFormWithParameter(kFlag, 0, m_selection.at(i));
    }
    return LoadSelectionEntry(m_selection.at(n - 1), m_current);
}

void CTqzwpzDoc::InitNewRows() {
    AddBlankRow();
    const int year = m_pLogin ? m_pLogin->GetYear() : QDate::currentDate().year();
    if (m_pDatabase)
        m_current.InitNew(*m_pDatabase, OpenParameters().value(11), CurrentOperator(), year);
    UpdateHeadFootCells(1);
    m_strMakerText = OperatorText(m_current.OPP);
    m_strReviewerText.clear();
}

void CTqzwpzDoc::LoadRows() {
    // The rows and the head show the voucher as read here, and a save replaces it only while it is
    // still stored so.
    m_storedForm = ReadStoredForm(m_current.TT, m_current.CER);
    if (m_storedForm.found)
        m_current = m_storedForm.header;
    m_saved = m_current;
    m_strMakerText = OperatorText(m_current.OPP);
    m_strReviewerText = OperatorText(m_current.OPN);
    FillRowsFromVoucher();
    if (HasQuantityOrCurrencyRow() && m_formItem.nForm != 1) {
        SwitchForm(1);
        FillRowsFromVoucher();
    }
}

CTqzwpzDoc::SubjectInfo CTqzwpzDoc::LookupSubject(const QString &code, bool withName) {
    SubjectInfo info;
    if (!m_pDatabase || code.isEmpty())
        return info;
    CZwSubt subject(1);
    subject.Text(CZwSubt::KNO) = code;
    info.count = subject.LoadFirst(m_pDatabase, 1, true);
    if (info.count > 0)
        info.kind = subject.Text(CZwSubt::FZ).trimmed().isEmpty() ? QStringLiteral("0")
                                                                  : subject.Text(CZwSubt::FZ).trimmed();
    if (withName && info.count > 0) {
        QStringList codes, names;
        subject.Text(CZwSubt::KNO) = code;
        subject.GetFullName(m_pDatabase, info.fullName, codes, names);
    }
    return info;
}

CTqzwpzDoc::SubjectInfo CTqzwpzDoc::CountSubject(const QString &code) {
    SubjectInfo info;
    if (!m_pDatabase || code.isEmpty())
        return info;
    // The code and its descendants, by the shared code filter: one statement text for every code,
    // so it is prepared once per save however many lines it checks.
    const platform::SqlCondition tree = platform::CodeAndBelow(QStringLiteral("KNO"), code);
    platform::Recordset rs(m_pDatabase);
    rs.Open(QStringLiteral("Select Count(*),Max(iif(KNO=?,FZ,'')) From SUBT Where ") + tree.text,
            QVariantList{code} + tree.values);
    if (rs.IsEOF())
        return info;
    info.count = int(rs.GetLong(0));
    const QString kind = rs.GetText(1).trimmed();
    if (info.count > 0 && !kind.isEmpty())
        info.kind = kind;
    return info;
}

QString CTqzwpzDoc::NumberText(double value, int maxDecimals) {
    return FormatAmount(value, 0, 0, maxDecimals).remove(QLatin1Char(',')).trimmed();
}

void CTqzwpzDoc::SetCell(int row, int code, const QString &text) {
    const int column = FindDisplayedColumn(code);
    if (column >= 0 && row >= 0 && row < m_rows.size())
        m_rows[row][column] = text;
}

QString CTqzwpzDoc::CellText(int row, int code) const {
    const int column = FindDisplayedColumn(code);
    if (column < 0 || row < 0 || row >= m_rows.size())
        return QString();
    return m_rows[row].value(column);
}

QString CTqzwpzDoc::HiddenText(int row, HiddenCell which) const {
    if (row < 0 || row >= m_rows.size())
        return QString();
    return m_rows[row].value(m_nDisplayCols + which);
}

void CTqzwpzDoc::AppendLineRow(const CVoucherLineRecord &line, const QString &name, const QString &kind,
                               QChar mark, int quantityDecimals, int rateDecimals) {
    AddBlankRow();
    const int r = int(m_rows.size()) - 1;
    QStringList &row = m_rows[r];
    row[m_nDisplayCols + kHiddenKind] = kind;
    SetCell(r, kSummary, line.MRY);
    SetCell(r, kSubject, line.KNO);
    if (FindDisplayedColumn(kSubjectName) >= 0)
        SetCell(r, kSubjectName, name);
    row[m_nDisplayCols + kHiddenName] = name;
    const QString quantity = NumberText(line.NU.ToDouble(), quantityDecimals);
    row[m_nDisplayCols + kHiddenQuantity] = quantity;
    SetCell(r, kQuantity, quantity);
    SetCell(r, line.F >= 1 ? kDebit : kCredit, NumberText(line.MY.ToDouble(), 2));
    if (!line.NU.IsZero())
        SetCell(r, kRate, NumberText(line.MY.ToDouble() / line.NU.ToDouble(), rateDecimals));
    const int subjectColumn = FindDisplayedColumn(kSubject);
    if (subjectColumn >= 0 && subjectColumn < m_rowFlags[r].size())
        m_rowFlags[r][subjectColumn] = mark;
}

void CTqzwpzDoc::FillRowsFromVoucher() {
    UpdateHeadFootCells(1);
    m_rows.clear();
    m_rowFlags.clear();
    if (!m_pDatabase)
        return;
    for (const CVoucherLineRecord &line : m_storedForm.lines) {
        const SubjectInfo subject = LookupSubject(line.KNO.trimmed(), true);
        AppendLineRow(line, subject.fullName, subject.kind, QLatin1Char('0'), 4, 4);
        // A name shown in its column is not kept twice.
        if (FindDisplayedColumn(kSubjectName) >= 0)
            m_rows.last()[m_nDisplayCols + kHiddenName].clear();
    }
}

void CTqzwpzDoc::FillRowsFromLines(const CVoucherLineArray &lines, const QStringList &names,
                                   const QStringList &kinds, const QString &marks) {
    for (int i = 0; i < lines.size(); ++i) {
        const QString kind = kinds.value(i);
        // Rates keep the decimals the rate column shows, so a switch of the columns loses none.
        AppendLineRow(lines.at(i), names.value(i), kind.isEmpty() ? QStringLiteral("0") : kind,
                      i < marks.size() ? marks.at(i) : QLatin1Char('0'), 6, 6);
    }
}

void CTqzwpzDoc::GetRowLines(CVoucherLineArray &lines, QStringList &names, QStringList &kinds,
                             QString &marks) const {
    const bool quantityShown = FindDisplayedColumn(kQuantity) >= 0;
    const bool nameShown = FindDisplayedColumn(kSubjectName) >= 0;
    const int subjectColumn = FindDisplayedColumn(kSubject);
    for (int r = 0; r < m_rows.size(); ++r) {
        CVoucherLineRecord line;
        line.MRY = CellText(r, kSummary);
        line.KNO = CellText(r, kSubject);
        line.NU = Quantity::FromDouble(
            TextToDouble(quantityShown ? CellText(r, kQuantity) : HiddenText(r, kHiddenQuantity)));
        TakeSide(line, TextToDouble(CellText(r, kDebit)), TextToDouble(CellText(r, kCredit)));
        lines.append(line);
        names.append(nameShown ? CellText(r, kSubjectName) : HiddenText(r, kHiddenName));
        const QString kind = HiddenText(r, kHiddenKind);
        kinds.append(kind == QLatin1String("1") || kind == QLatin1String("2") ? kind : QStringLiteral("0"));
        const QString &flags = m_rowFlags.value(r);
        marks.append(subjectColumn >= 0 && subjectColumn < flags.size() ? flags.at(subjectColumn)
                                                                        : QLatin1Char('0'));
    }
}

bool CTqzwpzDoc::HasQuantityOrCurrencyRow() const {
    for (int r = 0; r < m_rows.size(); ++r) {
        const QString kind = HiddenText(r, kHiddenKind);
        if (kind == QLatin1String("1") || kind == QLatin1String("2"))
            return true;
    }
    return false;
}

bool CTqzwpzDoc::IsSubjectUnlinked(const QString &code) {
    if (code.isEmpty() || !m_pDatabase)
        return true;
    platform::Recordset rs(m_pDatabase);
    rs.Open(QStringLiteral("Select iif(Count(*)>0,max(OP),'') From Subt Where KNO=?"), {code});
    return rs.IsEOF() || rs.GetText(0).trimmed() <= QStringLiteral("0");
}

// --- Head cells and the date ---

QString CTqzwpzDoc::NormaliseDigits(const QString &text, int n) {
    long long value = ScanDecimal(text);
    if (value < 0)
        value = -value;
    if (value == 0)
        return QString();
    return QString::number(value).rightJustified(n, QLatin1Char('0')).right(n);
}

void CTqzwpzDoc::FillHeadFootCell(int noteIndex, QString &text, int context) {
    const QString note = m_definition.m_headNotes.value(noteIndex).sNote;
    // Only a date that never had its eight places (a new voucher's) is formed for showing; while
    // the cells are read each writes just its own places, so a part cleared by the operator
    // stays blank (the save then says the date is short) and never shifts the others.
    if (context && m_current.T.size() != 8)
        m_current.T = NormaliseDigits(m_current.T, 8).leftJustified(8, QLatin1Char('0'));
    struct DatePart {
        const char16_t *note;
        int from, size;
    };
    static const DatePart parts[] = {{u"制证年", 0, 4}, {u"制证月", 4, 2}, {u"制证日", 6, 2}};
    for (const DatePart &p : parts) {
        if (note != QStringView(p.note))
            continue;
        if (context) {
            text = m_current.T.mid(p.from, p.size).trimmed();
        } else {
            if (m_current.T.size() != 8)
                m_current.T = m_current.T.leftJustified(8, QLatin1Char(' '), true);
            const QString digits = NormaliseDigits(text, p.size);
            m_current.T.replace(p.from, p.size,
                                digits.isEmpty() ? QString(p.size, QLatin1Char(' ')) : digits);
        }
        return;
    }
    if (note == u"凭证号") {
        if (context) {
            text = m_current.CER;
        } else {
            QString number = text.trimmed();
            if (m_pDatabase)
                NormalizeVoucherNumber(number, *m_pDatabase);
            m_current.CER = number;
        }
    } else if (note == u"附件数") {
        if (context)
            text = (m_nOpenMode == 0 && m_current.PN == 0) ? QString() : QString::number(m_current.PN);
        else
            m_current.PN = qint32(ScanDecimal(text));
    }
}

QString CTqzwpzDoc::CheckVoucherDate() {
    // A document always works on an open year file; without one no date belongs to the year.
    if (!m_pDatabase)
        return QStringLiteral("时间不在本年度内");
    QString tt;
    const QString error = ::CheckVoucherDate(m_current.T, *m_pDatabase, tt);
    if (!tt.isEmpty())
        m_current.TT = tt;
    return error;
}

QString CTqzwpzDoc::GetDateError() {
    UpdateHeadFootCells(0);
    return CheckVoucherDate();
}

// --- Lines ---

void CTqzwpzDoc::SetErrorCell(int row, int code) {
    if (m_nErrorRow >= 0)
        return;
    int column = FindDisplayedColumn(code);
    if (column < 0)
        column = FindDisplayedColumn(kSubject);
    m_nErrorRow = row;
    m_nErrorColumn = column;
}

bool CTqzwpzDoc::GetErrorCell(int &row, int &column) const {
    row = m_nErrorRow;
    column = m_nErrorColumn;
    return m_nErrorRow >= 0;
}

int CTqzwpzDoc::CollectVoucherLines(CVoucherLineArray &lines) {
    lines.clear();
    m_nErrorRow = m_nErrorColumn = -1;
    m_strInfoHeading = QStringLiteral("文档存盘信息：");
    int problems = 0;
    if (FindDisplayedColumn(kSummary) < 0 || FindDisplayedColumn(kSubject) < 0)
        return int(m_rows.size());
    const bool quantityShown = FindDisplayedColumn(kQuantity) >= 0;
    for (int r = 0; r < m_rows.size(); ++r) {
        const QString prefix = QStringLiteral("第%1行：").arg(r + 1);
        CVoucherLineRecord line;
        line.MRY = CellText(r, kSummary);
        // A figure that reads as no number is its row's problem: taken as 0 it would drop the
        // row as empty or store 0 in the place of what the operator meant.
        const std::optional<Quantity> nu =
            quantityShown ? Quantity::Parse(CellText(r, kQuantity)) : Quantity();
        const std::optional<Amount> debit = Amount::Parse(CellText(r, kDebit));
        const std::optional<Amount> credit = Amount::Parse(CellText(r, kCredit));
        if (!nu || !debit || !credit) {
            const int code = !nu ? kQuantity : !debit ? kDebit : kCredit;
            AddInfo(prefix + NotANumberText(FindDisplayedColumn(code), CellText(r, code).trimmed()));
            ++problems;
            SetErrorCell(r, code);
            continue;
        }
        line.NU = *nu;
        if (!TakeSide(line, debit->ToDouble(), credit->ToDouble()))
            continue; // an empty row
        line.KNO = CellText(r, kSubject).trimmed();
        const SubjectInfo subject = CountSubject(line.KNO);
        if (subject.count != 1) {
            // A row with an amount and no valid lowest-level subject would be lost: it is a problem
            // even without a code.
            AddInfo(prefix + (subject.count == 0 ? QStringLiteral("会计科目不存在")
                                                 : QStringLiteral("会计科目非最低级")));
            ++problems;
            SetErrorCell(r, kSubject);
            continue;
        }
        if (line.MY.Sign() * line.NU.Sign() < 0 && subject.kind != QLatin1String("0")) {
            AddInfo(prefix + (subject.kind == QLatin1String("1")
                                  ? QStringLiteral("数量、金额的符号不匹配！")
                                  : QStringLiteral("外币与本位币金额的符号不匹配！")));
            ++problems;
            SetErrorCell(r, kQuantity);
            continue;
        }
        // An amount worked out rather than typed (quantity × price, a foreign amount at its rate)
        // may hold more than the year file keeps to the cent.
        if (const QString why = UnstorableLineValue(line.MY, line.NU); !why.isEmpty()) {
            AddInfo(prefix + why);
            ++problems;
            SetErrorCell(r, IsStorable(line.MY) ? kQuantity : (line.F > 0 ? kDebit : kCredit));
            continue;
        }
        lines.append(line);
    }
    return problems;
}

// --- Saving ---

void CTqzwpzDoc::GetCellInfo(int row, int column, const QString &region, QString &text, QString &type,
                             int &size1, int &size2, bool entering) {
    CTqDoc::GetCellInfo(row, column, region, text, type, size1, size2, entering);
    LimitStoredValueDigits(column, region, size1);
}

bool CTqzwpzDoc::OnHeaderInserted(CVoucherRecord, const CVoucherLineArray &, Database &) {
    return true;
}

bool CTqzwpzDoc::CanSaveAs() {
    return !UpdateReadOnly() && m_current.LY.trimmed() == QLatin1String("0");
}

CTqzwpzDoc::StoredForm CTqzwpzDoc::ReadStoredForm(const QString &tt, const QString &cer) {
    return m_pDatabase ? CStoredVoucher::Read(tt, cer, *m_pDatabase) : StoredForm();
}

CTqzwpzDoc::StoredState CTqzwpzDoc::CheckStoredVoucher() {
    const StoredForm now = ReadStoredForm(m_saved.TT, m_saved.CER);
    if (now == m_storedForm)
        return StoredState::AsKnown;
    if (!now.found)
        return StoredState::Gone;
    // Reviewed since, and nothing else changed: still this document's voucher, no longer to be
    // changed.
    if (!now.header.OPN.isEmpty() && now.EqualsButReview(m_storedForm))
        return StoredState::Reviewed;
    return StoredState::Changed;
}

QString CTqzwpzDoc::StoredStateRefusal(StoredState state) const {
    switch (state) {
    case StoredState::AsKnown:
        return QString();
    case StoredState::Reviewed:
        return QStringLiteral("原凭证已被复核，不能存盘！");
    case StoredState::Changed:
    case StoredState::Gone:
        break;
    }
    // What was typed stays in the window: a voucher made by hand can still be kept as a new one.
    return ChangedElsewhere(QStringLiteral("凭证%1_%2").arg(m_saved.TT, m_saved.CER),
                            QStringLiteral("未存盘！") +
                                (m_current.LY.trimmed() == QLatin1String("0")
                                     ? QStringLiteral("请重新打开该凭证，或用“另存为”存为新凭证。")
                                     : QStringLiteral("请重新打开该凭证。")));
}

bool CTqzwpzDoc::IsNumberTaken(const QString &tt, const QString &cer, bool asCopy) {
    if (!m_pDatabase || tt.isEmpty() || cer.trimmed().isEmpty())
        return false;
    // Only a voucher this document loaded or stored is its own, and only while it is stored as the
    // document knows it; a copy and a voucher never stored are new.
    if (!asCopy && m_nOpenMode == 1 && tt == m_saved.TT && cer.trimmed() == m_saved.CER.trimmed())
        return CheckStoredVoucher() == StoredState::Changed;
    CVoucherRecord taken;
    return CVoucherRecord::Load(tt, cer.trimmed(), taken, *m_pDatabase);
}

bool CTqzwpzDoc::SaveData(bool saveAs) {
    if (UpdateReadOnly()) {
        const QString text = QStringLiteral("该文档是只读的，不能存盘！");
        AddInfo(text);
        AddInfo(kSaveFailed);
        platform::ShowMessage(text, platform::MB_OK | platform::MB_ICONWARNING);
        return false;
    }
    // A voucher the generator made is not copied (its sources stay with the one voucher).
    if (!m_pDatabase || (saveAs && !CanSaveAs()))
        return false;
    Database &db = *m_pDatabase;
    const QString op = CurrentOperator();
    // Save As stores a copy made by this operator and not reviewed. The document becomes that new
    // voucher only once the copy is stored: a refused Save As leaves it as it was, so a plain save
    // still replaces its own voucher.
    const CVoucherRecord beforeSaveAs = m_current;
    bool stored = false;
    if (saveAs) {
        m_current.OPP = op;
        m_current.OPN.clear();
        m_current.MK = QStringLiteral("0");
    }
    const auto keepDocumentUnlessStored = qScopeGuard([&] {
        if (saveAs && !stored) {
            m_current.OPP = beforeSaveAs.OPP;
            m_current.OPN = beforeSaveAs.OPN;
            m_current.MK = beforeSaveAs.MK;
        }
    });
    ResetInfo();
    m_nErrorRow = m_nErrorColumn = -1;
    m_strRefusedReport.clear();

    const QString dateError = GetDateError();
    if (!dateError.isEmpty())
        return Refuse(dateError + kCannotSave);
    if (m_current.CER.isEmpty())
        return Refuse(QStringLiteral("未录入有效凭证号") + kCannotSave);
    // Only a voucher this document stored is replaced; a copy and a voucher never stored are new.
    // And only while it is stored as the document loaded or last stored it: this early look spares
    // the operator the checks and the questions of a save that cannot go through; the save's
    // transaction looks again.
    const bool existing = !saveAs && m_nOpenMode == 1;
    if (existing)
        if (const QString why = StoredStateRefusal(CheckStoredVoucher()); !why.isEmpty())
            return RefuseWrite(why);
    // Under its own number the voucher was just found as the document knows it; looking again would
    // take a change another copy made since for another voucher holding the number. Such a change
    // is found under the write lock below and said as what it is.
    const bool ownNumber =
        existing && m_current.TT == m_saved.TT && m_current.CER.trimmed() == m_saved.CER.trimmed();
    if (!ownNumber && IsNumberTaken(m_current.TT, m_current.CER, saveAs))
        return Refuse(QStringLiteral("该凭证号已存在，不能存盘！"));

    CVoucherLineArray lines;
    const int problems = CollectVoucherLines(lines);
    if (problems > 0) {
        // The rows with problems are listed above; the first one is named in the box and its
        // cell is kept for the view.
        const QString first = m_infoMessages.value(1);
        AddInfo(QStringLiteral("一共有 %1 行记录有问题").arg(problems));
        AddInfo(kSaveFailed);
        platform::ShowMessage(first + QLatin1Char('\n') +
                                  QStringLiteral("一共有 %1 行记录有问题").arg(problems) + kCannotSave,
                              platform::MB_OK | platform::MB_ICONWARNING);
        return false;
    }
    AddInfo(QStringLiteral("全部记录行正确！"));

    // What the save replaces: the voucher as the document knows it, still so stored (checked once
    // more under the write lock below).
    const bool replaces = existing && m_storedForm.found;
    const CVoucherRecord old = m_storedForm.header;
    if (lines.isEmpty() && replaces) {
        AddInfo(QStringLiteral("无有效记录！"));
        const QString question =
            QStringLiteral("凭证%1_%2的分录行已全部清除，删除该凭证吗？").arg(m_saved.TT, m_saved.CER);
        if (!platform::AskYesNo(question, platform::MB_ICONQUESTION)) {
            AddInfo(kSaveFailed);
            return false;
        }
    }

    // A voucher made from documents is stored only while none of them has a voucher yet.
    IVoucherSourceLinks *links = FindVoucherSourceLinks(m_pModules ? *m_pModules : QList<CTqDataType *>());
    const bool linksSources = !m_strSources.isEmpty() && !lines.isEmpty();
    if (linksSources) {
        QString mark;
        if (!links || !links->CheckSourcesFree(m_nGenerator, m_strSources, m_strSourcesRead, mark, db)) {
            m_current.LY = QStringLiteral("0");
            // The line names the voucher and what refused it (the bill changed, taken or missing).
            if (const QString why = links ? links->SourcesRefusal() : QString(); !why.isEmpty()) {
                m_strRefusedReport =
                    QStringLiteral("未存盘：凭证%1_%2，%3")
                        .arg(m_current.TT, m_current.CER.trimmed(), why.section(u'\n', 0, 0));
                AddInfo(m_strRefusedReport);
            }
            AddInfo(kSaveFailed);
            return false;
        }
        m_current.LY = mark;
    }
    // Whatever ends the save, the documents' file the check locked is given up.
    const auto releaseSources = qScopeGuard([&] {
        if (linksSources)
            links->ReleaseSources();
    });

    const QString prefix = existing ? QStringLiteral("修改凭证：") : QStringLiteral("新增凭证：");
    OpenParameters()[11] = m_current.T;
    QString refusal;
    bool hookRefused = false;
    bool linksRecorded = false;
    StoredForm written; // the voucher as this save leaves it stored
    try {
        // The old voucher goes and the new one comes in one transaction: a save that fails at any
        // step keeps the stored voucher as it was. Refusals are shown once the transaction ended,
        // so no message box holds the year file locked.
        ScopedTransaction transaction(&db);
        // The date check ran before the write lock was taken: a month closed by another copy
        // since then is seen here, where no closing can slip in before the commit.
        const int closed = QueryIntValue(db, QStringLiteral("Select iif(Count(*)>0,Max(MM),0) From SysTab"));
        if (closed >= m_current.TT.toInt() || (existing && closed >= m_saved.TT.toInt()))
            refusal = QStringLiteral("本月已作月结，不能再作凭证！");
        // Nothing is deleted unless the stored voucher is still the one this document loaded or
        // last stored: another window's or program's voucher under this number, or its change of
        // this one, is never replaced by what this window shows.
        else if (existing)
            refusal = StoredStateRefusal(CheckStoredVoucher());
        // The subjects were checked before the write lock was taken: one another copy deleted, or
        // gave a child, since then is seen here, so no line is stored on a code the chart lacks.
        for (const CVoucherLineRecord &line : lines) {
            if (!refusal.isEmpty())
                break;
            const int count = CountSubject(line.KNO).count;
            if (count != 1)
                refusal =
                    QStringLiteral("会计科目%1%2")
                        .arg(line.KNO, count == 0 ? QStringLiteral("不存在") : QStringLiteral("非最低级")) +
                    kCannotSave;
        }
        // A voucher saved without lines is gone for good: what refers to it goes with it; one
        // saved under another month or number takes what refers to it along.
        if (refusal.isEmpty() && existing &&
            !CVoucherRecord::Delete(m_saved.TT, m_saved.CER, db, lines.isEmpty(), op,
                                    m_pModules ? *m_pModules : QList<CTqDataType *>()))
            refusal = QStringLiteral("原凭证已被复核，不能存盘！");
        if (refusal.isEmpty() && !lines.isEmpty()) {
            VoucherRefusal why = VoucherRefusal::None;
            if (!CVoucherRecord::Insert(m_current, db, &why))
                refusal = VoucherRefusalText(why);
            else if (!OnHeaderInserted(m_current, lines, db))
                hookRefused = true;
            else {
                CVoucherRecord::InsertLines(m_current, lines, db);
                if (existing)
                    CVoucherRecord::MoveReferences(m_saved.TT, m_saved.CER, m_current.TT, m_current.CER, db,
                                                   m_pModules ? *m_pModules : QList<CTqDataType *>());
            }
        }
        // The links follow the voucher in its own transaction: recorded here, carried into the
        // documents' file once committed.
        if (refusal.isEmpty() && !hookRefused && links) {
            const bool movedOrGone = replaces && IsGeneratedMark(old.LY) &&
                                     (lines.isEmpty() || old.TT != m_current.TT || old.CER != m_current.CER);
            if (movedOrGone && lines.isEmpty())
                links->ClearSourceLinks(old.LY, old.TT, old.CER, db);
            else if (movedOrGone)
                links->RenumberSourceLinks(old.LY, old.TT, old.CER, m_current.TT, m_current.CER, db);
            if (linksSources)
                links->WriteVoucherToSources(m_nGenerator, m_strSources, m_strSourcesRead, m_current.TT,
                                             m_current.CER, db);
            linksRecorded = movedOrGone || linksSources;
        }
        if (refusal.isEmpty() && !hookRefused) {
            // What the next save of this window may replace is the voucher exactly as stored here.
            if (!lines.isEmpty())
                written = ReadStoredForm(m_current.TT, m_current.CER);
            transaction.Commit();
        }
    } catch (const platform::DbError &) {
        AddInfo(kSaveFailed);
        throw;
    }
    if (!refusal.isEmpty() || hookRefused) {
        // The documents' file is given up before anything is said, so that its owner and every
        // other copy can write it while the box is open.
        if (linksSources)
            links->ReleaseSources();
        if (!refusal.isEmpty())
            return RefuseWrite(refusal);
        AddInfo(kSaveFailed);
        return false;
    }
    if (linksSources) {
        m_strSources.clear();
        m_strSourcesRead.clear();
    }
    if (linksRecorded)
        links->ApplyPendingLinks(db);
    const QString key = m_current.TT + QLatin1Char('_') + m_current.CER;
    if (!lines.isEmpty())
        m_strSavedReport = QStringLiteral("已存盘：凭证") + key;
    else if (replaces)
        m_strSavedReport = QStringLiteral("已删除凭证：") + m_saved.TT + QLatin1Char('_') + m_saved.CER;
    else
        m_strSavedReport = QStringLiteral("凭证") + key + QStringLiteral("无有效记录，未存盘");
    // The lists of vouchers read again the voucher as it was and as it is now; the line is the
    // save's own report (SavedReport).
    platform::ReportWriteOutcome(
        {VoucherRows(), {m_saved.TT + QLatin1Char('_') + m_saved.CER, key}, QString()});
    stored = !lines.isEmpty();
    m_storedForm = written;
    if (stored) {
        m_saved = m_current;
        m_nOpenMode = 1;
        if (saveAs) {
            m_strMakerText = OperatorText(op);
            m_strReviewerText.clear();
        }
    } else if (existing) {
        // The voucher is deleted and its number free: another window may store that number now,
        // so what is typed here next is a new voucher, its number checked as any new voucher's.
        // The documents it was made from no longer point at it.
        m_nOpenMode = 0;
        m_current.LY = QStringLiteral("0");
        m_current.MK = QStringLiteral("0");
        m_saved = m_current;
    }
    QStringList &params = OpenParameters();
    if (!lines.isEmpty()) {
        AddInfo(QStringLiteral("有效记录：%1行").arg(lines.size()));
        params[8] = m_current.TT + QLatin1Char('_') + m_current.CER;
        params[0] = m_current.TT;
        params[4] = QStringLiteral("0");
        params[5].clear();
        params[6].clear();
        params[7].clear();
    }
    // An unbalanced voucher may be kept as a draft, but the report says by how much it is off.
    Amount debit, credit;
    for (const CVoucherLineRecord &line : lines)
        (line.F > 0 ? debit : credit) += line.MY;
    if (lines.isEmpty() && !replaces) {
        // A new voucher without a valid line stores nothing, and is not said to be stored.
        AddInfo(QStringLiteral("无有效记录！"));
        AddInfo(QStringLiteral("未存盘！"));
    } else if (debit != credit) {
        AddInfo(QStringLiteral("借贷不平：借方合计%1，贷方合计%2，相差%3！")
                    .arg(debit.Text(), credit.Text(), (debit - credit).Text()));
        AddInfo(QStringLiteral("存盘成功，该凭证借贷不平，复核前须改正！"));
        m_strSavedReport += QStringLiteral("（借贷不平）");
    } else {
        AddInfo(QStringLiteral("存盘成功！"));
    }
    CEntryTypeRecord violated;
    if (!lines.isEmpty() && !violated.CheckVoucher(lines, db))
        platform::ShowMessage(
            QStringLiteral("该凭证不符合：\n(%1)%2\n对分录的限制！").arg(violated.KNO, violated.NA),
            platform::MB_OK | platform::MB_ICONERROR);
    // A save that stored nothing is not logged; a cleared voucher's deletion is.
    if (m_pLog && (stored || replaces))
        m_pLog->Write(kVoucherDocModule, kLogVoucher,
                      prefix + m_current.TT + QLatin1Char('_') + m_current.CER);
    return true;
}

bool CTqzwpzDoc::GetSaveQuestion(QString &question) {
    question.clear();
    // With windows, only a voucher a view marked as edited is asked about; without them the
    // content decides.
    if (UpdateReadOnly() || (HasViews() && !IsAnyViewModified()))
        return false;
    CVoucherLineArray lines;
    const int problems = CollectVoucherLines(lines);
    m_strInfoHeading.clear(); // the check behind the question lists only the rows at fault
    if (problems > 0)
        return true;
    const bool existing = m_nOpenMode == 1;
    if (!existing && lines.isEmpty())
        return false;
    if (!GetDateError().isEmpty())
        return true;
    if (!existing || !m_pDatabase)
        return true;
    CVoucherRecord stored;
    if (CVoucherRecord::Load(m_saved.TT, m_saved.CER, stored, *m_pDatabase) && m_current != m_saved)
        return true;
    CVoucherLineArray storedLines;
    LoadVoucherLines(m_saved.TT, m_saved.CER, storedLines, *m_pDatabase);
    if (storedLines.size() != lines.size())
        return true;
    for (int i = 0; i < lines.size(); ++i)
        if (!SameLine(storedLines.at(i), lines.at(i)))
            return true;
    return false;
}

// --- Browsing and closing ---

bool CTqzwpzDoc::BrowseVoucher(bool previous) {
    const int n = int(m_selection.size());
    if (n < 2)
        return false;
    int position = m_nBrowsePosition;
    StoredForm found;
    for (int tries = 0; tries < n - 1 && !found.found; ++tries) {
        position = ((previous ? position - 1 : position + 1) % n + n) % n;
        const QString &entry = m_selection.at(position);
        found = ReadStoredForm(entry.left(2), entry.mid(3, 4));
    }
    if (!found.found)
        return false;
    m_nBrowsePosition = position;
    m_storedForm = found;
    m_current = m_saved = found.header;
    m_strMakerText = OperatorText(m_current.OPP);
    m_strReviewerText = OperatorText(m_current.OPN);
    FillRowsFromVoucher();
    const int form = HasQuantityOrCurrencyRow() ? 1 : 0;
    if (form != m_formItem.nForm) {
        SwitchForm(form);
        FillRowsFromVoucher();
    }
    return true;
}

void CTqzwpzDoc::OnCloseDocument() {
    // The open parameters are kept under form 0 whichever form the voucher showed last.
    m_formItem.nForm = 0;
    m_definition.nForm = 0;
    CTqDoc::OnCloseDocument();
}
