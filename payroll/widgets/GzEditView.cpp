#include "payroll/widgets/GzEditView.h"

#include "app/FrameworkApp.h"
#include "forms/FormTotals.h"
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
    m_bEnterMovesDown = true;
    // The code column comes first; the values to type start in the column after it.
    if (CGzEditDoc *doc = GetSheetDoc(); doc && doc->m_nDisplayCols > 1)
        m_nCurCol = 1;
    CForthView::DefineLayout();
}

namespace {
// An amount as the pay sheet shows it: the column's decimals and no thousands separators, as
// amounts are typed into it.
QString PlainAmount(const CTqDoc &doc, int data, const QString &text) {
    return forms::CellValue(text)
        .Format(0, doc.m_minDecimals.value(data), doc.m_maxDecimals.value(data))
        .remove(u',');
}
} // namespace

bool CGzEditView::DrawCellSpecial(CGridDC &dc, int row, int col, const QString &region) {
    CGzEditDoc *doc = GetSheetDoc();
    if (!doc || region != formregion::kText)
        return false;
    const int data = doc->m_dataIndexes.value(col, -1);
    if (data < 0)
        return false;
    QString text, pattern;
    int size1 = 0, size2 = 0;
    doc->GetCellInfo(row, col, region, text, pattern, size1, size2, false);
    if (doc->m_definition.m_columns.value(data).nType % 100 == CGzPaySheet::kCodeColumn) {
        // Without the name column, who is who shows in the code column; a nameless employee
        // keeps the code, so that no row shows blank.
        if (doc->FindDisplayedColumn(CGzPaySheet::kNameColumn) < 0) {
            const QString name = doc->m_rows.value(row).value(doc->m_nDisplayCols + CGzPaySheet::kHiddenName);
            if (!name.isEmpty())
                text = name;
        }
    } else if (doc->m_inputTypes.value(data).startsWith(QLatin1String("NUMBER"))) {
        text = PlainAmount(*doc, data, text);
    }
    // On the screen the text goes half the row spacing lower: a Chinese name's ink reaches above
    // the font's em, and drawn at the em's top its top was cut off by the cell below the row
    // line; the room below the em takes it.
    const int lower = dc.printing ? 0 : GetRowSpacing(false) / 2;
    DrawCellText(row, col, dc, text, doc->m_alignments.value(data), formregion::kText, lower);
    return true;
}

void CGzEditView::DrawTotalsRow(CGridDC &dc) {
    CGzEditDoc *doc = GetSheetDoc();
    if (!doc)
        return;
    const QStringList texts = TotalsFor(dc);
    for (int c = 0; c < texts.size() && c < m_nCols; ++c)
        if (forms::ShowsTotalsValue(*doc, c))
            DrawCellText(0, c, dc, PlainAmount(*doc, doc->m_dataIndexes.value(c, -1), texts[c]),
                         QStringLiteral("RIGHT"), formregion::kFormFoot, 0);
    const int code = doc->FindDisplayedColumn(CGzPaySheet::kCodeColumn);
    if (code < 0)
        return;
    // The head count covers the rows the sums cover: every row on the screen, the page or
    // everything up to its end on paper.
    const bool pageTotals = doc->m_formItem.bPageTotals != 0;
    const forms::TotalsRange range = forms::TotalsRowRange(dc.printing, pageTotals, GetFirstVisibleRow(&dc),
                                                           GetRowsPerPage(true), m_nRows);
    int heads = 0;
    for (int r = range.first; r < range.end && r < doc->m_rows.size(); ++r)
        if (!doc->m_rows[r].value(code).isEmpty())
            ++heads;
    const QString label = forms::TotalsCaption(TotalsOfPageOrScreen(dc), 0);
    const QString count = QStringLiteral("%1人").arg(heads);
    int beside = doc->FindDisplayedColumn(CGzPaySheet::kNameColumn);
    if (beside < 0)
        beside = doc->FindDisplayedColumn(CGzPaySheet::kBankColumn);
    const QString mid = QStringLiteral("MID");
    if (beside < 0) {
        DrawCellText(0, code, dc, label + count, mid, formregion::kFormFoot, 0);
        return;
    }
    DrawCellText(0, code, dc, label, mid, formregion::kFormFoot, 0);
    DrawCellText(0, beside, dc, count, mid, formregion::kFormFoot, 0);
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

void RegisterPayrollWindows(CFrameworkApp &app) {
    for (int kind : CGzEditDoc::kEditKinds)
        RegisterFormView(kind, [] { return new CGzEditView(); });
    for (int kind : CGzEditDoc::kQueryKinds)
        RegisterFormView(kind, [] { return new CGzEditView(); });
    app.GetWindowServices().SetHook<CGzEditDoc::ChoiceAsker>(
        [](platform::Database *db, CGzEditDoc::Choice &choice, bool offerCopy) {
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
    RegisterPayrollOutputWindows(app);
    RegisterPayrollAccelerators();
}
