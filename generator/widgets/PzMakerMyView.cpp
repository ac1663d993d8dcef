// The comparison's window; see the header.
#include "generator/widgets/PzMakerMyView.h"

#include "app/FrameworkApp.h"
#include "forms/FormTotals.h"
#include "forms/widgets/FormView.h"
#include "generator/PzMakerMyDoc.h"
#include "generator/widgets/BookComparisonDlg.h"
#include "platform/message/MessageService.h"
#include "platform/shell/ModalDialog.h"

CPzMakerMyView::CPzMakerMyView(QWidget *parent) : CForthView(parent) {
    setObjectName(QStringLiteral("PzMakerMyView"));
}

// Null when no document is attached or it is of another class, so callers test the result before
// using it.
CPzMakerMyDoc *CPzMakerMyView::GetComparisonDoc() const {
    return dynamic_cast<CPzMakerMyDoc *>(GetTqDoc());
}

void CPzMakerMyView::DefineLayout() {
    // Set before the base call, so the value is already in place when the base layout runs.
    m_nFormFootLines = 1;
    CForthView::DefineLayout();
}

// Without a comparison document, or for any other note, the words stay as they were passed in.
void CPzMakerMyView::FillHeadNote(CFormHeadNote &note) {
    if (CPzMakerMyDoc *doc = GetComparisonDoc(); doc && note.sNote == QStringLiteral("时间"))
        note.sWords = doc->TimeText();
}

bool CPzMakerMyView::TotalsOfPageOrScreen(CGridDC &dc) {
    if (CForthView::TotalsOfPageOrScreen(dc))
        return true;
    // Summed up to a page that holds every row: the whole table's totals, as on screen.
    const forms::TotalsRange range =
        forms::TotalsRowRange(dc.printing, false, GetFirstVisibleRow(&dc), GetRowsPerPage(true), m_nRows);
    // With 30 rows, a range of 0 to 30 answers true, while 0 to 20, an earlier page, answers
    // false.
    return range.first <= 0 && range.end >= m_nRows;
}

void RegisterBookComparisonView(CFrameworkApp &app) {
    RegisterFormView(CPzMakerMyDoc::kFlag, [] { return new CPzMakerMyView(); });
    // A false answer, for no data source or a cancelled dialog, leaves choice untouched.
    app.GetWindowServices().SetHook<CPzMakerMyDoc::ConditionAsker>(
        [](CPzMakerSettings &settings, platform::Database &related, CPzMakerMyDoc::Choice &choice) {
            if (settings.m_dataSources.isEmpty()) {
                platform::ReportError(QStringLiteral("无凭证生成器！"));
                return false;
            }
            CBookComparisonDlg dlg(settings, related, choice.month);
            dlg.m_nSource = choice.source;
            dlg.m_nCategory = choice.category;
            if (platform::RunModalDialog(dlg) != platform::IDOK)
                return false;
            // Filled by position: source, category, month. Reordering the members of Choice would
            // mix up the values.
            choice = {dlg.m_nSource, dlg.m_nCategory, dlg.m_nMonth};
            return true;
        });
}
