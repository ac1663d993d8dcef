// The payroll summary document.
#include "payroll/GzSumDoc.h"

#include "app/LoginSession.h"
#include "forms/TqDocTemplate.h"
#include "payroll/GzMonthRecords.h"
#include "payroll/GzRights.h"
#include "payroll/GzSetupRecords.h"
#include "platform/message/MessageService.h"

#include <QHash>

QStringList CSumGzDoc::SplitDepartments(const QString &joined) {
    QStringList codes;
    // The test i + 2 <= size stops before an incomplete pair: "01020" gives "01" and "02". This
    // reverses the join in TakeChoice, which holds only while codes are two characters long.
    for (int i = 0; i + 2 <= joined.size(); i += 2)
        codes << joined.mid(i, 2);
    return codes;
}

bool CSumGzDoc::IsChosen(const QStringList &chosen, const QString &code) {
    // Separators on both sides make the match whole: "1" is not found in ";01;02;". The test for
    // an empty code is needed because an empty choice joins to ";;", which is also what an empty
    // code would search for.
    const QString joined = u';' + chosen.join(u';') + u';';
    return !code.isEmpty() && joined.contains(u';' + code + u';');
}

void CSumGzDoc::InitParameters() {
    // LoadRows writes to this cell at index m_nDisplayCols, just past the displayed ones.
    m_nExtraCells = 1; // the department's name when its column is hidden
    QStringList params = m_pTemplate ? m_pTemplate->m_openParameters : QStringList();
    // Unless exactly three parameters were saved, the sheet starts with month 01, format 1 and
    // department 01.
    if (params.size() != 3)
        params = {QStringLiteral("01"), QStringLiteral("1"), QStringLiteral("01")};
    m_strMonth = params[0];
    m_strFormat = params[1];
    m_departments = SplitDepartments(params[2]);
}

bool CSumGzDoc::TakeChoice(const CGzEditDoc::Choice &choice) {
    m_strMonth = choice.month;
    m_strFormat = choice.fmt;
    m_departments = choice.departments;
    // Stored in the order InitParameters reads them, the department codes run together without a
    // separator. The choice is kept before the format is checked, so it stays in place even when
    // the answer is false.
    if (m_pTemplate)
        m_pTemplate->m_openParameters = {m_strMonth, m_strFormat, m_departments.join(QString())};
    QList<CGzColRecord> items;
    if (!m_pDatabase || CGzColRecord::LoadForFormat(m_strFormat, items, m_pDatabase) == 0) {
        platform::ReportError(QStringLiteral("请先定义工资项目！"));
        return false;
    }
    // The form number follows the pay format until OnCloseDocument sets it back to 0.
    m_formItem.nForm = m_strFormat.toInt();
    return true;
}

bool CSumGzDoc::AskConditions(int) {
    // Pay is confidential: the operator without the right is refused before any choice.
    if (!GzCheckRight(m_pLogin, kGzRightSummary))
        return false;
    if (!FindHook<ChoiceAsker>()) {
        platform::ShowMessage(QStringLiteral("本版本未提供此功能！"),
                              platform::MB_OK | platform::MB_ICONINFORMATION);
        return false;
    }
    // The dialog starts from the current choice and changes a copy, so cancelling leaves the
    // members as they were.
    CGzEditDoc::Choice choice{m_strMonth, m_strFormat, m_departments};
    if (!(*FindHook<ChoiceAsker>())(m_pDatabase, choice))
        return false;
    return TakeChoice(choice);
}

void CSumGzDoc::InitDefinitionHeader(CFormDefinition &def) {
    def.sFna = QStringLiteral("工资汇总表");
    def.nOpen = 0;
    def.nTopNum = 2;
}

void CSumGzDoc::BuildDefaultColumns(CFormDefinition &def) {
    def.m_columns.clear();
    const auto add = [&def](int type, int fact, int more, const QString &descriptor) {
        CFormColumn c;
        c.Set(type, fact, 0, more, descriptor);
        def.m_columns << c;
    };
    add(kCodeColumn + 100, 606, 0, QStringLiteral("部门代码/MDBSTRING/MID"));
    add(kNameColumn, 606, 0, QStringLiteral("部门名称/MDBSTRING/LEFT"));
    add(kHeadCountColumn, 606, 0, QStringLiteral("人数/NUMBER/MID"));
    QList<CGzColRecord> items;
    if (m_pDatabase)
        CGzColRecord::LoadForFormat(m_strFormat, items, m_pDatabase);
    // Text items cannot be added up and get no column. For the others LoadRows recovers the item
    // number as type % 100, so item 7 is stored as 107.
    for (const CGzColRecord &item : items)
        if (!item.m_nText)
            add(item.Number() + 100, 1010, 2, item.m_strName + QStringLiteral("/NUMBER/RIGHT/0/0/"));
    NormaliseColumns(def);
}

int CSumGzDoc::GetColumnVisibility(CFormDefinition &def, int column) {
    return def.m_columns.value(column).nType % 100 == kCodeColumn ? 1 : 2;
}

void CSumGzDoc::BuildDefaultHeadNotes(CFormDefinition &def) {
    def.m_headNotes.clear();
    struct Note {
        int tail, percent;
        const char16_t *name, *words;
    } notes[] = {{0, 45, u"工资时间", u"系统生成"},
                 {1, 68, u"复核", u"复核：________"},
                 {1, 80, u"制表", u"制表："},
                 {1, 86, u"操作员", u"系统生成"}};
    for (const Note &n : notes) {
        CFormHeadNote note;
        note.Set(n.tail, 0, n.percent, 1, 0, QString::fromUtf16(n.name), QString::fromUtf16(n.words));
        def.m_headNotes << note;
    }
}

void CSumGzDoc::LoadRows() {
    m_rows.clear();
    m_rowFlags.clear();
    if (!m_pDatabase || !GzCheckRight(m_pLogin, kGzRightSummary))
        return;
    QList<CGzDwRecord> departments;
    CGzDwRecord::LoadAll(departments, m_pDatabase, m_strFormat, m_strMonth);
    QList<CGzValRecord> sums;
    CGzValRecord::SumByDepartment(m_strMonth, m_strFormat, sums, m_pDatabase);
    // The totals are fetched once for all departments and then looked up by department code and
    // item number, instead of being read again for each row.
    QHash<QString, QHash<int, Amount>> sumOf;
    for (const CGzValRecord &v : sums)
        sumOf[v.m_strDw].insert(v.m_nCol, v.m_amount);
    const int code = FindDisplayedColumn(kCodeColumn);
    const int name = FindDisplayedColumn(kNameColumn);
    const int heads = FindDisplayedColumn(kHeadCountColumn);
    for (const CGzDwRecord &d : departments) {
        if (!IsChosen(m_departments, d.m_strCode))
            continue;
        QStringList row;
        QString flags;
        MakeBlankRow(row, flags);
        if (code >= 0)
            row[code] = d.m_strCode;
        // With the name column hidden, the name goes to the extra cell instead: with eight
        // displayed columns these are cells 0 to 7 and the name is in cell 8.
        if (name >= 0)
            row[name] = d.m_strName;
        else
            row[m_nDisplayCols] = d.m_strName;
        // Employees are counted separately for each department, so this is done only when the
        // column is displayed.
        if (heads >= 0)
            row[heads] = QString::number(
                CGzMenRecord::CountEmployees(m_strMonth, d.m_strCode, m_strFormat, m_pDatabase));
        // A department without totals gets an empty table here, so its row still appears, with
        // blank amounts.
        const QHash<int, Amount> &mine = sumOf[d.m_strCode];
        for (int p = 0; p < m_nDisplayCols; ++p) {
            const int item = m_definition.m_columns.value(m_dataIndexes.value(p, -1)).nType % 100;
            // Types 97 to 99 are the code, name and head count filled in above; only 1 to 96 are
            // pay items.
            if (item < 1 || item > 96)
                continue;
            const auto found = mine.constFind(item);
            // A zero total leaves the cell blank. Separators are removed, so 1,234.50 is stored as
            // 1234.50.
            if (found != mine.cend() && !found->IsZero())
                row[p] = found->Format(0, 0, 2).remove(u',').trimmed();
        }
        m_rows << row;
        m_rowFlags << flags;
    }
    NoteContentChanged();
}

bool CSumGzDoc::NoteText(const QString &note, QString &text) const {
    if (note != u"工资时间")
        return false;
    // Without a login the year reads 0. The month is put in as stored, leading zero included.
    text = QStringLiteral("%1年%2月").arg(QString::number(m_pLogin ? m_pLogin->GetYear() : 0), m_strMonth);
    return true;
}

void CSumGzDoc::OnCloseDocument() {
    m_formItem.nForm = 0;
    CTqDoc::OnCloseDocument();
}
