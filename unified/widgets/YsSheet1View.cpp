// The income and expenditure table's window and dialogs; see the header.
#include "unified/widgets/YsSheet1View.h"

#include "app/FrameworkApp.h"
#include "app/LoginSession.h"
#include "forms/widgets/FormView.h"
#include "forms/widgets/TqPublicSheet.h"
#include "platform/message/MessageService.h"
#include "platform/shell/CommandTarget.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/WaitBox.h"
#include "unified/RowLoadWait.h"
#include "unified/TgRestDoc.h"
#include "unified/widgets/BudgetSubjectDlg.h"
#include "unified/widgets/TgItemDlg.h"
#include "unified/widgets/TgItemLinkDlg.h"
#include "unified/widgets/TgRestView.h"
#include "unified/widgets/TgUnitDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// ---- the view ---------------------------------------------------------------------------------

CYsSheet1View::CYsSheet1View(QWidget *parent) : CForthView(parent) {
    setObjectName(QStringLiteral("YsSheet1View"));
    OnCommand(CYsSheet1Doc::kCmdSetType, [this] { OnSetType(); });
    OnUpdateCommand(CYsSheet1Doc::kCmdSetType, [this](platform::CmdUI &ui) { ui.Enable(CanSetType()); });
    OnCommand(kCmdProperties, [this] { OnProperties(); });
    // The properties command needs a document that offers the sheet and whose definition has a
    // nonzero nTopNum; without a document it is greyed.
    OnUpdateCommand(kCmdProperties, [this](platform::CmdUI &ui) {
        CYsSheet1Doc *doc = GetSheetDoc();
        ui.Enable(doc && doc->HasPropertiesSheet() && doc->m_definition.nTopNum != 0);
    });
}

CYsSheet1Doc *CYsSheet1View::GetSheetDoc() const {
    // The cast gives null when the view has no document or one of another kind, so callers test
    // the result before using it.
    return dynamic_cast<CYsSheet1Doc *>(GetTqDoc());
}

void CYsSheet1View::DefineLayout() {
    // Set ahead of the base call, so that the base layout already finds the one foot line that the
    // totals row needs.
    m_nFormFootLines = 1;
    CForthView::DefineLayout();
}

void CYsSheet1View::FillHeadNote(CFormHeadNote &note) {
    QString text;
    // sWords is replaced only when the document supplies a text for this note; otherwise the words
    // already in it stay.
    if (CYsSheet1Doc *doc = GetSheetDoc(); doc && doc->HeadFootText(note.sNote, text))
        note.sWords = text;
}

// The table's one totals line is its 合计, on the screen and on paper alike: printed without page
// totals, every page shows the whole table's total rather than a running sum up to the page.
void CYsSheet1View::DrawTotalsCaption(CGridDC &dc) {
    CYsSheet1Doc *doc = GetSheetDoc();
    // A missing document gives -1, which takes the same way out as a table without a column for
    // the caption: nothing is drawn.
    const int col = doc ? forms::TotalsCaptionColumn(*doc) : -1;
    if (col < 0)
        return;
    DrawCellText(0, col, dc, forms::TotalsCaption(true, doc->m_displayWidths.value(col)),
                 QStringLiteral("MID"), formregion::kFormFoot, 0);
}

void CYsSheet1View::DrawTotalsRow(CGridDC &dc) {
    CYsSheet1Doc *doc = GetSheetDoc();
    // The printing flag is cleared on a copy, and the copy only chooses which sums TotalsFor
    // returns. The values are still drawn through dc itself, which keeps its flag. With
    // bPageTotals nonzero the copy stays equal to dc.
    CGridDC whole = dc;
    if (doc && doc->m_formItem.bPageTotals == 0)
        whole.printing = false;
    DrawTotalsValues(TotalsFor(whole), dc);
}

void CYsSheet1View::AddRowToTotals(int row, QList<forms::TotalsValue> &sums) {
    CYsSheet1Doc *doc = GetSheetDoc();
    // A parent row that carries the sum of its leaves would count them twice: leaves of 100 and
    // 200 under a parent of 300 would total 600 instead of 300. Without a document the row goes to
    // the base class unfiltered.
    if (doc && !doc->IsLeafRow(row))
        return;
    CForthView::AddRowToTotals(row, sums);
}

void CYsSheet1View::OnProperties() {
    CYsSheet1Doc *doc = GetSheetDoc();
    if (!doc || RunPropertiesSheet(doc, this) != platform::IDOK)
        return;
    // The table is read-only, so nothing typed is lost: it is laid out and summed again under the
    // definition as stored, and a column added in the sheet shows its amounts at once.
    doc->LoadFormDefinition();
    // The order matters: the layout is set up from the definition just loaded, and the rows are
    // read last so that they meet the new columns.
    InitFromAppSettings();
    ReloadRows();
}

bool CYsSheet1View::CanSetType() const {
    CYsSheet1Doc *doc = GetSheetDoc();
    return doc && doc->Central() && doc->m_pLogin && doc->m_pLogin->HasRight(QStringLiteral("0410"));
}

void CYsSheet1View::OnSetType() {
    // The test is repeated here because the slot can be called without the menu's update step; it
    // also guarantees that the document and its central database, both dereferenced below, are not
    // null.
    if (!CanSetType())
        return;
    CYsSheet1Doc *doc = GetSheetDoc();
    CTgSheetTypeDlg dlg(doc->FormNumber(), doc->Type(), *doc->Central(), doc->m_pLog, this);
    // The result is not needed, since the dialog stores the chosen type itself before it closes
    // with OK.
    platform::RunModalDialog(dlg);
}

// ---- the conditions dialog --------------------------------------------------------------------

CTgSheetConditionDlg::CTgSheetConditionDlg(const CTgSheetConditions &conditions, int type,
                                           platform::Database *centralDb, QWidget *parent)
    : CPlacementDlg(IDD, parent), m_conditions(conditions), m_nType(type), m_pCentral(centralDb) {
    setWindowTitle(SheetTypeCaption(type) + QStringLiteral("  式收支表"));
    auto *box = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    static const char16_t *const labels[] = {u"核算单位", u"收支项目", u"类 款 项", u"目节科目"};
    static const int browseIds[] = {1051, 1050, 1052, 1053};
    // The index i ties together the label, the edit, the browse button and the entry of Lists(): 0
    // units, 1 items, 2 类款项, 3 目节. A change of order must be made in all of them and in OnBrowse.
    // The edits are named 1037 to 1040 in step with i, while the browse numbers do not follow that
    // order and are listed.
    for (int i = 0; i < 4; ++i) {
        m_editLists[i] = new CFilterEdit(this);
        m_editLists[i]->setObjectName(QString::number(1037 + i));
        m_editLists[i]->SetPattern(QStringLiteral("STRING 0123456789;"));
        m_btnBrowse[i] = new QPushButton(QStringLiteral("浏览..."), this);
        m_btnBrowse[i]->setObjectName(QString::number(browseIds[i]));
        // Push buttons in a Qt dialog are auto-default, so without this Enter in an edit could
        // press a browse button instead of the OK button.
        m_btnBrowse[i]->setAutoDefault(false);
        connect(m_btnBrowse[i], &QPushButton::clicked, this, [this, i] { OnBrowse(i); });
        auto *line = new QHBoxLayout;
        line->addWidget(m_editLists[i]);
        line->addWidget(m_btnBrowse[i]);
        form->addRow(QString::fromUtf16(labels[i]), line);
    }
    auto *months = new QHBoxLayout;
    m_editStart = new CFilterEdit(this);
    m_editStart->setObjectName(QStringLiteral("1033"));
    m_editEnd = new CFilterEdit(this);
    m_editEnd->setObjectName(QStringLiteral("1034"));
    for (CFilterEdit *edit : {m_editStart, m_editEnd})
        edit->SetPattern(QStringLiteral("STRING DIGIT"));
    months->addWidget(m_editStart);
    months->addWidget(new QLabel(QStringLiteral("月至"), this));
    months->addWidget(m_editEnd);
    months->addWidget(new QLabel(QStringLiteral("月"), this));
    form->addRow(QStringLiteral("起止月"), months);
    box->addLayout(form);
    m_checkEmpty = new QCheckBox(QStringLiteral("去掉空行"), this);
    m_checkEmpty->setObjectName(QStringLiteral("1035"));
    m_checkFullLkx = new QCheckBox(QStringLiteral("类款项全码"), this);
    m_checkFullLkx->setObjectName(QStringLiteral("1036"));
    m_checkFullMujie = new QCheckBox(QStringLiteral("目节全码"), this);
    m_checkFullMujie->setObjectName(QStringLiteral("1041"));
    // The tens digit of the type is its row kind: a type from 70 to 79 gives 7 and enables both
    // full-code boxes, 30 to 49 enables the 类款项 box alone, and 60 to 69 the 目节 box alone.
    const int row = type / 10;
    m_checkFullLkx->setEnabled(row == 3 || row == 4 || row == 7);
    m_checkFullMujie->setEnabled(row == 6 || row == 7);
    for (QCheckBox *check : {m_checkEmpty, m_checkFullLkx, m_checkFullMujie})
        box->addWidget(check);
    auto *buttons = new QDialogButtonBox(this);
    m_btnOk = buttons->addButton(QStringLiteral("&O.打开"), QDialogButtonBox::AcceptRole);
    m_btnOk->setObjectName(QStringLiteral("1"));
    buttons->addButton(QStringLiteral("&X.取消"), QDialogButtonBox::RejectRole);
    box->addWidget(buttons);
    SetOkButton(m_btnOk);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
    // Fills the controls from m_conditions, which must wait until all of them have been created
    // above.
    DoDataExchange(false);
}

bool CTgSheetConditionDlg::DoDataExchange(bool save) {
    // Lists() hands out pointers to the strings inside m_conditions, so assigning through them
    // changes the conditions themselves, in the same order as m_editLists.
    const std::array<QString *, 4> lists = m_conditions.Lists();
    if (save) {
        for (int i = 0; i < 4; ++i)
            *lists[i] = m_editLists[i]->text().trimmed();
        m_conditions.start = m_editStart->text().trimmed();
        m_conditions.end = m_editEnd->text().trimmed();
        m_conditions.removeEmpty = m_checkEmpty->isChecked();
        // A disabled check box still reports its state, so a full-code flag that came in set is
        // kept even when this type does not let the operator change it.
        m_conditions.fullLkx = m_checkFullLkx->isChecked();
        m_conditions.fullMujie = m_checkFullMujie->isChecked();
        return true;
    }
    for (int i = 0; i < 4; ++i)
        m_editLists[i]->setText(*lists[i]);
    m_editStart->setText(m_conditions.start);
    m_editEnd->setText(m_conditions.end);
    m_checkEmpty->setChecked(m_conditions.removeEmpty);
    m_checkFullLkx->setChecked(m_conditions.fullLkx);
    m_checkFullMujie->setChecked(m_conditions.fullMujie);
    return true;
}

void CTgSheetConditionDlg::OnBrowse(int list) {
    if (!m_pCentral || list < 0 || list > 3)
        return;
    // What has been typed is saved first, because the exchange at the end rewrites every control
    // from m_conditions and would otherwise throw away unsaved text in the other fields.
    DoDataExchange(true);
    // A reference into m_conditions: a pick overwrites the whole list, so "1;2" gives way to the
    // picked value alone. On cancel, or when a database error ends the guarded block early, the
    // saved text stays and is shown again.
    QString &picked = *m_conditions.Lists()[size_t(list)];
    platform::GuardDbErrors([&] {
        if (list == 0) {
            CTgUnitDlg dlg(m_pCentral, 2, nullptr, nullptr, this);
            if (platform::RunModalDialog(dlg) == platform::IDOK)
                picked = dlg.m_strResult;
        } else if (list == 1) {
            CTgItemDlg dlg(m_pCentral, 2, nullptr, nullptr, this);
            if (platform::RunModalDialog(dlg) == platform::IDOK)
                picked = dlg.m_strResult;
        } else {
            // The code widths are read from the central file on each browse, as the subject window
            // needs them. The third argument, list - 2, turns list 2 into kind 0 (类款项) and list 3
            // into kind 1 (目节).
            CBudgetCodeWidths widths;
            widths.LoadCodeWidths(*m_pCentral);
            CBudgetSubjectDlg dlg(m_pCentral, 2, list - 2, QString(), widths, nullptr, nullptr, this);
            if (platform::RunModalDialog(dlg) == platform::IDOK)
                picked = dlg.m_strCode.trimmed();
        }
    });
    DoDataExchange(false);
}

bool CTgSheetConditionDlg::CommitData() {
    // The check reads m_conditions and not the edits, so DoDataExchange(true) must have run
    // before. The field stays -1 when the message does not concern one of the four lists, and then
    // the focus is not moved; otherwise it is the index of the faulty list.
    int field = -1;
    const QString message = CheckSheetConditions(m_conditions, &field);
    if (message.isEmpty())
        return true;
    platform::Inform(message);
    if (field >= 0)
        m_editLists[field]->setFocus();
    return false;
}

// ---- the type dialog --------------------------------------------------------------------------

CTgSheetTypeDlg::CTgSheetTypeDlg(int form, int type, platform::Database &centralDb, CLogWriter *log,
                                 QWidget *parent)
    : CPlacementDlg(IDD, parent), m_nForm(form), m_central(centralDb), m_pLog(log) {
    setWindowTitle(QStringLiteral("设置收支表行栏类型"));
    auto *box = new QVBoxLayout(this);
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("1003"));
    // The code travels as the item's data beside its caption, so CommitData reads it back without
    // parsing the text.
    for (int code : AllowedSheetTypes())
        m_combo->addItem(SheetTypeCaption(code), code);
    // findData gives -1 for a type that is not among the allowed ones; the first entry is then
    // preselected, and OK would store that one.
    const int current = m_combo->findData(type);
    m_combo->setCurrentIndex(current >= 0 ? current : 0);
    box->addWidget(m_combo);
    auto *buttons = new QDialogButtonBox(this);
    m_btnOk = buttons->addButton(QStringLiteral("&S.确认"), QDialogButtonBox::AcceptRole);
    m_btnOk->setObjectName(QStringLiteral("1"));
    buttons->addButton(QStringLiteral("&X.取消"), QDialogButtonBox::RejectRole);
    box->addWidget(buttons);
    SetOkButton(m_btnOk);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
}

bool CTgSheetTypeDlg::CommitData() {
    // With nothing selected the item data would be empty and convert to 0, so the store is refused
    // before that value can reach the table.
    if (m_combo->currentIndex() < 0)
        return false;
    // Becomes true only after StoreSheetType has returned. A database error caught by the guard
    // skips that line, so false is returned and the dialog stays open for another try or a cancel.
    bool stored = false;
    platform::GuardDbErrors([&] {
        StoreSheetType(m_central, m_nForm, m_combo->currentData().toInt(), m_pLog);
        stored = true;
    });
    return stored;
}

// ---- registration -----------------------------------------------------------------------------

namespace {
// The tables read their rows under the wait box.
void ShowWaitBoxWhileRowsLoad(CFrameworkApp &app) {
    // The factory makes a new box for each request, and the shared pointer lets the box go with
    // its last holder. Both registrations below install it, so neither table depends on the other
    // being registered.
    app.GetWindowServices().SetHook<RowLoadWaitFactory>([] { return std::make_shared<CWaitBox>(); });
}
} // namespace

void RegisterIncomeTableView(CFrameworkApp &app) {
    RegisterFormView(CYsSheet1Doc::kFlag, [] { return new CYsSheet1View(); });
    ShowWaitBoxWhileRowsLoad(app);
    // The document asks for its conditions through this hook and so needs no knowledge of the
    // dialog. The dialog edits its own copy; c is overwritten only after OK, and false tells the
    // asker that the operator cancelled.
    app.GetWindowServices().SetHook<CYsSheet1Doc::ConditionAsker>(
        [](platform::Database &central, CTgSheetConditions &c, int type) {
            CTgSheetConditionDlg dlg(c, type, &central);
            if (platform::RunModalDialog(dlg) != platform::IDOK)
                return false;
            c = dlg.Conditions();
            return true;
        });
}

void RegisterLastYearBalanceTable(CFrameworkApp &app) {
    RegisterFormView(CTgRestDoc::kFlag, [] { return new CTgRestView(); });
    ShowWaitBoxWhileRowsLoad(app);
    app.GetWindowServices().SetHook<CTgRestDoc::ItemAsker>(
        [](platform::Database &central, int &unit, int &item) {
            CBudgetCodeWidths widths;
            widths.LoadCodeWidths(central);
            CTgItemLinkDlg dlg(&central, 1, widths, nullptr, nullptr);
            // OK without a picked item, marked by a negative number, counts as a cancel. In both
            // cases unit and item keep the caller's values, so they may be used only when true
            // comes back.
            if (platform::RunModalDialog(dlg) != platform::IDOK || dlg.m_list.m_nPickedItem < 0)
                return false;
            unit = dlg.m_list.m_nUnit;
            item = dlg.m_list.m_nPickedItem;
            return true;
        });
}
