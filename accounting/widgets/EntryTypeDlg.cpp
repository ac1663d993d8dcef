/*
 * Lists the entry types of a database and carries out the commands given on them. CEntryTypeDlg
 * hosts the list, fills it on opening and turns OK into a change of the selected type; the work
 * itself is in CEntryTypeListCtrl. Its m_types array runs parallel to the rows, so whatever
 * refills the list must keep both in step, because deleting and the two checks take their records
 * from it by row number. Menu commands come in through OnCommand, which puts a database error
 * guard around them.
 */
#include "accounting/widgets/EntryTypeDlg.h"

#include "accounting/SetupChecks.h"
#include "accounting/widgets/EntryTypeEditDlg.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/message/ActionReport.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/ClipboardText.h"
#include "ui/widgets/ListRereader.h"
#include "ui/widgets/ListServices.h"
#include "ui/widgets/ListedRecords.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kRight = QStringLiteral("0132");

// Shows the wait cursor for as long as the object lives. Override cursors are stacked, so each one
// set needs its own restore, and the destructor gives it on an early return or an exception too.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

CEntryTypeListCtrl::CEntryTypeListCtrl(platform::Database *pDb, bool bCanEdit, QWidget *parent)
    : CTqListCtrl(parent), m_pDb(pDb), m_bCanEdit(bCanEdit) {
    AddExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    InsertColumns({60, 45, 250, 125, 125},
                  {QStringLiteral("代码"), QStringLiteral("使用"), QStringLiteral("名称"),
                   QStringLiteral("借方科目"), QStringLiteral("贷方科目")});
    // After every write on the entry types, done or refused: the types as stored, the one shown
    // selected kept by code and name.
    auto *rereader = new CListRereader(*this, EntryTypeRows(), {0, 2}, [this] { Fill(); });
    // Loads each distinct code afresh; a code that is no longer stored fails to load and is
    // missing from loaded. PutListedRecords gets m_types together with the control because the two
    // have to change together. The texts built here must have the same columns in the same order
    // as those in Fill.
    rereader->SetRowsReader([this](const QStringList &codes) {
        CEntryTypeArray loaded;
        for (const QString &code : DistinctKeys(codes))
            if (CEntryTypeRecord t; t.Load(code, *m_pDb))
                loaded << t;
        return std::optional(PutListedRecords(*this, m_types, codes, loaded, [](const CEntryTypeRecord &t) {
            return ListRow{{t.KNO.trimmed(), EntryTypeUseMarks(t.Use0, t.Use1), t.NA.trimmed(),
                            t.KNOJ.trimmed(), t.KNOD.trimmed()}};
        }));
    });
}

QString CEntryTypeListCtrl::GetDatabasePath() {
    return m_pDb ? m_pDb->GetName() : QString();
}

// Rows are appended in the order of m_types, which gives the match between row and record that
// RowType relies on. Clearing the rows drops the selection as well, so a caller that needs one has
// to select again afterwards.
void CEntryTypeListCtrl::Fill() {
    clear();
    m_types.clear();
    LoadEntryTypes(m_types, *m_pDb);
    for (const CEntryTypeRecord &t : std::as_const(m_types))
        AppendItem({t.KNO.trimmed(), EntryTypeUseMarks(t.Use0, t.Use1), t.NA.trimmed(), t.KNOJ.trimmed(),
                    t.KNOD.trimmed()});
}

// For a row out of range, such as a negative one, value() gives a default record instead of
// reading outside the array.
CEntryTypeRecord CEntryTypeListCtrl::RowType(int row) const {
    return m_types.value(row);
}

QList<CEntryTypeRecord> CEntryTypeListCtrl::SelectedTypes() const {
    QList<int> rows;
    GetSelectedIndices(rows);
    QList<CEntryTypeRecord> out;
    for (int row : rows)
        out << RowType(row);
    return out;
}

// Clears the selection first, so that the row found is the only one selected; change and delete
// are allowed for exactly one row.
void CEntryTypeListCtrl::SelectCode(const QString &code) {
    clearSelection();
    SelectItemByText(code, false);
}

// Puts the two checks and a separator in the place of the Cut entry, then removes Cut. The command
// ids go into the action data, where the Cut id is looked up too. A menu without Cut is left as it
// was.
void CEntryTypeListCtrl::CustomizePopup(QMenu *popup) {
    for (QAction *action : popup->actions()) {
        if (action->isSeparator() || action->data().toInt() != ListCmd::Cut)
            continue;
        auto *vouchers = new QAction(QStringLiteral("检测凭证"), popup);
        vouchers->setData(int(ID_CHECK_VOUCHERS));
        auto *unique = new QAction(QStringLiteral("唯一性检测"), popup);
        unique->setData(int(ID_CHECK_UNIQUE));
        auto *separator = new QAction(popup);
        separator->setSeparator(true);
        separator->setData(0);
        popup->insertActions(action, {vouchers, unique, separator});
        popup->removeAction(action);
        break;
    }
}

// Decides from the current selection and, for new, open, change and delete, from m_bCanEdit. The
// uniqueness check compares types with each other and so needs at least two rows, while the
// voucher check can work with one.
bool CEntryTypeListCtrl::IsCommandAllowed(int id) {
    QList<int> rows;
    GetSelectedIndices(rows);
    switch (id) {
    case ListCmd::New:
        return m_bCanEdit;
    case ListCmd::Open:
    case ListCmd::Modify:
    case ListCmd::Delete:
        return rows.size() == 1 && m_bCanEdit;
    case ID_CHECK_VOUCHERS:
        return !rows.isEmpty();
    case ID_CHECK_UNIQUE:
        return rows.size() > 1;
    case ListCmd::Cut:
        return false;
    default:
        return true;
    }
}

// The two checks are handled here because the base class does not get to see their ids. Everything
// else goes to the base class under the same guard.
void CEntryTypeListCtrl::OnCommand(int id) {
    platform::GuardDbErrors([&] {
        if (id == ID_CHECK_VOUCHERS) {
            if (IsCommandEnabled(id))
                CheckVouchers();
        } else if (id == ID_CHECK_UNIQUE) {
            if (IsCommandEnabled(id))
                CheckUnique();
        } else {
            CTqListCtrl::OnCommand(id);
        }
    });
}

// Writes one line per column and ends each with a line feed, the last one included, so two rows
// give exactly ten feeds. PasteItems depends on this count.
void CEntryTypeListCtrl::CopyToClipboard(bool) {
    QList<int> rows;
    GetSelectedIndices(rows);
    if (rows.isEmpty())
        return;
    QString text;
    for (int row : rows)
        for (int column = 0; column < 5; ++column)
            text += GetItemText(row, column) + QLatin1Char('\n');
    SetClipboardText(text, GetClipboardFormat(), this);
}

void CEntryTypeListCtrl::PasteItems() {
    QString text;
    if (!GetClipboardText(text, GetClipboardFormat(), this))
        return;
    // Feeds are counted rather than split parts, because the closing feed makes split return one
    // more, empty part: one row has 5 feeds but 6 parts. Text whose count is not a positive
    // multiple of five is refused as a whole.
    const int feeds = int(text.count(QLatin1Char('\n')));
    if (feeds == 0 || feeds % 5 != 0)
        return;
    const QStringList parts = text.split(QLatin1Char('\n'));
    QStringList pasted;
    for (int i = 0; i + 5 <= feeds; i += 5) {
        CEntryTypeRecord t;
        t.KNO = parts.at(i);
        ParseEntryTypeUseMarks(parts.at(i + 1), t.Use0, t.Use1);
        t.NA = parts.at(i + 2);
        t.KNOJ = parts.at(i + 3);
        t.KNOD = parts.at(i + 4);
        CEntryTypeRecord existing;
        // A code already stored is replaced by a new one, so pasting does not overwrite a type.
        // The lookup comes after the previous row's insert, so if two pasted rows carry the same
        // code, the second finds the first one stored and gets another code.
        if (existing.Load(t.KNO, *m_pDb))
            t.KNO = NextEntryTypeCode(*m_pDb);
        if (t.Insert(*m_pDb))
            pasted << t.KNO;
    }
    Fill();
    SelectItems(pasted);
}

void CEntryTypeListCtrl::OnNewItem() {
    if (!IsCommandEnabled(ListCmd::New))
        return;
    const int first = GetFirstSelectedItem();
    QString code = first >= 0 ? GetItemText(first, 0) : QString();
    // The dialog opens again after each OK, so that several types can be entered one after
    // another, and ends the loop when it is left any other way. The code is taken from the dialog
    // because its OK may have normalized it.
    for (;;) {
        CEntryTypeEditDlg dlg(true, code, m_pDb);
        if (platform::RunModalDialog(dlg) != platform::IDOK)
            break;
        code = dlg.m_newType.KNO;
        Fill();
        SelectCode(code);
    }
}

void CEntryTypeListCtrl::OnModifyItem() {
    if (!IsCommandEnabled(ListCmd::Modify))
        return;
    CEntryTypeEditDlg dlg(false, GetItemText(GetFirstSelectedItem(), 0), m_pDb);
    // The list has read the type changed, told by its outcome.
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return;
    // The code can be edited in the dialog, so the row is looked up by the new code and not by the
    // one it had before.
    SelectCode(dlg.m_newType.KNO);
}

void CEntryTypeListCtrl::OnDeleteItems() {
    if (!IsCommandEnabled(ListCmd::Delete))
        return;
    const int row = GetFirstSelectedItem();
    // A copy is needed: Fill replaces m_types, and the code and name are still used for the final
    // report.
    const CEntryTypeRecord t = RowType(row);
    if (platform::MessageBox(QStringLiteral("确实要删除分录类型(%1)%2吗？").arg(t.KNO, t.NA), QString(),
                             platform::MB_YESNO | platform::MB_ICONQUESTION, this) != platform::IDYES)
        return;
    QString refusal;
    const bool deleted = DeleteEntryType(t, *m_pDb, refusal);
    Fill();
    // Keeps the selection at the same position, or moves it to the new last row. Deleting row 3 of
    // rows 0 to 3 leaves three rows, and min(3, 2) selects row 2.
    if (GetItemCount() > 0)
        SelectItemByText(GetItemText(std::min(row, GetItemCount() - 1), 0), false);
    if (!deleted) {
        // Told once the delete's write lock is given back.
        platform::MessageBox(refusal, QString(), platform::MB_OK | platform::MB_ICONWARNING, this);
        return;
    }
    platform::ReportAction(QStringLiteral("已删除：分录类型 %1 %2").arg(t.KNO, t.NA));
}

void CEntryTypeListCtrl::CheckUnique() {
    const CEntryTypeArray types = SelectedTypes();
    int first = 0, second = 0;
    if (CheckDisjoint(types, first, second)) {
        platform::MessageBox(QStringLiteral("检测完毕，符合唯一性！"), QString(),
                             platform::MB_OK | platform::MB_ICONINFORMATION, this);
        return;
    }
    // The two positions refer to the selected types, not to rows of the list, and have a meaning
    // only when CheckDisjoint has returned false.
    const CEntryTypeRecord &a = types.at(first), &b = types.at(second);
    platform::MessageBox(QStringLiteral("(%1)%2\n  和\n(%3)%4\n存在交叉部份！").arg(a.KNO, a.NA, b.KNO, b.NA),
                         QString(), platform::MB_OK | platform::MB_ICONERROR, this);
}

// Tests the lines of each voucher against each selected type and asks at every breach whether to
// go on. A voucher that breaks two types is therefore shown twice. Any answer but yes ends the
// check at once, without the closing message.
void CEntryTypeListCtrl::CheckVouchers() {
    const CEntryTypeArray types = SelectedTypes();
    bool correct = true;
    {
        // The inner block ends the wait cursor before the closing message appears.
        WaitCursor wait;
        for (int month = 1; month <= 12; ++month) {
            // The month is matched as two-digit text, so 3 is looked up as "03". Loading by month
            // keeps no more than one month's vouchers in memory.
            const QString tt = QString::number(month).rightJustified(2, QLatin1Char('0'));
            CVoucherArray vouchers;
            LoadVouchers({QStringLiteral("TT=?"), {tt}}, vouchers, *m_pDb);
            for (const CVoucherRecord &v : vouchers) {
                CVoucherLineArray lines;
                LoadVoucherLines(v.TT, v.CER, lines, *m_pDb);
                for (const CEntryTypeRecord &t : types) {
                    if (!VoucherBreaksEntryType(t, lines))
                        continue;
                    correct = false;
                    const QString question =
                        QStringLiteral("凭证%1_%2不符合：\n(%3)%4\n对分录的限制！\n\t继续检测吗？")
                            .arg(v.TT, v.CER, t.KNO, t.NA);
                    if (platform::MessageBox(question, QString(),
                                             platform::MB_YESNO | platform::MB_ICONQUESTION,
                                             this) != platform::IDYES)
                        return;
                }
            }
        }
    }
    platform::MessageBox(correct ? QStringLiteral("检测完毕，结果正确！")
                                 : QStringLiteral("检测完毕，结果不正确！"),
                         QString(), platform::MB_OK | platform::MB_ICONINFORMATION, this);
}

CEntryTypeDlg::CEntryTypeDlg(platform::Database *pDb, bool bCanEdit, QWidget *parent)
    : CTqDlg(IDD, parent), m_pDb(pDb) {
    m_bEnterMovesFocus = false;
    setWindowTitle(QStringLiteral("分录类型"));
    auto *layout = new QVBoxLayout(this);
    m_list = new CEntryTypeListCtrl(pDb, bCanEdit, this);
    layout->addWidget(m_list);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("&X.关闭"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
    resize(680, 400);
}

void CEntryTypeDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    m_list->InitList();
    // This call does not come through OnCommand and needs its own guard. If reading fails the list
    // has no rows, which the test below allows for.
    platform::GuardDbErrors([this] { m_list->Fill(); });
    if (m_list->GetItemCount() > 0)
        m_list->SelectItemByText(m_list->GetItemText(0, 0), false);
    m_list->setFocus();
}

// Leaves out the base class call, which is what keeps the dialog open. The list's handler is
// called directly here, without OnCommand, hence the guard.
void CEntryTypeDlg::OnOK() {
    platform::GuardDbErrors([this] { m_list->OnModifyItem(); });
}
