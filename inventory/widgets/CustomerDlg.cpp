// The customer dialog and its edit dialog; see the header.
#include "inventory/widgets/CustomerDlg.h"

#include "app/TqData.h"
#include "inventory/widgets/ListDialogParts.h"
#include "platform/db/Database.h"
#include "platform/db/ReadOnlySource.h"
#include "platform/message/MessageService.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/ListRereader.h"
#include "ui/widgets/ListServices.h"
#include "ui/widgets/ListSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char16_t *const kKindNames[] = {u"购货客户", u"销货客户", u"零售点", u"存货领用单位"};

QString KindCode(int kind) {
    return QString::number(kind);
}

} // namespace

// --- the edit dialog ---

CCustomerEditDlg::CCustomerEditDlg(platform::Database &inv, const CInvOperator &op, int kind,
                                   const QString &parentCode, const QString &code, bool isNew,
                                   bool isCustomer, QWidget *parent)
    : CTqDlg(920, parent), m_inv(inv), m_op(op), m_nKind(kind), m_strCode(code), m_bNew(isNew),
      m_bCustomer(isCustomer) {
    m_strPrefix = parentCode.isEmpty() ? QString() : parentCode + u'-';
    m_prefix = new QLabel(m_strPrefix, this);
    m_prefix->setObjectName(QStringLiteral("1052"));
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("1001"));
    m_name = new CFilterEdit(this);
    m_name->setObjectName(QStringLiteral("1003"));
    auto *grid = new QGridLayout;
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(m_prefix);
    codeRow->addWidget(m_code, 1);
    grid->addWidget(new QLabel(isCustomer ? QStringLiteral("客户代码") : QStringLiteral("类组代码"), this), 0,
                    0);
    grid->addLayout(codeRow, 0, 1);
    grid->addWidget(new QLabel(isCustomer ? QStringLiteral("客户名称") : QStringLiteral("类组名称"), this), 0,
                    2);
    grid->addWidget(m_name, 0, 3);
    // The extra fields two to a row, each behind its caption.
    for (int i = 0; i < CFrd::kExtraCount; ++i) {
        auto *caption = new QLabel(this);
        caption->setObjectName(QString::number(1004 + i));
        auto *edit = new CFilterEdit(this);
        edit->setObjectName(QString::number(1014 + i));
        grid->addWidget(caption, 1 + i / 2, (i % 2) * 2);
        grid->addWidget(edit, 1 + i / 2, (i % 2) * 2 + 1);
        m_extraCaptions << caption;
        m_extras << edit;
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    SetOkButton(buttons->button(QDialogButtonBox::Ok));
    connect(buttons, &QDialogButtonBox::rejected, this, &CCustomerEditDlg::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addWidget(buttons);
}

void CCustomerEditDlg::SetExtraFields(const QStringList &captions) {
    m_nCount = m_bCustomer ? int(qMin<qsizetype>(captions.size(), CFrd::kExtraCount)) : 0;
    for (int i = 0; i < CFrd::kExtraCount; ++i)
        m_extraCaptions[i]->setText(captions.value(i));
}

void CCustomerEditDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    platform::GuardDbErrors([this] {
        // A modification finds its row; a new record takes the name and extra fields of the row
        // it starts from as its proposal, or stays empty.
        CFrd loaded;
        const bool found = !m_strCode.isEmpty() && LoadCustomer(m_nKind, m_strCode, loaded, m_inv);
        m_record = found ? loaded : CFrd();
        m_record.YW = KindCode(m_nKind);
        const int prefixLength = int(m_strPrefix.size());
        int maxPart = CFrd::kMaxCodeLength - prefixLength;
        if (m_bNew) {
            QString part =
                NextCustomerCode(m_nKind, m_strPrefix.chopped(m_strPrefix.isEmpty() ? 0 : 1), m_inv)
                    .mid(prefixLength);
            if (part.size() > maxPart)
                part = part.right(qMax(1, maxPart));
            m_code->setText(part);
            m_record.ISGOODS = m_bCustomer ? QStringLiteral("1") : QStringLiteral("0");
            m_record.FNO.clear();
            CFrd parent;
            if (!m_strPrefix.isEmpty() && LoadCustomer(m_nKind, m_strPrefix.chopped(1), parent, m_inv))
                m_parent = parent;
        } else {
            m_old = m_record;
            const QString part = m_strCode.mid(prefixLength);
            m_code->setText(part);
            // No descendant's code may grow beyond 14 characters.
            maxPart =
                CFrd::kMaxCodeLength - (CustomerMaxCodeLength(m_nKind, m_strCode, m_inv) - int(part.size()));
        }
        m_code->setMaxLength(qMax(1, maxPart));
        m_name->setText(m_record.NA);
        for (int i = 0; i < m_nCount; ++i)
            m_extras[i]->setText(m_record.NT.value(i));
    });
    // Only the fields in use show; the dialog is as tall as they need.
    for (int i = m_nCount; i < CFrd::kExtraCount; ++i) {
        m_extraCaptions[i]->hide();
        m_extras[i]->hide();
    }
    m_name->SetPattern(QStringLiteral("STRING NOT |[]'"));
    m_name->setMaxLength(50);
    for (CFilterEdit *e : m_extras) {
        e->SetPattern(QStringLiteral("STRING NOT |[]'"));
        e->setMaxLength(50);
    }
    setWindowTitle(m_bNew ? (m_bCustomer ? QStringLiteral("新增客户...") : QStringLiteral("新增类组..."))
                          : (m_bCustomer ? QStringLiteral("修改客户...") : QStringLiteral("修改类组...")));
    // As tall as the fields in use need.
    if (layout()) {
        layout()->invalidate();
        layout()->activate();
    }
    resize(width(), sizeHint().height());
    // Where it was last closed, else the main window's bottom-right corner.
    PlaceSelf(m_place);
}

bool CCustomerEditDlg::CommitData() {
    bool ok = false;
    platform::GuardDbErrors([this, &ok] {
        // The code part is a number: "007" is written 7.
        bool isNumber = false;
        const qlonglong part = m_code->text().trimmed().toLongLong(&isNumber);
        if (!isNumber || part <= 0) {
            platform::Warn(QStringLiteral("插入失败，可能是某些字段不合要求！"));
            m_code->setFocus();
            return;
        }
        m_code->setText(QString::number(part));
        CFrd record = m_record;
        record.KNO = m_strPrefix + QString::number(part);
        record.NA = m_name->text().trimmed();
        for (int i = 0; i < m_nCount; ++i) {
            while (record.NT.size() <= i)
                record.NT << QString();
            record.NT[i] = m_extras.at(i)->text().trimmed();
        }
        QString reason;
        ok = m_bNew ? InsertCustomer(record, m_op, reason, m_inv, m_parent ? &*m_parent : nullptr)
                    : ModifyCustomer(record, m_old, m_op, reason, m_inv);
        if (!ok) {
            platform::Warn(reason);
            m_bRefused = true;
            m_code->setFocus();
            return;
        }
        m_record = record;
        m_strPrefix = record.KNO;
    });
    return ok;
}

// --- the customer dialog ---

CCustomerDlg::CCustomerDlg(platform::Database &inv, const CInvOperator &op, int kind,
                           const QString &startCode, int mode, QWidget *parent)
    : CListMaintDlg(941, 1000, &inv, mode, parent), m_nKind(kind >= 0 && kind <= 3 ? kind : 0),
      m_bMayChange(op.HasRight(inv_rights::kCustomers)), m_inv(inv), m_op(op) {
    m_strCode = startCode;
    m_list.m_pListDatabase = &inv;
    auto *rereader = new CListRereader(m_list, CustomerRows(), {0, 1}, [this] { FillList(); });
    rereader->SetRowsReader([this](const QStringList &codes) { return RereadRows(codes); });
    setWindowTitle(QStringLiteral("客户及类组"));
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("1047"));
    m_group = new QLabel(this);
    m_group->setObjectName(QStringLiteral("1010"));
    const auto button = [this](const QString &text, int id) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::number(id));
        b->setAutoDefault(false);
        return b;
    };
    m_newGroup = button(QStringLiteral("增类组"), 1007);
    m_newCustomer = button(QStringLiteral("增客户"), 1008);
    m_modify = button(QStringLiteral("修改"), 1009);
    m_delete = button(QStringLiteral("删除"), 1003);
    m_forward = button(QStringLiteral("前进"), 1054);
    m_back = button(QStringLiteral("&X.关闭"), 1066);
    m_all = button(QStringLiteral("全部"), 1055);
    m_ok = button(QStringLiteral("确定"), 1053);
    SetOkButton(m_ok);
    connect(m_newGroup, &QPushButton::clicked, this, [this] { NewRecord(true); });
    connect(m_newCustomer, &QPushButton::clicked, this, [this] { NewRecord(false); });
    connect(m_modify, &QPushButton::clicked, this, [this] {
        if (m_list.IsCommandEnabled(ListCmd::Modify))
            m_list.OnCommand(ListCmd::Modify);
    });
    connect(m_delete, &QPushButton::clicked, this, [this] { m_list.OnCommand(ListCmd::Delete); });
    connect(m_forward, &QPushButton::clicked, this, [this] { Guarded([this] { GoDown(); }); });
    connect(m_back, &QPushButton::clicked, this, &CCustomerDlg::OnBackOrClose);
    connect(m_all, &QPushButton::clicked, this, &CCustomerDlg::OnAll);
    connect(m_kind, &QComboBox::activated, this, [this] { OnKindChanged(); });

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("类别"), this));
    top->addWidget(m_kind);
    top->addSpacing(12);
    top->addWidget(m_group, 1);
    auto *changes = new QHBoxLayout;
    for (QPushButton *b : {m_newGroup, m_newCustomer, m_modify, m_delete})
        changes->addWidget(b);
    changes->addStretch(1);
    for (QPushButton *b : {m_forward, m_all, m_ok, m_back})
        changes->addWidget(b);
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    layout->insertLayout(0, top);
    layout->addLayout(changes);
    m_list.installEventFilter(this);
    resize(640, 420);
}

bool CCustomerDlg::eventFilter(QObject *watched, QEvent *event) {
    // Ctrl+N adds a customer, as the menu entry of 增客户 says; 增类组 has its own letter.
    if (watched == &m_list &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_N && key->modifiers() == Qt::ControlModifier) {
            // The override is taken so that the key arrives here rather than at a shortcut.
            event->accept();
            if (event->type() == QEvent::KeyPress)
                m_list.OnCommand(ID_CUSTOMER_NEW);
            return true;
        }
    }
    return CListMaintDlg::eventFilter(watched, event);
}

void CCustomerDlg::BeforeInitList() {
    m_ok->setDefault(true);
    m_all->setEnabled(m_nMode >= 2);
    m_kind->clear();
    for (const char16_t *name : kKindNames)
        m_kind->addItem(QString::fromUtf16(name));
    m_kind->setCurrentIndex(m_nKind);
    // A picker returns a code of the kind it was asked for.
    m_kind->setEnabled(m_nMode == 0);
    for (QPushButton *b : {m_newGroup, m_newCustomer, m_modify, m_delete})
        b->setEnabled(m_bMayChange);
    for (QRect &place : m_places)
        place = QRect();
}

void CCustomerDlg::SetupColumns() {
    CustomerExtraCaptions(m_nKind, m_captions, m_inv);
    QList<int> widths = {100, m_nKind <= 1 ? 200 : 330, 50};
    QStringList titles = {QStringLiteral("客户代码"), QStringLiteral("客户名称"), QStringLiteral("属性")};
    for (const QString &caption : m_captions) {
        widths << 100;
        titles << caption;
    }
    m_list.InsertColumns(widths, titles);
}

void CCustomerDlg::FillList() {
    QList<CRowName> below;
    const CFrdArray rows = LoadCustomerChildren(m_nKind, m_strCode, m_inv, &below);
    m_rows = rows;
    m_below = below;
    m_back->setText(m_strCode.isEmpty() ? QStringLiteral("&X.关闭") : QStringLiteral("&X.后退"));
    m_list.clear();
    for (const CFrd &f : rows)
        m_list.AppendItem(RowTexts(f), f.IsGroup() ? 1 : 0);
    ShowCurrentGroup();
}

std::optional<QList<QTreeWidgetItem *>> CCustomerDlg::RereadRows(const QStringList &codes) {
    // A code at or above the level shown changes the level itself.
    for (const QString &code : codes)
        if (!m_strCode.isEmpty() && (m_strCode == code || m_strCode.startsWith(code + u'-')))
            return std::nullopt;
    QList<CRowName> below;
    const CFrdArray rows = LoadCustomerChildrenOf(m_nKind, m_strCode, codes, m_inv, &below);
    // What a delete compares follows the list: the rows named, and every row under them, as read now.
    const auto named = [&codes](const QString &code) {
        for (const QString &c : codes)
            if (code == c || code.startsWith(c + u'-'))
                return true;
        return false;
    };
    m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(), [&](const CFrd &f) { return named(f.KNO); }),
                 m_rows.end());
    m_below.erase(
        std::remove_if(m_below.begin(), m_below.end(), [&](const CRowName &r) { return named(r.code); }),
        m_below.end());
    m_below += below;
    QList<CTqListCtrl::ListRow> put;
    for (const CFrd &f : rows) {
        m_rows.append(f);
        put.append({RowTexts(f), f.IsGroup() ? 1 : 0});
    }
    return m_list.PutRows(QSet<QString>(codes.begin(), codes.end()), put,
                          [](const QStringList &a, const QStringList &b) {
                              return CustomerListedBefore(a.value(2) == QStringLiteral("类组"), a.value(0),
                                                          b.value(2) == QStringLiteral("类组"), b.value(0));
                          });
}

QStringList CCustomerDlg::RowTexts(const CFrd &f) const {
    QStringList texts = {f.KNO, f.NA, f.IsGroup() ? QStringLiteral("类组") : QStringLiteral("客户")};
    if (!f.IsGroup())
        for (int i = 0; i < m_captions.size(); ++i)
            texts << f.NT.value(i);
    return texts;
}

void CCustomerDlg::ShowCurrentGroup() {
    CFrd group;
    if (!m_strCode.isEmpty() && LoadCustomer(m_nKind, m_strCode, group, m_inv))
        m_group->setText(group.KNO + QStringLiteral("：") + group.NA);
    else
        m_group->clear();
    m_list.setFocus();
}

void CCustomerDlg::CustomizeListPopup(QMenu *popup) {
    QAction *newAction = nullptr, *openAction = nullptr;
    for (QAction *action : popup->actions()) {
        if (action->isSeparator())
            continue;
        if (action->data().toInt() == ListCmd::New)
            newAction = action;
        else if (action->data().toInt() == ListCmd::Open)
            openAction = action;
    }
    if (newAction) {
        newAction->setText(QStringLiteral("增类组(&Z)"));
        auto *customer = new QAction(QStringLiteral("增客户(&N)\tCtrl+N"), popup);
        customer->setData(int(ID_CUSTOMER_NEW));
        popup->insertAction(newAction, customer);
    }
    auto *all = new QAction(QStringLiteral("打开全部"), popup);
    all->setData(int(ID_CUSTOMER_ALL));
    popup->insertAction(openAction, all);
}

bool CCustomerDlg::IsListCommandAllowed(int id) {
    switch (id) {
    case ListCmd::New:
    case ListCmd::Modify:
    case ListCmd::Delete:
    case ID_CUSTOMER_NEW:
    case ListCmd::Cut:
    case ListCmd::Paste:
        return m_bMayChange;
    case ListCmd::Open: {
        QList<int> rows;
        m_list.GetSelectedIndices(rows);
        return rows.size() == 1;
    }
    case ID_CUSTOMER_ALL:
        return m_nMode >= 2;
    default:
        return true;
    }
}

void CCustomerDlg::GetListIconIds(QList<unsigned> &ids) {
    ids = {651, 600}; // a customer, a class group
}

void CCustomerDlg::CloseOK() {
    const int row = m_list.GetFirstSelectedItem();
    if (row < 0 || !DoDataExchange(true))
        return;
    m_strCode = m_list.GetItemText(row, 0);
    EndOK();
}

bool CCustomerDlg::CodeExists(const QString &code) {
    CFrd f;
    return LoadCustomer(m_nKind, code, f, m_inv);
}

bool CCustomerDlg::IsCodeReferenced(const QString &code) {
    return IsCustomerReferenced(m_nKind, code, m_inv);
}

bool CCustomerDlg::IsLeafCode(const QString &code) {
    return CodeExists(code) && !CustomerHasChildren(m_nKind, code, m_inv);
}

bool CCustomerDlg::CanGoDown(const QString &code) {
    CFrd f;
    return LoadCustomer(m_nKind, code, f, m_inv) && f.IsGroup();
}

bool CCustomerDlg::PreCommand(int id) {
    switch (id) {
    case ListCmd::New:
    case ID_CUSTOMER_NEW:
        if (m_list.IsCommandEnabled(id))
            NewRecord(id == ListCmd::New);
        return false;
    case ID_CUSTOMER_ALL:
        OnAll();
        return false;
    case ListCmd::Delete:
        if (m_list.IsCommandEnabled(id))
            DeleteSelected();
        return false;
    case ListCmd::Copy:
    case ListCmd::Cut:
        if (m_list.IsCommandEnabled(id))
            CopySelected(id == ListCmd::Cut);
        return false;
    case ListCmd::Paste:
        if (m_list.IsCommandEnabled(id))
            PasteHere();
        return false;
    default:
        return true;
    }
}

void CCustomerDlg::NewRecord(bool group) {
    if (!m_bMayChange)
        return;
    m_bNewGroup = group;
    Guarded([this] { NewItem(); });
    m_bNewGroup = false;
}

bool CCustomerDlg::EditItem(QString &code, bool isNew) {
    bool customer = !m_bNewGroup;
    if (!isNew) {
        CFrd f;
        if (!LoadCustomer(m_nKind, code, f, m_inv))
            return false;
        customer = !f.IsGroup();
    } else {
        // A new record starts from the selected row only when that row lies in the list shown.
        CFrd f;
        if (!code.isEmpty() &&
            (!LoadCustomer(m_nKind, code, f, m_inv) || CTqData::ParentCode(code) != m_strCode))
            code.clear();
    }
    if (!m_bMayChange)
        return false;
    CCustomerEditDlg dlg(m_inv, m_op, m_nKind, m_strCode, code, isNew, customer, this);
    dlg.SetExtraFields(customer ? m_captions : QStringList());
    // The dialog reopens where it was closed, after OK or a cancel alike.
    QRect &place = m_places[customer ? 1 + m_nKind : 0];
    dlg.m_place = place;
    const int answer = platform::RunModalDialog(dlg);
    place = dlg.RememberedPlace();
    if (answer != platform::IDOK) {
        // A refused OK may have met a row another copy changed: the list shows what is stored.
        if (dlg.m_bRefused)
            platform::GuardDbErrors([this] { FillList(); });
        return false;
    }
    // A customer cut and renamed here is moved by its next paste under the name stored.
    if (!isNew && dlg.m_strPrefix == code)
        listsupport::FollowCutRename(517, m_inv.GetName(), code, dlg.LoadedName(), dlg.m_record.NA);
    code = dlg.m_strPrefix;
    return true;
}

void CCustomerDlg::OnKindChanged() {
    if (m_nMode != 0)
        return;
    m_remembered[m_nKind] = m_strCode;
    const int kind = m_kind->currentIndex();
    if (kind < 0 || kind > 3 || kind == m_nKind)
        return;
    Guarded([this, kind] {
        m_list.clear();
        m_list.setColumnCount(0);
        m_nKind = kind;
        SetupColumns();
        m_strCode = m_remembered[kind];
        m_group->clear();
        FillList();
        if (m_list.GetItemCount() > 0)
            m_list.SelectItemByText(m_list.GetItemText(0, 0), false);
    });
}

void CCustomerDlg::OnAll() {
    if (m_nMode < 2)
        return;
    m_strCode.clear();
    EndOK();
}

void CCustomerDlg::OnBackOrClose() {
    if (m_strCode.isEmpty()) {
        reject();
        return;
    }
    Guarded([this] { GoUp(); });
}

void CCustomerDlg::DeleteSelected() {
    QStringList codes;
    if (!m_bMayChange || m_list.GetSelectedKeys(codes) <= 0)
        return;
    if (!platform::AskYesNo(QStringLiteral("真的要删除吗？")))
        return;
    // What went, here or in another window, leaves the list, and what is still stored as shown
    // stays selected: the delete reports its outcome and the list reads the customers again
    // (CListRereader). When every selected customer went, the row at the first selected index.
    const int first = m_list.GetFirstSelectedItem();
    const CInvItemSeries deleted =
        DeleteCustomers(m_nKind, InvRowsOfKeys(codes, m_rows, &CFrd::KNO), m_below, m_op, m_inv);
    WarnRefusal(deleted.Report(QStringLiteral("删除")), this);
    // Stopped at a held file: read once it is told, what was not done selected.
    if (!deleted.notDone.isEmpty() && (!deleted.done.isEmpty() || !deleted.refusals.isEmpty())) {
        platform::GuardDbErrors([this] { FillList(); });
        m_list.SelectItems(deleted.notDone);
    } else if (!deleted.done.isEmpty() && deleted.refusals.isEmpty() && deleted.notDone.isEmpty()) {
        CListRereader::SelectAfterDelete(m_list, first);
        // The last row of a class group went: the group's own level, the group selected.
        if (m_list.GetItemCount() == 0 && !m_strCode.isEmpty())
            Guarded([this] { GoUp(); });
    }
}

void CCustomerDlg::CopySelected(bool cut) {
    QStringList codes;
    if (m_list.GetSelectedKeys(codes) <= 0)
        return;
    if (cut) {
        // Each customer's name as listed: the move takes only the customer so named.
        QHash<QString, QString> names;
        for (const CFrd &row : std::as_const(m_rows))
            if (codes.contains(row.KNO))
                names.insert(row.KNO, row.NA);
        listsupport::RememberCutNames(517, m_inv.GetName(), names);
    }
    // The last line names the kind the codes belong to.
    listsupport::PutRecord(cut, m_inv.GetName(), codes << KindCode(m_nKind), 517);
}

void CCustomerDlg::PasteHere() {
    QStringList items;
    bool isCut = false;
    if (m_list.BaseGetClipboardItems(items, isCut) < 2)
        return;
    m_nClipKind = items.takeLast().toInt();
    const QStringList codes = items;
    const QString source = m_list.m_strPasteSource;
    // What is not pasted stays on the clipboard, to be pasted again: a cut, which reading took from
    // the clipboard, goes back; a copy is narrowed to it, so that pasting again does nothing twice.
    const auto putBack = [&](const QStringList &left) {
        return listsupport::PutRecord(isCut, source, QStringList(left) << KindCode(m_nClipKind), 517);
    };
    if (!m_strCode.isEmpty() && IsLeafCode(m_strCode) && IsCodeReferenced(m_strCode)) {
        if (isCut)
            putBack(codes);
        platform::Warn(QStringLiteral("该项为最低级且已被引用，不能在此粘贴！"));
        return;
    }
    // A cut counts as a move only within this file and kind; anything else is copied.
    const bool move = isCut && platform::IsSameFile(source, m_inv.GetName()) && m_nClipKind == m_nKind;
    const CInvItemSeries pasted =
        PasteCustomers(m_nKind, codes, source, m_nClipKind, move, m_strCode, m_op, m_inv,
                       move ? listsupport::CutNames(517, source) : QHash<QString, QString>());
    // Only a paste the file stopped can be done by pasting again: only then is it put back and
    // said so.
    const QString note = pasted.mayRetry && !pasted.notDone.isEmpty() && putBack(pasted.notDone)
                             ? QStringLiteral("（仍在剪贴板中，可以再次粘贴）")
                             : QString();
    WarnRefusal(pasted.Report(move ? QStringLiteral("移动") : QStringLiteral("粘贴"), note), this);
    if (pasted.done.isEmpty())
        return;
    platform::GuardDbErrors([this] { FillList(); });
    m_list.clearSelection();
    m_list.SelectItems(pasted.done);
}
