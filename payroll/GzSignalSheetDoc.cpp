// The annual sheet of a person.
#include "payroll/GzSignalSheetDoc.h"

#include "app/AmountText.h"
#include "forms/TqDocTemplate.h"
#include "payroll/GzRights.h"
#include "platform/message/MessageService.h"
#include "ui/CaculateChild.h"

#include <algorithm>

namespace {
// "#c" + item number reads the month's value of that item, from the row being worked out.
class AnnualEvaluator : public CCaculateChild {
public:
    // Borrowed from LoadRows, which refills the same list for each month. While it is null, "#c"
    // names go to the base class. Entry 0 is unused, since item numbers start at 1.
    const QList<QString> *m_values = nullptr; // by item number

    bool GetVariable(const QString &name, QString &result, int *type) override {
        // A length of at least 3 leaves one character or more after "#c" to be read as the number.
        if (m_values && name.size() >= 3 && name[0] == u'#' && name[1].toLower() == u'c') {
            bool ok = false;
            const int n = name.mid(2).toInt(&ok);
            // With a highest item number of 12 the list has 13 entries, so "#c12" is read here,
            // while "#c13" and "#c0" go on to the base class like any other name.
            if (ok && n >= 1 && n < m_values->size()) {
                result = m_values->at(n);
                *type = kNumber;
                return true;
            }
        }
        return CCaculateChild::GetVariable(name, result, type);
    }
    void CopySettingsTo(CCaculate *other) const override {
        CCaculateChild::CopySettingsTo(other);
        // The other evaluator shares the same list rather than a copy of it. The cast skips
        // evaluators of another kind, which have nowhere to keep the pointer.
        if (auto *annual = dynamic_cast<AnnualEvaluator *>(other))
            annual->m_values = m_values;
    }
    std::unique_ptr<CCaculate> CreateSameKind() const override { return std::make_unique<AnnualEvaluator>(); }
};

struct AnnualFormula {
    int label = 0;
    int position = 0;
    int decimals = 2;
    // The formula as the operator typed it, kept for the error message because the working copy is
    // changed before it is compiled.
    QString text;
    CFormula formula;
};

// An amount text with at most decimals decimals, no separators, empty for zero.
QString AnnualNumberText(double value, int decimals) {
    return FormatAmount(value, 0, 0, decimals).remove(u',').trimmed();
}
} // namespace

void CGzSignalSheetDoc::InitParameters() {
    QStringList params = m_pTemplate ? m_pTemplate->m_openParameters : QStringList();
    // Any number of saved parameters but one is replaced by a single empty code, so params[0]
    // below always exists.
    if (params.size() != 1)
        params = {QString()};
    m_department.Clear();
    m_department.m_strCode = params[0];
    m_nShown = 0;
}

bool CGzSignalSheetDoc::AskConditions(int) {
    // Pay is confidential: the operator without the right is refused before any choice.
    if (!GzCheckRight(m_pLogin, kGzRightAnnual))
        return false;
    if (!FindHook<ChoiceAsker>()) {
        platform::ShowMessage(QStringLiteral("本版本未提供此功能！"),
                              platform::MB_OK | platform::MB_ICONINFORMATION);
        return false;
    }
    // The dialog fills local copies, so a cancelled choice, or one without employees, leaves the
    // sheet on its former department and employee.
    CGzDwRecord department = m_department;
    QList<CGzMenRecord> employees;
    if (!(*FindHook<ChoiceAsker>())(m_pDatabase, department, employees) || employees.isEmpty())
        return false;
    m_department = department;
    m_employees = employees;
    // The index belongs to the old list and could lie past the end of a shorter new one.
    m_nShown = 0;
    if (m_pTemplate)
        m_pTemplate->m_openParameters = {m_department.m_strCode};
    return true;
}

void CGzSignalSheetDoc::InitDefinitionHeader(CFormDefinition &def) {
    def.sFna = QStringLiteral("个人年度工资表");
    def.nOpen = 0;
    def.nTopNum = 2;
}

void CGzSignalSheetDoc::BuildDefaultColumns(CFormDefinition &def) {
    def.m_columns.clear();
    CFormColumn month;
    month.Set(kMonthColumn, 404, 0, 0, QStringLiteral("月份/MDBSTRING/MID"));
    def.m_columns << month;
    QList<CGzColRecord> items;
    if (m_pDatabase)
        CGzColRecord::LoadAllCodes(items, m_pDatabase);
    for (const CGzColRecord &item : items) {
        CFormColumn c;
        // Adding 100 keeps the item number recoverable as type % 100: item 5 becomes 105, and 105
        // % 100 is 5. GetColumnVisibility relies on this when it looks for the month column.
        c.Set(item.Number() + 100, 510, 0, item.m_nText ? 0 : 2,
              QStringLiteral("%1/%2/0/0/%3")
                  .arg(item.m_strName,
                       item.m_nText ? QStringLiteral("MDBSTRING/LEFT") : QStringLiteral("NUMBER/RIGHT"),
                       QString::number(item.Number())));
        def.m_columns << c;
    }
    NormaliseColumns(def);
}

int CGzSignalSheetDoc::GetColumnVisibility(CFormDefinition &def, int column) {
    return def.m_columns.value(column).nType % 100 == kMonthColumn ? 1 : 2;
}

void CGzSignalSheetDoc::BuildDefaultHeadNotes(CFormDefinition &def) {
    def.m_headNotes.clear();
    struct Note {
        // NoteText compares these names literally and supplies the text of 部门 and 姓名, so a name
        // changed here must be changed there too.
        int tail, percent;
        const char16_t *name, *words;
    } notes[] = {{0, 0, u"部门前导", u"部门："},      {0, 10, u"部门", u"系统生成"},
                 {0, 70, u"姓名前导", u"姓名："},     {0, 80, u"姓名", u"系统生成"},
                 {1, 68, u"复核", u"复核：________"}, {1, 80, u"制表", u"制表："},
                 {1, 86, u"操作员", u"系统生成"}};
    for (const Note &n : notes) {
        CFormHeadNote note;
        note.Set(n.tail, 0, n.percent, 1, 0, QString::fromUtf16(n.name), QString::fromUtf16(n.words));
        def.m_headNotes << note;
    }
}

bool CGzSignalSheetDoc::CanStep(bool next) const {
    // With three employees, next is possible at index 0 and 1, previous at 1 and 2. With an empty
    // list both answers are false.
    return next ? m_nShown + 1 < m_employees.size() : m_nShown > 0;
}

bool CGzSignalSheetDoc::Step(bool next) {
    if (!CanStep(next))
        return false;
    // Only the index moves. The rows still belong to the former employee until LoadRows runs
    // again.
    m_nShown += next ? 1 : -1;
    return true;
}

bool CGzSignalSheetDoc::NoteText(const QString &note, QString &text) const {
    if (note == u"部门")
        text = QStringLiteral("(%1)%2").arg(m_department.m_strCode, m_department.m_strName);
    else if (note == u"姓名" && m_nShown < m_employees.size())
        text = QStringLiteral("(%1)%2").arg(m_employees[m_nShown].m_strCode, m_employees[m_nShown].m_strName);
    else
        return false;
    return true;
}

// Works in three stages: twelve blank month rows, then the stored item values, then the formula
// columns. An early return keeps whatever the earlier stages have filled in.
void CGzSignalSheetDoc::LoadRows() {
    m_rows.clear();
    m_rowFlags.clear();
    // Called before the early returns, so a sheet that ends up empty announces its change as well.
    NoteContentChanged();
    // The right is checked here again, so the rows do not depend on AskConditions having run. The
    // index test must come before m_employees is read.
    if (!m_pDatabase || m_nShown >= m_employees.size() || !GzCheckRight(m_pLogin, kGzRightAnnual))
        return;
    QList<CGzColRecord> items;
    QStringList cells;
    CGzValRecord::LoadAnnualSheet(m_employees[m_nShown], items, cells, m_pDatabase);
    const int monthColumn = FindDisplayedColumn(kMonthColumn);
    if (monthColumn < 0)
        return;
    // All twelve rows must exist first, because the loops below write into them by month and
    // position.
    for (int m = 1; m <= 12; ++m) {
        QStringList row;
        QString flags;
        MakeBlankRow(row, flags);
        row[monthColumn] = QString::number(m);
        m_rows << row;
        m_rowFlags << flags;
    }
    const int n = int(items.size());
    int lastItem = 0;
    for (int j = 0; j < n; ++j) {
        // Counted before hidden items are skipped: a formula may use an item that has no displayed
        // column.
        lastItem = qMax(lastItem, items[j].Number());
        const int p = FindDisplayedColumn(items[j].Number());
        if (p < 0)
            continue;
        for (int m = 0; m < 12; ++m) {
            // The cells lie month after month, n items each. With n = 5, the item at j = 3 in
            // March (m = 2) is cells[13].
            const QString &value = cells[m * n + j];
            m_rows[m][p] = items[j].m_nText ? value : AnnualNumberText(TextToDouble(value), 2);
        }
    }
    // The formula columns the operator added, in the order of their labels.
    AnnualEvaluator eval;
    QList<AnnualFormula> formulas;
    for (int p = 0; p < m_nDisplayCols; ++p) {
        const int data = m_dataIndexes.value(p, -1);
        // Only displayed columns of kind 1 hold formulas. The position p is where the result goes,
        // while the data index finds the formula and its decimals.
        if (data < 0 || m_columnKinds.value(data) != 1)
            continue;
        AnnualFormula f;
        f.position = p;
        f.decimals = m_maxDecimals.value(data, 2);
        QString text = m_formulas.value(data);
        f.text = text;
        // An unclosed quote would swallow the rest of the formula: it is refused before any
        // month is worked out.
        if (text.count(u'"') % 2 != 0 || !eval.StripLineComment(text) ||
            !eval.StripBlockComments(text, false) || !eval.StripBlockComments(text, true)) {
            platform::ShowMessage(QStringLiteral("栏公式：“") + f.text + QStringLiteral("”出错！"));
            // Nothing has been worked out yet, so one bad formula leaves every formula column
            // blank while the item values stay.
            return;
        }
        f.label = eval.TakeStatementLabel(text);
        // Drops a leading zero before ranges are expanded, so that "#c05" becomes "#c5" and ":08"
        // becomes ":8". "#c10" is not touched.
        for (int d = 0; d <= 9; ++d) {
            text.replace(QStringLiteral("#c0%1").arg(d), QStringLiteral("#c%1").arg(d));
            text.replace(QStringLiteral(":0%1").arg(d), QStringLiteral(":%1").arg(d));
        }
        // Compiled once here and then evaluated for each of the twelve months.
        f.formula = eval.Compile(ExpandColumnRanges(text));
        formulas << f;
    }
    if (formulas.isEmpty())
        return;
    // Equal labels keep their order on the sheet: columns labelled 20, 10, 10 from left to right
    // are worked out second, third, first.
    std::stable_sort(formulas.begin(), formulas.end(),
                     [](const AnnualFormula &a, const AnnualFormula &b) { return a.label < b.label; });
    eval.SetYearDatabase(m_pDatabase);
    eval.SetContext(m_pLogin, m_pModules);
    // One entry more than the highest item number, so that the number itself is the index. Numbers
    // without an item keep an empty text.
    QList<QString> values(lastItem + 1);
    eval.m_values = &values;
    for (int m = 0; m < 12; ++m) {
        // Every item is overwritten for each month, so no value of the month before remains when
        // the formulas run.
        for (int j = 0; j < n; ++j)
            values[items[j].Number()] = CCaculate::CanonicalNumberText(TextToDouble(cells[m * n + j]));
        for (const AnnualFormula &f : formulas) {
            QString result;
            int type = CCaculate::kNumber;
            eval.m_nError = 0;
            if (!eval.Evaluate(result, &type, f.formula)) {
                QString message;
                int code = 0, at = 0;
                eval.GetError(&code, message, &at);
                platform::ShowMessage(message);
                // The first failure ends the work: results of earlier months, and of earlier
                // formulas in this month, stay on the sheet and the rest remain blank.
                return;
            }
            m_rows[m][f.position] = AnnualNumberText(CCaculate::ScanNumber(result), f.decimals);
        }
    }
}
