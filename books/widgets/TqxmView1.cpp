// The entry-by-account view; see the header.
#include "books/widgets/TqxmView1.h"

#include "app/LoginSession.h"
#include "books/TqxmDoc1.h"
#include "platform/shell/DbErrorBoundary.h"

#include <QApplication>

using formregion::kText;
using D = CTqxmDoc1;

namespace {
// Grid view over CTqxmDoc1 that takes the account from the document, m_strAccount, and not from a
// row. Cell events are sorted by region and by the column's kind, which KindAt finds from its
// position. A committed day is judged by the document and its result kept in m_rowFlags; entering
// a cell shows the day's check or fills in the exchange rate. What has no special handling here is
// left to CXmEntryView.
constexpr int kGrey = 0xC0C0C0; // RGB(192, 192, 192)
} // namespace

CTqxmView1::CTqxmView1(QWidget *parent) : CXmEntryView(parent) {
    setObjectName(QStringLiteral("TqxmView1"));
    OnCommand(kCmdLookUpBooks, [this] {
        // The document is looked up each time the command runs, so a view without one does
        // nothing.
        if (CTqxmDoc1 *doc = GetAccountDoc())
            OpenAccountBook(doc->m_strAccount);
    });
    OnUpdateCommand(kCmdLookUpBooks,
                    [this](platform::CmdUI &ui) { ui.Enable(IsCommandEnabled(kCmdLookUpBooks)); });
}

CTqxmView1::~CTqxmView1() = default;

// Null without a document or with one of another type, so callers test the result.
CTqxmDoc1 *CTqxmView1::GetAccountDoc() const {
    return dynamic_cast<CTqxmDoc1 *>(GetTqDoc());
}

void CTqxmView1::DefineLayout() {
    m_nFormFootLines = 1;
    m_szCurRegion = kText;
    CXmEntryView::DefineLayout();
}

void CTqxmView1::GetCellInfo(int row, int col, const QString &region, QString &cellText, QString &pattern,
                             int &size1, int &size2, bool entering) {
    // The base runs first, as its pattern would otherwise replace the one set below.
    CXmEntryView::GetCellInfo(row, col, region, cellText, pattern, size1, size2, entering);
    if (region != kText)
        pattern = QStringLiteral("STRING NOT |[]'\"");
}

bool CTqxmView1::CanEditCell(int row, int col, const QString &region) {
    Q_UNUSED(col);
    CTqxmDoc1 *doc = GetAccountDoc();
    // The row range is tested before the document is asked about the row's operator. Cells outside
    // the text region are refused.
    return doc && region == kText && row >= 0 && row < doc->RowCount() && !doc->IsOtherOperatorsRow(row);
}

void CTqxmView1::CommitCellEdit(const QString &text, int row, int col, const QString &region) {
    // Called from key and mouse events: a database error ends here.
    platform::GuardDbErrors([&] {
        if (region != kText || !GetAccountDoc())
            return;
        const int kind = KindAt(col);
        // Both ends count: kinds 10 and 49 go through the amount rules, 9 and 50 do not.
        if (kind >= 10 && kind <= 49)
            ApplyAmountRules(text, row, col);
        else if (kind == D::kDay)
            CheckDayCell(row, col, text);
        else if (kind == D::kMark)
            InvalidateAll(); // the balance at the end of the month counts by the mark
    });
}

// m_rowFlags holds one string per row with one character per column, '1' for a refused day and '0'
// otherwise. A row or column without a flag yet is skipped and not added. The text stays in the
// cell even when the day is refused.
void CTqxmView1::CheckDayCell(int row, int col, const QString &text) {
    CTqxmDoc1 *doc = GetAccountDoc();
    if (!doc || row < 0 || row >= doc->m_rowFlags.size() || col >= doc->m_rowFlags[row].size())
        return;
    const bool valid = doc->IsValidDay(text);
    doc->m_rowFlags[row][col] = valid ? QLatin1Char('0') : QLatin1Char('1');
    if (!valid)
        QApplication::beep();
    InvalidateAll();
}

void CTqxmView1::ShowDateCheck(int row) {
    CTqxmDoc1 *doc = GetAccountDoc();
    // Cleared before the document test, so an old message goes away in any case.
    ClearInfo();
    if (!doc)
        return;
    const QString day = doc->CellText(row, D::kDay).trimmed();
    if (!day.isEmpty() && !doc->IsValidDay(day))
        AddInfo(QStringLiteral("非法日期！"));
}

void CTqxmView1::FillExchangeRate(int row, int col) {
    CTqxmDoc1 *doc = GetAccountDoc();
    const QStringList *r = Row(row);
    // Filled in for form 2 alone, and not when the document is read-only.
    if (!doc || !r || !doc->m_pDatabase || doc->UpdateReadOnly() || doc->m_formItem.nForm != 2)
        return;
    // toInt gives 0 for an empty or non-numeric day, which the range test below turns away. A rate
    // already in the cell is kept.
    const int day = doc->CellText(row, D::kDay).trimmed().toInt();
    if (!r->value(col).trimmed().isEmpty() || day < 1 || day > 31)
        return;
    // The day is padded to two digits: day 5 adds "05" to m_strMonth, day 12 adds "12".
    const QString date = doc->m_strMonth + QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'));
    const double rate = XmExchangeRate(doc->m_strAccount, date, *doc->m_pDatabase);
    FillRateCell(row, col, rate);
}

void CTqxmView1::OnCellEntered(int row, int col, const QString &region) {
    // Called from key and mouse events: a database error ends here.
    platform::GuardDbErrors([&] {
        if (region != kText || !GetAccountDoc())
            return;
        const int kind = KindAt(col);
        // Leaving a cell clears the box, so the check is shown again on the summary for a caret
        // coming from the day.
        if ((kind == D::kDay || kind == D::kSummary) && IsInfoBoxVisible())
            ShowDateCheck(row);
        // The rate of a foreign-currency account is filled whether or not the box is shown.
        if (kind == D::kRate)
            FillExchangeRate(row, col);
    });
}

void CTqxmView1::OnCellLeaving(int, int, const QString &) {
    ClearInfo();
}

void CTqxmView1::FillHeadNote(CFormHeadNote &note) {
    CTqxmDoc1 *doc = GetAccountDoc();
    if (!doc)
        return;
    const QString text = doc->NoteText(note.sNote);
    // Null and empty differ here: null keeps the note's own words, an empty text replaces them
    // with nothing.
    if (!text.isNull())
        note.sWords = text;
}

int CTqxmView1::GetCellColor(int position, int line, const QString &region) {
    CTqxmDoc1 *doc = GetAccountDoc();
    // Tested first, so grey wins over any colour the base would give the cell.
    if (doc && region == kText && doc->IsOtherOperatorsRow(line))
        return kGrey;
    return CXmEntryView::GetCellColor(position, line, region);
}

bool CTqxmView1::DrawCellSpecial(CGridDC &dc, int row, int col, const QString &region) {
    if (region == kText && KindAt(col) == D::kMark)
        return DrawMarkCell(dc, row, col);
    return false;
}

void CTqxmView1::OnContextMenuBuilt(resources::MenuItem &menu) {
    using resources::MenuItem;
    InsertBeforeCut(menu,
                    {MenuItem::Command(kCmdLookUpBooks, QStringLiteral("查账")), MenuItem::Separator()});
}

bool CTqxmView1::IsCommandEnabled(int id) {
    // The menu state set up in the constructor comes from here too, so both follow one rule.
    if (id == kCmdLookUpBooks)
        return MayLookUpBooks();
    return CXmEntryView::IsCommandEnabled(id);
}
