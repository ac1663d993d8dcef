/*
 * Shows one level of a budget subject tree for maintenance or choice, and enters a single subject
 * in a second dialog. FillList reads the level shown and the whole tree below it at one moment;
 * RereadRows later refreshes just the parts that a write names. The list's commands arrive through
 * the overridden hooks, which build a CTqsx for the code in question and leave checking and
 * writing to it. The parent's name and the subtree as last read are kept, since pastes and deletes
 * hand them to CTqsx for comparison with what is stored. Adding and modifying run in the edit
 * dialog, which saves by itself and returns the full code.
 */
#include "unified/widgets/BudgetSubjectDlg.h"

#include "app/DataAccess.h"
#include "app/LogWriter.h"
#include "app/LoginSession.h"
#include "platform/db/BusyTimeout.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/ListRereader.h"
#include "ui/widgets/ListServices.h"
#include "unified/TgDataType.h"
#include "unified/Tqsx.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The object name is the control number in decimal, so a button can be found by it. Auto-default
// is off so that Enter in the dialog does not press whichever button has the focus.
QPushButton *MakeButton(QWidget *parent, int id, const QString &text) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    button->setAutoDefault(false);
    return button;
}

constexpr int kLogSubjects = 5; // 类款项科目; 目节科目 is the next one

} // namespace

// A kind other than 1 is taken as 0. The edit right is asked for the corrected kind, which works
// because m_nKind is declared before m_bEditRight and so is initialised first. Without a login the
// right is false.
CBudgetSubjectDlg::CBudgetSubjectDlg(platform::Database *db, int mode, int nKind, const QString &startCode,
                                     const CBudgetCodeWidths &widths, const CLoginSession *pLogin,
                                     CLogWriter *pLog, QWidget *parent)
    : CListMaintDlg(IDD, 1000, db, mode, parent), m_nKind(nKind == 1 ? 1 : 0), m_widths(widths),
      m_bEditRight(pLogin && pLogin->HasRight(BudgetSubjectEditRight(m_nKind))), m_pLog(pLog) {
    m_strCode = startCode;
    m_strItemNoun = QStringLiteral("预算科目");
    // Budget codes join their levels without a separator.
    m_strLevelSep.clear();
    // After every write on these budget subjects, here or in another window, done or refused: the
    // subjects it names as stored, the rows shown selected kept by code and name.
    auto *rereader = new CListRereader(m_list, BudgetSubjectRows(m_nKind), {0, 1}, [this] { FillList(); });
    // A write that names its codes is answered by RereadRows; FillList is the whole reading for
    // when that returns nothing to put in place.
    rereader->SetRowsReader([this](const QStringList &codes) { return RereadRows(codes); });

    // The base dialog must already have a QVBoxLayout holding the list. The list is taken out of
    // it and put back below the parent line, beside the button column.
    auto *vbox = qobject_cast<QVBoxLayout *>(layout());
    vbox->removeWidget(&m_list);
    auto *parentRow = new QHBoxLayout;
    parentRow->addWidget(new QLabel(QStringLiteral("父科目："), this));
    m_editParent = new QLineEdit(this);
    m_editParent->setObjectName(QStringLiteral("1001"));
    m_editParent->setReadOnly(true);
    parentRow->addWidget(m_editParent, 1);
    vbox->addLayout(parentRow);
    auto *middle = new QHBoxLayout;
    middle->addWidget(&m_list, 1);
    auto *buttons = new QVBoxLayout;
    m_btnNew = MakeButton(this, 1017, QStringLiteral("&A.新增"));
    m_btnModify = MakeButton(this, 1018, QStringLiteral("&M.修改"));
    m_btnDelete = MakeButton(this, 1019, QStringLiteral("&D.删除"));
    m_btnOpen = MakeButton(this, 1, QStringLiteral("&O.打开"));
    m_btnClose = MakeButton(this, 2, QStringLiteral("&X.关闭"));
    for (QPushButton *b : {m_btnNew, m_btnModify, m_btnDelete, m_btnOpen})
        buttons->addWidget(b);
    // The stretch pushes the close button, left out of the loop above, to the bottom of the
    // column.
    buttons->addStretch(1);
    buttons->addWidget(m_btnClose);
    middle->addLayout(buttons);
    vbox->addLayout(middle, 1);

    // The buttons are enabled by the edit right alone, whatever is selected, so a click first asks
    // the list whether the command can run now. A click on Modify with two rows selected therefore
    // does nothing.
    const auto run = [this](int id) {
        return [this, id] {
            if (m_list.IsCommandEnabled(id))
                m_list.OnCommand(id);
        };
    };
    connect(m_btnNew, &QPushButton::clicked, this, run(ListCmd::New));
    connect(m_btnModify, &QPushButton::clicked, this, run(ListCmd::Modify));
    connect(m_btnDelete, &QPushButton::clicked, this, run(ListCmd::Delete));
    connect(m_btnOpen, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_btnClose, &QPushButton::clicked, this, [this] { OnCloseOrBack(); });
    resize(560, 420);
}

// Without the edit right the three writing buttons are grey, while Open and Close stay usable, so
// the table can still be browsed and picked from.
void CBudgetSubjectDlg::BeforeInitList() {
    setWindowTitle(m_nKind == 1 ? QStringLiteral("目节科目表") : QStringLiteral("类款项科目表"));
    m_list.m_pListDatabase = m_pDatabase;
    for (QPushButton *b : {m_btnNew, m_btnModify, m_btnDelete})
        b->setEnabled(m_bEditRight);
}

void CBudgetSubjectDlg::SetupColumns() {
    m_list.InsertColumns({80, 340}, {QStringLiteral("代码"), QStringLiteral("名称")});
}

void CBudgetSubjectDlg::FillList() {
    CTqsx parent(m_widths, m_nKind, m_strCode);
    QString name;
    QList<CTqsx> children;
    {
        // The parent, its children and everything below them as of one moment: a read
        // transaction that takes no lock, rolled back.
        const platform::ScopedReadMoment oneMoment(*m_pDatabase);
        // At the top level there is no parent to look up. There, and when the parent is no longer
        // stored, the name stays empty.
        if (!m_strCode.isEmpty() && parent.Find(*m_pDatabase, CTqsx::kSubject) > 0)
            name = parent.NA;
        // The code is set again after Find, so that both lists start from the code shown whatever
        // Find left in the object.
        parent.KNO = m_strCode;
        children = parent.LoadList(*m_pDatabase, CTqsx::kChildren);
        m_listedTree = parent.LoadList(*m_pDatabase, CTqsx::kSubtree);
    }
    m_strParentName = name;
    m_editParent->setText(m_strCode.isEmpty() ? QString() : m_strCode + QStringLiteral("  ") + name);
    // The caption follows the same test as OnCloseOrBack: back while a parent is shown, close at
    // the top level.
    m_btnClose->setText(m_strCode.isEmpty() ? QStringLiteral("&X.关闭") : QStringLiteral("&X.后退"));
    m_list.clear();
    for (const CTqsx &child : children)
        m_list.AppendItem({child.KNO, child.NA});
    m_list.setFocus();
}

std::optional<QList<QTreeWidgetItem *>> CBudgetSubjectDlg::RereadRows(const QStringList &codes) {
    // The parent shown, or a subject above it, changes the level itself: its name, its children.
    for (const QString &code : codes)
        if (!m_strCode.isEmpty() && m_strCode.startsWith(code))
            return std::nullopt;
    // Each code below the parent is read with the subjects below it (once, when a code above it
    // is named too): a row of the level shown, and what a delete of that row would compare.
    QStringList named;
    // Codes outside the parent shown are dropped, as are repeated ones. At the top level every
    // code that is not empty qualifies.
    for (const QString &code : codes)
        if (code.size() > m_strCode.size() && code.startsWith(m_strCode) && !named.contains(code))
            named << code;
    // Sorting puts a code directly before the codes that extend it, so comparing with the last top
    // is enough. "20102", "2010101", "20101" sort to "20101", "2010101", "20102" and leave the
    // tops "20101" and "20102".
    std::sort(named.begin(), named.end());
    QStringList tops;
    for (const QString &code : std::as_const(named))
        if (tops.isEmpty() || !code.startsWith(tops.constLast()))
            tops << code;
    QList<CTqsx> read;
    {
        // One read moment spans all the tops, so a subject moved from one to another meanwhile is
        // not seen in both or in neither.
        const platform::ScopedReadMoment oneMoment(*m_pDatabase);
        for (const QString &code : std::as_const(tops))
            read += CTqsx(m_widths, m_nKind, code).LoadList(*m_pDatabase, CTqsx::kSubtree);
    }
    const auto under = [&tops](const QString &code) {
        return std::any_of(tops.cbegin(), tops.cend(),
                           [&code](const QString &top) { return code.startsWith(top); });
    };
    // Everything under the tops is removed before the fresh rows are added. A subject deleted
    // meanwhile thus disappears from the kept tree, and one still stored is not entered twice.
    m_listedTree.erase(std::remove_if(m_listedTree.begin(), m_listedTree.end(),
                                      [&under](const CTqsx &row) { return under(row.KNO); }),
                       m_listedTree.end());
    m_listedTree += read;
    // The fresh rows were added at the end, so the tree is put back in code order.
    std::sort(m_listedTree.begin(), m_listedTree.end(),
              [](const CTqsx &a, const CTqsx &b) { return a.KNO < b.KNO; });
    // Only codes of the length of the level shown have a row in the list. If that length is 5, a
    // top of 7 digits changes m_listedTree but no row.
    const int shownLength = CTqsx(m_widths, m_nKind).ChildLength(int(m_strCode.size()));
    QSet<QString> shown;
    for (const QString &code : std::as_const(tops))
        if (code.size() == shownLength)
            shown.insert(code);
    // A code in shown without an entry in rows is one that was named but is no longer stored.
    // PutRows needs both to tell a removed row from a changed one.
    QList<CTqListCtrl::ListRow> rows;
    for (const CTqsx &row : std::as_const(read))
        if (shown.contains(row.KNO))
            rows.append({{row.KNO, row.NA}});
    return m_list.PutRows(shown, rows);
}

// Commands that change the table need the edit right, and Cut counts among them because it ends in
// a move. Modify and Open also need exactly one row, Delete at least one. Commands not named here
// are allowed to everyone.
bool CBudgetSubjectDlg::IsListCommandAllowed(int commandId) {
    QList<int> rows;
    m_list.GetSelectedIndices(rows);
    switch (commandId) {
    case ListCmd::New:
    case ListCmd::Cut:
    case ListCmd::Paste:
        return m_bEditRight;
    case ListCmd::Open:
        return rows.size() == 1;
    case ListCmd::Modify:
        return m_bEditRight && rows.size() == 1;
    case ListCmd::Delete:
        return m_bEditRight && !rows.isEmpty();
    default:
        return true;
    }
}

unsigned CBudgetSubjectDlg::GetListClipboardFormat() {
    // Subjects paste only into a table of their own kind.
    return m_nKind == 0 ? 526 : 527;
}

bool CBudgetSubjectDlg::CodeExists(const QString &code) {
    return CTqsx(m_widths, m_nKind, code).Find(*m_pDatabase, CTqsx::kSubject) > 0;
}

bool CBudgetSubjectDlg::IsCodeReferenced(const QString &code) {
    return CTqsx(m_widths, m_nKind, code).IsReferenced(*m_pDatabase);
}

bool CBudgetSubjectDlg::IsLeafCode(const QString &code) {
    return CTqsx(m_widths, m_nKind, code).IsLeaf(*m_pDatabase);
}

// A code of full length has no level below it. With a full length of 7, a code of 5 digits can be
// opened further and one of 7 cannot.
bool CBudgetSubjectDlg::CanGoDown(const QString &code) {
    return code.size() < m_widths.MaxLength(m_nKind);
}

QString CBudgetSubjectDlg::GetParentCode(const QString &code) {
    return CTqsx(m_widths, m_nKind).ParentCode(code);
}

// The edit dialog writes to the database itself. Here code is only replaced after its OK, and it
// can differ from the one passed in, because the digits may be changed as well as the name. After
// a cancel it stays as it was.
bool CBudgetSubjectDlg::EditItem(QString &code, bool isNew) {
    if (!m_bEditRight)
        return false;
    CBudgetSubjectEditDlg dlg(m_pDatabase, m_widths, m_nKind, isNew, m_strCode, isNew ? QString() : code,
                              m_pLog, this);
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return false;
    code = dlg.m_strCode;
    return true;
}

// Only kRefuse stops the delete, with the reason CanDelete put into the message; its other answers
// let the command go on.
bool CBudgetSubjectDlg::CanDeleteItem(const QString &code) {
    if (!m_bEditRight)
        return false;
    QString message;
    if (CTqsx(m_widths, m_nKind, code).CanDelete(*m_pDatabase, message) == CTqsx::kRefuse) {
        platform::MessageBox(message, QString(), platform::MB_OK | platform::MB_ICONEXCLAMATION, this);
        return false;
    }
    return true;
}

void CBudgetSubjectDlg::ShowWrittenRows() {
    // The command's outcomes read again the subjects they name; the command then selects.
    platform::DeliverPendingOutcomes();
    // The reread keeps selected rows selected, so the selection can be cleared only after the
    // outcomes are delivered. The command then starts from an empty one.
    m_list.clearSelection();
}

bool CBudgetSubjectDlg::DeleteItem(const QString &code) {
    // The subject goes as the list shows it, and the subjects below it as the list read them:
    // both are compared under the write lock.
    QString name;
    // A code without a row in the list leaves the name empty, and Delete then gets it so.
    for (int row = 0; row < m_list.GetItemCount(); ++row)
        if (m_list.GetItemText(row, 0) == code)
            name = m_list.GetItemText(row, 1);
    if (!CTqsx(m_widths, m_nKind, code, name).Delete(*m_pDatabase, true, m_listedTree))
        return false;
    Log(QStringLiteral("删除科目：") + code);
    return true;
}

bool CBudgetSubjectDlg::PasteItem(platform::Database *sourceDb, const QString &oldCode, QString &newCode,
                                  bool isCut) {
    // The source is looked up in the database it was copied from, which also supplies its name.
    // The copy may have been made long before, so the subject can be gone by now.
    CTqsx source(m_widths, m_nKind, oldCode);
    if (source.Find(*sourceDb, CTqsx::kSubject) == 0) {
        platform::Warn(QStringLiteral("源对象“") + oldCode + QStringLiteral("”已不存在，不能粘贴！"));
        return false;
    }
    // The pasted subject takes the new code and keeps the source's name. A cut changes the code
    // through Modify, a copy adds through Paste.
    CTqsx target(m_widths, m_nKind, newCode, source.NA);
    const bool done = isCut ? target.Modify(*m_pDatabase, source, true, m_strParentName)
                            : target.Paste(*m_pDatabase, *sourceDb, source, true, m_strParentName);
    if (!done)
        return false;
    // The code is taken back from target after the write, so the caller and the log name the
    // subject as it ended up.
    newCode = target.KNO;
    Log((isCut ? QStringLiteral("移动：") : QStringLiteral("复制：")) + QStringLiteral("科目：") + oldCode +
        QStringLiteral("->") + newCode);
    return true;
}

// Going up is left to the list's own command; the dialog itself closes only from the top level.
void CBudgetSubjectDlg::OnCloseOrBack() {
    if (!m_strCode.isEmpty())
        m_list.OnCommand(ListCmd::Up);
    else
        reject();
}

// Kind 0 is logged under 5 and kind 1 under 6. Without a log writer nothing is recorded and the
// change stands.
void CBudgetSubjectDlg::Log(const QString &note) {
    if (m_pLog)
        m_pLog->Write(CTgDataType::kModuleNo, kLogSubjects + m_nKind, note);
}

CBudgetSubjectEditDlg::CBudgetSubjectEditDlg(platform::Database *db, const CBudgetCodeWidths &widths,
                                             int nKind, bool bNew, const QString &parentCode,
                                             const QString &oldCode, CLogWriter *pLog, QWidget *parent)
    : CPlacementDlg(IDD, parent), m_pDb(db), m_widths(widths), m_nKind(nKind == 1 ? 1 : 0), m_bNew(bNew),
      m_strParent(parentCode), m_strOldCode(oldCode), m_pLog(pLog) {
    // Level reads the parent code, the kind and the widths, so all three must be set before this.
    // The width found limits the digits field and is checked again in CommitData.
    m_nWidth = m_widths.Width(Level());
    auto *form = new QFormLayout(this);
    m_labelParent = new QLabel(this);
    m_labelParent->setObjectName(QStringLiteral("1010"));
    m_editDigits = new CFilterEdit(this);
    m_editDigits->setObjectName(QStringLiteral("1008"));
    m_editDigits->SetPattern(QStringLiteral("STRING DIGIT"));
    m_editDigits->setMaxLength(qMax(1, m_nWidth));
    m_editName = new CFilterEdit(this);
    m_editName->setObjectName(QStringLiteral("1009"));
    m_editName->SetPattern(QStringLiteral("STRING NOT |[]'\""));
    m_editName->setMaxLength(40);
    form->addRow(QStringLiteral("父科目代码"), m_labelParent);
    form->addRow(QStringLiteral("科目代码"), m_editDigits);
    form->addRow(QStringLiteral("科目名称"), m_editName);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("&S.确认"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&X.取消"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    // Only cancelling is connected here; the OK button is handed to the base dialog.
    SetOkButton(ok);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
}

// The result is an index into the widths: 0 to 2 for kind 0, 3 and 4 for kind 1. For kind 0 with a
// first width of 3, no parent gives 0, parent "201" gives 1 and parent "20105" gives 2.
int CBudgetSubjectEditDlg::Level() const {
    const int n = int(m_strParent.size());
    if (m_nKind == 1)
        return n == 0 ? 3 : 4;
    return n == 0 ? 0 : (n <= m_widths.Width(0) ? 1 : 2);
}

void CBudgetSubjectEditDlg::OnInitDialog() {
    CPlacementDlg::OnInitDialog();
    setWindowTitle(m_bNew ? QStringLiteral("增加科目...") : QStringLiteral("修改科目..."));
    platform::GuardDbErrors([this] {
        if (m_bNew) {
            CTqsx parent(m_widths, m_nKind, m_strParent);
            const QString next = parent.NextChildCode(*m_pDb);
            // NextChildCode gives a full code, but the field takes only the digits of this level:
            // under "201", "20104" is shown as "04".
            m_strDigits = next.mid(m_strParent.size());
            if (!m_strParent.isEmpty() && parent.Find(*m_pDb, CTqsx::kSubject) > 0)
                m_strParentName = parent.NA;
        } else {
            CTqsx old(m_widths, m_nKind, m_strOldCode);
            if (old.Find(*m_pDb, CTqsx::kSubject) > 0)
                m_strOldName = old.NA;
            // The loaded name is kept apart in m_strOldName, because CommitData needs it to see
            // whether anything changed and to tell Modify which subject it replaces.
            m_strName = m_strOldName;
            m_strDigits = m_strOldCode.mid(m_strParent.size());
        }
    });
    // The fields are filled only after the reading above has set the members.
    DoDataExchange(false);
    m_editDigits->setFocus();
    m_editDigits->selectAll();
}

// Blanks around both texts are cut here, so a name of blanks alone reaches CommitData as empty and
// is refused there.
bool CBudgetSubjectEditDlg::DoDataExchange(bool save) {
    if (save) {
        m_strDigits = m_editDigits->text().trimmed();
        m_strName = m_editName->text().trimmed();
    } else {
        m_labelParent->setText(m_strParent);
        m_editDigits->setText(m_strDigits);
        m_editName->setText(m_strName);
    }
    return true;
}

// The result is false so that CommitData can show the message, move the focus and give up in one
// statement.
bool CBudgetSubjectEditDlg::Refuse(const QString &message, QWidget *field) {
    platform::MessageBox(message, QString(), platform::MB_OK | platform::MB_ICONWARNING, this);
    field->setFocus();
    return false;
}

bool CBudgetSubjectEditDlg::CommitData() {
    QString digits = m_strDigits;
    // Short input is padded before the check: with a width of 2, "3" goes on as "03". Zero is
    // refused, so "00" cannot become a code, and a text that is no number converts to 0 and is
    // refused too.
    ZeroPadNumberText(digits, m_nWidth, false);
    if (digits.isEmpty() || digits.size() != m_nWidth || digits.toLongLong() <= 0)
        return Refuse(QStringLiteral("代码不合适!"), m_editDigits);
    // The padded digits go back into the field at once, so the operator sees the code really used
    // even if the name is refused next.
    m_strDigits = digits;
    m_editDigits->setText(digits);
    if (m_strName.isEmpty())
        return Refuse(QStringLiteral("名称不能为空，请重输!"), m_editName);
    CTqsx subject(m_widths, m_nKind, m_strParent + digits, m_strName);
    // Every OK says in the status bar and the information box what it stored, or that it stored
    // nothing.
    const auto what = [this](const CTqsx &s) {
        return (m_nKind == 1 ? QStringLiteral("目节科目") : QStringLiteral("类款项科目")) + s.KNO + u' ' +
               s.NA;
    };
    // An OK that changed nothing writes and logs nothing.
    // Blanks around the name are not kept: a name that differs only by them is unchanged.
    if (!m_bNew && subject.KNO == m_strOldCode && subject.NA.trimmed() == m_strOldName.trimmed()) {
        platform::ReportAction(QStringLiteral("未存盘：") + what(subject) + QStringLiteral("（未修改）"));
        // An unchanged subject still counts as a successful OK, so the caller gets its code just
        // as after a write.
        m_strCode = subject.KNO;
        return true;
    }
    // It turns true only through a finished write, so a database error inside the guard counts as
    // not saved.
    bool saved = false;
    platform::GuardDbErrors([&] {
        // Insert gets the parent's name and Modify the old code and name, each as read when the
        // dialog opened, to be compared with what is stored now.
        saved = m_bNew ? subject.Insert(*m_pDb, true, nullptr, m_strParentName)
                       : subject.Modify(*m_pDb, CTqsx(m_widths, m_nKind, m_strOldCode, m_strOldName), true);
    });
    if (!saved) {
        // After a refused write m_strCode is left alone and nothing is logged; the focus returns
        // to the digits for another try.
        platform::ReportAction(QStringLiteral("未存盘：") + what(subject));
        m_editDigits->setFocus();
        return false;
    }
    // The name as stored: one left as loaded keeps a rename another window made meanwhile.
    if (m_pLog)
        m_pLog->Write(CTgDataType::kModuleNo, kLogSubjects + m_nKind,
                      (m_bNew ? QStringLiteral("增加") : QStringLiteral("修改")) + QStringLiteral("科目：") +
                          subject.NA + u'(' + digits + u')');
    platform::ReportAction(QStringLiteral("已存盘：") + what(subject));
    m_strCode = subject.KNO;
    return true;
}
