// The fixed-asset card form's window; see the header.
#include "assets/widgets/AstCardFrmView.h"
#include "assets/widgets/AstCardListView.h"

#include "accounting/SubjectSetup.h"
#include "accounting/widgets/ZwSubtDlg.h"
#include "app/AmountText.h"
#include "app/FrameworkApp.h"
#include "forms/widgets/FormView.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/shell/ChildFrame.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/Document.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/ListServices.h"
#include "ui/widgets/PhraseComboBox.h"

#include <QComboBox>
#include <QDockWidget>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The cell each control stands in.
const struct {
    // The id is the key under which the constructor puts the control in m_controls. An id listed
    // here must exist there too, because the placing loop in OnInitialUpdate uses the looked-up
    // pointer without a check.
    int id, cell;
} kPlaces[] = {{1012, 1},  {1036, 2},  {1028, 5},  {1029, 7},  {1032, 9},  {1015, 13}, {1030, 15},
               {1017, 17}, {1018, 19}, {1019, 21}, {1020, 23}, {1034, 24}, {1021, 26}, {1035, 27},
               {1022, 29}, {1027, 31}, {1031, 33}, {1024, 35}, {1025, 39}, {1026, 41}};

// Shows a measure without its padding zeros: 12.500000 becomes 12.5, and 10.000000 becomes 10,
// because the match must run to the end of the text and so starts at the point. This relies on
// Text() giving a decimal point; from a bare 100 the pattern would take the zeros as well.
QString NumberText(CardMeasure x) {
    return x.Text().remove(QRegularExpression("\\.?0+$"));
}

// Picks a subject of the chart of accounts: a lowest-level one (mode 1) or any (mode 2).
bool PickSubject(QWidget *parent, platform::Database *db, int mode, QString &code) {
    // The code passed in is handed to the dialog, and is assigned here only after OK, so callers
    // can return on false with their own value as it was.
    CZwSubtDlg dlg(1, db, mode, code, false, false, false, true, false, false, parent);
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return false;
    code = dlg.m_strCode;
    return true;
}

} // namespace

// Builds the controls and the list pane, but loads nothing: phrases, input patterns, cell
// positions and the card itself wait for OnInitialUpdate, which needs the document. A control
// entered in m_controls is thereby placed, enabled and watched for Enter together with the others.
// The group fields stay out of that map, so EnableControls does not touch them.
CAstCardFrmView::CAstCardFrmView() : CTqCardFrmView(IDD) {
    setObjectName(QStringLiteral("AstCardFrmView"));
    const auto edit = [this](int id, int width) {
        auto *e = new CFilterEdit(this);
        e->resize(width, 22);
        m_controls.insert(id, e);
        return e;
    };
    const auto phrases = [this](int id, int width) {
        auto *c = new CPhraseComboBox(this);
        c->setEditable(true);
        c->resize(width, 22);
        m_controls.insert(id, c);
        return c;
    };
    m_editCode = edit(1012, 110);
    m_comboSpec = phrases(1028, 560);
    m_comboPlace = phrases(1029, 230);
    m_comboDept = phrases(1032, 230);
    m_editQuantity = edit(1015, 120);
    m_comboUnit = phrases(1030, 120);
    m_editPrice = edit(1017, 120);
    m_editInstall = edit(1018, 120);
    m_editResidual = edit(1019, 120);
    m_editMO = edit(1020, 110);
    m_editZO = edit(1021, 110);
    m_editBT = edit(1022, 120);
    m_comboMethod = new QComboBox(this);
    m_comboMethod->resize(130, 22);
    m_controls.insert(1027, m_comboMethod);
    m_comboWorkUnit = phrases(1031, 120);
    m_editLife = edit(1024, 120);
    m_editPeriod = edit(1025, 60);
    m_editRemark = new QLineEdit(this);
    m_editRemark->resize(600, 22);
    m_controls.insert(1026, m_editRemark);
    const auto button = [this](int id) {
        auto *b = new QPushButton(QStringLiteral("..."), this);
        b->resize(24, 22);
        // Without focus the button is skipped by focusNextChild in OnEnter, and a click on it does
        // not take the focus from the edit being filled.
        b->setFocusPolicy(Qt::NoFocus);
        m_controls.insert(id, b);
        connect(b, &QPushButton::clicked, this, [this, id] { OnPick(id); });
        return b;
    };
    m_btnCode = button(1036);
    m_btnMO = button(1034);
    m_btnZO = button(1035);
    // textEdited comes only from the user's typing, not from setText, so WriteControls does not
    // set off OnCodeChanged. For the same reason OnPick has to call it after putting a picked code
    // into the edit.
    for (CFilterEdit *e : {m_editCode, m_editMO, m_editZO})
        connect(e, &QLineEdit::textEdited, this, [this] { OnCodeChanged(); });
    // activated is sent only when the user chooses an entry; setCurrentIndex in WriteControls does
    // not send it, so OnMethodCloseUp cannot call itself through the WriteControls it makes.
    connect(m_comboMethod, qOverload<int>(&QComboBox::activated), this, [this](int) { OnMethodCloseUp(); });
    for (QWidget *w : m_controls)
        w->installEventFilter(this);

    // The list pane: the group subject above the cards below it.
    auto *pane = new QWidget;
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(new QLabel(QStringLiteral("固定资产类组对应的会计科目："), pane));
    auto *group = new QHBoxLayout;
    m_editGroupCode = new QLineEdit(pane);
    m_editGroupCode->setEnabled(false);
    m_editGroupName = new QLineEdit(pane);
    m_editGroupName->setEnabled(false);
    m_btnGroup = new QPushButton(QStringLiteral("&B"), pane);
    m_btnGroup->setFixedWidth(30);
    group->addWidget(m_editGroupCode);
    group->addWidget(m_editGroupName);
    group->addWidget(m_btnGroup);
    layout->addLayout(group);
    m_listView = new CAstCardListView(this, pane);
    m_list = m_listView->GetListCtrl();
    m_list->installEventFilter(this);
    layout->addWidget(m_listView);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { OnListSelectionChanged(); });
    connect(m_btnGroup, &QPushButton::clicked, this, [this] { OnPickGroupSubject(); });
    // Made without a parent: the frame takes ownership when OnInitialUpdate docks it, and until
    // then the destructor has to delete it.
    m_pane = new QDockWidget(QStringLiteral("固定资产卡片"));
    m_pane->setObjectName(QStringLiteral("AstCardList"));
    m_pane->setFeatures(QDockWidget::NoDockWidgetFeatures);
    // An empty widget in place of the title bar leaves the pane without a visible one.
    m_pane->setTitleBarWidget(new QWidget(m_pane));
    m_pane->setWidget(pane);

    // The frame's find commands (Ctrl+F, F3) find a card in the list, and select all (Ctrl+A)
    // selects the list's rows while the list has the focus, as the list's menu offers them.
    const struct {
        int frameId, listId;
        bool listFocused;
    } kListCommands[] = {{platform::ID_EDIT_FIND, ListCmd::Find, false},
                         {platform::ID_EDIT_REPEAT, ListCmd::FindNext, false},
                         {platform::ID_EDIT_SELECT_ALL, ListCmd::SelectAll, true}};
    // The lambdas copy the ids out of the table, which is a local array and gone once the
    // constructor returns.
    for (const auto &c : kListCommands) {
        // The pane (and the list in it) may go first while the frame closes.
        OnCommand(c.frameId, [this, id = c.listId] {
            if (m_pane)
                m_listView->ExecuteCommand(id);
        });
        OnUpdateCommand(c.frameId, [this, id = c.listId, focused = c.listFocused](platform::CmdUI &ui) {
            // m_pane is tested first because the list and its view live inside the pane and are
            // gone with it.
            ui.Enable(m_pane && (!focused || m_list->hasFocus()) && m_listView->IsCommandEnabled(id));
        });
    }
}

// The document's host pointer is cleared only while it still names this view, so that a host set
// later by another view is kept. The pane is deleted only if it never got a parent; once docked it
// belongs to the frame, and deleting it here would be too early.
CAstCardFrmView::~CAstCardFrmView() {
    if (CAstCardDoc *doc = Doc(); doc && doc->m_pHost == this)
        doc->m_pHost = nullptr;
    if (m_pane && !m_pane->parent())
        delete m_pane.data();
}

// Null when the view has no document or one of another type.
CAstCardDoc *CAstCardFrmView::Doc() const {
    return dynamic_cast<CAstCardDoc *>(GetCardDocument());
}

// The order matters here: patterns and lengths are set before any text is written, the pane is
// docked and the list filled before a row can be selected, and the card is written to the controls
// before its row is selected.
void CAstCardFrmView::OnInitialUpdate() {
    CTqCardFrmView::OnInitialUpdate();
    CAstCardDoc *doc = Doc();
    if (!doc)
        return;
    doc->m_pHost = this;
    // The phrases of each box, kept in the year file.
    const struct {
        CPhraseComboBox *box;
        int set, limit;
    } boxes[] = {{m_comboSpec, 9773, 60},
                 {m_comboPlace, 9776, 60},
                 {m_comboDept, 9771, 30},
                 {m_comboWorkUnit, 9774, 10},
                 {m_comboUnit, 9775, 10}};
    for (const auto &b : boxes) {
        b.box->LoadPhrases(1, b.set, doc->m_pDatabase, QStringLiteral("'|[]\""));
        b.box->lineEdit()->setMaxLength(b.limit);
    }
    // The entries are added in the order 0 to 3, so the index in the box is the method number;
    // ReadControls and WriteControls use the index directly as the method.
    for (int m = 0; m < 4; ++m)
        m_comboMethod->addItem(AssetMethodName(m));
    for (CFilterEdit *e : {m_editQuantity, m_editLife, m_editPeriod})
        e->SetPattern(QStringLiteral("NUMBER"), CardMeasure::kIntegerDigits, 6);
    for (CFilterEdit *e : {m_editPrice, m_editInstall, m_editResidual})
        e->SetPattern(QStringLiteral("NUMBER"), 14, 2);
    for (CFilterEdit *e : {m_editCode, m_editMO, m_editZO}) {
        e->SetPattern(QStringLiteral("STRING 0123456789-"));
        e->setMaxLength(25);
    }
    m_editBT->SetPattern(QStringLiteral("STRING DIGIT"));
    m_editBT->setMaxLength(6);
    m_editRemark->setMaxLength(250);
    for (const auto &p : kPlaces) {
        // Each pick button gets the cell numbered after its edit's, as with edit 1012 in cell 1
        // and button 1036 in cell 2, but with a negative offset. It is raised so that a sibling it
        // overlaps does not cover it.
        const bool button = p.id == 1034 || p.id == 1035 || p.id == 1036;
        PlaceControlInCell(m_controls.value(p.id), p.cell, button ? -30 : 4, !button && p.id != 1027);
        if (button)
            m_controls.value(p.id)->raise();
    }
    if (platform::ChildFrame *frame = GetParentFrame()) {
        frame->addDockWidget(Qt::LeftDockWidgetArea, m_pane);
        // Wide enough for both columns, so that a click on a name does not scroll the codes away.
        frame->resizeDocks({m_pane.data()}, {380}, Qt::Horizontal);
    }
    // The list is a view of the document too, set up here, after the card it stands beside.
    if (platform::Document *shown = GetDocument())
        shown->AddView(m_listView);
    doc->FillList();
    m_list->blockSignals(true);
    m_listView->OnInitialUpdate();
    m_list->blockSignals(false);
    // The remembered card is shown as it was loaded, unchanged, before its row is selected:
    // selecting the row must not take the empty controls for changes and ask to save them.
    doc->KeepCurrentAsSaved();
    WriteControls();
    EnableControls();
    SelectListRow(doc->m_current.KNO);
}

void CAstCardFrmView::OnUpdate(platform::View *sender, long hint, QObject *hintObject) {
    CTqCardFrmView::OnUpdate(sender, hint, hintObject);
}

// The controls are read first so that the printout carries what is typed but not yet saved. The
// cells are built in their printing form only for the base class's print and are put back
// afterwards for the window.
void CAstCardFrmView::OnPrint(platform::PrintContext &dc, platform::PrintInfo &info) {
    CAstCardDoc *doc = Doc();
    if (doc) {
        ReadControls();
        doc->BuildCardCells(true);
    }
    CTqCardFrmView::OnPrint(dc, info);
    if (doc)
        doc->BuildCardCells(false);
}

// Copies the controls into the document's current card, unsaved and unchecked. The handlers call
// it before they use or rewrite m_current, or typed text would be lost. It does nothing while
// WriteControls is filling, when half of the controls still hold the card before. Codes and the
// purchase month are trimmed; the descriptive texts are kept as typed.
void CAstCardFrmView::ReadControls() {
    CAstCardDoc *doc = Doc();
    if (!doc || m_bFilling)
        return;
    CAssetCardRecord &c = doc->m_current;
    c.KNO = m_editCode->text().trimmed();
    c.ggtz = m_comboSpec->currentText();
    c.cfdd = m_comboPlace->currentText();
    c.sybm = m_comboDept->currentText();
    c.dw = m_comboUnit->currentText();
    c.gb = m_comboWorkUnit->currentText();
    // This is -1 when no method is chosen, which WriteControls shows again as an empty box.
    c.method = m_comboMethod->currentIndex();
    c.MO = m_editMO->text().trimmed();
    c.ZO = m_editZO->text().trimmed();
    c.BT = m_editBT->text().trimmed();
    c.bz = m_editRemark->text();
    // A figure that is no number reads as none here; a save asks UnreadableFigure before it.
    c.zy = Amount::Parse(m_editResidual->text()).value_or(Amount());
    c.mmy = Amount::Parse(m_editPrice->text()).value_or(Amount());
    c.Amy = Amount::Parse(m_editInstall->text()).value_or(Amount());
    c.zt = CardMeasure::Parse(m_editPeriod->text()).value_or(CardMeasure());
    c.uy = CardMeasure::Parse(m_editLife->text()).value_or(CardMeasure());
    c.nu = CardMeasure::Parse(m_editQuantity->text()).value_or(CardMeasure());
}

// Returns the id of the first control whose text is not a number, in the form FocusControl takes,
// or 0 with an empty message when all can be read. An empty edit passes. A lone "-" in the price,
// for example, gives 1017 and a message that quotes the field's name and the "-".
int CAstCardFrmView::UnreadableFigure(QString &message) const {
    // In the order the card shows them. Their edits take digits, one point and a leading "-",
    // and no more digits than a figure holds: what they let through short of a number is a lone
    // "-" or ".".
    const struct {
        CFilterEdit *edit;
        int id;
        const char *name;
    } figures[] = {{m_editQuantity, 1015, "数量"},
                   {m_editPrice, 1017, "买价"},
                   {m_editInstall, 1018, "安装费"},
                   {m_editResidual, 1019, "残值"},
                   {m_editLife, 1024, "使用年限或总工作量"},
                   {m_editPeriod, 1025, "折旧计提期或当期工作量"}};
    for (const auto &f : figures) {
        const QString text = f.edit->text().trimmed();
        if (!text.isEmpty() && !TextIsNumber(text)) {
            message = QString::fromUtf8(f.name) + QStringLiteral("“") + text + QStringLiteral("”不是数字！");
            return f.id;
        }
    }
    message.clear();
    return 0;
}

// Shows the document's current card and group in the controls. m_bFilling is set throughout, so
// that a handler set off by a change does not read the partly filled form back into the card. The
// enabled state is not touched; EnableControls follows where the card or its method may have
// changed.
void CAstCardFrmView::WriteControls() {
    CAstCardDoc *doc = Doc();
    if (!doc)
        return;
    m_bFilling = true;
    const CAssetCardRecord &c = doc->m_current;
    m_editGroupCode->setText(doc->m_strGroupCode);
    m_editGroupName->setText(doc->m_strGroupName);
    m_editCode->setText(c.KNO);
    m_comboSpec->setEditText(c.ggtz);
    m_comboPlace->setEditText(c.cfdd);
    m_comboDept->setEditText(c.sybm);
    m_comboUnit->setEditText(c.dw);
    m_comboWorkUnit->setEditText(c.gb);
    // A stored method outside 0 to 3 shows as no choice rather than as one of the four methods.
    m_comboMethod->setCurrentIndex(c.method >= 0 && c.method <= 3 ? c.method : -1);
    m_editMO->setText(c.MO);
    m_editZO->setText(c.ZO);
    m_editBT->setText(c.BT);
    m_editRemark->setText(c.bz);
    m_editResidual->setText(c.zy.Text());
    m_editPrice->setText(c.mmy.Text());
    m_editInstall->setText(c.Amy.Text());
    m_editPeriod->setText(NumberText(c.zt));
    m_editLife->setText(NumberText(c.uy));
    m_editQuantity->setText(NumberText(c.nu));
    m_bFilling = false;
}

void CAstCardFrmView::EnableControls() {
    CAstCardDoc *doc = Doc();
    const bool edit = doc && doc->CanEditCards();
    for (auto it = m_controls.begin(); it != m_controls.end(); ++it)
        it.value()->setEnabled(edit);
    // This must come after the loop, which has just set the work unit's box like the others. It is
    // open only for the workload method; a missing document makes edit false, so m_current is not
    // reached.
    m_comboWorkUnit->setEnabled(edit && doc->m_current.method == kWorkload);
}

void CAstCardFrmView::FocusControl(int id) {
    if (QWidget *w = Control(id))
        w->setFocus();
}

// The rows are replaced with the list's signals blocked, so that the vanishing selection does not
// start OnListSelectionChanged. The row of code is then selected with signals on, which loads its
// card into the form. An empty or unlisted code selects nothing.
void CAstCardFrmView::FillListRows(const QString &code) {
    m_list->blockSignals(true);
    m_listView->FillRows();
    m_list->blockSignals(false);
    SelectListRow(code);
}

// The position of the code in m_listCodes is taken as the row number, so the rows must stand in
// the order of that list.
void CAstCardFrmView::SelectListRow(const QString &code) {
    CAstCardDoc *doc = Doc();
    const int row = code.isEmpty() ? -1 : int(doc->m_listCodes.indexOf(code));
    if (row >= 0) {
        QTreeWidgetItem *item = m_list->topLevelItem(row);
        m_list->setCurrentItem(item); // selects it, which shows its card
        m_list->scrollToItem(item);
    }
}

void CAstCardFrmView::ListChanged(const QString &code) {
    FillListRows(code);
}

// Refills the list from the document but leaves the form alone: the row of code becomes the
// current one without being selected, and no signal goes out, so what the user typed stays in the
// controls. m_bShowingStored tells OnListSelectionChanged, when its own save led here, to leave
// the list in this state.
void CAstCardFrmView::ShowStoredCards(const QString &code) {
    m_list->blockSignals(true);
    m_listView->FillRows();
    m_list->clearSelection();
    const int row = int(Doc()->m_listCodes.indexOf(code));
    if (QTreeWidgetItem *item = row >= 0 ? m_list->topLevelItem(row) : nullptr) {
        // NoUpdate moves only the current row; the default would select it too.
        m_list->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
        m_list->scrollToItem(item);
    }
    m_list->blockSignals(false);
    m_bShowingStored = true;
}

void CAstCardFrmView::ShowListMenu(int x, int y) {
    platform::Document *shown = GetDocument();
    if (auto *list = shown ? qobject_cast<CTqListView *>(FindView(*shown, 0)) : nullptr)
        list->ShowContextMenu(QPoint(x, y));
}

// Loads the card of the newly selected row, after settling unsaved changes of the one shown. With
// no row or several rows selected, the form keeps its card, so a selection for deleting many cards
// does not change it. "No" counts as StoredNothing and goes on to the new card; Cancel or a
// refused save returns before SelectCard.
void CAstCardFrmView::OnListSelectionChanged() {
    const QList<QTreeWidgetItem *> selected = m_list->selectedItems();
    CAstCardDoc *doc = Doc();
    if (selected.size() != 1 || !doc || m_bFilling)
        return;
    // The row goes when a save below refills the list; its code stays.
    const QString code = selected.first()->text(0);
    // Unsaved changes of the card shown before are asked about first; Cancel, or a save that
    // fails its checks, keeps that card.
    QString question;
    if (doc->GetSaveQuestion(question)) {
        const int answer = platform::AskYesNoCancel(
            QStringLiteral("固定资产卡片 %1 已修改，保存吗？").arg(doc->m_current.KNO),
            platform::MB_ICONQUESTION);
        // Cleared right before the save, so that afterwards it tells only whether this save showed
        // the stored cards.
        m_bShowingStored = false;
        const CTqDoc::SaveOutcome saved =
            answer == platform::IDYES ? doc->Save(false) : CTqDoc::SaveOutcome::StoredNothing;
        if (answer == platform::IDCANCEL || saved == CTqDoc::SaveOutcome::Refused) {
            // A save refused for what another window stored left the list showing that, no row
            // selected.
            if (!m_bShowingStored)
                SelectRowQuietly(doc->m_saved.KNO);
            return;
        }
        if (answer == platform::IDYES)
            platform::ReportAction(saved == CTqDoc::SaveOutcome::Stored ? doc->SavedReport()
                                                                        : doc->UnsavedReport());
    }
    doc->SelectCard(code);
    WriteControls();
    EnableControls();
    update();
    // A save under a new code refilled the list and selected that code's row.
    SelectRowQuietly(code);
}

// Makes the row of code the only selected one without loading its card, unlike SelectListRow: the
// form already shows the right card, and a signal would run OnListSelectionChanged again. If the
// code is not listed, the selection is just cleared.
void CAstCardFrmView::SelectRowQuietly(const QString &code) {
    const int row = int(Doc()->m_listCodes.indexOf(code));
    QTreeWidgetItem *item = row >= 0 ? m_list->topLevelItem(row) : nullptr;
    if (item && item->isSelected() && m_list->selectedItems().size() == 1)
        return;
    m_list->blockSignals(true);
    m_list->clearSelection();
    if (item)
        m_list->setCurrentItem(item);
    m_list->blockSignals(false);
}

// Deletes the cards of the selected rows. The codes and the topmost row number are taken
// beforehand, because the refill afterwards replaces the items. When DeleteCards returns false,
// the list and the form stay as they are.
void CAstCardFrmView::DeleteSelected() {
    CAstCardDoc *doc = Doc();
    QStringList codes;
    int first = -1;
    for (QTreeWidgetItem *item : m_list->selectedItems()) {
        codes << item->text(0);
        const int row = m_list->indexOfTopLevelItem(item);
        first = first < 0 ? row : std::min(first, row);
    }
    if (!doc || !doc->DeleteCards(codes))
        return;
    FillListRows(QString());
    // After a single deletion the row that moved up into the gap is selected, and its card shown.
    // If row 4 of 0 to 4 went, four rows remain and min(4, 3) picks row 3, the new last one. After
    // several deletions no row is chosen.
    if (codes.size() == 1 && m_list->topLevelItemCount() > 0) {
        QTreeWidgetItem *item = m_list->topLevelItem(std::min(first, m_list->topLevelItemCount() - 1));
        m_list->setCurrentItem(item);
        m_list->scrollToItem(item);
    }
}

// Brings the names that go with the three codes up to date as the user types, then repaints the
// form.
void CAstCardFrmView::OnCodeChanged() {
    CAstCardDoc *doc = Doc();
    if (!doc || m_bFilling)
        return;
    ReadControls();
    doc->RefreshNames();
    update();
}

// Serves the three "..." buttons, and OnEnter for a code that is empty or not a lowest-level
// subject. The focus returns to the edit, so that another Enter there accepts the picked code and
// moves on.
void CAstCardFrmView::OnPick(int buttonId) {
    CAstCardDoc *doc = Doc();
    if (!doc)
        return;
    ReadControls();
    CFilterEdit *edit = buttonId == 1036 ? m_editCode : buttonId == 1034 ? m_editMO : m_editZO;
    QString code = edit->text();
    if (!PickSubject(window(), doc->m_pDatabase, 1, code))
        return;
    edit->setText(code);
    OnCodeChanged();
    edit->setFocus();
}

// Changes the group whose cards are listed. If the pick is cancelled or SetGroup returns false,
// the group fields and the list stay as they were.
void CAstCardFrmView::OnPickGroupSubject() {
    CAstCardDoc *doc = Doc();
    if (!doc)
        return;
    ReadControls();
    QString code = doc->m_strGroupCode;
    if (!doc->PickGroup(*doc->m_pDatabase, code) || !doc->SetGroup(code))
        return;
    m_editGroupCode->setText(doc->m_strGroupCode);
    m_editGroupName->setText(doc->m_strGroupName);
    // value(0) gives an empty code for a group without cards, and then no row is selected.
    FillListRows(doc->m_listCodes.value(0));
    m_editCode->setFocus();
}

// Only the workload method has a work unit, so another method clears it. ReadControls has to come
// first: WriteControls rewrites every field of the card from m_current and would otherwise undo
// what was just typed.
void CAstCardFrmView::OnMethodCloseUp() {
    CAstCardDoc *doc = Doc();
    if (!doc)
        return;
    ReadControls();
    if (doc->m_current.method != kWorkload)
        doc->m_current.gb.clear();
    WriteControls();
    EnableControls();
}

// Enter moves through the form like Tab, except in the three code edits: there it goes on only
// from a lowest-level subject and otherwise opens the picker. The table is built after
// ReadControls, so it holds the trimmed codes as just typed.
void CAstCardFrmView::OnEnter(QWidget *focus) {
    CAstCardDoc *doc = Doc();
    if (!doc)
        return;
    ReadControls();
    const struct {
        CFilterEdit *edit;
        QString code;
        QWidget *next;
        int button;
    } codes[] = {{m_editCode, doc->m_current.KNO, m_comboSpec, 1036},
                 {m_editMO, doc->m_current.MO, m_editZO, 1034},
                 {m_editZO, doc->m_current.ZO, m_editBT, 1035}};
    for (const auto &c : codes)
        if (focus == c.edit) {
            if (!c.code.isEmpty() && IsLeafSubject(*doc->m_pDatabase, 1, c.code))
                c.next->setFocus();
            else
                OnPick(c.button);
            return;
        }
    focusNextChild();
}

bool CAstCardFrmView::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == m_list && key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            DeleteSelected();
            return true;
        }
        // Keypad Enter carries KeypadModifier, so that one is let through; Enter with Ctrl, Shift
        // or Alt is left to the base class, as is Enter in the list.
        if (watched != m_list && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & ~Qt::KeypadModifier)) {
            QWidget *w = qobject_cast<QWidget *>(watched);
            // The combo boxes' own line edits report for their box.
            if (w && !m_controls.values().contains(w) && w->parentWidget())
                w = w->parentWidget();
            OnEnter(w);
            return true;
        }
    }
    return CTqCardFrmView::eventFilter(watched, event);
}

// Writes one row per code, in the order given, with the name in the second column; a code beyond
// the end of names gets an empty one. clear() deletes the old items, so pointers to rows do not
// survive a refill, only their codes do.
void FillAssetList(QTreeWidget *list, const QStringList &codes, const QStringList &names) {
    list->clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(codes.size());
    for (int i = 0; i < codes.size(); ++i)
        items << new QTreeWidgetItem(QStringList{codes[i], names.value(i)});
    list->addTopLevelItems(items);
}

// Registers the form for card documents and the hook that picks a group's subject. The hook takes
// a subject of any level (mode 2), whereas the card's own codes are picked in mode 1, and it has
// no parent window to give the dialog.
void InstallAssetWidgets(CFrameworkApp &app) {
    RegisterFormView(CAstCardDoc::kFlag, [] { return new CAstCardFrmView(); });
    app.GetWindowServices().SetHook<CAstCardDoc::GroupPicker>(
        [](platform::Database &db, QString &code) { return PickSubject(nullptr, &db, 2, code); });
}
