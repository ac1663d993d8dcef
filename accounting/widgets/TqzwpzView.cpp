// The voucher entry view; see the header.
#include "accounting/widgets/TqzwpzView.h"
#include "platform/shell/ChildFrame.h"
#include "platform/shell/StatusBar.h"

#include "accounting/VoucherClasses.h"
#include "accounting/VoucherDoc.h"
#include "accounting/widgets/VoucherEntryCommands.h"
#include "accounting/widgets/ZwSubtDlg.h"
#include "app/InputPattern.h"
#include "app/StorableValues.h"
#include "forms/FormNotes.h"
#include "forms/FormTotals.h"
#include "forms/widgets/FormDocument.h"
#include "forms/widgets/FormView.h"
#include "forms/widgets/PageFonts.h"
#include "frame/widgets/TqMainFrm.h"
#include "platform/message/MessageService.h"
#include "platform/shell/ModalDialog.h"
#include "platform/text/GbkText.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>

using formregion::kFoot;
using formregion::kFormFoot;
using formregion::kHead;
using formregion::kText;

namespace {
// DefineLayout, CommitCellEdit, DrawNotes and DrawCellSpecial find the number cell by this name,
// so it must match the note name in the form definition character for character.
const QString kTqzwpzViewNumberNote = QStringLiteral("凭证号");
constexpr int kBlue = 0xFF0000; // RGB(0, 0, 255) as 0x00BBGGRR
} // namespace

// The document's messages go to the main frame's information box.
class CTqzwpzView::InfoList : public IVoucherInfoList {
public:
    explicit InfoList(CTqzwpzView *view) : m_view(view) {}
    void ResetContent() override { m_view->ClearInfo(); }
    void AddString(const QString &text) override { m_view->AddInfo(text); }

private:
    // Not owned: the view holds this object through m_infoList, and the view's destructor takes
    // the list away from the document.
    CTqzwpzView *m_view;
};

// The voucher commands reach the view through this host.
class CTqzwpzView::CommandHost : public IVoucherEntryHost {
public:
    explicit CommandHost(CTqzwpzView *view) : v(view) {}
    platform::Database &YearDatabase() override { return v->YearDatabase(); }
    QWidget *DialogParent() override { return v; }
    bool IsTextRegion() override { return v->IsTextRegion(); }
    QString CurrentNoteName() override { return v->CurrentNoteName(); }
    QString CurrentRowSubject() override { return v->CurrentRowSubject(); }
    bool IsReadOnly() override { return v->IsReadOnly(); }
    CVoucherRecord ReadVoucherFromCells() override { return v->ReadVoucherFromCells(); }
    CVoucherRecord CurrentVoucher() override { return v->CurrentVoucher(); }
    // The interface hands out a reference, so something must exist to refer to when the view has
    // no document; m_noVoucher serves then and lives as long as the host.
    CStoredVoucher &StoredVoucher() override {
        CTqzwpzDoc *doc = v->GetVoucherDoc();
        return doc ? doc->StoredVoucher() : m_noVoucher;
    }
    // Without a document no number counts as taken.
    bool IsNumberTaken(const QString &tt, const QString &cer) override {
        CTqzwpzDoc *doc = v->GetVoucherDoc();
        return doc && doc->IsNumberTaken(tt, cer);
    }
    void ApplyProposedNumber(const CVoucherRecord &voucher) override { v->ApplyProposedNumber(voucher); }
    void ApplyReviewState(const QString &opn, const QString &mk, const QString &reviewerText) override {
        v->ApplyReviewState(opn, mk, reviewerText);
    }
    bool IsGeneratorKeyPending() override { return v->IsGeneratorKeyPending(); }
    int BrowsePosition() override { return v->BrowsePosition(); }
    int SelectionCount() override { return v->SelectionCount(); }
    bool ShowNeighbourVoucher(bool bPrevious) override { return v->ShowNeighbourVoucher(bPrevious); }
    void SetDirectPrint(bool on) override { v->SetDirectPrint(on); }
    void PrintShownVoucher(bool bOnForms) override { v->PrintShownVoucher(bOnForms); }
    void RunSubjectPicker() override { v->RunSubjectPicker(); }
    void InsertGeneratedLines(const CVoucherLineArray &lines, const QString &bz) override {
        v->InsertGeneratedLines(lines, bz);
    }
    void PutGeneratedLines(int generator, const QString &sources, const QString &sourcesRead,
                           const CVoucherLineArray &lines) override {
        v->PutGeneratedLines(generator, sources, sourcesRead, lines);
    }
    void AddInfo(const QString &text) override { v->AddInfo(text); }

private:
    CTqzwpzView *v;
    CStoredVoucher m_noVoucher; // a view without its document shows no stored voucher
};

// m_commands is built from *m_host, so the header must declare m_host before m_commands: members
// are initialised in declaration order, whatever order is written here. They are destroyed in
// reverse, so the commands go before their host.
CTqzwpzView::CTqzwpzView(QWidget *parent)
    : CForthView(parent), m_infoList(std::make_unique<InfoList>(this)),
      m_host(std::make_unique<CommandHost>(this)),
      m_commands(std::make_unique<CVoucherEntryCommands>(*m_host)) {
    setObjectName(QStringLiteral("TqzwpzView"));
    // The voucher commands (numbers, subjects, templates, review, browsing, printing many).
    m_commands->Install(*this);
    // Both save commands run through SaveVoucher, which first commits the cell being edited; the
    // flag picks DoSaveAs over DoFileSave.
    OnCommand(kCmdSave, [this] { SaveVoucher(false); });
    OnCommand(kCmdSaveAs, [this] { SaveVoucher(true); });
}

CTqzwpzView::~CTqzwpzView() {
    // The document holds the raw pointer it got in OnInitialUpdate, while the list dies with the
    // view. Clearing it keeps a document that lives longer from writing to a destroyed list.
    if (CTqzwpzDoc *doc = GetVoucherDoc())
        doc->SetInfoList(nullptr);
}

// Null when there is no document or it is of another kind, which is why callers test the result
// before using it.
CTqzwpzDoc *CTqzwpzView::GetVoucherDoc() const {
    return dynamic_cast<CTqzwpzDoc *>(GetTqDoc());
}

// Maps each displayed column through m_dataIndexes to its definition and keeps the last two digits
// of the type as the column code: a type of 112 gives code 12. The result is a snapshot, so fetch
// it again after SwitchAuxiliaryColumns has changed the column set.
CVoucherColumns CTqzwpzView::Columns() const {
    QList<int> codes;
    if (CTqzwpzDoc *doc = GetVoucherDoc()) {
        for (int c = 0; c < doc->m_nDisplayCols; ++c)
            codes << doc->m_definition.m_columns.value(doc->m_dataIndexes.value(c, -1)).nType % 100;
    }
    return CVoucherColumns(codes);
}

// Points into the document's own m_rows, so the pointer holds only until rows are added or
// rebuilt; SwitchAuxiliaryColumns clears the list. Null without a document or for a row outside 0
// to size - 1.
QStringList *CTqzwpzView::Row(int row) const {
    CTqzwpzDoc *doc = GetVoucherDoc();
    if (!doc || row < 0 || row >= doc->m_rows.size())
        return nullptr;
    return &doc->m_rows[row];
}

// With no document a code counts as unlinked; otherwise it is trimmed first, since cell text may
// carry spaces around it.
bool CTqzwpzView::IsUnlinked(const QString &code) const {
    CTqzwpzDoc *doc = GetVoucherDoc();
    return !doc || doc->IsSubjectUnlinked(code.trimmed());
}

// ---- information box -------------------------------------------------------------------------

bool CTqzwpzView::IsInfoBoxVisible() const {
    CTqMainFrm *frame = GetTqMainFrm();
    return frame && frame->Bars().IsVisible(CTqMainFrm::ID_INFO_BOX);
}

void CTqzwpzView::AddInfo(const QString &text) {
    // With no list to write to, the text is dropped silently.
    if (QListWidget *list = GetInfoList())
        list->addItem(text);
}

void CTqzwpzView::ClearInfo() {
    ClearViewInfo();
}

// ---- layout ------------------------------------------------------------------------------------

void CTqzwpzView::OnInitialUpdate() {
    // The list is attached before the base class's first update, so messages the document sends
    // during that update can already reach the information box.
    if (CTqzwpzDoc *doc = GetVoucherDoc())
        doc->SetInfoList(m_infoList.get());
    CForthView::OnInitialUpdate();
    // Shows the read-only mark and reason on opening, without waiting for the frame to activate
    // the view.
    OnActivateView(true);
}

void CTqzwpzView::DefineLayout() {
    // One totals line under the table.
    m_nFormFootLines = 1;
    // A full layout starts outside a generator fill. SwitchAuxiliaryColumns calls the base
    // DefineLayout directly, so this reset does not happen in the middle of InsertLines.
    m_bGeneratorFill = false;
    CForthView::DefineLayout();
    // A new voucher starts on its number.
    CTqzwpzDoc *doc = GetVoucherDoc();
    if (!doc || doc->m_nOpenMode != 0)
        return;
    int line = 0, cell = 0, foot = 0;
    if (!doc->FindHeadFootCell(kTqzwpzViewNumberNote, line, cell, foot))
        return;
    // In the head and foot the current row and column mean the note's line and its cell on that
    // line, the same pair NoteName takes.
    m_nCurRow = line;
    m_nCurCol = cell;
    m_szCurRegion = foot ? kFoot : kHead;
    RefreshCurrentCell();
}

// The index tables turn a line and cell into a position in m_headNotes, which holds the notes of
// both head and foot. A line or cell without a note yields -1 and so an empty name; table cells
// have no note.
QString CTqzwpzView::NoteName(int line, int cell, const QString &region) const {
    CTqzwpzDoc *doc = GetVoucherDoc();
    if (!doc || region == kText)
        return QString();
    const QList<QList<int>> &indexes = region == kHead ? doc->m_headNoteIndexes : doc->m_footNoteIndexes;
    const int note = indexes.value(line).value(cell, -1);
    return note < 0 ? QString() : doc->m_definition.m_headNotes.value(note).sNote;
}

void CTqzwpzView::GetCellInfo(int row, int col, const QString &region, QString &cellText, QString &pattern,
                              int &size1, int &size2, bool entering) {
    // The base class fills in text, pattern and sizes first; the code below only replaces what
    // differs for vouchers, so this call has to come first.
    CForthView::GetCellInfo(row, col, region, cellText, pattern, size1, size2, entering);
    if (!GetVoucherDoc())
        return;
    if (region != kText) {
        // Head and foot cells get their typing pattern from the note's name, not from a column.
        pattern = VoucherHeadCellPattern(NoteName(row, col, region));
        return;
    }
    if (Columns().CodeAt(col) == kSubjectColumn && pattern.startsWith(QLatin1String("CLASSNOSTRING"))) {
        // A code is typed a key at a time, so "1002-" must pass on the way to "1002-1": the cell
        // takes digits and the level separator, and the chart of accounts judges the code when
        // the cell is left.
        pattern = QStringLiteral("STRING 0123456789-");
        // With size2 at 15 the cell ends with size1 15 and size2 0; with size2 at 0, size1 becomes
        // 25. The order matters, because size2 is read before it is cleared.
        size1 = size2 > 0 ? size2 : 25;
        size2 = 0;
    }
}

// ---- editing -----------------------------------------------------------------------------------

QString CTqzwpzView::GetDigitLimitReason(int row, int col, const QString &region, int size1) {
    // The document judges by column and region, so the row plays no part. Without a document there
    // is no reason to give.
    Q_UNUSED(row);
    CTqzwpzDoc *doc = GetVoucherDoc();
    return doc ? doc->StoredValueDigitsReason(col, region, size1) : QString();
}

// A table row that does not exist refuses editing. Head and foot cells need no row, so an empty
// list may be passed for them. The answer also depends on m_bGeneratorFill: the same cell may open
// during InsertLines and be closed to the operator.
bool CTqzwpzView::CanEditCell(int row, int col, const QString &region) {
    const QStringList *r = Row(row);
    if (region == kText && !r)
        return false;
    return CanEditVoucherCell(Columns(), r ? *r : QStringList(), col, region, m_bGeneratorFill,
                              [this](const QString &code) { return IsUnlinked(code); });
}

// Runs the rules that follow an entry; the text is expected to stand in the cell already, as the
// callers here call SetCellText first or read the text from the cell. The voucher number is
// normalised, a subject is looked up, and columns with codes 10 to 49 go through the amount rules.
// Other cells need nothing more.
void CTqzwpzView::CommitCellEdit(const QString &text, int row, int col, const QString &region) {
    CTqzwpzDoc *doc = GetVoucherDoc();
    if (!doc)
        return;
    if (region != kText) {
        if (NoteName(row, col, region) != kTqzwpzViewNumberNote || !doc->m_pDatabase)
            return;
        // The number takes its canonical form; a class that does not exist leaves it empty (the
        // save then says that no valid number was given).
        QString number = text.trimmed();
        NormalizeVoucherNumber(number, *doc->m_pDatabase);
        // The comparison is with the untrimmed text, so spaces around a number that is otherwise
        // right also cause the cell to be rewritten.
        if (number != text)
            SetCellText(row, col, region, number);
        return;
    }
    const CVoucherColumns cols = Columns();
    const int code = cols.CodeAt(col);
    if (code == kSubjectColumn) {
        if (AcceptVoucherSubject(text.trimmed(), m_bGeneratorFill, m_nAnchorCol, m_nCurCol, m_nCols,
                                 [this](const QString &c) { return IsUnlinked(c); })) {
            SetSubjectCell(text.trimmed(), row, col);
        } else {
            // The cell is emptied, and why is said: the subject's lines come from the generator.
            SetCellText(row, col, kText, QString());
            platform::Warn(GeneratorSubjectRefusal(text));
        }
    } else if (code >= 10 && code <= 49) {
        // The amount rules work on the whole row, so the totals are redrawn after them and sum the
        // final values.
        ApplyAmountRules(text, row, col);
        RedrawTotals();
    }
}

// Looks the code up in the chart of accounts and lets ApplyVoucherSubject fill the row and its
// flags from the result. Without a database the cell keeps the typed text and nothing else
// happens.
void CTqzwpzView::SetSubjectCell(const QString &code, int row, int col) {
    CTqzwpzDoc *doc = GetVoucherDoc();
    QStringList *r = Row(row);
    if (!doc || !r || !doc->m_pDatabase)
        return;
    const CVoucherSubjectInfo info = LookupVoucherSubject(code, *doc->m_pDatabase);
    // The flag list may be shorter than the row list, and indexing past its end below would be out
    // of range. For row 3 with two entries present, two empty ones are added. GetCellColor treats
    // an empty entry as ordinary colour.
    while (doc->m_rowFlags.size() <= row)
        doc->m_rowFlags.append(QString());
    if (ApplyVoucherSubject(Columns(), *r, doc->m_rowFlags[row], col, code, info))
        QApplication::beep();
    InvalidateAll();
}

void CTqzwpzView::ApplyAmountRules(const QString &text, int row, int col) {
    QStringList *r = Row(row);
    if (!r)
        return;
    // A non-empty result means the rules did something to the row, and only then is the document
    // marked modified; the view is redrawn either way.
    if (!ApplyVoucherAmountRules(Columns(), *r, col, text).isEmpty()) {
        if (platform::Document *d = GetDocument())
            d->SetModifiedFlag(true);
    }
    InvalidateAll();
}

void CTqzwpzView::OnCellEntered(int row, int col, const QString &region) {
    if (m_bColumnsSwitched) {
        // The columns changed under the move: the caret stays at its place in the new set (the
        // quantity follows the subject that brought it), and that cell's text is the edit start.
        m_bColumnsSwitched = false;
        if (region == kText && col >= m_nCols) {
            // If the set shrinks to 6 columns while the caret enters column 7, it goes to column
            // 5, the last one. The max keeps the column at 0 when there are no columns.
            SetCurrentCell(row, std::max(0, m_nCols - 1), 0, region);
            return;
        }
        RefreshCurrentCell();
    }
    CTqzwpzDoc *doc = GetVoucherDoc();
    if (!doc || region != kText)
        return;
    const CVoucherColumns cols = Columns();
    const int code = cols.CodeAt(col);
    // The subject lookup is skipped while the information box is hidden, since its result would
    // not be seen.
    if ((code == kSubjectColumn || code == kSubjectNameColumn) && IsInfoBoxVisible()) {
        const QStringList *r = Row(row);
        ShowSubjectInfo(row, r ? r->value(cols.Find(kSubjectColumn)).trimmed() : QString());
    }
    // The rate is filled whether or not the information box is shown.
    if (code == kRateColumn)
        FillExchangeRate(row, col);
}

// Empties the information box on leaving a cell of whatever region, then lets a left subject cell
// decide the column set. The switch happens between leaving and entering, so OnCellEntered has to
// deal with m_bColumnsSwitched.
void CTqzwpzView::OnCellLeaving(int row, int col, const QString &region) {
    ClearInfo();
    CTqzwpzDoc *doc = GetVoucherDoc();
    if (!doc || region != kText || Columns().CodeAt(col) != kSubjectColumn || doc->m_bReadOnly)
        return;
    Q_UNUSED(row);
    SwitchAuxiliaryColumns();
}

// The box is cleared before the tests, so an empty code or a missing database leaves it empty
// rather than showing the previous subject.
void CTqzwpzView::ShowSubjectInfo(int row, const QString &code) {
    Q_UNUSED(row);
    ClearInfo();
    CTqzwpzDoc *doc = GetVoucherDoc();
    if (code.isEmpty() || !doc || !doc->m_pDatabase)
        return;
    const CVoucherSubjectInfo info = LookupVoucherSubject(code, *doc->m_pDatabase);
    // The beep tells the operator that the code is not a lowest-level subject; the lines about it
    // are still shown.
    if (!info.IsLeaf())
        QApplication::beep();
    for (const QString &line : VoucherSubjectInfoLines(code, info))
        AddInfo(line);
}

// Fills the rate on entering its cell when ShouldFillVoucherRate agrees, passing it the freshly
// computed read-only state so that a voucher open for viewing is not changed by moving the caret.
void CTqzwpzView::FillExchangeRate(int row, int col) {
    CTqzwpzDoc *doc = GetVoucherDoc();
    const QStringList *r = Row(row);
    if (!doc || !r || !doc->m_pDatabase)
        return;
    const CVoucherColumns cols = Columns();
    if (!ShouldFillVoucherRate(cols, *r, col, kText, doc->UpdateReadOnly()))
        return;
    const QString dateError = doc->GetDateError();
    // A date the document rejects ends the fill before the rate is looked up, with the reason in
    // the information box.
    if (!dateError.isEmpty()) {
        AddInfo(dateError);
        return;
    }
    const QString subject = r->value(cols.Find(kSubjectColumn)).trimmed();
    const QString rate = VoucherRateFillText(subject, doc->m_current.T, *doc->m_pDatabase);
    if (rate.isEmpty())
        return;
    // Putting text in a cell does not run the entry rules, so the rate is committed just as a
    // typed one would be.
    SetCellText(row, col, kText, rate);
    CommitCellEdit(rate, row, col, kText);
    // The filled rate is the text the cell starts from.
    RefreshCurrentCell();
    InvalidateAll();
}

// Chooses form 1 when some row has a quantity or a currency, form 0 otherwise, and rebuilds the
// rows for it. Nothing happens if the right form is already in use. Row pointers and
// CVoucherColumns taken before the call are out of date after it.
void CTqzwpzView::SwitchAuxiliaryColumns() {
    CTqzwpzDoc *doc = GetVoucherDoc();
    if (!doc)
        return;
    const int wanted = doc->HasQuantityOrCurrencyRow() ? 1 : 0;
    if (wanted == doc->m_formItem.nForm)
        return;
    // Argument 0 takes the head and foot cells into m_current and argument 1, below, writes them
    // back, so what was typed there survives the change of form.
    doc->UpdateHeadFootCells(0);
    CVoucherLineArray lines;
    QStringList names, kinds;
    QString marks;
    // The lines must be taken out before SwitchForm, while the cells still match the old columns;
    // afterwards the same cells would be read under the wrong column codes.
    doc->GetRowLines(lines, names, kinds, marks);
    doc->SwitchForm(wanted);
    // Rows and flags are matched by position, so both lists are emptied together and filled again
    // from the saved lines.
    doc->m_rows.clear();
    doc->m_rowFlags.clear();
    doc->FillRowsFromLines(lines, names, kinds, marks);
    // At least one row stays in the table so that the caret has a cell to stand on.
    if (doc->RowCount() == 0)
        doc->AddBlankRow();
    doc->UpdateHeadFootCells(1);
    // Tells the next OnCellEntered that the columns changed under the move. Callers that switch
    // without moving the caret, CommitPendingEdit and InsertLines, clear it themselves.
    m_bColumnsSwitched = true;
    // The qualified call passes over this class's own DefineLayout, which would clear
    // m_bGeneratorFill during InsertLines and, on a new voucher, send the caret to the number
    // cell.
    CForthView::DefineLayout();
    InvalidateLayout();
    UpdateScrollSizes(true);
}

// Returns true when Enter was used up here. In a subject cell an empty code, or one that is not at
// the lowest level, opens the picker; a lowest-level code returns false and Enter takes its normal
// course.
bool CTqzwpzView::OnEnterKey() {
    CTqzwpzDoc *doc = GetVoucherDoc();
    if (!doc || !doc->m_pDatabase || m_szCurRegion != kText || Columns().CodeAt(m_nCurCol) != kSubjectColumn)
        return false;
    const QStringList *r = Row(m_nCurRow);
    const QString code = r ? r->value(m_nCurCol).trimmed() : QString();
    if (!code.isEmpty() && LookupVoucherSubject(code, *doc->m_pDatabase).IsLeaf())
        return false;
    OnPickSubject();
    return true;
}

void CTqzwpzView::ShowReadOnlyState() {
    CTqzwpzDoc *doc = GetVoucherDoc();
    platform::ChildFrame *frame = GetParentFrame();
    if (!doc || !frame)
        return;
    // UpdateReadOnly runs before the reason is read, so the reason belongs to the state as it is
    // now. An empty reason is displayed as editable.
    const QString reason = doc->UpdateReadOnly() ? doc->ReadOnlyReason() : QString();
    const QString mark = QStringLiteral("（只读）");
    QString title = frame->windowTitle();
    // The old mark is removed before a new one is added: this method runs on opening, activation,
    // review and browsing, and the marks would otherwise pile up in the title.
    if (title.endsWith(mark))
        title.chop(mark.size());
    frame->setWindowTitle(reason.isEmpty() ? title : title + mark);
    if (platform::StatusBar *bar = frame->GetStatusBar()) {
        if (reason.isEmpty())
            bar->ShowIdleMessage();
        else
            bar->SetPaneText(0, QStringLiteral("只读：") + reason);
    }
}

// Qt sends ShortcutOverride before it matches shortcuts; accepting it turns the key into an
// ordinary key press. Ctrl+S on a read-only voucher thus reaches OnKeyDown, which explains the
// refusal, instead of starting the save command.
bool CTqzwpzView::event(QEvent *e) {
    if (e->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(e)->matches(QKeySequence::Save) &&
        IsReadOnly()) {
        e->accept();
        return true;
    }
    return CForthView::event(e);
}

// Uses the reason as it stands without recomputing it; OnKeyDown has just called IsReadOnly, which
// brings it up to date.
void CTqzwpzView::RefuseKey() {
    CTqzwpzDoc *doc = GetVoucherDoc();
    const QString reason = doc ? doc->ReadOnlyReason() : QString();
    QApplication::beep();
    platform::ChildFrame *frame = GetParentFrame();
    if (platform::StatusBar *bar = frame ? frame->GetStatusBar() : nullptr)
        bar->SetPaneText(0, QStringLiteral("不能修改：") +
                                (reason.isEmpty() ? QStringLiteral("该凭证只能查看") : reason));
}

bool CTqzwpzView::OnKeyDown(QKeyEvent *event) {
    // Masking leaves out modifiers such as the keypad one, so keys on the number pad compare equal
    // to plain keys.
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // On a voucher that can only be looked at, keys that would change it say why they do nothing.
    if (IsReadOnly()) {
        const QString text = event->text();
        const bool typing = mods == Qt::NoModifier || mods == Qt::ShiftModifier;
        // Shift+A counts as typing and is refused. Ctrl+C, the arrows and Enter match none of
        // these tests and go on, so a read-only voucher can still be copied from and moved
        // through.
        const bool changes = (typing && !text.isEmpty() && text.at(0).isPrint()) ||
                             (mods == Qt::NoModifier &&
                              (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) ||
                             event->matches(QKeySequence::Save) || event->matches(QKeySequence::Paste) ||
                             event->matches(QKeySequence::Cut);
        if (changes) {
            RefuseKey();
            return true;
        }
    }
    // F2 reaches the view when no frame key took it: the number on the number cell, else the picker.
    if (event->key() == Qt::Key_F2 && (mods == Qt::NoModifier || mods == Qt::ControlModifier)) {
        // Plain F2 asks for the number command and Ctrl+F2 for the highest-number command; F2 with
        // Shift or Alt falls through to the base class.
        m_commands->Execute(mods == Qt::NoModifier ? ID_VOUCHER_NUMBER_F2 : ID_VOUCHER_HIGHEST_NUMBER);
        return true;
    }
    return CForthView::OnKeyDown(event);
}

// In an editable subject cell the chosen code is written, committed and entered like a typed one.
// In other places, or on a read-only voucher, the same dialog opens and its result is ignored.
void CTqzwpzView::OnPickSubject() {
    CTqzwpzDoc *doc = GetVoucherDoc();
    if (!doc || !doc->m_pDatabase)
        return;
    const bool subjectCell = m_szCurRegion == kText && Columns().CodeAt(m_nCurCol) == kSubjectColumn;
    if (!subjectCell || doc->UpdateReadOnly()) {
        // Elsewhere the chart of accounts only opens to be looked at or kept.
        CZwSubtDlg dlg(1, doc->m_pDatabase, 0, QString(), false, false, false, true, false, false, this);
        platform::RunModalDialog(dlg);
        return;
    }
    // Place and region are copied because the code after the dialog must work on the cell it was
    // opened from, while the commit and the caret calls may change the members.
    const int row = m_nCurRow, col = m_nCurCol;
    const QString region = m_szCurRegion;
    const QStringList *r = Row(row);
    const QString start = r ? r->value(col).trimmed() : QString();
    CZwSubtDlg dlg(1, doc->m_pDatabase, 1, start, false, false, false, true, false, false, this);
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return;
    const QString code = dlg.m_strCode.trimmed();
    SetCellText(row, col, region, code);
    CommitCellEdit(code, row, col, region);
    // Entering the cell again makes the information box show the subject just picked.
    OnCellEntered(row, col, region);
    // The caret stands after the whole code, so nothing typed next lands inside it.
    const QStringList *after = Row(row);
    // The row is read again because the commit may have refused the code and emptied the cell; the
    // caret then stays here.
    const QString stored = after ? after->value(col).trimmed() : QString();
    SetCurrentCell(row, col, platform::GbkLength(after ? after->value(col) : QString()), region);
    RefreshCurrentCell();
    m_bModified = true;
    InvalidateAll();
    // A picked lowest-level code ends the cell as a typed one ended by Enter: on to the next cell.
    if (!stored.isEmpty() && LookupVoucherSubject(stored, *doc->m_pDatabase).IsLeaf()) {
        // OnEnterKey lets a lowest-level code through, so this made-up key does not open the
        // picker a second time.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        OnKeyDown(&enter);
    }
}

// ---- saving ------------------------------------------------------------------------------------

void CTqzwpzView::CommitPendingEdit() {
    // Brings the cell being edited into the document without moving the caret. Saving and
    // ReadVoucherFromCells call it first, because the usual commit happens when a cell is left.
    if (!m_bEditable)
        return;
    QString text, pattern;
    int size1 = 0, size2 = 0;
    GetCellInfo(m_nEditRow, m_nEditCol, m_szEditRegion, text, pattern, size1, size2, false);
    // Unchanged text is not committed, which avoids repeating the lookup and the amount rules on a
    // cell that was only visited.
    if (text != m_editStartText)
        CommitCellEdit(text, m_nEditRow, m_nEditCol, m_szEditRegion);
    // OnCellLeaving would normally switch the columns; the caret does not leave here, so it is
    // done directly.
    if (m_szEditRegion == kText && Columns().CodeAt(m_nEditCol) == kSubjectColumn)
        SwitchAuxiliaryColumns();
    // No move follows, so the flag is withdrawn; otherwise the next ordinary move would be handled
    // as a column switch.
    m_bColumnsSwitched = false;
    RefreshCurrentCell();
}

// Commits the open cell, saves, and on failure takes the caret to the cell the document blames.
// Returns whether the voucher was saved.
bool CTqzwpzView::SaveVoucher(bool saveAs) {
    CTqzwpzDoc *doc = GetVoucherDoc();
    auto *document = qobject_cast<CFormDocument *>(GetDocument());
    if (!doc || !document)
        return false;
    CommitPendingEdit();
    const bool saved = saveAs ? document->DoSaveAs() : document->DoFileSave();
    if (saved) {
        // View and document keep separate modified flags, so both are cleared after a successful
        // save.
        m_bModified = false;
        document->SetModifiedFlag(false);
    } else {
        int row = -1, col = -1;
        // The reported cell is checked against the table's present size, since the caret must not
        // be put outside it.
        if (doc->GetErrorCell(row, col) && row >= 0 && col >= 0 && row < m_nRows && col < m_nCols) {
            SetCurrentCell(row, col, 0, kText);
            EnsureCurrentCellVisible();
            // Moving the caret emptied the information box: the save's messages come back.
            ClearInfo();
            for (const QString &message : doc->InfoMessages())
                AddInfo(message);
        }
    }
    InvalidateAll();
    return saved;
}

// ---- drawing -----------------------------------------------------------------------------------

void CTqzwpzView::FillHeadNote(CFormHeadNote &note) {
    CTqzwpzDoc *doc = GetVoucherDoc();
    if (!doc)
        return;
    // These names come from the document's own texts, and the last two notes share the reviewer's
    // text. Other notes keep the words they came with.
    if (note.sNote == QStringLiteral("制证员"))
        note.sWords = doc->m_strMakerText;
    else if (note.sNote == QStringLiteral("复核员") || note.sNote == QStringLiteral("记账员"))
        note.sWords = doc->m_strReviewerText;
}

int CTqzwpzView::GetCellColor(int position, int line, const QString &region) {
    CTqzwpzDoc *doc = GetVoucherDoc();
    if (doc && region == kText) {
        // The flags hold one character per position, and one other than '0' means blue: with "010"
        // position 1 is blue. A position past the end has the ordinary colour.
        const QString flags = doc->m_rowFlags.value(line);
        if (position >= 0 && position < flags.size() && flags.at(position) != QLatin1Char('0'))
            return kBlue;
    } else if (doc && region == kHead) {
        // Head cells are drawn at their place on the line: find the cell at that place.
        const QList<CLineCell> cells = m_headCells.value(line);
        const QString flags = doc->m_headFlags.value(line);
        // With cells at places 0, 12 and 40 and flags "001", place 40 belongs to cell 2 and is
        // drawn blue; flags are counted by cell, not by place.
        for (int c = 0; c < cells.size(); ++c)
            if (cells.at(c).position == position && c < flags.size() && flags.at(c) != QLatin1Char('0'))
                return kBlue;
    }
    return CForthView::GetCellColor(position, line, region);
}

void CTqzwpzView::DrawNotes(CGridDC &dc) {
    if (!dc.printing) {
        CForthView::DrawNotes(dc);
        return;
    }
    // On paper the number is part of its leading note, with the page when the voucher takes more
    // than one: "第A001(1/2)号".
    CTqzwpzDoc *doc = GetVoucherDoc();
    // The variable carries the note's name in and its value out. If the lookup fails it is
    // cleared, so the name itself is not printed as a number.
    QString number = kTqzwpzViewNumberNote;
    if (!doc || !doc->LookupHeadFootValue(number))
        number.clear();
    const bool preprinted = IsPreprintedDC(dc);
    for (const CFormHeadNote &stored : m_definition.m_headNotes) {
        // These two are skipped because the leading note prints the number as one text.
        if (stored.sNote == kTqzwpzViewNumberNote || stored.sNote == QStringLiteral("凭证号后缀"))
            continue;
        // Works on a copy, because the values belong to this page and the form definition must
        // keep its own.
        CFormHeadNote note = stored;
        FillNoteValue(dc, note);
        FillHeadNote(note);
        if (note.sNote == QStringLiteral("凭证号前导"))
            note.sWords = VoucherNumberPrintText(number, m_nRows, CFormLayout::GetRowsPerPage(true),
                                                 GetFirstVisibleRow(&dc));
        // Tested after the fills, since a note may get its words only there. On preprinted paper,
        // notes not marked bIsUse are left out as well.
        if (note.sWords.isEmpty() || note.bIsSystem || (preprinted && !note.bIsUse))
            continue;
        DrawCellText(note.nRow, NotePosition(note.nColPecent), dc, note.sWords, QStringLiteral("PERCENT"),
                     note.bIsTail ? kFoot : kHead, 0);
    }
}

// Returning true tells the caller that the cell is dealt with and needs no ordinary drawing.
bool CTqzwpzView::DrawCellSpecial(CGridDC &dc, int row, int col, const QString &region) {
    CTqzwpzDoc *doc = GetVoucherDoc();
    if (!doc)
        return false;
    // On paper the number cell is claimed without drawing anything, because DrawNotes prints the
    // number within its leading note; otherwise it would appear twice.
    if (region != kText)
        return dc.printing && NoteName(row, col, region) == kTqzwpzViewNumberNote;
    const CVoucherColumns cols = Columns();
    if (cols.CodeAt(col) != kSubjectColumn || cols.Has(kSubjectNameColumn))
        return false;
    // Without the name column the subject cell shows the subject's full name (its code while it
    // has none, so that an unknown code stays visible).
    const QStringList *r = Row(row);
    if (!r)
        return false;
    // The full name is kept in the row itself, at the index Hidden gives, although no column
    // displays it.
    QString text = r->value(cols.Hidden(kHiddenFullName));
    if (text.isEmpty())
        text = r->value(col);
    DrawCellText(row, col, dc, text, doc->m_alignments.value(doc->m_dataIndexes.value(col, -1)), kText, 0);
    return true;
}

void CTqzwpzView::DrawTotalsCaption(CGridDC &dc) {
    // The caption goes under the subject column, so a form without that column has none.
    const int subject = Columns().Find(kSubjectColumn);
    if (subject >= 0)
        DrawCellText(0, subject, dc, QStringLiteral("合      计"), QStringLiteral("MID"), kFormFoot, 0);
}

void CTqzwpzView::DrawTotalsColumnLines(CGridDC &dc) {
    if (!dc.painter)
        return;
    const CVoucherColumns cols = Columns();
    dc.painter->save();
    // The width is at least 1, since Qt treats a pen of width 0 as a cosmetic one that ignores
    // scaling. The flat cap keeps the line from reaching past its ends.
    dc.painter->setPen(
        QPen(ColorFromRgb(m_page.FormLine), std::max(1, dc.lineWidth), Qt::SolidLine, Qt::FlatCap));
    for (int code : {kSubjectColumn, kDebitColumn, kCreditColumn})
        DrawTotalsColumnLine(cols.Find(code), dc);
    dc.painter->restore();
}

void CTqzwpzView::DrawTotalsRow(CGridDC &dc) {
    CTqzwpzDoc *doc = GetVoucherDoc();
    if (!doc)
        return;
    // The range depends on whether this is paper and whether the form asks for page totals, so a
    // printed page may sum its own rows only.
    const forms::TotalsRange range =
        forms::TotalsRowRange(dc.printing, doc->m_formItem.bPageTotals != 0, GetFirstVisibleRow(&dc),
                              GetRowsPerPage(true), m_nRows);
    const CVoucherColumns cols = Columns();
    // range.end is one past the last row while SumVoucherRows takes the last row itself: a range
    // of 0 to 10 sums rows 0 to 9.
    const CVoucherTotals totals = SumVoucherRows(cols, doc->m_rows, range.first, range.end - 1);
    const QString difference = totals.DifferenceText();
    const int summary = cols.Find(kSummaryColumn);
    if (summary >= 0 && !difference.isEmpty())
        DrawCellText(0, summary, dc, difference, QStringLiteral("MID"), kFormFoot, 0);
    if (cols.Has(kDebitColumn))
        DrawCellText(0, cols.Find(kDebitColumn), dc, totals.DebitText(), QStringLiteral("RIGHT"), kFormFoot,
                     0);
    if (cols.Has(kCreditColumn))
        DrawCellText(0, cols.Find(kCreditColumn), dc, totals.CreditText(), QStringLiteral("RIGHT"), kFormFoot,
                     0);
}

// ---- ready-made lines --------------------------------------------------------------------------

void CTqzwpzView::OnActivateView(bool activate) {
    // The read-only state may have changed while another window was in front, so it is shown
    // afresh on activation; deactivation needs nothing.
    if (activate)
        ShowReadOnlyState();
}

void CTqzwpzView::InsertGeneratedLines(const CVoucherLineArray &lines, const QString &bz) {
    CTqzwpzDoc *doc = GetVoucherDoc();
    // A blank bz leaves the voucher's value as it was. With no lines it is not touched either, and
    // InsertLines reports the empty list.
    if (doc && !lines.isEmpty() && !bz.trimmed().isEmpty())
        doc->m_current.bz = bz.trimmed();
    InsertLines(lines, false);
}

void CTqzwpzView::PutGeneratedLines(int generator, const QString &sources, const QString &sourcesRead,
                                    const CVoucherLineArray &lines) {
    CTqzwpzDoc *doc = GetVoucherDoc();
    if (doc && !lines.isEmpty() && m_bEditable) {
        // Once sources is recorded and not empty, IsGeneratorKeyPending answers true for this
        // voucher.
        doc->m_nGenerator = generator;
        doc->m_strSources = sources;
        doc->m_strSourcesRead = sourcesRead;
    }
    // The true flag makes CanEditCell and the subject check judge the cells as a generator's fill
    // rather than as typing.
    InsertLines(lines, true);
}

// Makes room for the lines at the caret's row, pushing the rows from there downwards, and fills
// the cells through the same pattern check and commit as typed text. With generatorFill set, the
// generator's editing rules apply during the fill.
void CTqzwpzView::InsertLines(const CVoucherLineArray &lines, bool generatorFill) {
    CTqzwpzDoc *doc = GetVoucherDoc();
    if (lines.isEmpty()) {
        platform::ShowMessage(QStringLiteral("没有有效的凭证分录行！"),
                              platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    if (!doc || !m_bEditable)
        return;
    // A line the year file could not keep to the cent would not fit its cell: the lines are
    // refused together rather than put in without that amount.
    for (int k = 0; k < lines.size(); ++k) {
        const QString why = UnstorableLineValue(lines.at(k).MY, lines.at(k).NU);
        if (why.isEmpty())
            continue;
        platform::ShowMessage(
            QStringLiteral("分录第%1行：%2，不能放入凭证！").arg(QString::number(k + 1), why),
            platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    const int n = int(lines.size());
    // With the caret in the head or foot the lines go in at the top of the table.
    int current = m_szCurRegion == kText ? m_nCurRow : 0;
    // The inner max matters for an empty table: std::clamp needs an upper bound not below the
    // lower one, and m_nRows - 1 would be -1.
    current = std::clamp(current, 0, std::max(0, m_nRows - 1));
    SetCurrentCell(current, 0, 0, kText);
    // The count is taken before AddRows, because InsertDeleteRows needs the last row that held old
    // content.
    const int oldCount = doc->RowCount();
    AddRows(n);
    m_nRows = doc->RowCount();
    // With 5 rows, the caret on row 2 and 3 lines, the table grows to 8: old rows 2 to 4 move to 5
    // to 7 and the new lines fill 2 to 4.
    InsertDeleteRows(current, oldCount - 1, n);
    m_bGeneratorFill = generatorFill;
    for (int k = 0; k < n; ++k) {
        const CVoucherLineRecord &line = lines.at(k);
        const int row = current + k;
        // m_nCols is read on each pass because a subject filled in this row can change the number
        // of columns.
        for (int col = 0; col < m_nCols; ++col) {
            if (!CanEditCell(row, col, kText))
                continue;
            // The columns are fetched anew for the same reason; a copy made before the loop would
            // give wrong codes after a switch.
            const int code = Columns().CodeAt(col);
            QString cell, pattern;
            int size1 = 0, size2 = 0;
            GetCellInfo(row, col, kText, cell, pattern, size1, size2, false);
            const QString text = GeneratedLineCellText(line, code);
            // A value that does not suit the cell's pattern is left out, and the rest of the line
            // still goes in.
            if (!CheckInputPattern(text, QString(), 0, pattern, size1, size2))
                continue;
            SetCellText(row, col, kText, text);
            CommitCellEdit(text, row, col, kText);
            if (code == kSubjectColumn) {
                // Switching at once lets quantity or currency columns exist before the loop
                // reaches them on this line. No caret move follows, so the flag is cleared again.
                SwitchAuxiliaryColumns();
                m_bColumnsSwitched = false;
            }
        }
    }
    // Ends the generator's editing rules before the operator can type again.
    m_bGeneratorFill = false;
    m_nRows = doc->RowCount();
    // The caret lands on the row after the inserted lines, row 5 in the case of 3 lines put in at
    // row 2, or on the last row if there is none after them.
    const int target = std::clamp(current + n, 0, std::max(0, m_nRows - 1));
    m_nCurRow = target;
    m_nCurCol = 0;
    m_szCurRegion = kText;
    RefreshCurrentCell();
    InvalidateLayout();
    UpdateScrollSizes(true);
    EnsureCurrentCellVisible();
    m_bModified = true;
    if (platform::Document *d = GetDocument())
        d->SetModifiedFlag(true);
}

// ---- the voucher commands' host ------------------------------------------------------------

void CTqzwpzView::OnContextMenuBuilt(resources::MenuItem &menu) {
    m_commands->CustomizeContextMenu(menu);
}

bool CTqzwpzView::IsCommandEnabled(int id) {
    // Commands known to m_commands are judged there, the rest by the base class.
    return m_commands->Handles(id) ? m_commands->IsCommandEnabled(id) : CForthView::IsCommandEnabled(id);
}

// The view must have its document, and the document its database, before this is called: a
// reference cannot stand for a missing one.
platform::Database &CTqzwpzView::YearDatabase() {
    return *GetVoucherDoc()->m_pDatabase;
}

void CTqzwpzView::contextMenuEvent(QContextMenuEvent *event) {
    // A right click first moves the caret to the cell under the mouse, so the menu's commands act
    // on that cell. A menu opened from the keyboard keeps the current cell.
    if (event->reason() == QContextMenuEvent::Mouse && GetRowsPerPage(false) > 0) {
        const QPoint p = ClientToLogical(event->pos());
        const CGridHit hit = HitTest(p.x(), p.y());
        int row = hit.row, col = hit.col;
        // The blank lines under the last line stand for it, as far as the menu goes.
        if (hit.kind != kText && m_nRows > 0 && (col = BlankLineColumnAt(p)) >= 0)
            row = m_nRows - 1;
        else if (hit.kind != kText)
            col = -1;
        // The caret moves only when the click is on another cell, so a right click in the current
        // one does not disturb its edit. A column of -1 means no table cell was hit.
        if (col >= 0 && (m_szCurRegion != kText || row != m_nCurRow || col != m_nCurCol))
            SetCurrentCell(row, col, 0, kText, p.x(), p.y(), true);
    }
    CForthView::contextMenuEvent(event);
}

bool CTqzwpzView::IsTextRegion() {
    return m_szCurRegion == kText;
}

QString CTqzwpzView::CurrentNoteName() {
    return NoteName(m_nCurRow, m_nCurCol, m_szCurRegion);
}

QString CTqzwpzView::CurrentRowSubject() {
    const QStringList *r = Row(m_nCurRow);
    const int subject = Columns().Find(kSubjectColumn);
    // Empty when the caret's row does not exist or the form has no subject column.
    return r && subject >= 0 ? r->value(subject).trimmed() : QString();
}

bool CTqzwpzView::IsReadOnly() {
    CTqzwpzDoc *doc = GetVoucherDoc();
    // A view without a document counts as read-only, and the state is recomputed on each call.
    return !doc || doc->UpdateReadOnly();
}

CVoucherRecord CTqzwpzView::ReadVoucherFromCells() {
    CTqzwpzDoc *doc = GetVoucherDoc();
    if (!doc)
        return CVoucherRecord();
    // The open cell is committed first, so a number just typed is already normalised when the
    // cells are read into m_current. CurrentVoucher skips both steps and returns the record as
    // last read.
    CommitPendingEdit();
    doc->UpdateHeadFootCells(0);
    return doc->m_current;
}

CVoucherRecord CTqzwpzView::CurrentVoucher() {
    CTqzwpzDoc *doc = GetVoucherDoc();
    return doc ? doc->m_current : CVoucherRecord();
}

void CTqzwpzView::ApplyProposedNumber(const CVoucherRecord &voucher) {
    CTqzwpzDoc *doc = GetVoucherDoc();
    if (!doc)
        return;
    // The whole record is replaced and written to the cells, not just the number, so the caller
    // must pass one that also carries the other values, such as the result of
    // ReadVoucherFromCells.
    doc->m_current = voucher;
    doc->UpdateHeadFootCells(1);
    RefreshCurrentCell();
    m_bModified = true;
    if (platform::Document *d = GetDocument())
        d->SetModifiedFlag(true);
    InvalidateAll();
}

void CTqzwpzView::ApplyReviewState(const QString &opn, const QString &mk, const QString &reviewerText) {
    CTqzwpzDoc *doc = GetVoucherDoc();
    if (!doc)
        return;
    // The current and the saved record get the same values, so the review does not make them
    // differ, and the modified flag is left alone.
    doc->m_current.OPN = doc->m_saved.OPN = opn;
    doc->m_current.MK = doc->m_saved.MK = mk;
    doc->m_strReviewerText = reviewerText;
    // Worked out after the new state is stored, because the review may open or close the voucher
    // for editing.
    m_bEditable = !doc->UpdateReadOnly();
    OnActivateView(true);
    InvalidateAll();
}

bool CTqzwpzView::IsGeneratorKeyPending() {
    // Lines the generator made wait for the save that links their documents: one run a voucher.
    CTqzwpzDoc *doc = GetVoucherDoc();
    return doc && !doc->m_strSources.isEmpty();
}

int CTqzwpzView::BrowsePosition() {
    CTqzwpzDoc *doc = GetVoucherDoc();
    // -1 stands for no document, as 0 could be a real position.
    return doc ? doc->m_nBrowsePosition : -1;
}

int CTqzwpzView::SelectionCount() {
    CTqzwpzDoc *doc = GetVoucherDoc();
    return doc ? int(doc->m_selection.size()) : 0;
}

bool CTqzwpzView::ShowNeighbourVoucher(bool bPrevious) {
    CTqzwpzDoc *doc = GetVoucherDoc();
    if (!doc || !doc->BrowseVoucher(bPrevious))
        return false;
    // The caret goes back to the first cell before the layout is rebuilt, as its old place may not
    // exist in the neighbouring voucher.
    m_nCurRow = 0;
    m_nCurCol = 0;
    m_szCurRegion = kText;
    DefineLayout();
    InvalidateLayout();
    UpdateScrollSizes(true);
    RefreshCurrentCell();
    ShowReadOnlyState();
    return true;
}

void CTqzwpzView::PrintShownVoucher(bool bOnForms) {
    if (bOnForms)
        OnPreprintedPrint();
    else
        PrintForm(m_bDirectPrint, false);
}

void RegisterVoucherEntryView() {
    // The factory makes a new view on each call for forms of kind kFlag, so this has to run before
    // such a form is opened.
    AddVoucherEntryAccelerators();
    RegisterFormView(CTqzwpzView::kFlag, [] { return new CTqzwpzView(); });
}
