// The payslip document.
#include "payroll/GzSheetDoc.h"

#include "app/LoginSession.h"
#include "forms/TqDocTemplate.h"
#include "payroll/GzRights.h"
#include "platform/message/MessageService.h"

#include <QHash>

namespace {
// A number value as a slip shows it: at most two decimals, no separators, nothing for zero.
QString SlipAmountText(const Amount &a) {
    // Zero gives an empty string, so a stored zero looks the same on the slip as an item without a
    // value.
    return a.IsZero() ? QString() : a.Format(0, 0, 2).remove(u',').trimmed();
}
} // namespace

void CGzSheetDoc::InitParameters() {
    QStringList params = m_pTemplate ? m_pTemplate->m_openParameters : QStringList();
    // Without a template, or with a list that is not exactly month, department and format, the
    // slips start from month 01, department 01 and format 1.
    if (params.size() != 3)
        params = {QStringLiteral("01"), QStringLiteral("01"), QStringLiteral("1")};
    m_strMonth = params[0];
    m_department.m_strCode = params[1];
    m_strFormat = params[2];
}

void CGzSheetDoc::InitDefinitionHeader(CFormDefinition &def) {
    def.sFna = QStringLiteral("工资发放单");
    def.nOpen = 0;
    def.nTopNum = 1;
}

void CGzSheetDoc::BuildDefaultColumns(CFormDefinition &def) {
    def.m_columns.clear();
    CFormColumn item, amount;
    item.Set(1, 2008, 0, 0, QStringLiteral("项目/MDBSTRING/LEFT"));
    amount.Set(2, 2006, 0, 2, QStringLiteral("金额/NUMBER/RIGHT"));
    def.m_columns << item << amount;
    NormaliseColumns(def);
}

int CGzSheetDoc::GetColumnVisibility(CFormDefinition &, int) {
    return 1;
}

void CGzSheetDoc::TakeChoice(const CGzEditDoc::Choice &choice) {
    m_strMonth = choice.month;
    m_strFormat = choice.fmt;
    // Clearing first drops the previous department's name, so it can't stand beside the new code
    // until LoadChoice reads the row.
    m_department.Clear();
    m_department.m_strCode = choice.departments.value(0);
    // The choice is kept for the next opening even when a check below refuses it.
    if (m_pTemplate)
        m_pTemplate->m_openParameters = {m_strMonth, m_department.m_strCode, m_strFormat};
    m_formItem.nForm = m_strFormat.toInt();
}

// Runs after TakeChoice, which sets the keys used here. The first check that fails reports its own
// message and ends the load, so the new choice is already in the members when false is returned.
bool CGzSheetDoc::LoadChoice() {
    if (!m_pDatabase)
        return false;
    if (!m_department.Load(m_department.m_strCode, m_pDatabase)) {
        platform::ReportError(QStringLiteral("未选择合适的部门单位！"));
        return false;
    }
    m_items.clear();
    if (CGzColRecord::LoadForFormat(m_strFormat, m_items, m_pDatabase) == 0) {
        platform::ReportError(QStringLiteral("请先定义工资项目！"));
        return false;
    }
    m_employees.clear();
    if (CGzMenRecord::LoadMonth(m_strMonth, m_department.m_strCode, m_strFormat, m_employees, m_pDatabase) ==
        0) {
        platform::ReportError(QStringLiteral("请先录入%1月的员工表！").arg(m_strMonth));
        return false;
    }
    return true;
}

bool CGzSheetDoc::AskConditions(int) {
    // Pay is confidential: the operator without the right is refused before any choice.
    if (!GzCheckRight(m_pLogin, kGzRightSlips))
        return false;
    if (!FindHook<ChoiceAsker>()) {
        platform::ShowMessage(QStringLiteral("本版本未提供此功能！"),
                              platform::MB_OK | platform::MB_ICONINFORMATION);
        return false;
    }
    // The dialog works on a copy filled with the present conditions; a cancel, or a choice of no
    // or several departments, leaves the document's own conditions as they were.
    CGzEditDoc::Choice choice{m_strMonth, m_strFormat, {m_department.m_strCode}};
    if (!(*FindHook<ChoiceAsker>())(m_pDatabase, choice) || choice.departments.size() != 1)
        return false;
    TakeChoice(choice);
    return LoadChoice();
}

bool CGzSheetDoc::TakeParameters(QStringList parameters) {
    // Without the right the conditions are asked for, and refused there with a word.
    if (parameters.size() != 3 || !m_pLogin || !m_pLogin->HasRight(GzRightCode(kGzRightSlips)))
        return false;
    // The parameters come as month, department, format, but Choice takes the format second: {"03",
    // "02", "1"} becomes month 03, format 1, department 02.
    TakeChoice({parameters[0], parameters[2], {parameters[1]}});
    return LoadChoice();
}

int CGzSheetDoc::GetTextAlign(const QString &word) {
    const QString w = word.trimmed().toUpper();
    return w == u"MID" ? TA_CENTER : w == u"RIGHT" ? TA_RIGHT : TA_LEFT;
}

void CGzSheetDoc::LoadRows() {
    // The slips are emptied before the right is checked, so a refusal leaves no rows from an
    // earlier load.
    m_slips.clear();
    if (!m_pDatabase || !GzCheckRight(m_pLogin, kGzRightSlips))
        return;
    QList<CGzValRecord> values;
    CGzValRecord::LoadMonth(m_strMonth, m_department.m_strCode, m_strFormat, values, m_pDatabase);
    QHash<QString, int> itemOf; // item number -> position
    // Keys are built from the number, not the code text: item "01" is stored under "1", which is
    // what a value with m_nCol 1 looks up.
    for (int j = 0; j < m_items.size(); ++j)
        itemOf.insert(QString::number(m_items[j].Number()), j);
    QHash<QString, int> slipOf;
    for (int i = 0; i < m_employees.size(); ++i) {
        slipOf.insert(m_employees[i].m_strCode, i);
        // Slip i belongs to employee i and its cell j to item j, so the three lists must keep the
        // same order. Cells start empty and stay blank where no value is stored.
        m_slips << QStringList(m_items.size());
    }
    for (const CGzValRecord &v : values) {
        const auto slip = slipOf.constFind(v.m_strCode);
        const auto item = itemOf.constFind(QString::number(v.m_nCol));
        // A value whose employee or item is not among those LoadChoice read has no cell and is
        // passed over.
        if (slip == slipOf.cend() || item == itemOf.cend())
            continue;
        m_slips[slip.value()][item.value()] =
            m_items[item.value()].m_nText ? v.m_strText.trimmed() : SlipAmountText(v.m_amount);
    }
    for (int p = 0; p < m_nDisplayCols; ++p) {
        // p is a display position and data the column behind it: widths are looked up by p,
        // alignments by data.
        const int data = m_dataIndexes.value(p, -1);
        if (data < 0)
            continue;
        const CFormColumn &c = m_definition.m_columns[data];
        QString name, pattern, align, formula;
        int kind = 0, scale = 0, totals = 0;
        c.ParseDescriptor(name, pattern, align, kind, formula, scale, totals);
        if (c.nType % 100 == 1) {
            m_nItemAlign = GetTextAlign(m_alignments.value(data));
            m_nItemChars = m_displayWidths.value(p);
            m_strItemCaption = name;
        } else if (c.nType % 100 == 2) {
            m_nAmountAlign = GetTextAlign(m_alignments.value(data));
            m_nAmountChars = m_displayWidths.value(p);
            m_strAmountCaption = name;
        }
    }
    // A header row count of 0 still gives one pair per line; 3 gives three.
    m_nPairs = qMax(1, m_definition.nTopNum);
    NoteContentChanged();
}

void CGzSheetDoc::OnCloseDocument() {
    // The format number set by TakeChoice is dropped before the base class closes; the next choice
    // sets it again.
    m_formItem.nForm = 0;
    CTqDoc::OnCloseDocument();
}
