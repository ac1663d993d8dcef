// The entry-by-date view; see the header.
#include "books/widgets/TqxmView2.h"

#include "app/AmountText.h"
#include "app/FrameworkApp.h"
#include "app/LoginSession.h"
#include "books/TqxmDoc1.h"
#include "books/TqxmDoc2.h"
#include "books/widgets/TqxmView1.h"
#include "books/widgets/XmEntryDialogs.h"
#include "forms/widgets/FormDocument.h"
#include "forms/widgets/FormView.h"
#include "platform/shell/DbErrorBoundary.h"

#include <QApplication>
#include <QKeyEvent>

using formregion::kText;
using D = CTqxmDoc2;

// Grid view over CTqxmDoc2, where each row carries its own account code. A typed or picked code
// goes to SetAccountCell, which looks it up and leaves the account's kind and name in the document
// for the rate and the drawing. Leaving the code cell can switch the form and with it the columns;
// SwitchFormIfNeeded carries the rows across and sets m_bColumnsSwitched for the next
// OnCellEntered. As the columns vary, cells are found by kind through KindAt and ColumnOf.
// GoToNeighbourDay finishes the edit and settles unsaved changes before it loads another date.
CTqxmView2::CTqxmView2(QWidget *parent) : CXmEntryView(parent) {
    setObjectName(QStringLiteral("TqxmView2"));
    OnCommand(kCmdPickAccount, [this] { OnPickAccount(); });
    OnCommand(kCmdNextDay, [this] { GoToNeighbourDay(true); });
    OnCommand(kCmdPreviousDay, [this] { GoToNeighbourDay(false); });
    OnCommand(kCmdLookUpBooks, [this] {
        // Below zero when the present form has no such column.
        const int account = ColumnOf(D::kAccount);
        if (m_szCurRegion == kText && account >= 0)
            if (const QStringList *r = Row(m_nCurRow))
                OpenAccountBook(r->value(account).trimmed());
    });
    for (int id : {kCmdNextDay, kCmdPreviousDay, int(kCmdLookUpBooks)})
        OnUpdateCommand(id, [this, id](platform::CmdUI &ui) { ui.Enable(IsCommandEnabled(id)); });
}

CTqxmView2::~CTqxmView2() = default;

// Null without a document or with one of another type, so callers test the result.
CTqxmDoc2 *CTqxmView2::GetDateDoc() const {
    return dynamic_cast<CTqxmDoc2 *>(GetTqDoc());
}

void CTqxmView2::DefineLayout() {
    m_nFormFootLines = 1;
    CXmEntryView::DefineLayout();
}

void CTqxmView2::GetCellInfo(int row, int col, const QString &region, QString &cellText, QString &pattern,
                             int &size1, int &size2, bool entering) {
    CXmEntryView::GetCellInfo(row, col, region, cellText, pattern, size1, size2, entering);
    if (region == kText && KindAt(col) == D::kAccount && pattern.startsWith(QLatin1String("CLASSNOSTRING"))) {
        // A code is typed a key at a time, so "1002-" must pass on the way to "1002-1": the cell
        // takes digits and the level separator, and the accounts judge the code when it is left.
        pattern = QStringLiteral("STRING 0123456789-");
        // The length limit moves from size2 to size1 along with the change of pattern: a size2 of
        // 20 gives 20 and 0, a size2 of 0 gives the default 25 and 0.
        size1 = size2 > 0 ? size2 : 25;
        size2 = 0;
    }
}

bool CTqxmView2::CanEditCell(int row, int col, const QString &region) {
    Q_UNUSED(row);
    if (region != kText)
        return true;
    const int kind = KindAt(col);
    // The name comes from the account lookup and is not typed. Kinds 5 to 9 are locked as well,
    // while 4 and 10 stay open unless one of them is the name.
    return kind != D::kAccountName && (kind < 5 || kind > 9);
}

void CTqxmView2::CommitCellEdit(const QString &text, int row, int col, const QString &region) {
    // Called from key and mouse events: a database error ends here.
    platform::GuardDbErrors([&] {
        if (region != kText || !GetDateDoc())
            return;
        const int kind = KindAt(col);
        if (kind == D::kAccount) {
            SetAccountCell(text.trimmed(), row, col);
        } else if (kind >= 10 && kind <= 49) {
            ApplyAmountRules(text, row, col);
        }
    });
}

// Stores what follows from the code, not the code itself: the caller has put the text in the cell
// already. An unknown code overwrites the old kind and name too, so nothing of the previous
// account stays behind.
void CTqxmView2::SetAccountCell(const QString &code, int row, int col) {
    CTqxmDoc2 *doc = GetDateDoc();
    if (!doc || !doc->m_pDatabase || row < 0 || row >= doc->m_rows.size())
        return;
    const CXmAccountInfo info = LookupXmAccount(code, *doc->m_pDatabase);
    // FillExchangeRate reads this kind later to decide whether the row takes a rate.
    doc->SetHidden(row, D::kHiddenKind, info.kind);
    // Flag strings may lag behind the rows. With 2 strings and row 4, three are added, for rows 2,
    // 3 and 4, each with one '0' per display column.
    while (doc->m_rowFlags.size() <= row)
        doc->m_rowFlags.append(QString(doc->m_nDisplayCols, QLatin1Char('0')));
    QString &flags = doc->m_rowFlags[row];
    // An empty code is not an error and clears the mark. A code that exists but is not a leaf is
    // marked like an unknown one.
    const bool bad = !code.isEmpty() && !info.IsLeaf();
    if (col < flags.size())
        flags[col] = bad ? QLatin1Char('1') : QLatin1Char('0');
    if (bad)
        QApplication::beep();
    // The name goes to its column if the form has one; otherwise it is kept hidden, and
    // DrawCellSpecial shows it in the code cell.
    if (ColumnOf(D::kAccountName) >= 0)
        doc->SetCell(row, D::kAccountName, info.fullName);
    else
        doc->SetHidden(row, D::kHiddenName, info.fullName);
    doc->NoteContentChanged();
    InvalidateAll();
}

void CTqxmView2::ShowAccountInfo(int row) {
    CTqxmDoc2 *doc = GetDateDoc();
    const QStringList *r = Row(row);
    if (!doc || !r || !doc->m_pDatabase)
        return;
    // value() gives an empty string for a column of -1, so a form without the code column makes no
    // beep.
    const QString code = r->value(ColumnOf(D::kAccount)).trimmed();
    const CXmAccountInfo info = LookupXmAccount(code, *doc->m_pDatabase);
    if (!code.isEmpty() && !info.IsLeaf())
        QApplication::beep();
    ClearInfo();
    for (const QString &line : XmAccountInfoLines(code, info))
        AddInfo(line);
}

void CTqxmView2::FillExchangeRate(int row, int col) {
    CTqxmDoc2 *doc = GetDateDoc();
    const QStringList *r = Row(row);
    if (!doc || !r || !doc->m_pDatabase || doc->UpdateReadOnly())
        return;
    // The kind belongs to the row here, unlike CTqxmView1, where the form decides for the whole
    // document. A rate already in the cell is kept.
    if (doc->HiddenText(row, D::kHiddenKind) != QLatin1String("2") || !r->value(col).trimmed().isEmpty())
        return;
    const double rate =
        XmExchangeRate(r->value(ColumnOf(D::kAccount)).trimmed(), doc->m_strDate, *doc->m_pDatabase);
    FillRateCell(row, col, rate);
}

void CTqxmView2::OnCellEntered(int row, int col, const QString &region) {
    // Called from key and mouse events: a database error ends here.
    platform::GuardDbErrors([&] {
        if (m_bColumnsSwitched) {
            // The columns changed under the move: the caret keeps its place in the new set, and that
            // cell's text is the text its edit starts from.
            m_bColumnsSwitched = false;
            // If the move was heading for column 6 and the new form has 5 columns, the caret goes
            // to column 4. The rest is skipped because col no longer names a column.
            if (region == kText && col >= m_nCols) {
                SetCurrentCell(row, std::max(0, m_nCols - 1), 0, region);
                return;
            }
            RefreshCurrentCell();
        }
        if (region != kText || !GetDateDoc())
            return;
        const int kind = KindAt(col);
        if ((kind == D::kAccount || kind == D::kAccountName) && IsInfoBoxVisible())
            ShowAccountInfo(row);
        // The rate of a foreign-currency account is filled whether or not the box is shown.
        if (kind == D::kRate)
            FillExchangeRate(row, col);
    });
}

void CTqxmView2::OnCellLeaving(int row, int col, const QString &region) {
    // Called from key and mouse events: a database error ends here.
    platform::GuardDbErrors([&] {
        Q_UNUSED(row);
        ClearInfo();
        // The switch waits until the code cell is left, so the columns do not change while a code
        // is being typed.
        if (region == kText && KindAt(col) == D::kAccount)
            SwitchFormIfNeeded();
    });
}

void CTqxmView2::SwitchFormIfNeeded() {
    CTqxmDoc2 *doc = GetDateDoc();
    if (!doc || doc->UpdateReadOnly())
        return;
    // Works both ways: the first row with quantity or currency brings form 1, and form 0 returns
    // when no such row is left.
    const int wanted = doc->HasQuantityOrCurrencyRow() ? 1 : 0;
    if (wanted == doc->m_formItem.nForm)
        return;
    CPxLineArray lines;
    QStringList names, kinds;
    QString flags;
    // The rows are taken out under the old columns and put back under the new ones, so SwitchForm
    // has to stand between the two calls.
    doc->SnapshotRows(lines, names, kinds, flags);
    doc->SwitchForm(wanted);
    doc->RestoreRows(lines, names, kinds, flags);
    m_bColumnsSwitched = true;
    // The layout, the scroll range and the picture still belong to the old columns and are renewed
    // in turn. The qualified call passes over this class's DefineLayout, which adds nothing but
    // the foot line count.
    CXmEntryView::DefineLayout();
    InvalidateLayout();
    UpdateScrollSizes(true);
    InvalidateAll();
}

void CTqxmView2::FillHeadNote(CFormHeadNote &note) {
    if (CTqxmDoc2 *doc = GetDateDoc(); doc && note.sNote == u"时间")
        note.sWords = doc->m_strTitle;
}

// Enter on a code cell opens the account picker while the code is empty, unknown or not a leaf.
// With a leaf account it returns false, and the key is left to its usual handling.
bool CTqxmView2::OnEnterKey() {
    // Called from key events: a database error ends here.
    bool handled = false;
    platform::GuardDbErrors([&] {
        CTqxmDoc2 *doc = GetDateDoc();
        if (!doc || !doc->m_pDatabase || m_szCurRegion != kText || KindAt(m_nCurCol) != D::kAccount)
            return;
        const QStringList *r = Row(m_nCurRow);
        const QString code = r ? r->value(m_nCurCol).trimmed() : QString();
        if (!code.isEmpty() && LookupXmAccount(code, *doc->m_pDatabase).IsLeaf())
            return;
        // Set before the picker opens: if a database error ends the picker, the guard swallows it
        // and the key still counts as used.
        handled = true;
        OnPickAccount();
    });
    return handled;
}

bool CTqxmView2::OnKeyDown(QKeyEvent *event) {
    // The modifiers must match exactly, so Ctrl+Shift+PageDown goes to the base. At the end of the
    // year the key does nothing but is still used up.
    if (event->modifiers() == Qt::ControlModifier &&
        (event->key() == Qt::Key_PageDown || event->key() == Qt::Key_PageUp)) {
        const bool next = event->key() == Qt::Key_PageDown;
        platform::GuardDbErrors([&] {
            if (IsCommandEnabled(next ? kCmdNextDay : kCmdPreviousDay))
                GoToNeighbourDay(next);
        });
        return true;
    }
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_F2) {
        platform::GuardDbErrors([this] { OnPickAccount(); });
        return true;
    }
    return CXmEntryView::OnKeyDown(event);
}

bool CTqxmView2::DrawCellSpecial(CGridDC &dc, int row, int col, const QString &region) {
    CTqxmDoc2 *doc = GetDateDoc();
    if (!doc || region != kText)
        return false;
    const int kind = KindAt(col);
    if (kind == D::kMark)
        return DrawMarkCell(dc, row, col);
    if (kind != D::kAccount || ColumnOf(D::kAccountName) >= 0)
        return false;
    // Without the name column the code cell shows the account's full name (its code while it
    // has none, so that an unknown code stays visible).
    const QStringList *r = Row(row);
    if (!r)
        return false;
    QString text = doc->HiddenText(row, D::kHiddenName);
    if (text.isEmpty())
        text = r->value(col);
    // value() is used for both lookups, so a column without a data index gets the default
    // alignment instead of an index out of range.
    DrawCellText(row, col, dc, text, doc->m_alignments.value(doc->m_dataIndexes.value(col, -1)), kText, 0);
    return true;
}

void CTqxmView2::OnContextMenuBuilt(resources::MenuItem &menu) {
    using resources::MenuItem;
    // The text after each tab is just the shown shortcut; OnKeyDown acts on the keys.
    InsertBeforeCut(menu, {MenuItem::Command(kCmdPickAccount, QStringLiteral("账户目录...(&S)\tF2")),
                           MenuItem::Command(kCmdLookUpBooks, QStringLiteral("查账")), MenuItem::Separator(),
                           MenuItem::Command(kCmdPreviousDay, QStringLiteral("上一天\tCtrl+PaUp")),
                           MenuItem::Command(kCmdNextDay, QStringLiteral("下一天\tCtrl+PaDn")),
                           MenuItem::Separator()});
}

bool CTqxmView2::IsCommandEnabled(int id) {
    CTqxmDoc2 *doc = GetDateDoc();
    if (!doc)
        return false;
    switch (id) {
    case kCmdPreviousDay:
    case kCmdNextDay: {
        if (!doc->m_pDatabase)
            return false;
        // The year is read from the database at each call. Dates are compared as text, so they
        // need one fixed-width form with the year first. On the first day of the year the previous
        // day is off, on the last day the next.
        const CXmYear year = LoadXmYear(*doc->m_pDatabase);
        return id == kCmdPreviousDay ? doc->m_strDate > year.first : doc->m_strDate < year.last;
    }
    case kCmdLookUpBooks:
        return MayLookUpBooks();
    default:
        return CXmEntryView::IsCommandEnabled(id);
    }
}

void CTqxmView2::OnPickAccount() {
    CTqxmDoc2 *doc = GetDateDoc();
    if (!doc || !doc->m_pDatabase)
        return;
    const bool codeCell = m_szCurRegion == kText && KindAt(m_nCurCol) == D::kAccount;
    // Away from a code cell, or in a read-only document, the picker serves for looking only: it
    // gets 0 instead of 1 and its result is dropped.
    if (!codeCell || doc->UpdateReadOnly()) {
        QString none;
        RunXmAccountPicker(this, doc->m_pDatabase, 0, none);
        return;
    }
    // Noted before the picker runs, so the choice lands in the cell it was opened for.
    const int row = m_nCurRow, col = m_nCurCol;
    const QStringList *r = Row(row);
    QString code = r ? r->value(col).trimmed() : QString();
    if (!RunXmAccountPicker(this, doc->m_pDatabase, 1, code))
        return;
    // Follows the path of a typed code: the text is stored first, since CommitCellEdit adds just
    // the kind, name and mark, and OnCellEntered then shows the new account in the box.
    SetCellText(row, col, kText, code);
    CommitCellEdit(code, row, col, kText);
    OnCellEntered(row, col, kText);
    SetCurrentCell(row, col, 0, kText);
    m_bModified = true;
    InvalidateAll();
}

void CTqxmView2::GoToNeighbourDay(bool next) {
    CTqxmDoc2 *doc = GetDateDoc();
    if (!doc || !doc->m_pDatabase)
        return;
    const QString date = XmNeighbourDate(doc->m_strDate, next);
    const CXmYear year = LoadXmYear(*doc->m_pDatabase);
    // Tested again because the menu command calls this method directly. It stands before the
    // commit and the save, so a date outside the year disturbs nothing.
    if (date < year.first || date > year.last)
        return;
    // The open edit must be in the document before SaveModified looks at it, or the last typed
    // text would be missed. A false from SaveModified stays on the present day.
    CommitPendingEdit();
    if (auto *document = qobject_cast<CFormDocument *>(GetDocument()); document && !document->SaveModified())
        return;
    doc->GoToDate(date);
    // The layout is defined again for the new day's rows before the caret goes to the first cell.
    CXmEntryView::DefineLayout();
    ShowRowsAt(doc->RowCount(), 0);
    SetCurrentCell(0, 0, 0, kText);
    ClearInfo();
    // The steps above may have touched the modified state; the freshly loaded day starts
    // unmodified in the view and in the document.
    m_bModified = false;
    if (platform::Document *d = GetDocument())
        d->SetModifiedFlag(false);
    InvalidateAll();
}

// Ties each document's kFlag to a factory for its view. The views are made without a parent, so
// the caller of a factory has to take them over.
void RegisterSingleEntryViews(CFrameworkApp &app) {
    RegisterFormView(CTqxmDoc2::kFlag, [] { return new CTqxmView2(); });
    RegisterFormView(CTqxmDoc1::kFlag, [] { return new CTqxmView1(); });
    InstallXmEntryDialogs(app);
}
