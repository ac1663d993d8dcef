// The base of the single-entry entry views; see the header.
#include "books/widgets/XmEntryView.h"

#include "app/LoginSession.h"
#include "app/Money.h"
#include "books/XmEntryDoc.h"
#include "books/ZwSanLDoc.h"
#include "forms/FormDataType.h"
#include "forms/widgets/FormDocument.h"
#include "frame/widgets/TqMainFrm.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/Document.h"

#include <QListWidget>

using formregion::kText;

namespace {
// Gives entry views their link between grid cells and the entry document's rows. A displayed
// column is mapped to its column code and back through the document, so the row rules never depend
// on column order. Typed text passes through CommitCellEdit, and ApplyAmountRules works directly
// on the document's row before asking for a redraw. The document writes to the information box
// through an adapter that is handed over in OnInitialUpdate and withdrawn in the destructor. Most
// methods do nothing, or return -1 or null, when the open document is of another kind.
constexpr int kBlue = 0xFF0000; // RGB(0, 0, 255) as 0x00BBGGRR
} // namespace

// Lets the document write to the information box without knowing the view. The view owns this
// object and the object points back without owning.
class CXmEntryView::InfoList : public IXmInfoList {
public:
    explicit InfoList(CXmEntryView *view) : m_view(view) {}
    void ResetContent() override { m_view->ClearInfo(); }
    void AddString(const QString &text) override { m_view->AddInfo(text); }

private:
    CXmEntryView *m_view;
};

CXmEntryView::CXmEntryView(QWidget *parent)
    : CForthView(parent), m_infoList(std::make_unique<InfoList>(this)) {
    // Ctrl+S: the cell being typed is taken first, with what follows from it.
    OnCommand(kCmdSave, [this] {
        auto *document = qobject_cast<CFormDocument *>(GetDocument());
        if (!document)
            return;
        CommitPendingEdit();
        document->DoFileSave();
        InvalidateAll();
    });
}

CXmEntryView::~CXmEntryView() {
    // The document's pointer is withdrawn here because m_infoList is destroyed right after this
    // body, and the document would otherwise keep a dangling pointer.
    if (CXmEntryDoc *doc = GetEntryDoc())
        doc->SetInfoList(nullptr);
}

CXmEntryDoc *CXmEntryView::GetEntryDoc() const {
    return dynamic_cast<CXmEntryDoc *>(GetTqDoc());
}

int CXmEntryView::KindAt(int col) const {
    CXmEntryDoc *doc = GetEntryDoc();
    if (!doc || col < 0 || col >= doc->m_dataIndexes.size())
        return -1;
    // m_dataIndexes turns the displayed position into an index of the definition's columns, and
    // the last two digits of nType are the code: an nType of 213 gives 13.
    return doc->m_definition.m_columns.value(doc->m_dataIndexes.at(col)).nType % 100;
}

int CXmEntryView::ColumnOf(int kind) const {
    CXmEntryDoc *doc = GetEntryDoc();
    return doc ? doc->FindDisplayedColumn(kind) : -1;
}

QStringList *CXmEntryView::Row(int row) const {
    CXmEntryDoc *doc = GetEntryDoc();
    if (!doc || row < 0 || row >= doc->m_rows.size())
        return nullptr;
    // Points into the document's own list, so writing through it changes the document. Don't keep
    // the pointer across adding or removing rows.
    return &doc->m_rows[row];
}

void CXmEntryView::OnInitialUpdate() {
    if (CXmEntryDoc *doc = GetEntryDoc())
        doc->SetInfoList(m_infoList.get());
    CForthView::OnInitialUpdate();
}

int CXmEntryView::GetCellColor(int position, int line, const QString &region) {
    CXmEntryDoc *doc = GetEntryDoc();
    if (doc && region == kText) {
        const QString flags = doc->m_rowFlags.value(line);
        // Flags hold one character per position, and a position past the string's end counts as
        // unflagged: "010" colours position 1 alone.
        if (position >= 0 && position < flags.size() && flags.at(position) != QLatin1Char('0'))
            return kBlue;
    }
    return CForthView::GetCellColor(position, line, region);
}

QString CXmEntryView::GetDigitLimitReason(int row, int col, const QString &region, int size1) {
    Q_UNUSED(row);
    CXmEntryDoc *doc = GetEntryDoc();
    return doc ? doc->StoredValueDigitsReason(col, region, size1) : QString();
}

bool CXmEntryView::IsInfoBoxVisible() const {
    CTqMainFrm *frame = GetTqMainFrm();
    return frame && frame->Bars().IsVisible(CTqMainFrm::ID_INFO_BOX);
}

void CXmEntryView::AddInfo(const QString &text) {
    if (QListWidget *list = GetInfoList())
        list->addItem(text);
}

void CXmEntryView::ClearInfo() {
    ClearViewInfo();
}

void CXmEntryView::OpenAccountBook(const QString &account) {
    CXmEntryDoc *doc = GetEntryDoc();
    if (!doc || account.isEmpty())
        return;
    if (CFormDataType *module = doc->FindModule(CXmEntryDoc::kModule))
        module->OpenFormWithParameters(CZwSanLDoc::kSingleEntryFlag, 0,
                                       {QStringLiteral("01"), QStringLiteral("12"), account});
}

void CXmEntryView::ApplyAmountRules(const QString &text, int row, int col) {
    QStringList *r = Row(row);
    if (!r)
        return;
    CXmAmountColumns cols;
    cols.quantity = ColumnOf(CXmEntryDoc::kQuantity);
    cols.rate = ColumnOf(CXmEntryDoc::kRate);
    cols.debit = ColumnOf(CXmEntryDoc::kDebit);
    cols.credit = ColumnOf(CXmEntryDoc::kCredit);
    // The row is changed in place. A column that isn't displayed goes in as -1, and an empty
    // result leaves the modified flag as it was, though the redraw below still runs.
    if (!RecalculateXmAmounts(*r, cols, col, text).isEmpty()) {
        if (platform::Document *d = GetDocument())
            d->SetModifiedFlag(true);
        if (CXmEntryDoc *doc = GetEntryDoc())
            doc->NoteContentChanged();
    }
    RedrawTotals();
    InvalidateAll();
}

bool CXmEntryView::DrawMarkCell(CGridDC &dc, int row, int col) {
    CXmEntryDoc *doc = GetEntryDoc();
    const QStringList *r = Row(row);
    if (!doc || !r)
        return false;
    const QString mark = r->value(col).trimmed();
    QString text;
    if (mark == QLatin1String("0"))
        text = QStringLiteral("本账达");
    else if (mark == QLatin1String("1"))
        text = QStringLiteral("对方达");
    else if (mark == QLatin1String("2"))
        text = QStringLiteral("双方达");
    // Alignments are kept by definition column, hence the step through m_dataIndexes. An unknown
    // mark draws an empty text and still counts as drawn.
    DrawCellText(row, col, dc, text, doc->m_alignments.value(doc->m_dataIndexes.value(col, -1)), kText, 0);
    return true;
}

void CXmEntryView::CommitPendingEdit() {
    if (!m_bEditable)
        return;
    QString text, pattern;
    int size1 = 0, size2 = 0;
    GetCellInfo(m_nEditRow, m_nEditCol, m_szEditRegion, text, pattern, size1, size2, false);
    // A cell whose text is the same as when its edit began is not committed, so merely saving does
    // not rerun what a commit sets off.
    if (text != m_editStartText)
        CommitCellEdit(text, m_nEditRow, m_nEditCol, m_szEditRegion);
    RefreshCurrentCell();
}

void CXmEntryView::FillRateCell(int row, int col, double rate) {
    if (ExchangeRate::FromDouble(rate).IsZero())
        return;
    const QString text = XmNumberText(rate, 6);
    // The text is put in the cell first and then committed like typed text, so the rate takes the
    // same path as one entered by hand.
    SetCellText(row, col, kText, text);
    CommitCellEdit(text, row, col, kText);
    RefreshCurrentCell();
    InvalidateAll();
}

void CXmEntryView::InsertBeforeCut(resources::MenuItem &menu, const QList<resources::MenuItem> &added) {
    QList<resources::MenuItem> &items = menu.children;
    qsizetype at = items.size();
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items.at(i).id == platform::ID_EDIT_CUT)
            at = i;
    // Advancing the position keeps the given order: A and B put into X, Cut give X, A, B, Cut.
    // Without a Cut item they go to the end.
    for (const resources::MenuItem &item : added)
        items.insert(at++, item);
}

bool CXmEntryView::MayLookUpBooks() const {
    CXmEntryDoc *doc = GetEntryDoc();
    return doc && m_szCurRegion == kText && doc->m_pLogin && doc->m_pLogin->HasRight(QStringLiteral("0201"));
}
