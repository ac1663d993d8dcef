// The voucher-class table dialog and its list; see the header.
#include "accounting/widgets/VoucherClassDlg.h"

#include "accounting/VoucherClassSetup.h"
#include "accounting/widgets/VoucherClassEditDlg.h"
#include "app/DataAccess.h"
#include "app/DbErrorText.h"
#include "app/ProductInfo.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/message/ActionReport.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/ListRereader.h"
#include "ui/widgets/ListServices.h"
#include "ui/widgets/ListedRecords.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// Shows the voucher classes of one year database as a list and lets the operator add, change,
// delete and paste them. The dialog's buttons send a command id to the list, which runs it under a
// database error guard, leaves the write to the class setup functions or the edit dialog, and then
// picks the row to select. m_classes holds the records behind the rows in row order. The list
// needs its database before the first Refresh, and it calls back through m_updateButtons so that
// the dialog can enable its buttons anew.
const QString kVoucherClassDlgCaption = ProductTitle();
}

// --- The list ---

void CVoucherClassListCtrl::Refresh() {
    // Rows are appended in the order of m_classes, so a row number is also an index into
    // m_classes. OnNewItem and OnModifyItem rely on that: sorting or filtering the rows alone
    // would hand the wrong record to the edit dialog.
    m_classes.clear();
    clear();
    LoadVoucherClasses(m_classes, *m_pDb);
    for (const CVoucherClassRecord &rec : m_classes)
        AppendItem({rec.CNO, rec.NA}, 0);
}

QString CVoucherClassListCtrl::GetDatabasePath() {
    return m_pDb ? m_pDb->GetName() : QString();
}

// actions() returns its list by value, so an action can be removed while the loop runs over it.
// IsCommandAllowed bars cutting as well, for a command that does not come from this menu.
void CVoucherClassListCtrl::CustomizePopup(QMenu *popup) {
    for (QAction *action : popup->actions()) {
        if (!action->isSeparator() && action->data().toInt() == ListCmd::Cut) {
            popup->removeAction(action);
            break;
        }
    }
}

bool CVoucherClassListCtrl::IsCommandAllowed(int id) {
    return IsAllowedWithoutCut(id);
}

// The handlers below carry guards of their own too, because they are public and can be called
// without passing through here.
void CVoucherClassListCtrl::OnCommand(int id) {
    platform::GuardDbErrors([this, id] { CTqListCtrl::OnCommand(id); });
}

// The row is looked up by letters in m_classes but selected by the text it shows, so m_classes and
// the rows must already agree. An empty list has no row to take the text from and is left alone.
void CVoucherClassListCtrl::SelectClass(const QString &letters) {
    if (GetItemCount() == 0)
        return;
    clearSelection();
    const int row = FindVoucherClassIndex(letters, m_classes);
    SelectItemByText(GetItemText(row, 0), false);
}

void CVoucherClassListCtrl::OnNewItem() {
    platform::GuardDbErrors([this] {
        const bool wasEmpty = GetItemCount() == 0;
        const int first = GetFirstSelectedItem();
        // The class offered as a start is the first one selected, else the last one listed, else a
        // blank record.
        m_record = first >= 0 ? m_classes.value(first)
                              : (m_classes.isEmpty() ? CVoucherClassRecord() : m_classes.last());
        // The edit dialog comes back after each class added, so several can be entered in a row;
        // cancelling it ends the loop. The class just added becomes the start for the next round.
        for (;;) {
            CVoucherClassEditDlg dlg(m_pDb, m_record, true, window());
            // The list has read the class added, told by its outcome.
            if (platform::RunModalDialog(dlg) != platform::IDOK)
                break;
            SelectClass(dlg.m_record.CNO);
            m_record = dlg.m_record;
            if (m_updateButtons)
                m_updateButtons();
        }
        if (wasEmpty && m_updateButtons)
            m_updateButtons();
    });
}

// With several rows selected the first one is changed. The Modify button demands exactly one
// selected row, but OnOpenItem comes straight here, so the empty selection is checked again.
void CVoucherClassListCtrl::OnModifyItem() {
    platform::GuardDbErrors([this] {
        const int first = GetFirstSelectedItem();
        if (first < 0)
            return;
        m_record = m_classes.value(first);
        CVoucherClassEditDlg dlg(m_pDb, m_record, false, window());
        if (platform::RunModalDialog(dlg) != platform::IDOK)
            return;
        // The list has read the class changed, told by its outcome.
        if (dlg.m_record != m_record)
            SelectClass(dlg.m_record.CNO);
        m_record = dlg.m_record;
    });
}

void CVoucherClassListCtrl::OnDeleteItems() {
    platform::GuardDbErrors([this] {
        QList<int> rows;
        GetSelectedIndices(rows);
        if (rows.isEmpty())
            return;
        QStringList deleted, named;
        for (int row : rows) {
            // The letters and the name are taken from the row as the operator saw them. A class
            // that has since been altered is thus reported as Changed and not deleted.
            const CVoucherClassRecord listed{GetItemText(row, 0), GetItemText(row, 1)};
            // A refusal concerns its own class: the message is shown and the loop goes on with the
            // next row, so one run can both delete and refuse.
            switch (DeleteVoucherClassAsListed(*m_pDb, listed)) {
            case VoucherClassDeleteResult::Deleted:
                deleted << listed.CNO;
                named << listed.CNO + QLatin1Char(' ') + listed.NA;
                break;
            case VoucherClassDeleteResult::InUse:
                platform::MessageBox(VoucherClassInUseText(listed.CNO), kVoucherClassDlgCaption,
                                     platform::MB_OK | platform::MB_ICONEXCLAMATION, this);
                break;
            case VoucherClassDeleteResult::Changed:
                platform::MessageBox(VoucherClassChangedText(listed), kVoucherClassDlgCaption,
                                     platform::MB_OK | platform::MB_ICONEXCLAMATION, this);
                break;
            }
        }
        Refresh();
        if (GetItemCount() > 0) {
            clearSelection();
            // The cap keeps the index inside the shortened list: when three of four classes are
            // deleted one row is left, and min(3, 0) gives row 0.
            const int row = std::min(int(rows.size()), GetItemCount() - 1);
            SelectItemByText(GetItemText(row, 0), false);
        }
        LogVoucherClassesDeleted(deleted, AppLog(this));
        // The line names the classes that went, not those kept.
        if (!named.isEmpty())
            platform::ReportAction(QStringLiteral("已删除：凭证类别 ") + named.join(QStringLiteral("、")));
        if (m_updateButtons)
            m_updateButtons();
    });
}

void CVoucherClassListCtrl::PasteItems() {
    platform::GuardDbErrors([this] {
        QStringList keys;
        bool isCut = false;
        if (GetClipboardItems(keys, isCut) <= 0 || keys.isEmpty())
            return;
        // A list that shows nothing while the table has classes is out of date. It is read again
        // first, because the check below takes the first listed letters from it.
        if (GetItemCount() == 0 && QueryIntValue(*m_pDb, QStringLiteral("Select Count(*) From CerCls")) > 0)
            Refresh();
        const QString firstListed = GetItemCount() > 0 ? GetItemText(0, 0) : QString();
        const VoucherClassPasteResult check =
            CheckVoucherClassPaste(*m_pDb, keys, firstListed, m_strPasteSource);
        // The check runs before the source file is opened. A result without a text ends the paste
        // silently; one with a text is both reported and shown.
        if (check != VoucherClassPasteResult::Pasted) {
            const QString text = VoucherClassPasteText(check);
            if (!text.isEmpty()) {
                platform::ReportAction(QStringLiteral("未粘贴：凭证类别 ") + keys.join(QStringLiteral("、")));
                platform::MessageBox(text, kVoucherClassDlgCaption,
                                     platform::MB_OK | platform::MB_ICONEXCLAMATION, this);
            }
            return;
        }
        platform::Database source;
        // The failure to open is caught here and not left to the outer guard, so that the message
        // can name the source file.
        try {
            source.Open(m_strPasteSource, true);
        } catch (const platform::DbError &e) {
            platform::MessageBox(
                DbFailureText(QStringLiteral("打开源数据库：") + m_strPasteSource + QStringLiteral(" 失败！"),
                              e),
                kVoucherClassDlgCaption, platform::MB_OK | platform::MB_ICONEXCLAMATION, this);
            return;
        }
        QStringList pasted;
        const QString refusal =
            VoucherClassPasteText(PasteVoucherClasses(*m_pDb, source, keys, pasted, AppLog(this)));
        source.Close();
        // A refusal does not end the command. The list is still read again below, so classes
        // pasted before it are shown and the last of them is selected.
        if (!refusal.isEmpty())
            platform::MessageBox(refusal, kVoucherClassDlgCaption,
                                 platform::MB_OK | platform::MB_ICONEXCLAMATION, this);
        Refresh();
        SelectClass(pasted.isEmpty() ? QString() : pasted.last());
        if (m_updateButtons)
            m_updateButtons();
    });
}

void CVoucherClassListCtrl::SelectAll() {
    CTqListCtrl::SelectAll();
    if (m_updateButtons)
        m_updateButtons();
}

// --- The dialog ---

CVoucherClassDlg::CVoucherClassDlg(platform::Database *db, QWidget *parent)
    : CTqDlg(IDD, parent, 128), m_pDb(db) {
    auto *vbox = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("凭 证 类 别 表"), this);
    title->setAlignment(Qt::AlignCenter);
    vbox->addWidget(title);
    m_list = new CVoucherClassListCtrl(this);
    m_list->setObjectName(QStringLiteral("1009"));
    // The list reads through this pointer, so it must be set before OnInitDialog calls Refresh.
    // The database stays the caller's; the dialog does not delete it.
    m_list->m_pDb = db;
    vbox->addWidget(m_list, 1);
    auto *row = new QHBoxLayout;
    const auto button = [this, row](int id, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::number(id));
        // Without this a focused push button in a QDialog becomes the default one, and Enter would
        // press it.
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    };
    m_btnNew = button(1006, QStringLiteral("&A.新增"));
    m_btnModify = button(1007, QStringLiteral("&M.修改"));
    m_btnDelete = button(1008, QStringLiteral("&D.删除"));
    m_btnClose = button(2, QStringLiteral("&X.关闭"));
    vbox->addLayout(row);
    // The list knows nothing of the dialog's buttons; this callback covers changes that need not
    // alter the selection, such as the first class entering an empty list.
    m_list->m_updateButtons = [this] { UpdateButtons(); };
    connect(m_btnNew, &QPushButton::clicked, this, [this] { m_list->OnCommand(ListCmd::New); });
    connect(m_btnModify, &QPushButton::clicked, this, [this] { m_list->OnCommand(ListCmd::Modify); });
    connect(m_btnDelete, &QPushButton::clicked, this, [this] { m_list->OnCommand(ListCmd::Delete); });
    connect(m_btnClose, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    resize(320, 360);
}

bool CVoucherClassDlg::MayOpen(platform::Database &db, QWidget *parent) {
    CVoucherClassArray classes;
    // Vouchers are counted only when no class exists. With 0 classes and 12 vouchers the dialog is
    // refused; with 3 classes and 12 vouchers it opens.
    if (LoadVoucherClasses(classes, db) == 0 &&
        QueryIntValue(db, QStringLiteral("Select Count(*) From CerDir")) > 0) {
        platform::MessageBox(QStringLiteral("本年度已有记账凭证，不能再设置凭证类别!"),
                             kVoucherClassDlgCaption, platform::MB_OK | platform::MB_ICONEXCLAMATION, parent);
        return false;
    }
    return true;
}

void CVoucherClassDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    setWindowTitle(QStringLiteral("设置凭证类别..."));
    bool mayOpen = true;
    platform::GuardDbErrors([&] {
        // A caller that has already asked MayOpen sets m_bStartChecked, which spares the operator
        // the same message twice.
        if (!m_bStartChecked)
            mayOpen = MayOpen(*m_pDb, this);
        if (!mayOpen)
            return;
        m_list->InitList();
        m_list->AddExtendedStyle(CTqListCtrl::LVS_EX_GRIDLINES | CTqListCtrl::LVS_EX_FULLROWSELECT);
        // The columns must exist before Refresh fills them: each row brings two texts, the letters
        // and the name, in this order.
        m_list->InsertColumns({80, 120}, {QStringLiteral("类别字"), QStringLiteral("类别名称")});
        m_list->Refresh();
        // After every write on the voucher classes, here or in another window, done or refused:
        // the classes as stored, those shown selected kept by letter and name.
        auto *rereader =
            new CListRereader(*m_list, VoucherClassRows(), {0, 1}, [this] { m_list->Refresh(); });
        // Reads just the classes named by the letters. Letters that are no longer stored give no
        // record, so loaded can be shorter than the list asked for. m_classes goes along with the
        // list so that rows and records stay in step.
        rereader->SetRowsReader([this](const QStringList &letters) {
            CVoucherClassArray loaded;
            for (const QString &cno : DistinctKeys(letters))
                if (CVoucherClassRecord rec; LoadVoucherClass(cno, rec, *m_pDb))
                    loaded << rec;
            return std::optional(PutListedRecords(*m_list, m_list->m_classes, letters, loaded,
                                                  [](const CVoucherClassRecord &rec) {
                                                      return CTqListCtrl::ListRow{{rec.CNO, rec.NA}, 0};
                                                  }));
        });
    });
    if (!mayOpen) {
        reject();
        return;
    }
    if (m_list->GetItemCount() > 0)
        m_list->SelectItemByText(m_list->GetItemText(0, 0), false);
    UpdateButtons();
}

void CVoucherClassDlg::OnOK() {
    // The dialog stays open after OK, since nothing here closes it; the Close button does that
    // through reject().
    m_list->OnCommand(ListCmd::Modify);
}

void CVoucherClassDlg::UpdateButtons() {
    QList<int> rows;
    m_list->GetSelectedIndices(rows);
    const bool any = m_list->GetItemCount() > 0;
    // The edit dialog takes one record, so changing needs exactly one selected row, while deleting
    // works through any number from one up.
    m_btnModify->setEnabled(any && rows.size() == 1);
    m_btnDelete->setEnabled(any && !rows.isEmpty());
    m_btnNew->setEnabled(true);
}
