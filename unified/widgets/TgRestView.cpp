// The last-year balance table's window; see the header.
#include "unified/widgets/TgRestView.h"

#include "forms/FormLayout.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/ModalDialog.h"
#include "unified/TgRestDoc.h"
#include "unified/widgets/BudgetSubjectDlg.h"

#include <QApplication>
#include <QKeyEvent>

using formregion::kText;

namespace {
constexpr int kBlue = 0xFF0000; // RGB(0, 0, 255) as 0x00BBGGRR
} // namespace

// The command's handler is guarded here because OnPickBudgetCode itself lets database errors pass.
// The command is enabled only while the document has a central database, the same condition
// OnPickBudgetCode checks again, since F2 and Enter reach it without the command's update.
CTgRestView::CTgRestView(QWidget *parent) : CForthView(parent) {
    setObjectName(QStringLiteral("TgRestView"));
    OnCommand(kCmdPickBudgetCode, [this] { platform::GuardDbErrors([this] { OnPickBudgetCode(); }); });
    OnUpdateCommand(kCmdPickBudgetCode,
                    [this](platform::CmdUI &ui) { ui.Enable(GetRestDoc() && GetRestDoc()->Central()); });
}

// Gives null when there is no document or it is of another type, so callers test the result before
// using it.
CTgRestDoc *CTgRestView::GetRestDoc() const {
    return dynamic_cast<CTgRestDoc *>(GetTqDoc());
}

void CTgRestView::DefineLayout() {
    // Set before the base class lays out the form, so that its layout can count the totals line.
    m_nFormFootLines = 1;
    CForthView::DefineLayout();
}

void CTgRestView::FillHeadNote(CFormHeadNote &note) {
    CTgRestDoc *doc = GetRestDoc();
    if (!doc)
        return;
    if (note.sNote == u"单位")
        note.sWords = QStringLiteral("单位：") + doc->m_strUnitName;
    else if (note.sNote == u"结余项目" || note.sNote == u"记账员")
        note.sWords = QStringLiteral("结余项目：") + doc->m_strItemName;
}

// The grid passes column before row, while IsMarked takes the row first; hence the swapped
// arguments.
int CTgRestView::GetCellColor(int position, int line, const QString &region) {
    if (CTgRestDoc *doc = GetRestDoc(); doc && region == kText && doc->IsMarked(line, position))
        return kBlue;
    return CForthView::GetCellColor(position, line, region);
}

// The column is looked up on each call because it is a displayed position, not a fixed one. The
// test for col >= 0 keeps a negative column from matching a negative lookup result.
bool CTgRestView::IsCodeCell(int col, const QString &region) const {
    CTgRestDoc *doc = GetRestDoc();
    return doc && region == kText && col >= 0 && col == doc->FindDisplayedColumn(CTgRestDoc::kCode);
}

bool CTgRestView::CanEditCell(int, int col, const QString &region) {
    CTgRestDoc *doc = GetRestDoc();
    return doc && region == kText && col >= 0 &&
           (col == doc->FindDisplayedColumn(CTgRestDoc::kCode) ||
            col == doc->FindDisplayedColumn(CTgRestDoc::kAmount));
}

void CTgRestView::CommitCellEdit(const QString &text, int row, int col, const QString &region) {
    // Called from key and mouse events: a database error ends here.
    platform::GuardDbErrors([&] {
        CTgRestDoc *doc = GetRestDoc();
        if (!doc || region != kText)
            return;
        if (IsCodeCell(col, region)) {
            // A refused code only beeps; the whole view is redrawn either way, since the code can
            // change the row's name and its colour.
            if (!doc->TakeCode(row, text.trimmed()))
                QApplication::beep();
            InvalidateAll();
        } else if (col == doc->FindDisplayedColumn(CTgRestDoc::kAmount)) {
            // An amount affects no other cell of its row here, so redrawing the totals is enough.
            RedrawTotals();
        }
    });
}

void CTgRestView::OnContextMenuBuilt(resources::MenuItem &menu) {
    using resources::MenuItem;
    QList<MenuItem> &items = menu.children;
    // Without a Cut entry the new entries go to the end of the menu.
    qsizetype at = items.size();
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items.at(i).id == platform::ID_EDIT_CUT)
            at = i;
    // Both inserts use the same index, so the later one ends up in front: with Cut at 2, the
    // command lands at 2, the separator at 3 and Cut at 4.
    items.insert(at, MenuItem::Separator());
    items.insert(at, MenuItem::Command(kCmdPickBudgetCode, QStringLiteral("预算科目...(&S)\tF2")));
}

bool CTgRestView::OnEnterKey() {
    // Called from key events: a database error ends here.
    bool handled = false;
    platform::GuardDbErrors([&] {
        CTgRestDoc *doc = GetRestDoc();
        if (!doc || !IsCodeCell(m_nCurCol, m_szCurRegion) || m_nCurRow >= doc->m_rows.size())
            return;
        // Reads the stored row, not the screen. A lowest-level code needs no picking, so the
        // method then returns false and Enter is not taken here.
        const QString code = doc->m_rows[m_nCurRow].value(m_nCurCol).trimmed();
        if (!code.isEmpty() && doc->IsLowestCode(code))
            return;
        // Set before the pick, so the key counts as handled even when the pick is cancelled or
        // ends in a database error.
        handled = true;
        OnPickBudgetCode();
    });
    return handled;
}

bool CTgRestView::OnKeyDown(QKeyEvent *event) {
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_F2) {
        platform::GuardDbErrors([this] { OnPickBudgetCode(); });
        return true;
    }
    return CForthView::OnKeyDown(event);
}

void CTgRestView::OnPickBudgetCode() {
    CTgRestDoc *doc = GetRestDoc();
    if (!doc || !doc->Central())
        return;
    // The position is kept from before the modal dialog, so the picked code goes into the cell the
    // pick started from.
    const int row = m_nCurRow, col = m_nCurCol;
    // Picking needs a code cell, a writable table and an existing row. If one is missing, the
    // dialog still opens, but with mode 0 and no start code, and its result is ignored.
    const bool pick =
        IsCodeCell(col, m_szCurRegion) && !doc->UpdateReadOnly() && row >= 0 && row < doc->m_rows.size();
    const QString start = pick ? doc->m_rows[row].value(col).trimmed() : QString();
    CBudgetSubjectDlg dlg(doc->Central(), pick ? 1 : 0, 0, start, doc->Widths(), doc->m_pLogin, doc->m_pLog,
                          this);
    if (platform::RunModalDialog(dlg) != platform::IDOK || !pick)
        return;
    const QString code = dlg.m_strCode.trimmed();
    SetCellText(row, col, kText, code);
    // The picked code takes the same path as a typed one, so TakeCode judges it and the row is
    // updated alike.
    CommitCellEdit(code, row, col, kText);
    SetCurrentCell(row, col, 0, kText);
    m_bModified = true;
    InvalidateAll();
}
