// The warehouse dialog and its edit dialog; see the header.
#include "inventory/widgets/WarehouseDlg.h"

#include "inventory/widgets/ListDialogParts.h"
#include "platform/db/Database.h"
#include "platform/db/ReadOnlySource.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/ListRereader.h"
#include "ui/widgets/ListServices.h"
#include "ui/widgets/ListSupport.h"
#include "ui/widgets/ListedRecords.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CWarehouseListCtrl::CWarehouseListCtrl(platform::Database &inv, const CInvOperator &op, int mode,
                                       QWidget *parent)
    : CTqListCtrl(parent), m_inv(inv), m_op(op), m_nMode(mode) {
    // After every write, done or refused, the warehouses it names as stored now, those shown selected
    // kept selected by code and name.
    auto *rereader = new CListRereader(*this, WarehouseRows(), {0, 1}, [this] { Reload(); });
    rereader->SetRowsReader([this](const QStringList &codes) {
        CWarehouseArray loaded;
        for (const QString &code : DistinctKeys(codes))
            if (CWarehouseRecord r; LoadWarehouse(code, r, m_inv))
                loaded << r;
        return std::optional(PutListedRecords(*this, m_rows, codes, loaded, [](const CWarehouseRecord &r) {
            return ListRow{QStringList{r.code, r.name} + r.extras, 0};
        }));
    });
}

void CWarehouseListCtrl::Reload() {
    clear();
    m_rows.clear();
    LoadWarehouses(m_rows, m_inv);
    QList<QStringList> rows;
    for (const CWarehouseRecord &r : m_rows)
        rows << (QStringList{r.code, r.name} + r.extras);
    AppendItems(rows, 0);
}

QString CWarehouseListCtrl::GetDatabasePath() {
    return m_inv.GetName();
}

bool CWarehouseListCtrl::IsCommandAllowed(int id) {
    switch (id) {
    case ListCmd::New:
    case ListCmd::Modify:
    case ListCmd::Delete:
    case ListCmd::Cut:
    case ListCmd::Paste:
        if (!m_op.HasRight(inv_rights::kWarehouses))
            return false;
        break;
    default:
        break;
    }
    return CTqListCtrl::IsCommandAllowed(id);
}

void CWarehouseListCtrl::OnCommand(int id) {
    platform::GuardDbErrors([this, id] { CTqListCtrl::OnCommand(id); });
}

void CWarehouseListCtrl::OnOpenItem() {
    if (m_nMode == 1) {
        QList<int> rows;
        GetSelectedIndices(rows);
        if (rows.size() == 1 && m_onPick)
            m_onPick();
        return;
    }
    OnModifyItem();
}

void CWarehouseListCtrl::OnNewItem() {
    platform::GuardDbErrors([this] {
        const QString code = ProposeWarehouseCode(m_inv);
        CWarehouseRecord r{code, QString(), QStringList()};
        for (int i = 0; i < m_captions.size(); ++i)
            r.extras << QString();
        CWarehouseEditDlg dlg(m_inv, m_op, r, m_captions, true, window());
        // The list has read the warehouse added, told by its outcome.
        if (platform::RunModalDialog(dlg) != platform::IDOK)
            return;
        clearSelection();
        SelectItemByText(dlg.m_record.code, false);
    });
}

void CWarehouseListCtrl::OnModifyItem() {
    platform::GuardDbErrors([this] {
        QList<int> rows;
        GetSelectedIndices(rows);
        if (rows.size() != 1 || rows.first() >= m_rows.size() || !m_op.HasRight(inv_rights::kWarehouses))
            return;
        const CWarehouseRecord loaded = m_rows.at(rows.first());
        CWarehouseEditDlg dlg(m_inv, m_op, loaded, m_captions, false, window());
        if (platform::RunModalDialog(dlg) != platform::IDOK)
            return;
        // A warehouse cut and renamed here is moved by its next paste under the name stored.
        if (dlg.m_record.code == loaded.code)
            listsupport::FollowCutRename(GetClipboardFormat(), m_strDbPath, loaded.code, loaded.name,
                                         dlg.m_record.name);
        // The list has read the warehouse changed, told by its outcome.
        clearSelection();
        SelectItemByText(dlg.m_record.code, false);
    });
}

void CWarehouseListCtrl::OnDeleteItems() {
    platform::GuardDbErrors([this] {
        QStringList keys;
        if (GetSelectedKeys(keys) <= 0)
            return;
        // No question: a warehouse in use stays, the operator is told which.
        // The delete reports what it did and the list reads the warehouses again (CListRereader).
        const CInvItemSeries deleted =
            DeleteWarehouses(InvRowsOfKeys(keys, m_rows, &CWarehouseRecord::code), m_op, m_inv);
        WarnRefusal(deleted.Report(QStringLiteral("删除")), this);
        // Stopped at a held file: read once it is told.
        if (!deleted.notDone.isEmpty() && (!deleted.done.isEmpty() || !deleted.refusals.isEmpty()))
            Reload();
    });
}

void CWarehouseListCtrl::CopyToClipboard(bool cut) {
    CTqListCtrl::CopyToClipboard(cut);
    if (cut)
        RememberCutRows(m_strDbPath);
}

void CWarehouseListCtrl::PasteItems() {
    platform::GuardDbErrors([this] {
        QStringList keys;
        bool isCut = false;
        if (GetClipboardItems(keys, isCut) <= 0)
            return;
        const QString source = m_strPasteSource;
        // A move takes each warehouse only as the cut read it.
        const CInvItemSeries pasted = PasteWarehouses(
            keys, source, isCut, m_op, m_inv,
            isCut ? listsupport::CutNames(GetClipboardFormat(), source) : QHash<QString, QString>());
        // What the file stopped stays on the clipboard, to be pasted again: a cut, which reading
        // took from the clipboard, goes back; a copy is narrowed to it, so that pasting again does
        // nothing twice.
        const QString note =
            pasted.mayRetry && !pasted.notDone.isEmpty() &&
                    listsupport::PutRecord(isCut, source, pasted.notDone, GetClipboardFormat())
                ? QStringLiteral("（仍在剪贴板中，可以再次粘贴）")
                : QString();
        const bool move = isCut && platform::IsSameFile(source, m_inv.GetName());
        WarnRefusal(pasted.Report(move ? QStringLiteral("移动") : QStringLiteral("粘贴"), note), this);
        if (pasted.done.isEmpty())
            return;
        Reload();
        clearSelection();
        SelectItems(pasted.done);
    });
}

CWarehouseEditDlg::CWarehouseEditDlg(platform::Database &inv, const CInvOperator &op,
                                     const CWarehouseRecord &record, const QStringList &captions, bool isNew,
                                     QWidget *parent)
    : CTqDlg(915, parent), m_record(record), m_inv(inv), m_op(op), m_old(record), m_bNew(isNew) {
    setWindowTitle(isNew ? QStringLiteral("新增仓库") : QStringLiteral("修改仓库属性"));
    PlaceSelf(QRect()); // in the main window's bottom-right corner
    // The code takes digits only; the name and the extra texts no bar, bracket or apostrophe.
    const auto edit = [this](const QString &text, const QString &pattern, int length) {
        auto *e = new CFilterEdit(this);
        e->SetPattern(pattern); // the length counts characters, not bytes
        e->setMaxLength(length);
        e->setText(text);
        return e;
    };
    m_code = edit(record.code, QStringLiteral("STRING DIGIT"), 2);
    m_name = edit(record.name, QStringLiteral("STRING NOT |[]'"), 50);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("仓库代码"), m_code);
    form->addRow(QStringLiteral("仓库名称"), m_name);
    for (int i = 0; i < captions.size(); ++i) {
        QLineEdit *extra = edit(record.extras.value(i), QStringLiteral("STRING NOT |[]'"), 50);
        form->addRow(captions.at(i), extra);
        m_extras << extra;
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    SetOkButton(buttons->button(QDialogButtonBox::Ok));
    connect(buttons, &QDialogButtonBox::rejected, this, &CWarehouseEditDlg::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

bool CWarehouseEditDlg::CommitData() {
    CWarehouseRecord r{m_code->text(), m_name->text().trimmed(), {}};
    for (QLineEdit *e : m_extras)
        r.extras << e->text().trimmed();
    QString reason;
    const bool ok =
        m_bNew ? InsertWarehouse(r, m_op, reason, m_inv) : UpdateWarehouse(m_old, r, m_op, reason, m_inv);
    if (!ok) {
        WarnRefusal(reason, this);
        (reason.contains(QStringLiteral("名称")) ? m_name : m_code)->setFocus();
        return false;
    }
    NormaliseWarehouseCode(r.code);
    m_code->setText(r.code);
    m_record = r;
    return true;
}

CWarehouseDlg::CWarehouseDlg(platform::Database &inv, const CInvOperator &op, const QString &code, int mode,
                             QWidget *parent)
    : CTqDlg(916, parent), m_strCode(code), m_nMode(mode) {
    setWindowTitle(QStringLiteral("仓库"));
    m_list = new CWarehouseListCtrl(inv, op, mode, this);
    m_list->m_onPick = [this] { OnOK(); };
    LayOutListDialog(this, m_list, 520, 380);
}

void CWarehouseDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    m_list->InitList();
    m_list->AddExtendedStyle(CTqListCtrl::LVS_EX_GRIDLINES | CTqListCtrl::LVS_EX_FULLROWSELECT);
    platform::GuardDbErrors([this] { WarehouseExtraCaptions(m_list->m_captions, m_list->m_inv); });
    QList<int> widths = {50, 200};
    QStringList titles = {QStringLiteral("代码"), QStringLiteral("仓库名称")};
    for (const QString &c : m_list->m_captions) {
        widths << 100;
        titles << c;
    }
    m_list->InsertColumns(widths, titles);
    platform::GuardDbErrors([this] { m_list->Reload(); });
    if (!m_strCode.isEmpty())
        m_list->SelectItemByText(m_strCode, false);
}

bool CWarehouseDlg::CommitData() {
    if (m_nMode != 1) {
        m_list->OnModifyItem();
        return false;
    }
    QList<int> rows;
    m_list->GetSelectedIndices(rows);
    if (rows.size() != 1)
        return false;
    m_strCode = m_list->m_rows.value(rows.first()).code;
    return true;
}
