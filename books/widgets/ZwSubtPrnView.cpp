// The account directory's window; see the header.
#include "books/widgets/ZwSubtPrnView.h"

#include "books/ZwSubtPrnDoc.h"
#include "forms/widgets/FormView.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/CommandTarget.h"
#include "platform/shell/MenuBuilder.h"

#include <QDate>
#include <QListWidget>

namespace {
// Shows one level of a tree of accounts and moves between levels. The document holds the rows and
// the code of the level shown; this window holds only the current cell. A move asks the document
// to change level and then passes through ShowRows, which lays out and fills the grid again at a
// chosen row. Handlers test the document themselves and do nothing without one.
const QString kZwSubtPrnViewText = QStringLiteral("TEXT");
} // namespace

CZwSubtPrnView::CZwSubtPrnView(QWidget *parent) : CForthView(parent) {
    setObjectName(QStringLiteral("ZwSubtPrnView"));
    OnCommand(kCmdForward, [this] { OnForward(); });
    OnCommand(kCmdBack, [this] { OnBack(); });
    OnCommand(kCmdRefresh, [this] { OnRefresh(); });
    // Each handler keeps its own copy of id, since the loop variable is gone by the time a menu
    // asks for the state.
    for (int id : {kCmdForward, kCmdBack, kCmdRefresh})
        OnUpdateCommand(id, [this, id](platform::CmdUI &ui) { ui.Enable(IsCommandEnabled(id)); });
}

CZwSubtPrnView::~CZwSubtPrnView() = default;

CZwSubtPrnDoc *CZwSubtPrnView::GetDirectoryDoc() const {
    return dynamic_cast<CZwSubtPrnDoc *>(GetTqDoc());
}

QString CZwSubtPrnView::CurrentCode() const {
    CZwSubtPrnDoc *doc = GetDirectoryDoc();
    if (!doc || m_szCurRegion != kZwSubtPrnViewText)
        return QString();
    const int col = doc->FindDisplayedColumn(CZwSubtPrnDoc::kCode);
    // QList::value gives an empty default outside the list, so a current row beyond the last one
    // yields an empty code.
    return col < 0 ? QString() : doc->m_rows.value(m_nCurRow).value(col).trimmed();
}

bool CZwSubtPrnView::IsCommandEnabled(int id) {
    CZwSubtPrnDoc *doc = GetDirectoryDoc();
    switch (id) {
    case kCmdBack:
        // A blank level code means there is no parent to return to.
        return doc && !doc->sSubjectCode.trimmed().isEmpty();
    case kCmdForward:
        return doc && doc->HasSubAccounts(CurrentCode());
    default:
        return CForthView::IsCommandEnabled(id);
    }
}

void CZwSubtPrnView::OnContextMenuBuilt(resources::MenuItem &menu) {
    using resources::MenuItem;
    AddContextCommands(menu,
                       {MenuItem::Command(kCmdForward, QStringLiteral("前进")),
                        MenuItem::Command(kCmdBack, QStringLiteral("后退")), MenuItem::Separator()},
                       kCmdRefresh);
}

void CZwSubtPrnView::FillHeadNote(CFormHeadNote &note) {
    // Other notes keep the words they came with.
    if (note.sNote != QStringLiteral("日期"))
        return;
    // The computer's date, not an accounting date.
    const QDate today = QDate::currentDate();
    note.sWords =
        QStringLiteral("%1 年 %2 月 %3 日")
            .arg(QString::number(today.year()), QString::number(today.month()), QString::number(today.day()));
}

void CZwSubtPrnView::ShowRows(int currentRow) {
    CZwSubtPrnDoc *doc = GetDirectoryDoc();
    if (!doc)
        return;
    DefineLayout();
    ShowRowsAt(doc->RowCount(), currentRow);
    ClearViewInfo();
}

void CZwSubtPrnView::OnForward() {
    CZwSubtPrnDoc *doc = GetDirectoryDoc();
    if (!doc || !doc->GoForward(CurrentCode()))
        return;
    ShowRows(0);
}

void CZwSubtPrnView::OnBack() {
    CZwSubtPrnDoc *doc = GetDirectoryDoc();
    // Tested before the level changes: without the code column the account just left could not be
    // found among the parent's rows.
    if (!doc || doc->FindDisplayedColumn(CZwSubtPrnDoc::kCode) < 0)
        return;
    const QString previous = doc->GoBack();
    if (previous.isEmpty())
        return;
    const int col = doc->FindDisplayedColumn(CZwSubtPrnDoc::kCode);
    // Row 0 stays the target when no row carries the code just left.
    int row = 0;
    for (int r = 0; r < doc->m_rows.size(); ++r)
        if (doc->m_rows[r].value(col).trimmed() == previous) {
            row = r;
            break;
        }
    ShowRows(row);
}

void CZwSubtPrnView::OnRefresh() {
    CZwSubtPrnDoc *doc = GetDirectoryDoc();
    if (!doc)
        return;
    doc->LoadDirectoryRows();
    // Keeps the row within the reloaded list: row 9 of a list now 5 long becomes 4, and an empty
    // list gives 0, not -1.
    ShowRows(std::min(m_nCurRow, std::max(1, doc->RowCount()) - 1));
}

void RegisterAccountDirectoryView() {
    RegisterFormView(CZwSubtPrnDoc::kAccountingFlag, [] { return new CZwSubtPrnView(); });
    RegisterFormView(CZwSubtPrnDoc::kSingleEntryFlag, [] { return new CZwSubtPrnView(); });
}
