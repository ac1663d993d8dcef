#include "payroll/widgets/GzEditView.h"

#include "forms/widgets/FormView.h"
#include "payroll/GzEditDoc.h"
#include "payroll/widgets/GzDwMonthDlg.h"
#include "payroll/widgets/GzSheetView.h"
#include "payroll/widgets/PayrollAccelerators.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/ModalDialog.h"
#include "platform/shell/ResourceRegistry.h"

#include <QKeyEvent>

CGzEditView::CGzEditView(QWidget *parent) : CForthView(parent) {
    setObjectName(QStringLiteral("GzEditView"));
    OnCommand(kCmdComputeColumns, [this] { OnComputeColumns(); });
    OnUpdateCommand(kCmdComputeColumns,
                    [this](platform::CmdUI &ui) { ui.Enable(IsCommandEnabled(kCmdComputeColumns)); });
}

CGzEditDoc *CGzEditView::GetSheetDoc() const {
    return dynamic_cast<CGzEditDoc *>(GetTqDoc());
}

void CGzEditView::DefineLayout() {
    m_nFormFootLines = 1;
    CForthView::DefineLayout();
}

void CGzEditView::FillHeadNote(CFormHeadNote &note) {
    CGzEditDoc *doc = GetSheetDoc();
    if (!doc)
        return;
    QString text;
    if (doc->NoteText(note.sNote, text))
        note.sWords = text;
}

bool CGzEditView::CanEditCell(int row, int col, const QString &region) {
    CGzEditDoc *doc = GetSheetDoc();
    if (!doc || region != u"TEXT")
        return CForthView::CanEditCell(row, col, region);
    const int data = doc->m_dataIndexes.value(col, -1);
    return data >= 0 && doc->m_definition.m_columns.value(data).nType % 100 < 97 &&
           CForthView::CanEditCell(row, col, region);
}

void CGzEditView::OnContextMenuBuilt(resources::MenuItem &menu) {
    CGzEditDoc *doc = GetSheetDoc();
    if (!doc || !CGzEditDoc::IsEditKind(doc->m_nFlag))
        return;
    QList<resources::MenuItem> &items = menu.children;
    qsizetype at = items.size();
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items[i].id == platform::ID_EDIT_CUT) {
            at = i;
            break;
        }
    items.insert(at, resources::MenuItem::Separator());
    items.insert(at,
                 resources::MenuItem::Command(kCmdComputeColumns, QStringLiteral("生成工资表计算栏\tF5")));
}

bool CGzEditView::IsCommandEnabled(int id) {
    if (id == kCmdComputeColumns) {
        CGzEditDoc *doc = GetSheetDoc();
        return doc && CGzEditDoc::IsEditKind(doc->m_nFlag);
    }
    return CForthView::IsCommandEnabled(id);
}

void CGzEditView::OnComputeColumns() {
    CGzEditDoc *doc = GetSheetDoc();
    if (!doc || !CGzEditDoc::IsEditKind(doc->m_nFlag))
        return;
    platform::GuardDbErrors([&] { doc->ComputeFormulaColumns(); });
    // Computed columns are changes: closing asks to save them.
    m_bModified = true;
    ForgetTotals();
    UpdateScrollSizes(true);
}

void CGzEditView::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        OnComputeColumns();
        return;
    }
    CForthView::keyPressEvent(event);
}

void RegisterPayrollWindows() {
    for (int kind : CGzEditDoc::kEditKinds)
        RegisterFormView(kind, [] { return new CGzEditView(); });
    for (int kind : CGzEditDoc::kQueryKinds)
        RegisterFormView(kind, [] { return new CGzEditView(); });
    CGzEditDoc::SetChoiceAsker([](platform::Database *db, CGzEditDoc::Choice &choice, bool offerCopy) {
        CGzDwMonthDlg dlg(db);
        dlg.m_strMonth = choice.month;
        dlg.m_strFormat = choice.fmt;
        dlg.m_departments = choice.departments;
        dlg.m_bOfferCopy = offerCopy;
        if (platform::RunModalDialog(dlg) != platform::IDOK)
            return false;
        choice = {dlg.m_strMonth, dlg.m_strFormat, dlg.m_departments};
        return true;
    });
    RegisterPayrollOutputWindows();
    RegisterPayrollAccelerators();
}
