// The account book's window; see the header.
#include "books/widgets/ZwSanLView.h"

#include "app/AppContext.h"
#include "app/BusinessMonths.h"
#include "app/DbErrorText.h"
#include "app/FrameworkApp.h"
#include "app/LoginSession.h"
#include "books/BookLayout.h"
#include "books/PageCarryRows.h"
#include "books/ZwSanLDoc.h"
#include "forms/FormDataType.h"
#include "forms/widgets/FormView.h"
#include "frame/widgets/TqMainFrm.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "platform/message/MessageService.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/CommandTarget.h"
#include "platform/shell/MenuBuilder.h"

#include <QPainter>
#include <QPointer>

namespace {
// Shows the book of an account, changes its conditions and layout, opens the voucher behind a row,
// and prints one book or a series. A changed condition is written to the document, and OnRefresh
// then prepares, loads and shows the book in that order. Printing temporarily alters the document:
// PrintBook freezes the screen, the print callbacks insert carry rows once the page size is known,
// and PrintBook removes them afterwards. m_carryRows links these steps, recording which of the
// document's rows belong to the print and not to the book.
const QString kZwSanLViewText = QStringLiteral("TEXT");
constexpr int kCmdPreprintedPrint = 43400;
} // namespace

CZwSanLView::CZwSanLView(QWidget *parent) : CForthView(parent) {
    setObjectName(QStringLiteral("ZwSanLView"));
    OnCommand(kCmdAutoLayout, [this] { SetLayoutChoice(0); });
    OnCommand(kCmdDetailLayout, [this] { SetLayoutChoice(1); });
    OnCommand(kCmdMonthLayout, [this] { SetLayoutChoice(2); });
    OnCommand(kCmdUnposted, [this] { OnToggleUnposted(); });
    OnCommand(kCmdOwnBook, [this] { OnToggleOwnBook(); });
    OnCommand(kCmdOpenVoucher, [this] { OnOpenVoucher(); });
    OnCommand(kCmdPrintMany, [this] { OnPrintMany(false); });
    OnCommand(kCmdPreprintMany, [this] { OnPrintMany(true); });
    OnCommand(kCmdRefresh, [this] { OnRefresh(); });
    for (int id : {kCmdAutoLayout, kCmdDetailLayout, kCmdMonthLayout, kCmdUnposted, kCmdOwnBook,
                   kCmdOpenVoucher, kCmdPrintMany, kCmdPreprintMany, kCmdRefresh})
        OnUpdateCommand(id, [this, id](platform::CmdUI &ui) {
            CZwSanLDoc *doc = GetBookDoc();
            if (doc && id == kCmdUnposted)
                ui.SetCheck(doc->bUnpostedOrOther ? 1 : 0);
            // The layout commands get no check mark; the current choice is shown by being disabled
            // instead.
            if (doc && id == kCmdOwnBook && !doc->IsAccounting())
                ui.SetCheck(doc->bOwnBook ? 1 : 0);
            ui.Enable(IsCommandEnabled(id));
        });
    // The carry rows live only while the book is printed: every print path takes them out after.
    OnCommand(platform::ID_FILE_PRINT, [this] { PrintBook([this] { PrintForm(false, false); }); });
    OnCommand(platform::ID_FILE_PRINT_DIRECT, [this] { PrintBook([this] { PrintForm(true, false); }); });
    OnCommand(platform::ID_FILE_PRINT_PREVIEW, [this] { PrintBook([this] { OnPrintPreview(); }); });
    OnCommand(kCmdPreprintedPrint, [this] { PrintBook([this] { OnPreprintedPrint(); }); });
    OnCommand(kCmdPreprintedPreview, [this] { PrintBook([this] { OnPreprintedPreview(); }); });
}

CZwSanLView::~CZwSanLView() = default;

CZwSanLDoc *CZwSanLView::GetBookDoc() const {
    return dynamic_cast<CZwSanLDoc *>(GetTqDoc());
}

// ---- layout and refresh ------------------------------------------------------------------------

void CZwSanLView::DefineLayout() {
    // This forgets the record without taking rows out of the document, so a layout must be defined
    // when the rows are freshly loaded or hold no carry rows.
    m_carryRows.clear();
    CForthView::DefineLayout();
    CZwSanLDoc *doc = GetBookDoc();
    if (!doc)
        return;
    // Each form, and the multi-column form for each number of its columns, keeps page settings
    // of its own: a book that turns into another form or gets other columns takes the paper and
    // column widths set up for that one.
    const QString mode = booklayout::PageFieldMode(doc->FormNumber(), doc->nColumnCount);
    m_page.m_strFieldMode = mode;
    // With the same form and column count the settings in memory stay, so a plain refresh does not
    // read them from the database again.
    if (mode == m_strLoadedPageMode)
        return;
    // Remembered before the load, so a failed load is reported once and not repeated at each
    // refresh; it is tried again after the mode has changed.
    m_strLoadedPageMode = mode;
    if (m_pDatabase && m_pDatabase->IsOpen()) {
        try {
            m_page.Load(m_pDatabase, m_nFlag, mode);
        } catch (const platform::DbError &e) {
            platform::ReportError(DbErrorText(e));
        }
    }
    SyncColumnWidths();
}

void CZwSanLView::ShowRows(int currentRow) {
    CZwSanLDoc *doc = GetBookDoc();
    if (!doc)
        return;
    // The layout comes after loading, since the form number and column count it reads belong to
    // the loaded book, and before the rows are shown in it.
    DefineLayout();
    ShowRowsAt(doc->RowCount(), currentRow);
}

void CZwSanLView::OnRefresh() {
    CZwSanLDoc *doc = GetBookDoc();
    if (!doc)
        return;
    // Preparing must come before loading, as it sets the book up for the current conditions. The
    // current row number is then passed on to keep the user's place.
    doc->PrepareBook();
    doc->LoadBook();
    ShowRows(m_nCurRow);
}

void CZwSanLView::SetLayoutChoice(int choice) {
    CZwSanLDoc *doc = GetBookDoc();
    // Adding the choice to the first id works because the three layout commands have consecutive
    // ids in the order automatic, detail, summary. Choosing the current layout again ends here.
    if (!doc || !IsCommandEnabled(kCmdAutoLayout + choice))
        return;
    doc->nLayoutChoice = choice;
    // Choice 1 gives detail and choice 2 gives summary. Choice 0 follows the account:
    // bSeveralSubjects of 0 gives detail, anything else summary.
    const int detail = choice == 1 ? 1 : choice == 2 ? 0 : (doc->bSeveralSubjects == 0 ? 1 : 0);
    // Going from automatic to detail on an account already shown in detail changes nothing on
    // screen, so the reload is skipped, but the choice is still stored.
    if (detail != doc->bDetail)
        OnRefresh();
    doc->StoreParameters();
}

void CZwSanLView::OnToggleUnposted() {
    if (CZwSanLDoc *doc = GetBookDoc()) {
        doc->bUnpostedOrOther = doc->bUnpostedOrOther ? 0 : 1;
        // Stored before the refresh, so the parameters already hold the new value while the book
        // is loaded again.
        doc->StoreParameters();
        OnRefresh();
    }
}

void CZwSanLView::OnToggleOwnBook() {
    CZwSanLDoc *doc = GetBookDoc();
    if (!doc || doc->IsAccounting())
        return;
    doc->bOwnBook = doc->bOwnBook ? 0 : 1;
    doc->StoreParameters();
    OnRefresh();
}

// ---- commands ----------------------------------------------------------------------------------

bool CZwSanLView::IsCommandEnabled(int id) {
    CZwSanLDoc *doc = GetBookDoc();
    if (!doc)
        return false;
    switch (id) {
    case kCmdOpenVoucher: {
        // A voucher can be opened from an accounting book, by an operator holding the right, with
        // the current cell in the table body.
        if (!doc->IsAccounting() || !HasModuleRight(this, 1, QStringLiteral("14")) ||
            m_szCurRegion != kZwSanLViewText)
            return false;
        const int col = doc->FindDisplayedColumn(booklayout::kVoucherNo);
        // Rows without a voucher number, such as totals, have nothing to open. A current row
        // outside the list gives an empty text and disables the command too.
        return col >= 0 && !doc->m_rows.value(m_nCurRow).value(col).trimmed().isEmpty();
    }
    case kCmdAutoLayout:
    case kCmdDetailLayout:
    case kCmdMonthLayout:
        // With choice 1 the detail command gives 1 and is disabled, while the other two give 0 and
        // 2 and stay enabled.
        return doc->nLayoutChoice != id - kCmdAutoLayout;
    case kCmdOwnBook:
        return !doc->IsAccounting();
    case kCmdUnposted:
    case kCmdPrintMany:
    case kCmdPreprintMany:
    case kCmdRefresh:
        return true;
    default:
        return CForthView::IsCommandEnabled(id);
    }
}

void CZwSanLView::OnContextMenuBuilt(resources::MenuItem &menu) {
    using resources::MenuItem;
    CZwSanLDoc *doc = GetBookDoc();
    if (!doc)
        return;
    QList<MenuItem> added;
    // Quantity forms are not offered a choice of layout.
    if (!booklayout::IsQuantityForm(doc->FormNumber()))
        added << MenuItem::Command(kCmdAutoLayout, QStringLiteral("自动选择输出方式"))
              << MenuItem::Command(kCmdDetailLayout, QStringLiteral("输出明细记录"))
              << MenuItem::Command(kCmdMonthLayout, QStringLiteral("输出汇总记录"));
    if (doc->IsAccounting())
        added << MenuItem::Command(kCmdOpenVoucher, QStringLiteral("查凭证"));
    added << MenuItem::Separator();
    if (doc->IsAccounting())
        added << MenuItem::Command(kCmdUnposted, QStringLiteral("包含未核凭证"));
    else
        added << MenuItem::Command(kCmdOwnBook, QStringLiteral("含本账户账簿记录"))
              << MenuItem::Command(kCmdUnposted, QStringLiteral("含对方账户账簿记录"));
    added << MenuItem::Separator() << MenuItem::Command(kCmdPrintMany, QStringLiteral("打印多个账户账页"))
          << MenuItem::Command(kCmdPreprintMany, QStringLiteral("套打多个账户账页")) << MenuItem::Separator();
    AddContextCommands(menu, added, kCmdRefresh);
}

void CZwSanLView::OnOpenVoucher() {
    CZwSanLDoc *doc = GetBookDoc();
    if (!doc || !IsCommandEnabled(kCmdOpenVoucher))
        return;
    const QStringList &row = doc->m_rows.value(m_nCurRow);
    // The date and voucher number are read from two cells stored behind the displayed columns, so
    // they are found whichever columns are shown.
    const QString date = row.value(doc->m_nDisplayCols);
    const QString voucher = row.value(doc->m_nDisplayCols + 1).trimmed();
    const int month = GetBusinessMonthOfDate(date, doc->m_pDatabase);
    // The key is the business month in two digits, an underscore and the voucher number: month 3
    // and voucher 12 give "03_12". The month comes from the business calendar and may differ from
    // the date's own.
    const QString key = QStringLiteral("%1_").arg(month, 2, 10, QLatin1Char('0')) + voucher;
    CFrameworkApp *app = AppOf(this);
    auto *type = app ? dynamic_cast<CFormDataType *>(FindDataTypeByTab(*app, doc->m_nModuleNo)) : nullptr;
    if (!type)
        return;
    type->OpenFormWithParameters(kVoucherFlag, 0, {key});
    if (CTqMainFrm *frame = GetTqMainFrm())
        frame->Bars().Show(CTqMainFrm::ID_INFO_BOX, false);
}

void CZwSanLView::OnPrintMany(bool preprinted) {
    CZwSanLDoc *doc = GetBookDoc();
    if (!doc)
        return;
    // The dialog is reached through a hook, and without one the command does nothing.
    const CZwSanLDoc::ConditionAsker *asker = doc->FindHook<CZwSanLDoc::ConditionAsker>();
    if (!asker)
        return;
    // The dialog starts from the open book's conditions, with the choice of several accounts
    // switched on. Until it is confirmed the document is not changed.
    CBookConditions c;
    c.nModuleNo = doc->m_nModuleNo;
    c.sStartMonth = doc->sStartMonth;
    c.sEndMonth = doc->sEndMonth;
    c.sSubjectCode = doc->sSubjectCode;
    c.bUnpostedOrOther = doc->bUnpostedOrOther != 0;
    c.bOwnBook = doc->bOwnBook != 0;
    c.bMultiColumn = doc->bMultiColumn != 0;
    c.bHideEmptyColumns = doc->bHideEmptyColumns != 0;
    c.sQueryTime = doc->sYearText + doc->sStartMonth + doc->sEndMonth;
    c.bSeveralAccounts = true;
    if (!(*asker)(doc->m_pDatabase, c))
        return;
    // The months and the two flags from the dialog stay in the document after the run, whereas the
    // account shown before is put back.
    doc->sStartMonth = c.sStartMonth;
    doc->sEndMonth = c.sEndMonth;
    doc->bUnpostedOrOther = c.bUnpostedOrOther ? 1 : 0;
    doc->bOwnBook = c.bOwnBook ? 1 : 0;
    QStringList codes = c.chosenCodes;
    // When no list of accounts was chosen, a single code typed in the dialog is used. If that is
    // blank too, nothing is printed.
    if (codes.isEmpty() && !c.sSubjectCode.trimmed().isEmpty())
        codes << c.sSubjectCode.trimmed();
    const QString previous = doc->sSubjectCode;
    SetDirectPrint(true);
    struct Restore {
        CZwSanLView *view;
        CZwSanLDoc *doc;
        QString code;
        ~Restore() {
            view->SetDirectPrint(false);
            doc->sSubjectCode = code;
            view->OnRefresh();
        }
    } restore{this, doc, previous};
    QPointer<CZwSanLView> self(this);
    for (const QString &code : codes) {
        // Each chosen account and every account below it, in code order.
        QStringList subtree;
        platform::Recordset rs(doc->m_pDatabase);
        const platform::SqlCondition own = platform::CodeAndBelow(QStringLiteral("KNO"), code);
        for (rs.Open(QStringLiteral("Select RTrim(KNO) From ") + doc->SubjectTable() +
                         QStringLiteral(" Where ") + own.text + QStringLiteral(" Order By KNO"),
                     own.values);
             !rs.IsEOF(); rs.MoveNext())
            subtree << rs.GetText(0);
        // The codes are gathered and the recordset closed before any book is loaded, so this query
        // is not left open during loading and printing.
        rs.Close();
        for (const QString &subject : subtree) {
            doc->sSubjectCode = subject;
            doc->PrepareBook();
            // Accounts whose book has no rows are skipped and produce no empty pages.
            if (doc->LoadBook() < 1)
                continue;
            // Each account may need a different form or page setup, so its layout is defined
            // before it is printed.
            ShowRows(0);
            PrintBook([this, preprinted] { preprinted ? OnPreprintedPrint() : PrintForm(true, false); });
            if (!self)
                return;
        }
    }
}

// ---- printing ----------------------------------------------------------------------------------

void CZwSanLView::PrintBook(const std::function<void()> &print) {
    // The carry rows are the printed pages' only: while they are in the book (a preview, then
    // the print dialog it leads to) the screen goes on showing the book as it was, from a picture
    // of it, and keeps its place.
    const QPoint place = GetScrollPosition();
    // The picture has to be taken before print() runs, while the rows are still the book's own.
    m_screenShown = RenderClient();
    // Printing can run dialogs with an event loop of their own, in which this window may be
    // closed. The guarded pointer then turns null and no member is touched afterwards.
    QPointer<CZwSanLView> self(this);
    print();
    if (!self)
        return;
    // The rows go before the picture does, so a repaint in between cannot show carry rows on the
    // screen.
    RemoveCarryRows();
    m_screenShown = QImage();
    // The scroll range is brought back to the book's size before the old position is restored, as
    // the position has to fit the range.
    UpdateScrollSizes(false);
    ScrollToPosition(place);
    UpdateScrollSizes(true);
}

void CZwSanLView::paintEvent(QPaintEvent *event) {
    // A null picture means no print is under way and the grid draws itself. Otherwise the picture
    // stands in for it.
    if (m_screenShown.isNull()) {
        CForthView::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.drawImage(GetClientRect().topLeft(), m_screenShown);
}

void CZwSanLView::RemoveCarryRows() {
    CZwSanLDoc *doc = GetBookDoc();
    if (!doc || m_carryRows.isEmpty())
        return;
    // The guard in OnPrinterScaleSet relies on the list being empty after removal; otherwise no
    // carry rows would go in for another paper.
    bookprint::RemovePageCarryRows(*doc, m_carryRows);
    m_nRows = std::max(1, doc->RowCount());
    // Fewer rows may leave the current row past the end: with 40 rows cut to 37, row 39 becomes
    // row 36.
    m_nCurRow = std::min(m_nCurRow, m_nRows - 1);
    InvalidateLayout();
    UpdateScrollSizes(true);
}

bool CZwSanLView::OnPreparePrinting(platform::PrintInfo &info) {
    // A preview that prints prepares again: the rows of the first preparation go first.
    RemoveCarryRows();
    // The flag limits the two callbacks below to this call. Scale or paper changes at other times
    // must not add rows to the book.
    m_bPreparingPrint = true;
    const bool ok = CForthView::OnPreparePrinting(info);
    m_bPreparingPrint = false;
    // A cancelled or failed preparation prints nothing, so its carry rows are taken out at once.
    if (!ok)
        RemoveCarryRows();
    return ok;
}

void CZwSanLView::OnPrintedPaperChanged() {
    // Another paper holds another number of rows: the carry rows go where its pages end.
    if (!m_bPreparingPrint)
        return;
    // The old rows must go first, because the insertion is skipped while carry rows are present.
    RemoveCarryRows();
    OnPrinterScaleSet();
}

void CZwSanLView::OnPrinterScaleSet() {
    CForthView::OnPrinterScaleSet();
    CZwSanLDoc *doc = GetBookDoc();
    // The printer's scales are known and the pages not yet counted: the carry rows go in now.
    if (!m_bPreparingPrint || !doc || !doc->bDetail || !m_carryRows.isEmpty())
        return;
    // The layout is invalidated first so that the rows per page are counted with the printer's
    // scales, and again below because the insertion changed the number of rows.
    InvalidateLayout();
    m_carryRows = bookprint::InsertPageCarryRows(*doc, GetRowsPerPage(true));
    m_nRows = std::max(1, doc->RowCount());
    InvalidateLayout();
}

// ---- drawing -----------------------------------------------------------------------------------

void CZwSanLView::FillHeadNote(CFormHeadNote &note) {
    CZwSanLDoc *doc = GetBookDoc();
    if (!doc)
        return;
    // Notes are recognised by their label. One that matches none of these keeps its words, except
    // the placeholder 系统生成, which is cleared so that it is not shown.
    if (note.sNote == QStringLiteral("账户代码"))
        note.sWords = doc->sSubjectCode;
    else if (note.sNote == QStringLiteral("账户名称"))
        note.sWords = doc->sAccountName;
    else if (note.sNote == QStringLiteral("日期"))
        note.sWords = doc->sPeriodText;
    else if (note.sNote == QStringLiteral("辅助核算"))
        note.sWords = doc->sAuxText;
    else if (note.sNote == QStringLiteral("主管名")) {
        CFrameworkApp *app = AppOf(this);
        // The supervisor's name is read from an open login session; without one the note stays
        // empty.
        note.sWords =
            app && app->GetLoginSession().IsOpen() ? app->GetLoginSession().GetSupervisor() : QString();
    } else if (note.sWords == QStringLiteral("系统生成"))
        note.sWords.clear();
}

void CZwSanLView::OnDraw(CGridDC &dc) {
    CForthView::OnDraw(dc);
    CZwSanLDoc *doc = GetBookDoc();
    // The red rules belong to printed detail books that display the summary column. The screen
    // never gets them.
    if (!dc.printing || !doc || !doc->bDetail || !dc.painter || m_nCols < 1 ||
        doc->FindDisplayedColumn(booklayout::kSummary) < 0)
        return;
    const int perPage = GetRowsPerPage(true);
    if (perPage < 1)
        return;
    QPainter &p = *dc.painter;
    p.save();
    // A rule lies on the row's lower line, between the inner edges of the table's frame (drawn
    // 3 line widths wide around the outer column lines), so it neither strikes the row's figures
    // nor reads as a mark beside the table. A second rule runs two line widths above the first,
    // clear of the text, which the cell keeps off its lines.
    const int w = std::max(1, dc.lineWidth);
    // Flat caps end the line exactly at its coordinates; square or round ones would push it into
    // the frame.
    p.setPen(QPen(QColor(255, 0, 0), w, Qt::SolidLine, Qt::FlatCap));
    const int left = GetColumnLineX(0, true, kZwSanLViewText, 0) + (w + 1) / 2;
    // Integer division rounds the halves. For a width of 2 the line starts 1 right of the first
    // column line and ends 2 left of the last: 1 - 7 / 2 is -2.
    const int right = GetColumnLineX(m_nCols, true, kZwSanLViewText, 0) + 1 - (3 * w + 1) / 2;
    // The last page may be only partly filled, so the loop stops at whichever comes first, the
    // page's end or the last row.
    const int last = std::min(dc.firstRow + perPage, int(doc->m_rows.size()));
    for (int row = dc.firstRow; row < last; ++row) {
        const int rules = bookprint::RedRuleCount(*doc, row);
        // The line above row + 1 is the lower line of this row.
        const int bottom = GetRegionLineY(row + 1, dc, kZwSanLViewText);
        for (int k = 0; k < rules; ++k) {
            // With a width of 2 the first rule lies on the row's line and the second 4 higher,
            // leaving a gap one line wide between them.
            const int y = bottom - 2 * w * k;
            p.drawLine(left, y, right, y);
        }
    }
    p.restore();
}

void RegisterAccountBookView() {
    // Both kinds of book share this view, which asks the document which kind it has.
    RegisterFormView(CZwSanLDoc::kAccountingFlag, [] { return new CZwSanLView(); });
    RegisterFormView(CZwSanLDoc::kSingleEntryFlag, [] { return new CZwSanLView(); });
}
