// The special print settings dialog; see the header.
#include "forms/widgets/SpecialPrintDlg.h"

#include "app/AppCommands.h"
#include "app/FrameworkApp.h"
#include "forms/ListViewPrintSettings.h"
#include "forms/SpecialPrint.h"
#include "forms/widgets/PrintFieldDlg.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/ListServices.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>

namespace specialprint {

// Adapts the application to the callback the dialog and its list work through. The lambda holds
// app by reference, so the application must outlive every copy of the collector. The dialog calls
// it with form -1 to get the entries of its form box, and with a form number to have that form's
// fields collected.
FieldCollector ApplicationCollector(CFrameworkApp &app) {
    return [&app](int reserved, int form, QList<int> &ids, QStringList &names, platform::Database &db) {
        app.CollectPrintFields(reserved, form, ids, names, db);
    };
}

} // namespace specialprint

// ---- the coordinate grid --------------------------------------------------------------------

void CCoordinateGridJob::OnPrint(platform::PrintContext &dc, platform::PrintInfo &) {
    QPainter *p = dc.Painter();
    if (!p)
        return;
    // The grid is laid out in tenths of a millimetre, the unit of the fields' positions, and
    // scaled as the fields are, so that its numbers read as field coordinates on any printer.
    const auto &caps = dc.Caps();
    // Device units per tenth of a millimetre, for each axis on its own. With 4800 dots over 200 mm
    // the factor is 4800 * 0.1 / 200 = 2.4, so a grid x of 1000 (100 mm) lands on dot 2400. A
    // device that reports no size gets 1.0, which avoids a division by zero.
    const double sx = caps.horzSize > 0 ? caps.horzRes * 0.1 / caps.horzSize : 1.0;
    const double sy = caps.vertSize > 0 ? caps.vertRes * 0.1 / caps.vertSize : 1.0;
    auto at = [&](const QPoint &pt) { return QPoint(int(pt.x() * sx), int(pt.y() * sy)); };
    const specialprint::CoordinateGridPage page = specialprint::CoordinateGrid();
    p->save();
    // Width 0 makes a cosmetic pen: one device pixel wide at any resolution.
    p->setPen(QPen(Qt::black, 0));
    for (const QLine &line : page.lines)
        p->drawLine(at(line.p1()), at(line.p2()));
    QFont font(QStringLiteral("宋体"));
    // The lower bound matters at very low resolutions, where the product truncates to 0, a size
    // setPixelSize does not accept.
    font.setPixelSize(std::max(1, int(25 * sy))); // 2.5 mm
    p->setFont(font);
    for (const auto &label : page.labels) {
        const QPoint topLeft = at(label.topLeft);
        p->drawText(QRect(topLeft, QSize(int(200 * sx), int(30 * sy))), Qt::AlignLeft | Qt::AlignTop,
                    label.text);
    }
    p->restore();
}

// ---- the field list ---------------------------------------------------------------------------

CSpecialPrintFieldList::CSpecialPrintFieldList(CSpecialPrintDlg *dlg) : CTqListCtrl(dlg), m_pDlg(dlg) {
    setObjectName(QStringLiteral("1004"));
}

// Puts the two form commands and a separator where cut stood, then takes out cut, copy and paste.
// The insertion has to come first, since cut marks the place; if the menu has no cut,
// insertActions gets null and appends at the end.
void CSpecialPrintFieldList::CustomizePopup(QMenu *popup) {
    if (!popup)
        return;
    QAction *cut = nullptr;
    for (QAction *action : popup->actions())
        if (action->data().toInt() == ListCmd::Cut)
            cut = action;
    auto *grid = new QAction(QStringLiteral("打印坐标图"), popup);
    grid->setData(int(specialprint::PrintCoordinateGrid));
    auto *defaults = new QAction(QStringLiteral("恢复默认值"), popup);
    defaults->setData(int(specialprint::RestoreDefaults));
    auto *separator = new QAction(popup);
    separator->setSeparator(true);
    popup->insertActions(cut, {grid, defaults, separator});
    // actions() returns a list of its own, so removing from the menu inside the loop does not
    // disturb the iteration.
    for (QAction *action : popup->actions()) {
        const int id = action->data().toInt();
        if (id == ListCmd::Cut || id == ListCmd::Copy || id == ListCmd::Paste)
            popup->removeAction(action);
    }
}

// Without a form no command is allowed. Delete needs exactly one selected row with a number of
// 1000 or more in its first column: 999 is refused, 1000 passes.
bool CSpecialPrintFieldList::IsCommandAllowed(int id) {
    if (m_nForm < 0)
        return false;
    if (id == ListCmd::Delete) {
        QList<int> rows;
        GetSelectedIndices(rows);
        return rows.size() == 1 && GetItemText(rows.first(), 0).toInt() >= 1000;
    }
    return true;
}

// The whole dispatch runs inside the guard, so database errors from the dialog's commands and from
// the base class's handlers are caught in one place. The returns leave only the lambda.
void CSpecialPrintFieldList::OnCommand(int id) {
    platform::GuardDbErrors([this, id] {
        switch (id) {
        case specialprint::PrintCoordinateGrid:
            m_pDlg->PrintCoordinateGrid();
            return;
        case specialprint::RestoreDefaults:
            m_pDlg->RestoreDefaults();
            return;
        case ListCmd::Open:
            return; // nothing to open: a field is changed with modify
        default:
            CTqListCtrl::OnCommand(id);
        }
    });
}

// Enter on the numeric pad carries KeypadModifier, so that bit is masked out and both Enter keys
// act alike. Enter with Ctrl, Shift or Alt goes to the base class.
void CSpecialPrintFieldList::keyPressEvent(QKeyEvent *event) {
    // Enter is the dialog's: it opens the selected field.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !(event->modifiers() & ~Qt::KeypadModifier)) {
        event->accept();
        m_pDlg->accept();
        return;
    }
    CTqListCtrl::keyPressEvent(event);
}

// Rebuilds the rows from the database. A usable form with no stored fields is first run through
// the collector and then read again; the ids and names it returns are not used here. Both the rows
// and m_items are emptied up front, so nothing of the previous form remains when there is no form
// or database.
void CSpecialPrintFieldList::Fill() {
    clear();
    m_items.clear();
    if (m_nForm < 0 || !m_pDatabase)
        return;
    QList<CPrintTextItem> items;
    specialprint::LoadPrintFields(m_pDatabase, m_nForm, items);
    if (items.isEmpty() && specialprint::IsUsableFormNumber(m_nForm) && m_pDlg->m_collect) {
        QList<int> ids;
        QStringList names;
        m_pDlg->m_collect(0, m_nForm, ids, names, *m_pDatabase);
        specialprint::LoadPrintFields(m_pDatabase, m_nForm, items);
    }
    for (const CPrintTextItem &item : items)
        AppendItem(specialprint::FieldRowTexts(item));
    // Kept in row order: OnDeleteItems uses a row number as an index into this list.
    m_items = items;
}

// Leaves the found row as the only selected one, which the delete command requires, and makes it
// current and visible. Returns false when no row has the number.
bool CSpecialPrintFieldList::SelectNumber(int number) {
    const int row = SelectItemByText(QString::number(number), false);
    if (row < 0)
        return false;
    clearSelection();
    QTreeWidgetItem *item = topLevelItem(row);
    item->setSelected(true);
    setCurrentItem(item);
    scrollToItem(item);
    return true;
}

void CSpecialPrintFieldList::OnNewItem() {
    if (m_nForm < 0)
        return;
    // Field after field until the dialog is cancelled; each starts from the one before.
    for (;;) {
        CPrintFieldDlg dlg(m_pDatabase, m_nForm, 0, true, m_pDlg->m_lastAdded, this);
        if (platform::RunModalDialog(dlg) != platform::IDOK)
            return;
        // Held by the dialog, not by this loop, so the next run of the command also starts from
        // the last added field, even on another form.
        m_pDlg->m_lastAdded = dlg.m_item;
        // The new row exists only after the reload, so selecting it has to follow.
        Fill();
        SelectNumber(dlg.m_item.m_nField);
    }
}

// Works on the first selected row and passes the number from its first column to the field dialog.
// Fill discards the rows and their selection, so the field is selected again by number, not by its
// old row.
void CSpecialPrintFieldList::OnModifyItem() {
    const int row = GetFirstSelectedItem();
    if (m_nForm < 0 || row < 0)
        return;
    CPrintFieldDlg dlg(m_pDatabase, m_nForm, GetItemText(row, 0).toInt(), false, CPrintTextItem(), this);
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return;
    Fill();
    SelectNumber(dlg.m_item.m_nField);
}

void CSpecialPrintFieldList::OnDeleteItems() {
    const int row = GetFirstSelectedItem();
    if (m_nForm < 0 || row < 0)
        return;
    // Checks the stored item itself, so the limit of 1000 also holds when this is called without
    // IsCommandAllowed. The size test comes first and protects the index.
    if (row >= m_items.size() || m_items[row].m_nField < 1000)
        return; // the module's own fields stay
    specialprint::DeleteListedPrintField(m_pDatabase, m_nForm, m_items[row]);
    Fill();
    const int count = GetItemCount();
    if (count == 0)
        return;
    // Selects the row that moved up into the gap, or the last one. After deleting row 4 of rows 0
    // to 4, count is 4 and min(4, 3) selects row 3.
    QTreeWidgetItem *item = topLevelItem(std::min(row, count - 1));
    clearSelection();
    item->setSelected(true);
    setCurrentItem(item);
    scrollToItem(item);
}

// ---- the dialog -------------------------------------------------------------------------------

CSpecialPrintDlg::CSpecialPrintDlg(platform::Database *db, specialprint::FieldCollector collector,
                                   QWidget *parent)
    : CTqDlg(IDD, parent), m_pDatabase(db), m_collect(std::move(collector)) {
    setWindowTitle(QStringLiteral("特殊打印设置"));
    // Enter runs the dialog's commit (the selected field's properties), not a move to the next field.
    m_bEnterMovesFocus = false;
    m_pForms = new QComboBox(this);
    m_pForms->setObjectName(QStringLiteral("1000"));
    m_pFields = new CSpecialPrintFieldList(this);
    m_pPaper = new QComboBox(this);
    m_pPaper->setObjectName(QStringLiteral("1008"));
    // Editable so that a size outside the list can be typed; OnPaperButton parses the text.
    m_pPaper->setEditable(true);
    m_pPaperButton = new QPushButton(QStringLiteral("纸张"), this);
    m_pPaperButton->setObjectName(QStringLiteral("1009"));
    // Keeps Enter from pressing this button as the dialog's default one.
    m_pPaperButton->setAutoDefault(false);
    m_pPaperCancel = new QPushButton(QStringLiteral("取消"), this);
    m_pPaperCancel->setObjectName(QStringLiteral("1010"));
    m_pPaperCancel->setAutoDefault(false);

    auto *layout = new QGridLayout(this);
    auto *formsLabel = new QLabel(QStringLiteral("&L.打印项目："), this);
    formsLabel->setBuddy(m_pForms);
    auto *paperLabel = new QLabel(QStringLiteral("&P.纸张尺寸："), this);
    paperLabel->setBuddy(m_pPaper);
    layout->addWidget(formsLabel, 0, 0);
    layout->addWidget(m_pForms, 0, 1, 1, 4);
    layout->addWidget(m_pFields, 1, 0, 1, 5);
    layout->addWidget(paperLabel, 2, 0);
    layout->addWidget(m_pPaper, 2, 1, 1, 2);
    layout->addWidget(m_pPaperButton, 2, 3);
    layout->addWidget(m_pPaperCancel, 2, 4);
    resize(900, 420);

    // activated fires only on a user's choice, not on setCurrentIndex, so OnInitDialog can fill
    // the box without loading a form and then calls TakeSelectedForm itself.
    connect(m_pForms, qOverload<int>(&QComboBox::activated), this, [this] { TakeSelectedForm(); });
    connect(m_pPaperButton, &QPushButton::clicked, this,
            [this] { platform::GuardDbErrors([this] { OnPaperButton(); }); });
    connect(m_pPaperCancel, &QPushButton::clicked, this, [this] { OnPaperCancel(); });
}

// The order matters: the list needs its database and columns before TakeSelectedForm fills it,
// because Fill does nothing without a database.
void CSpecialPrintDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    m_pForms->clear();
    QList<int> ids;
    QStringList names;
    if (m_collect && m_pDatabase)
        m_collect(0, -1, ids, names, *m_pDatabase);
    // value(i) gives an empty name when there are fewer names than ids.
    for (int i = 0; i < ids.size(); ++i)
        m_pForms->addItem(specialprint::FormEntryText(ids[i], names.value(i)));
    m_pForms->setCurrentIndex(m_pForms->count() > 0 ? 0 : -1);
    m_pPaper->clear();
    m_pPaper->addItems(listpage::PaperList());
    m_pFields->m_pDatabase = m_pDatabase;
    m_pFields->AddExtendedStyle(CTqListCtrl::LVS_EX_GRIDLINES | CTqListCtrl::LVS_EX_FULLROWSELECT);
    m_pFields->InsertColumns({60, 150, 120, 60, 60, 60, 60, 120, 150},
                             {QStringLiteral("序号"), QStringLiteral("字域名称"), QStringLiteral("打印坐标"),
                              QStringLiteral("字高"), QStringLiteral("字粗"), QStringLiteral("斜体"),
                              QStringLiteral("下划线"), QStringLiteral("字样"), QStringLiteral("打印宽度")});
    m_pFields->InitList();
    // An empty form box yields -1, which also differs from -2, so even then TakeSelectedForm gets
    // past its comparison and loads the paper size.
    m_nForm = -2; // so that the first form is taken
    TakeSelectedForm();
    SetPaperMode(false);
}

// Choosing the current form again does nothing. A refused number still becomes current after the
// message: its stored fields and paper size are read, while the collector, paper editing and
// restoring defaults each test the number again and stay out.
void CSpecialPrintDlg::TakeSelectedForm() {
    m_nSelected = m_pForms->currentIndex();
    const int form = m_nSelected < 0 ? -1 : specialprint::FormOfEntry(m_pForms->currentText());
    if (form == m_nForm)
        return;
    m_nForm = form;
    if (m_nForm >= 0 && !specialprint::IsUsableFormNumber(m_nForm))
        platform::ShowMessage(specialprint::RefusedFormText(m_nForm), platform::MB_ICONERROR);
    // The list keeps its own copy of the form number, which must be set before Fill reads it.
    m_pFields->m_nForm = m_nForm;
    platform::GuardDbErrors([this] {
        m_pFields->Fill();
        LoadPaper();
    });
}

void CSpecialPrintDlg::LoadPaper() {
    // A4 in tenths of a millimetre, the size shown if the load leaves these values as they are.
    int width = 2100, length = 2970;
    specialprint::LoadPaperSize(m_pDatabase, m_nForm, width, length);
    ShowPaper(width, length);
}

// Shows a size and remembers its text in m_strPaper, from which OnPaperCancel restores it. The
// index stays -1 for a size not in the list. The text is set after the index because
// setCurrentIndex replaces the edit text.
void CSpecialPrintDlg::ShowPaper(int width, int length) {
    int index = -1;
    m_strPaper = listpage::PaperComboText(width, length, &index);
    m_pPaper->setCurrentIndex(index);
    m_pPaper->setEditText(m_strPaper);
}

// While the paper is edited the form box and the field list are locked, so m_nForm cannot change
// before the typed size is saved under it.
void CSpecialPrintDlg::SetPaperMode(bool on) {
    m_bEditingPaper = on;
    m_pForms->setEnabled(!on);
    m_pFields->setEnabled(!on);
    m_pPaper->setEnabled(on);
    m_pPaperCancel->setVisible(on);
    m_pPaperCancel->setEnabled(on);
    m_pPaperButton->setText(on ? QStringLiteral("确认") : QStringLiteral("纸张"));
}

// One button with two steps: the first press opens editing, the second checks and saves. Form 0
// can have its fields listed but not its paper edited. Text that fails a check leaves editing open
// with the focus in the box.
void CSpecialPrintDlg::OnPaperButton() {
    if (!m_bEditingPaper) {
        if (m_nForm > 0 && specialprint::IsUsableFormNumber(m_nForm)) {
            SetPaperMode(true);
            m_pPaper->setFocus();
        }
        return;
    }
    int width = 0, length = 0;
    if (!listpage::ParsePaperText(m_pPaper->currentText(), width, length)) {
        platform::ShowMessage(QStringLiteral("未录入有效的纸张宽度！"), platform::MB_ICONERROR);
        m_pPaper->setFocus();
        return;
    }
    // The limit is 50 mm a side in tenths of a millimetre: 500 is accepted, 499 is refused.
    if (width < 500 || length < 500) {
        platform::ShowMessage(QStringLiteral("纸张太小！"), platform::MB_ICONERROR);
        m_pPaper->setFocus();
        return;
    }
    // The result changes only the report; the size is shown and editing ends either way.
    const bool stored = specialprint::SavePaperSize(m_pDatabase, m_nForm, width, length);
    // Must come before the report, which quotes the m_strPaper set here.
    ShowPaper(width, length);
    SetPaperMode(false);
    platform::ReportAction((stored ? QStringLiteral("已存盘：") : QStringLiteral("未存盘：")) +
                           m_pForms->currentText().trimmed() + QStringLiteral("的纸张尺寸 ") + m_strPaper);
}

void CSpecialPrintDlg::OnPaperCancel() {
    if (!m_bEditingPaper)
        return;
    int width = 2100, length = 2970;
    // Turns the remembered text back into numbers so that ShowPaper can find its list entry again.
    // The database is not read.
    listpage::ParsePaperText(m_strPaper, width, length);
    ShowPaper(width, length);
    SetPaperMode(false);
}

// Opens the selected field's properties, except during paper editing, when the list is locked. It
// returns false on both paths, so the caller is never told that data was committed.
bool CSpecialPrintDlg::CommitData() {
    if (!m_bEditingPaper && m_pFields->IsCommandEnabled(ListCmd::Modify))
        m_pFields->OnModifyItem();
    return false;
}

// The list's OnCommand calls this inside its guard, which covers the database work done here.
void CSpecialPrintDlg::RestoreDefaults() {
    if (m_nForm < 0 || !specialprint::IsUsableFormNumber(m_nForm))
        return;
    if (platform::ShowMessage(QStringLiteral("真的要恢复默认值值？"),
                              platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
        return;
    QList<int> ids;
    QStringList names;
    if (m_collect)
        m_collect(0, m_nForm, ids, names, *m_pDatabase);
    m_pFields->Fill();
}

void CSpecialPrintDlg::PrintCoordinateGrid() {
    // The job gets a fixed A4 size, 210 by 297 mm in tenths, whatever paper the current form has.
    CCoordinateGridJob job;
    job.m_nPaperWidth = 2100;
    job.m_nPaperLength = 2970;
    job.Print(printcmd::PrintDirect);
}

// The dialog borrows the login session's database. It is modal and lives on this stack frame, so
// it is gone before the pointer could outlast the session.
void OnSpecialPrintSettings(CFrameworkApp &app) {
    platform::Database *db = &app.GetLoginSession().m_database;
    CSpecialPrintDlg dlg(db, specialprint::ApplicationCollector(app), QApplication::activeWindow());
    platform::RunModalDialog(dlg);
}

void InstallSpecialPrintCommand(CTqhsWinApp &app) {
    app.OnCommand(ID_SPECIAL_PRINT, [&app] { OnSpecialPrintSettings(app); });
}
