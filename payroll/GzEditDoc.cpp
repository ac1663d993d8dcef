// The pay sheet document.
#include "payroll/GzEditDoc.h"

#include "app/LogWriter.h"
#include "app/LoginSession.h"
#include "forms/GridText.h"
#include "forms/TqDocTemplate.h"
#include "payroll/GzRights.h"
#include "payroll/GzSetupActions.h"
#include "platform/message/MessageService.h"

#include <algorithm>

// Binds a month, a pay format and a list of departments to a grid document, which is editable for
// the edit kinds and read-only for the query kinds. InitParameters restores the last choice, and
// TakeParameters or AskConditions replaces it through TakeChoice, which drops the current
// CGzPaySheet. Sheet() builds the next one on demand and hands it the document's columns and rows,
// so loading, computing, totals and saving all go through it. Viewing needs the edit or query
// right according to the kind, checked when conditions are taken and again when rows load. Content
// revisions link a formula computation to the save that follows.
bool CGzEditDoc::IsEditKind(int nFlag) {
    return std::find(std::begin(kEditKinds), std::end(kEditKinds), nFlag) != std::end(kEditKinds);
}

CGzEditDoc::CGzEditDoc() = default;
CGzEditDoc::~CGzEditDoc() = default;

void CGzEditDoc::InitParameters() {
    m_nExtraCells = CGzPaySheet::kHiddenCells;
    QStringList params = m_pTemplate ? m_pTemplate->m_openParameters : QStringList();
    // A query form not used yet offers what its pay sheet's edit form last chose, departments
    // included, so the operator need not pick them again.
    if (params.size() < 2 && !IsEditKind(m_nFlag))
        for (size_t i = 0; i < std::size(kQueryKinds); ++i)
            if (kQueryKinds[i] == m_nFlag)
                params = StoredOpenParameters(kEditKinds[i], 0);
    // With nothing usable stored, the form starts at month 01 and format 1 with no department,
    // because mid(2) of a two-entry list is empty.
    if (params.size() < 2)
        params = {QStringLiteral("01"), QStringLiteral("1")};
    m_choice.month = params[0];
    m_choice.fmt = params[1];
    m_choice.departments = params.mid(2);
}

// Writes the parameters in the order InitParameters reads them: month 03, format 1 and departments
// 01 and 02 become 03, 1, 01, 02.
void CGzEditDoc::TakeChoice(const Choice &choice) {
    m_choice = choice;
    if (m_pTemplate)
        m_pTemplate->m_openParameters = QStringList{choice.month, choice.fmt} + choice.departments;
    // Only a single department has a name to show; for several, or one that does not load, it
    // stays empty and PaySheetLabel gives a count instead.
    m_strDepartmentName.clear();
    CGzDwRecord dw;
    if (choice.departments.size() == 1 && m_pDatabase && dw.Load(choice.departments[0], m_pDatabase))
        m_strDepartmentName = dw.m_strName;
    m_formItem.nForm = choice.fmt.toInt();
    // The sheet was constructed with the old month, format and departments, so it must go; Sheet()
    // makes one for the new choice.
    m_sheet.reset();
}

bool CGzEditDoc::TakeParameters(QStringList parameters) {
    // Without the right the conditions are asked for, and refused there with a word.
    if (parameters.size() < 3 || !m_pLogin || !m_pLogin->HasRight(GzRightCode(ViewRight())))
        return false;
    TakeChoice({parameters[0], parameters[1], parameters.mid(2)});
    UpdateReadOnly();
    return true;
}

bool CGzEditDoc::AskConditions(int) {
    // Pay is confidential: the operator without the right is refused before any choice.
    if (!GzCheckRight(m_pLogin, ViewRight()))
        return false;
    if (!FindHook<ChoiceAsker>()) {
        platform::ShowMessage(QStringLiteral("本版本未提供此功能！"),
                              platform::MB_OK | platform::MB_ICONINFORMATION);
        return false;
    }
    // The asker works on a copy, so a cancelled dialog leaves the current choice and its sheet
    // untouched.
    Choice choice = m_choice;
    if (!(*FindHook<ChoiceAsker>())(m_pDatabase, choice, IsEditKind(m_nFlag)))
        return false;
    TakeChoice(choice);
    UpdateReadOnly();
    return true;
}

void CGzEditDoc::InitDefinitionHeader(CFormDefinition &def) {
    def.sFna = QStringLiteral("工资表");
    def.nOpen = 0;
    def.nTopNum = 2;
}

void CGzEditDoc::BuildDefaultColumns(CFormDefinition &def) {
    def.m_columns.clear();
    const auto add = [&def](int type, int fact, int more, const QString &descriptor) {
        CFormColumn c;
        c.Set(type, fact, 0, more, descriptor);
        def.m_columns << c;
    };
    // These three fixed columns keep types below 100, while pay items get their number plus 100:
    // item 5 becomes type 105, and Sheet() takes the remainder by 100 to get 5 back.
    add(97, 606, 0, QStringLiteral("代码/MDBSTRING/LEFT"));
    add(98, 606, 0, QStringLiteral("姓名/MDBSTRING/LEFT"));
    add(99, 606, 0, QStringLiteral("银行账号/MDBSTRING/LEFT"));
    QList<CGzColRecord> items;
    if (m_pDatabase)
        CGzColRecord::LoadForFormat(m_choice.fmt, items, m_pDatabase);
    for (const CGzColRecord &item : items)
        add(item.Number() + 100, item.m_nText ? 4040 : 1010, item.m_nText ? 0 : 2,
            QStringLiteral("%1/%2/0/0/")
                .arg(item.m_strName,
                     item.m_nText ? QStringLiteral("MDBSTRING/LEFT") : QStringLiteral("NUMBER/RIGHT")));
    NormaliseColumns(def);
}

int CGzEditDoc::GetColumnVisibility(CFormDefinition &def, int column) {
    return def.m_columns.value(column).nType % 100 == CGzPaySheet::kCodeColumn ? 1 : 2;
}

void CGzEditDoc::BuildDefaultHeadNotes(CFormDefinition &def) {
    def.m_headNotes.clear();
    // The names 部门 and 工资时间 must match those tested in NoteText, or FillHeadFootCell leaves the
    // placeholder words in place.
    struct Note {
        int tail, percent;
        const char16_t *name, *words;
    } notes[] = {{0, 0, u"部门前导", u"部门："},    {0, 10, u"部门", u"系统生成"},
                 {0, 45, u"工资时间", u"系统生成"}, {1, 68, u"复核", u"复核：________"},
                 {1, 80, u"制表", u"制表："},       {1, 86, u"操作员", u"系统生成"}};
    for (const Note &n : notes) {
        CFormHeadNote note;
        note.Set(n.tail, 0, n.percent, 1, 0, QString::fromUtf16(n.name), QString::fromUtf16(n.words));
        def.m_headNotes << note;
    }
}

bool CGzEditDoc::IsReadOnly() {
    return !IsEditKind(m_nFlag);
}

// Every access sends the columns and attaches the rows again, so the sheet follows the present
// layout even when it was built earlier.
CGzPaySheet &CGzEditDoc::Sheet() {
    if (!m_sheet) {
        const int year = m_pLogin ? m_pLogin->GetYear() : 0;
        m_sheet = std::make_unique<CGzPaySheet>(m_pDatabase, year, m_choice.month, m_choice.fmt,
                                                m_choice.departments);
        m_sheet->SetContext(m_pLogin, m_pModules);
    }
    QList<CGzSheetColumn> columns;
    for (int p = 0; p < m_nDisplayCols; ++p) {
        // A displayed position without a data column yields -1 and is passed with code 0, not
        // numeric, rather than skipped, so list positions still equal display positions.
        const int data = m_dataIndexes.value(p, -1);
        CGzSheetColumn c;
        c.code = data >= 0 ? m_definition.m_columns.value(data).nType % 100 : 0;
        c.number = m_inputTypes.value(data) == u"NUMBER";
        c.maxDecimals = m_maxDecimals.value(data, 2);
        columns << c;
    }
    m_sheet->SetColumns(columns);
    m_sheet->AttachRows(&m_rows);
    return *m_sheet;
}

const char *CGzEditDoc::ViewRight() const {
    return IsEditKind(m_nFlag) ? kGzRightEdit : kGzRightQuery;
}

void CGzEditDoc::LoadRows() {
    if (!m_pDatabase)
        return;
    // The right is checked here too, since rows can be loaded without AskConditions having run; a
    // refusal also clears rows already held, so no pay stays in the document.
    if (!GzCheckRight(m_pLogin, ViewRight())) {
        m_rows.clear();
        m_rowFlags.clear();
        NoteContentChanged();
        return;
    }
    Sheet().LoadRows();
    // One flag string per row with one character per displayed column: five columns give 00000.
    m_rowFlags = QStringList(m_rows.size(), QString(m_nDisplayCols, u'0'));
    NoteContentChanged();
}

bool CGzEditDoc::ComputeFormulaColumns() {
    if (!IsEditKind(m_nFlag))
        return false;
    NoteContentChanged();
    const bool computed = Sheet().ComputeFormulaColumns();
    // Taken after the computation and only on success, so SaveData can tell whether the content is
    // still what was computed.
    if (computed)
        m_computedRevision = GetContentRevision();
    return computed;
}

QStringList CGzEditDoc::Totals(int first, int last, int *headCount) const {
    // Sheet() may create the sheet and refreshes its columns, so it cannot be const; the cast lets
    // const callers use it.
    return const_cast<CGzEditDoc *>(this)->Sheet().Totals(first, last, headCount);
}

namespace {

// The sheet a save line names: the form, the month and the department (or how many).
QString PaySheetLabel(const CGzEditDoc &doc) {
    QString month;
    doc.NoteText(QStringLiteral("工资时间"), month);
    QString departments = doc.GetDepartmentName();
    if (departments.isEmpty() && !doc.GetChoice().departments.isEmpty())
        departments = QStringLiteral("%1个部门").arg(doc.GetChoice().departments.size());
    QString text = doc.GetTitle() + QLatin1Char(' ') + month;
    if (!departments.isEmpty())
        text += QLatin1Char(' ') + departments;
    return text;
}

} // namespace

bool CGzEditDoc::SaveData(bool) {
    if (UpdateReadOnly()) {
        platform::ReportError(QStringLiteral("该文档是只读的，不能存盘！"));
        return false;
    }
    // Compared before NoteContentChanged is called, so that this call cannot disturb the
    // comparison. Save receives true when the content has no computation matching its current
    // revision.
    const bool computed = GetContentRevision() == m_computedRevision;
    NoteContentChanged();
    // Cleared before saving, so a failed save does not leave SavedReport with the result of an
    // earlier one.
    m_bSavedUnchanged = false;
    if (!Sheet().Save(!computed))
        return false;
    // Stored as shown already: the window is as saved, but nothing was written to log or to say
    // as stored.
    if ((m_bSavedUnchanged = Sheet().SavedNothing()))
        return true;
    if (m_pLog)
        m_pLog->Write(kGzModule, kGzLogPaySheet, QStringLiteral("存盘：") + PaySheetLabel(*this));
    return true;
}

bool CGzEditDoc::GetSaveQuestion(QString &question) {
    question.clear();
    // A read-only sheet never asks, even if a view counts as modified, because SaveData would
    // refuse it.
    return !UpdateReadOnly() && IsAnyViewModified();
}

QString CGzEditDoc::SavedReport() const {
    if (m_bSavedUnchanged)
        return QStringLiteral("未存盘：") + PaySheetLabel(*this) + QStringLiteral("（未修改）");
    return QStringLiteral("已存盘：") + PaySheetLabel(*this);
}

QString CGzEditDoc::UnsavedReport() const {
    return QStringLiteral("未存盘：") + PaySheetLabel(*this);
}

QString CGzEditDoc::GetTextFileName() {
    return Sheet().TextFileName(gridtext::DocumentsFolder(), m_strDepartmentName);
}

bool CGzEditDoc::NoteText(const QString &note, QString &text) const {
    if (note == u"部门")
        text = m_strDepartmentName;
    else if (note == u"工资时间")
        text = QStringLiteral("%1年%2月")
                   .arg(QString::number(m_pLogin ? m_pLogin->GetYear() : 0), m_choice.month);
    else
        return false;
    return true;
}

void CGzEditDoc::FillHeadFootCell(int noteIndex, QString &text, int context) {
    // Without a context the text is left as defined; with one, only the notes NoteText knows are
    // replaced.
    if (context)
        NoteText(m_definition.m_headNotes.value(noteIndex).sNote, text);
}

void CGzEditDoc::OnCloseDocument() {
    // The choice is kept for the kind, whatever format was open.
    m_formItem.nForm = 0;
    CTqDoc::OnCloseDocument();
}
