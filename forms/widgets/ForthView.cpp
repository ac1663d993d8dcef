// The grid view bound to the grid document; see the header.
#include "forms/widgets/ForthView.h"

#include "ui/InputRefusal.h"

#include "forms/FormTotals.h"
#include "forms/TqDoc.h"
#include "forms/TqDocTemplate.h"
#include "forms/widgets/FormDocument.h"
#include "forms/widgets/PageFonts.h"
#include "frame/widgets/OutBox.h"
#include "frame/widgets/TqMainFrm.h"
#include "platform/shell/ChildFrame.h"
#include "platform/shell/CommandIds.h"
#include "ui/InputRefusal.h"

#include <QListWidget>
#include <QPainter>
#include <algorithm>
#include <unordered_map>

using formregion::kFoot;
using formregion::kFormFoot;
using formregion::kHead;
using formregion::kText;

// The new and open commands both go through ReopenForm and differ only in the mode, 0 for new and
// 1 for open.
CForthView::CForthView(QWidget *parent) : CThirdView(parent) {
    setObjectName(QStringLiteral("ForthView"));
    OnCommand(kCmdNew, [this] { ReopenForm(0); });
    OnCommand(kCmdOpen, [this] { ReopenForm(1); });
    OnCommand(kCmdPrintPreview, [this] { OnPrintPreview(); });
    OnCommand(kCmdPreprintedPreview, [this] { OnPreprintedPreview(); });
}

CForthView::~CForthView() = default;

// Null while no document is attached or when the document is not a grid document, so the methods
// here test the result before they use it.
CTqDoc *CForthView::GetTqDoc() const {
    return FormModelOf(GetDocument());
}

QString CForthView::GetFormName() const {
    const CTqDoc *doc = GetTqDoc();
    return doc ? doc->m_formItem.strName : CThirdView::GetFormName();
}

void CForthView::OnInitialUpdate() {
    // The third level lays the view out from the document once it is attached.
    CThirdView::OnInitialUpdate();
}

void CForthView::OnUpdate(platform::View *, long, QObject *) {
    ForgetTotals();
    // The grid keeps at least one row even when the document has none. The count is updated before
    // the current cell is checked against it: with the current row at 9 and 4 rows left, the cell
    // moves to row 3.
    if (CTqDoc *doc = GetTqDoc())
        m_nRows = std::max(1, doc->RowCount());
    if (m_nCurRow >= m_nRows)
        SetCurrentCell(m_nRows - 1, m_nCurCol, 0, m_szCurRegion);
    UpdateScrollSizes(true);
}

void CForthView::DefineLayout() {
    ForgetTotals();
    CTqDoc *doc = GetTqDoc();
    // The read-only state is refreshed first because m_bEditable is taken from it below.
    if (doc)
        doc->UpdateReadOnly();
    m_nMarginLeft = m_nMarginTop = m_nMarginRight = m_nMarginBottom = 10;
    if (doc) {
        m_bEditable = !doc->m_bReadOnly;
        m_nRows = std::max(1, doc->RowCount());
        if (doc->m_nDisplayCols > 0) {
            // The width list is fitted to the number of displayed columns. With 5 columns, 3
            // stored widths are filled up with two zeros, and of 7 stored widths the first 5 are
            // used.
            QList<int> widths = doc->m_displayWidths;
            while (widths.size() < doc->m_nDisplayCols)
                widths.append(0);
            SetColumnWidthArray(widths.mid(0, doc->m_nDisplayCols));
        } else if (m_nCols == 0) {
            // A form without displayed columns still shows one empty column to stand in.
            SetColumnWidthArray({14});
        }
        m_nFlag = doc->m_nFlag;
        m_page.m_strFieldMode = QString::number(doc->m_formItem.nForm);
    }
    if (m_bEditable && ShowInfoBoxWhenEditable())
        if (CTqMainFrm *frame = GetTqMainFrm())
            frame->Bars().Show(CTqMainFrm::ID_INFO_BOX, true);
    ClearViewInfo();
    // The base class comes last, as it lays the grid out from the columns, rows and field mode set
    // above.
    CThirdView::DefineLayout();
}

void CForthView::AddRows(int n) {
    ForgetTotals();
    if (CTqDoc *doc = GetTqDoc())
        doc->AddRows(n);
}

void CForthView::GetCellInfo(int row, int col, const QString &region, QString &cellText, QString &pattern,
                             int &size1, int &size2, bool entering) {
    if (CTqDoc *doc = GetTqDoc()) {
        doc->GetCellInfo(row, col, region, cellText, pattern, size1, size2, entering);
        return;
    }
    CThirdView::GetCellInfo(row, col, region, cellText, pattern, size1, size2, entering);
}

// A table column is named by the document. For the head and foot, the index lists map row and
// column to a note, and both lists point into the same m_headNotes. A cell without a note gives -1
// and thus an empty caption.
QString CForthView::GetCellCaption(int row, int col, const QString &region) {
    const CTqDoc *doc = GetTqDoc();
    if (!doc)
        return QString();
    if (region == QLatin1String("TEXT"))
        return doc->DisplayedColumnName(col);
    const bool head = region == QLatin1String("HEAD");
    const QList<QList<int>> &indexes = head ? doc->m_headNoteIndexes : doc->m_footNoteIndexes;
    const int note = indexes.value(row).value(col, -1);
    if (note < 0 || note >= doc->m_definition.m_headNotes.size())
        return QString();
    return FieldNameFromCaption(doc->m_definition.m_headNotes[note].sNote);
}

void CForthView::SetCellText(int row, int col, const QString &region, const QString &text) {
    CTqDoc *doc = GetTqDoc();
    if (!doc)
        return;
    // The totals follow the document's revision; a table cell edited here is noted, to be taken
    // into them at the next drawing without adding every row up again.
    const bool table = region == QLatin1String("TEXT") && row >= 0 && row < doc->m_rows.size() && col >= 0 &&
                       col < doc->m_rows[row].size();
    // The old text has to be read before the document changes the cell; TakeInCellEdits later
    // needs it to rebuild the row as it was.
    const QString before = table ? doc->m_rows[row][col] : QString();
    const quint64 revision = doc->GetContentRevision();
    doc->SetCellText(row, col, region, text);
    // A document whose SetCellText does more than change the cell (another cell, rows) or
    // changes it otherwise makes more than one revision or another text: no edit is noted then,
    // and the totals are added up afresh.
    if (table && doc->GetContentRevision() == revision + 1 && row < doc->m_rows.size() &&
        col < doc->m_rows[row].size() && doc->m_rows[row][col] == text) {
        // The edit is stored with the revision it produced: an edit that takes the document from 7
        // to 8 is noted as 8. CellEditsSince relies on this numbering.
        m_cellEdits.append({doc, doc->GetContentRevision(), row, col, before, text});
        // Typing between two drawings makes a few edits; totals further behind are added up
        // afresh.
        if (m_cellEdits.size() > 32)
            m_cellEdits.removeFirst();
    }
    if (platform::Document *d = GetDocument())
        d->SetModifiedFlag(true);
}

void CForthView::InsertDeleteRows(int row, int lastOldRow, int count) {
    ForgetTotals();
    if (CTqDoc *doc = GetTqDoc())
        doc->InsertDeleteRows(row, lastOldRow, count);
}

CFormDefinition *CForthView::GetFormDefinition() {
    CTqDoc *doc = GetTqDoc();
    return doc ? &doc->m_definition : nullptr;
}

void CForthView::FillHeadNote(CFormHeadNote &note) {
    // A free note whose value the document keeps in a head or foot cell of its own (the task
    // of the log viewer) shows that value, not its placeholder words.
    CTqDoc *doc = GetTqDoc();
    if (!doc || note.bIsSystem)
        return;
    // The variable goes in as the note's name and comes back as the value when the document knows
    // it. It is a copy, so a failed lookup leaves the note unchanged.
    if (QString value = note.sNote; doc->LookupHeadFootValue(value))
        note.sWords = value;
}

// The totals values go first and their column lines last, so that what the base class paints for
// the body does not cover the lines.
void CForthView::DrawBody(CGridDC &dc) {
    if (m_nFormFootLines > 0)
        DrawTotalsRow(dc);
    CThirdView::DrawBody(dc);
    if (m_nFormFootLines > 0)
        DrawTotalsColumnLines(dc);
}

void CForthView::DrawDecorations(CGridDC &dc) {
    if (m_nFormFootLines > 0)
        DrawTotalsFrame(dc);
    CThirdView::DrawDecorations(dc);
}

namespace {
// A number cell as it is shown, kept while pages print: a book's amounts repeat page after page
// (the balance carried, the month's totals), and each is read and written out again otherwise.
QString ShownNumberCell(const CTqDoc &doc, int col, const QString &text, bool printing) {
    // On the screen each cell is formatted afresh; only printing uses the table below.
    if (!printing)
        return forms::FormatNumberCell(doc, col, text);
    struct Key {
        QString text;
        int minDecimals, maxDecimals;
        bool operator==(const Key &) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key &k) const noexcept {
            return qHashMulti(0, k.text, k.minDecimals, k.maxDecimals);
        }
    };
    static std::unordered_map<Key, QString, KeyHash> shown;
    // A column without a data index gets -1, for which value() returns a default instead of
    // reading out of range.
    const int data = doc.m_dataIndexes.value(col, -1);
    // The decimal limits are part of the key, so the same text in two columns with different
    // limits is kept as two entries.
    Key key{text, doc.m_minDecimals.value(data), doc.m_maxDecimals.value(data)};
    if (const auto it = shown.find(key); it != shown.end())
        return it->second;
    // The table outlives a single print job and is shared by the views, so its size is bounded. It
    // is emptied as a whole, and only when a new text is about to be added; a text found above
    // does not get this far.
    if (shown.size() > 20000)
        shown.clear();
    QString formatted = forms::FormatNumberCell(doc, col, text);
    shown.emplace(std::move(key), formatted);
    return formatted;
}
} // namespace

// Draws one cell in three stages: on a pre-printed form, head and foot cells whose note is not
// meant for it are skipped; then DrawCellSpecial may take the cell over by returning true;
// otherwise the document's text is drawn. Table cells use the alignment of their data column, head
// and foot cells a position in percent.
void CForthView::DrawCell(CGridDC &dc, int row, int col, const QString &region) {
    CTqDoc *doc = GetTqDoc();
    if (!doc)
        return;
    const bool head = region == kHead;
    const bool text = region == kText;
    if (!text && IsPreprintedDC(dc)) {
        // Printing onto a pre-printed form: only the cells of notes meant for it.
        const QList<QList<int>> &indexes = head ? doc->m_headNoteIndexes : doc->m_footNoteIndexes;
        const int note = indexes.value(row).value(col, -1);
        if (note < 0 || doc->m_definition.m_headNotes.value(note).bIsUse == 0)
            return;
    }
    if (DrawCellSpecial(dc, row, col, region))
        return;
    QString cell, pattern;
    int size1 = 0, size2 = 0;
    if (text) {
        doc->GetCellInfo(row, col, kText, cell, pattern, size1, size2, false);
        const int data = doc->m_dataIndexes.value(col, -1);
        if (doc->m_inputTypes.value(data).startsWith(QLatin1String("NUMBER")))
            cell = ShownNumberCell(*doc, col, cell, dc.printing);
        DrawCellText(row, col, dc, cell, doc->m_alignments.value(data), kText, 0);
        return;
    }
    const QString side = head ? kHead : kFoot;
    doc->GetCellInfo(row, col, side, cell, pattern, size1, size2, false);
    const QList<QList<CLineCell>> &cells = head ? m_headCells : m_footCells;
    // Head and foot cells do not follow the table's columns: the place comes from the position
    // laid out for the cell, not from col.
    DrawCellText(row, cells.value(row).value(col).position, dc, cell, QStringLiteral("PERCENT"), side, 0);
}

// Gives the totals texts for the rows that this drawing covers, by the cheapest of three ways. If
// nothing changed since the last call, the kept texts are returned. If only noted cell edits came
// in between, their differences are added to the kept sums. In every other case the rows of the
// range are added up again and the cache is replaced.
QStringList CForthView::TotalsFor(const CGridDC &dc) {
    CTqDoc *doc = GetTqDoc();
    if (!doc)
        return {};
    const forms::TotalsRange range =
        forms::TotalsRowRange(dc.printing, doc->m_formItem.bPageTotals != 0, GetFirstVisibleRow(&dc),
                              GetRowsPerPage(true), m_nRows);
    TotalsCache &cache = m_totalsCache;
    // These conditions decide whether the kept sums cover the same rows at all. The revision is
    // compared separately, because sums that are merely behind can still be brought up to date.
    if (cache.valid && cache.doc == doc && cache.first == range.first && cache.end == range.end &&
        cache.rows == doc->RowCount() && cache.printing == dc.printing) {
        if (cache.revision == doc->GetContentRevision())
            return cache.texts;
        QList<CellEdit> edits;
        if (CellEditsSince(*doc, cache.revision, edits)) {
            // The revision moves on even when the edits leave the sums as they were. Otherwise the
            // next drawing would collect the same edits again and add their differences twice.
            cache.revision = doc->GetContentRevision();
            if (TakeInCellEdits(*doc, edits, range.first, range.end, cache.sums))
                cache.texts = forms::TotalsTexts(*doc, cache.sums);
            return cache.texts;
        }
    }
    QList<forms::TotalsValue> sums(doc->m_nDisplayCols);
    // AddRowToTotals reads this column list, so it must be set before the loop. It also stays in
    // use for the edits that TakeInCellEdits adds later.
    m_summedColumns = forms::SummedColumns(*doc);
    for (int row = range.first; row < range.end; ++row)
        AddRowToTotals(row, sums);
    cache = TotalsCache();
    cache.valid = true;
    cache.doc = doc;
    cache.revision = doc->GetContentRevision();
    cache.first = range.first;
    cache.end = range.end;
    cache.rows = doc->RowCount();
    cache.printing = dc.printing;
    cache.sums = sums;
    cache.texts = forms::TotalsTexts(*doc, sums);
    return cache.texts;
}

// Succeeds only when the noted edits account for each revision after since up to the present one.
// From 7 to 9 it needs edits 8 and 9: expected then ends at 10, which is now + 1. If 8 was dropped
// from the list or came from a change that was not noted, the first edit found is 9 and the result
// is false.
bool CForthView::CellEditsSince(const CTqDoc &doc, quint64 since, QList<CellEdit> &edits) const {
    edits.clear();
    const quint64 now = doc.GetContentRevision();
    if (since > now)
        return false;
    qsizetype i = m_cellEdits.size();
    // Goes back from the newest edit over the unbroken run that belongs to this document and is
    // newer than since. An edit of another document ends the run; if older edits are needed beyond
    // it, the numbers below do not fit.
    while (i > 0 && m_cellEdits[i - 1].doc == &doc && m_cellEdits[i - 1].revision > since)
        --i;
    quint64 expected = since + 1;
    for (; i < m_cellEdits.size() && m_cellEdits[i].revision <= now; ++i, ++expected) {
        if (m_cellEdits[i].doc != &doc || m_cellEdits[i].revision != expected)
            return false;
        edits.append(m_cellEdits[i]);
    }
    return expected == now + 1;
}

// Corrects the sums by what the edited rows contributed before and contribute now. The rows are
// put back to their old texts for a moment, summed, restored and summed again. With a cell changed
// from 100 to 130 and a column sum of 500, before is 100, after is 130 and the sum becomes 530.
// Returns whether a sum changed, so the caller rewrites the texts only then.
bool CForthView::TakeInCellEdits(CTqDoc &doc, const QList<CellEdit> &edits, int first, int end,
                                 QList<forms::TotalsValue> &sums) {
    QList<int> rows;
    // A row is listed once however many of its cells were edited, or its difference would be
    // counted repeatedly. Rows outside the summed range do not matter to these totals.
    for (const CellEdit &e : edits)
        if (e.row >= first && e.row < end && e.row < doc.m_rows.size() && !rows.contains(e.row))
            rows.append(e.row);
    if (rows.isEmpty())
        return false;
    const auto cell = [&doc](const CellEdit &e) -> QString * {
        QStringList &row = doc.m_rows[e.row];
        return e.column < row.size() ? &row[e.column] : nullptr;
    };
    // The rows as they are now, then as they were before the edits (undone newest first).
    QList<QStringList> now;
    for (int r : rows)
        now.append(doc.m_rows[r]);
    // The order matters when one cell was edited twice. For 5 to 6 to 7, undoing the newest first
    // writes 6 and then 5; the other order would end at 6.
    for (qsizetype i = edits.size() - 1; i >= 0; --i)
        if (QString *text = cell(edits[i]))
            *text = edits[i].before;
    // Whole rows are summed rather than single cells because AddRowToTotals reads its values from
    // the document's rows by row number.
    QList<forms::TotalsValue> before(sums.size()), after(sums.size());
    for (int r : rows)
        AddRowToTotals(r, before);
    // The current rows must be back before the second sum and before the method returns. They are
    // written directly, since SetCellText would make new revisions and note more edits.
    for (qsizetype i = 0; i < rows.size(); ++i)
        doc.m_rows[rows[i]] = now[i];
    for (int r : rows)
        AddRowToTotals(r, after);
    bool changed = false;
    for (qsizetype c = 0; c < sums.size(); ++c)
        if (after[c] != before[c]) {
            sums[c] += after[c] - before[c];
            changed = true;
        }
    return changed;
}

void CForthView::DrawTotalsRow(CGridDC &dc) {
    DrawTotalsValues(TotalsFor(dc), dc);
}

void CForthView::AddRowToTotals(int row, QList<forms::TotalsValue> &sums) {
    if (CTqDoc *doc = GetTqDoc())
        forms::AddRowToTotals(*doc, row, m_summedColumns, sums);
}

void CForthView::DrawTotalsValues(const QStringList &texts, CGridDC &dc) {
    CTqDoc *doc = GetTqDoc();
    if (!doc)
        return;
    // The texts follow the document's displayed columns while m_nCols is the view's count, so the
    // loop stops at the smaller one.
    for (int c = 0; c < texts.size() && c < m_nCols; ++c)
        if (forms::ShowsTotalsValue(*doc, c))
            DrawCellText(0, c, dc, forms::TotalsValueText(*doc, c, texts[c]), QStringLiteral("RIGHT"),
                         kFormFoot, 0);
}

void CForthView::DrawTotalsCaption(CGridDC &dc) {
    CTqDoc *doc = GetTqDoc();
    if (!doc)
        return;
    // A negative column means that the totals row has no place for a caption.
    const int col = forms::TotalsCaptionColumn(*doc);
    if (col < 0)
        return;
    DrawCellText(0, col, dc, forms::TotalsCaption(TotalsOfPageOrScreen(dc), doc->m_displayWidths.value(col)),
                 QStringLiteral("MID"), kFormFoot, 0);
}

// Tells the caption whether the totals belong to the page or screen being drawn. That holds on the
// screen and for a print with page totals. Other prints qualify only when one page takes
// everything: 25 rows at 40 per page give true, 100 rows give false.
bool CForthView::TotalsOfPageOrScreen(CGridDC &dc) {
    CTqDoc *doc = GetTqDoc();
    if (!dc.printing || (doc && doc->m_formItem.bPageTotals != 0))
        return true;
    // A print on one page sums every row, as the screen does.
    return GetFirstVisibleRow(&dc) <= 0 && GetRowsPerPage(true) >= m_nRows;
}

void CForthView::DrawTotalsFrame(CGridDC &dc) {
    DrawTotalsCaption(dc);
    DrawTotalsColumnLines(dc);
}

void CForthView::DrawTotalsColumnLines(CGridDC &dc) {
    CTqDoc *doc = GetTqDoc();
    if (!doc || !dc.painter)
        return;
    dc.painter->save();
    // The pen is at least one unit wide, and its flat caps keep the lines from reaching beyond
    // their end points. The surrounding save and restore return the painter to the caller with its
    // own pen.
    dc.painter->setPen(
        QPen(ColorFromRgb(m_page.FormLine), std::max(1, dc.lineWidth), Qt::SolidLine, Qt::FlatCap));
    for (int c = 0; c < m_nCols; ++c)
        if (forms::IsTotalsNumericColumn(*doc, c))
            DrawTotalsColumnLine(c, dc);
    dc.painter->restore();
}

// Draws the left and right edge of one column through the totals row. Neighbouring numeric columns
// share an edge, which is simply drawn twice at the same place. Nothing is drawn in pre-printed
// mode.
void CForthView::DrawTotalsColumnLine(int col, CGridDC &dc) {
    if (m_bPreprintedForm || col < 0 || !dc.painter)
        return;
    const int top = GetRegionLineY(0, dc, kFormFoot);
    const int bottom = GetRegionLineY(1, dc, kFormFoot);
    for (int edge : {col, col + 1}) {
        const int x = GetColumnLineX(edge, dc.printing, kText, 0);
        dc.painter->drawLine(x, top, x, bottom);
    }
}

void CForthView::RedrawTotals() {
    ForgetTotals();
    // Widgets paint only inside their paint event: the totals are drawn again with the next one.
    InvalidateAll();
}

// Null when there is no main frame or it has no output box.
QListWidget *CForthView::GetInfoList() const {
    CTqMainFrm *frame = GetTqMainFrm();
    return frame && frame->OutBox() ? frame->OutBox()->GetInfoList() : nullptr;
}

void CForthView::ClearViewInfo() const {
    CTqMainFrm *frame = GetTqMainFrm();
    if (frame && frame->OutBox())
        frame->OutBox()->ClearViewLines();
}

// Reads the rows again from the document and brings the view into line with them. The totals are
// forgotten first, because their sums belong to the rows being replaced.
void CForthView::ReloadRows() {
    CTqDoc *doc = GetTqDoc();
    if (!doc)
        return;
    ForgetTotals();
    doc->LoadRows();
    // An empty form gets one blank row, which keeps the row count above zero and the current row
    // below from becoming -1.
    if (doc->RowCount() == 0)
        doc->AddBlankRow();
    m_nRows = doc->RowCount();
    // Formula results are computed before the number columns are scaled, so that the scaling
    // covers them too.
    doc->ComputeColumnFormulas();
    doc->ScaleNumberColumns();
    if (m_nCurRow >= m_nRows)
        m_nCurRow = m_nRows - 1;
    InvalidateLayout();
    UpdateScrollSizes(true);
    RefreshCurrentCell();
}

// Hides the information box, the template box and the frame's own bars for the preview and
// remembers which of them were shown. OnEndPrintPreview uses these four flags, so a bar that was
// hidden beforehand stays hidden.
void CForthView::OnPrintPreview() {
    CTqMainFrm *main = GetTqMainFrm();
    platform::ChildFrame *child = GetParentFrame();
    m_bInfoBoxShown = main && main->Bars().IsVisible(CTqMainFrm::ID_INFO_BOX);
    m_bTemplateBoxShown = main && main->Bars().IsVisible(CTqMainFrm::ID_TEMPLATE_BOX);
    m_bFrameToolBarShown = child && child->Bars().IsVisible(platform::ID_VIEW_TOOLBAR);
    m_bFrameStatusBarShown = child && child->Bars().IsVisible(platform::ID_VIEW_STATUS_BAR);
    if (main) {
        main->Bars().Show(CTqMainFrm::ID_INFO_BOX, false);
        main->Bars().Show(CTqMainFrm::ID_TEMPLATE_BOX, false);
    }
    if (child) {
        child->Bars().Show(platform::ID_VIEW_TOOLBAR, false);
        child->Bars().Show(platform::ID_VIEW_STATUS_BAR, false);
    }
    // The view can be destroyed while the modal preview runs its event loop; the guarded pointer
    // then turns null and no member is touched afterwards.
    QPointer<CForthView> self(this);
    PrintForm(false, true); // modal: the preview has ended when it returns
    if (self)
        OnEndPrintPreview();
}

void CForthView::OnPreprintedPreview() {
    // Set before the preview starts and cleared in OnEndPrintPreview, so the mode lasts for this
    // one preview.
    m_bPreprintedForm = true;
    OnPrintPreview();
}

void CForthView::OnEndPrintPreview() {
    // The frames are fetched again instead of being kept from before the preview, as they may have
    // gone in the meantime.
    if (CTqMainFrm *main = GetTqMainFrm()) {
        main->Bars().Show(CTqMainFrm::ID_INFO_BOX, m_bInfoBoxShown);
        main->Bars().Show(CTqMainFrm::ID_TEMPLATE_BOX, m_bTemplateBoxShown);
    }
    if (platform::ChildFrame *child = GetParentFrame()) {
        child->Bars().Show(platform::ID_VIEW_TOOLBAR, m_bFrameToolBarShown);
        child->Bars().Show(platform::ID_VIEW_STATUS_BAR, m_bFrameStatusBarShown);
    }
    m_bPreprintedForm = false;
    UpdateScrollSizes(true);
}

// Closes the present form and opens the same one again in the given mode. A disabled form, or an
// open-only form asked for as new, is turned away before anything is closed.
void CForthView::ReopenForm(int openMode) {
    CTqDoc *doc = GetTqDoc();
    if (!doc)
        return;
    // The item is copied, not referenced, because closing the document can destroy the model that
    // holds it.
    const CTemplateFormItem item = doc->m_formItem;
    CTqDocTemplate *tpl = doc->m_pTemplate;
    // Nothing to reopen: the present document stays open.
    if (!item.bEnabled || (openMode == 0 && item.bOpenOnly))
        return;
    QPointer<CFormDocument> document = qobject_cast<CFormDocument *>(GetDocument());
    ExecuteCommand(kCmdClose); // may destroy this view; only the copies are used from here on
    // The operator cancelled the save question: the form stays open once.
    if (document && !document->IsClosed())
        return;
    if (!tpl)
        return;
    // The template box is hidden only when the form really opened; after a failure it is left as
    // it was.
    if (tpl->OpenForm(item, openMode, true, false))
        ShowTemplateBox(false);
}

// Puts the commands in front of cut and the refresh command in front of select all. For copy, cut,
// select all and the commands A and B the result is copy, A, B, cut, refresh, select all.
void CForthView::AddContextCommands(resources::MenuItem &menu, const QList<resources::MenuItem> &commands,
                                    int refreshId) {
    QList<resources::MenuItem> &items = menu.children;
    auto indexOf = [&items](int id) {
        for (qsizetype i = 0; i < items.size(); ++i)
            if (items.at(i).id == id)
                return i;
        // A menu without the wanted command gives the position after its last item, so the
        // insertion becomes an append.
        return items.size();
    };
    qsizetype at = indexOf(platform::ID_EDIT_CUT);
    // Moving the position on after each insertion keeps the commands in their given order.
    for (const resources::MenuItem &item : commands)
        items.insert(at++, item);
    // This position is looked up only now, since the insertions above have shifted the items
    // behind them.
    items.insert(indexOf(platform::ID_EDIT_SELECT_ALL),
                 resources::MenuItem::Command(refreshId, QStringLiteral("刷新")));
}

// Takes over a new row count and puts the current cell into the table region. The count is set
// first because it limits the row: with 0 rows and current row 5, the view has one row and stands
// on row 0.
void CForthView::ShowRowsAt(int rows, int currentRow) {
    m_nRows = std::max(1, rows);
    m_nCurRow = std::clamp(currentRow, 0, m_nRows - 1);
    m_szCurRegion = kText;
    if (m_nCurCol >= m_nCols)
        m_nCurCol = 0;
    // The layout and scroll sizes are renewed before the current cell is scrolled into view, so
    // that its place is worked out from the new row count.
    InvalidateLayout();
    UpdateScrollSizes(true);
    RefreshCurrentCell();
    EnsureCurrentCellVisible();
    InvalidateAll();
}
