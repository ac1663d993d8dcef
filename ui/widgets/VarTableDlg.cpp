// The variable-table editor and the variable dialog; see the header.
#include "ui/widgets/VarTableDlg.h"

#include "platform/shell/Clipboard.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/ListServices.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Edits a copy of a variable set in a list, one variable per row. The list holds the working copy
// in m_set; each of its editing commands changes that set, rebuilds the rows from it and has the
// dialog refresh its buttons through m_updateButtons. New and changed variables pass through
// CVarEditDlg, which checks the name before it lets OK through. On OK the table dialog copies the
// working set to m_resultSet and offers it to m_store when there is one.
QString TypeText(int type) {
    return type == 5 ? QStringLiteral("字符") : type == 4 ? QStringLiteral("数值") : QStringLiteral("自动");
}

QStringList Names(const CVarSet &set) {
    QStringList names;
    for (int i = 0; i < set.m_vars.GetSize(); ++i)
        names << set.m_vars[i].m_strVar;
    return names;
}

} // namespace

// --- The list ---

void CVarListCtrl::Refill() {
    // Rows are rebuilt in set order, so a row number is also the index into m_vars. The other
    // methods index the set by row and depend on this.
    clear();
    for (int i = 0; i < m_set.m_vars.GetSize(); ++i) {
        const CVarItem &item = m_set.m_vars[i];
        AppendItem({item.m_strVar, item.m_strExp, TypeText(item.m_nType), item.m_strNote}, 0);
    }
}

void CVarListCtrl::SelectRow(int row) {
    clearSelection();
    // A row out of range, such as -1 for an emptied list, just leaves nothing selected.
    if (row >= 0 && row < GetItemCount())
        SelectItemByText(GetItemText(row, 0), false);
    if (m_updateButtons)
        m_updateButtons();
}

void CVarListCtrl::CustomizePopup(QMenu *popup) {
    // actions() returns a list by value, so changing the menu inside the loop does not disturb the
    // iteration.
    for (QAction *action : popup->actions()) {
        if (!action->isSeparator() && action->data().toInt() == ListCmd::Cut) {
            auto *defaults = new QAction(QStringLiteral("取默认值"), popup);
            defaults->setData(int(ID_DEFAULTS));
            auto *separator = new QAction(popup);
            separator->setSeparator(true);
            separator->setData(0);
            popup->insertActions(action, {defaults, separator});
            // Cut is removed only after it has served as the insertion point, so the new entries
            // take its place in the menu.
            popup->removeAction(action);
            break;
        }
    }
}

bool CVarListCtrl::IsCommandAllowed(int id) {
    return IsAllowedWithoutCut(id);
}

void CVarListCtrl::OnCommand(int id) {
    // This id is the list's own addition to the menu, so it is handled before the base sees the
    // command.
    if (id == ID_DEFAULTS) {
        TakeDefaults();
        return;
    }
    CTqListCtrl::OnCommand(id);
}

// Writes each selected variable as four fields, each ended by a newline: name, formula, type
// number, note. Name #A, formula 1+2, type 4 and note x become "#A\n1+2\n4\nx\n". The cut flag is
// ignored, as this list replaces Cut in its menu.
void CVarListCtrl::CopyToClipboard(bool) {
    QList<int> rows;
    GetSelectedIndices(rows);
    if (rows.isEmpty())
        return;
    QString text;
    for (int row : rows) {
        const CVarItem &item = m_set.m_vars[row];
        text += item.m_strVar + QLatin1Char('\n') + item.m_strExp + QLatin1Char('\n') +
                QString::number(item.m_nType) + QLatin1Char('\n') + item.m_strNote + QLatin1Char('\n');
    }
    platform::SetClipboardString(GetClipboardFormat(), text);
}

void CVarListCtrl::OnNewItem() {
    CVarEditDlg dlg(QStringLiteral("新增变量"), QString(), Names(m_set), window());
    // The name starts with the mark that CVarEditDlg::CommitData demands in first place. The mark
    // alone is still refused there.
    dlg.m_strName = QStringLiteral("#");
    const int first = GetFirstSelectedItem();
    // The first selected variable serves as a template: its formula, type and note are taken over,
    // but not its name.
    if (first >= 0) {
        const CVarItem &item = m_set.m_vars[first];
        dlg.m_strFormula = item.m_strExp;
        dlg.m_nType = item.m_nType == 4 || item.m_nType == 5 ? item.m_nType : 100;
        dlg.m_strNote = item.m_strNote;
    }
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return;
    m_set.m_vars.Add(CVarItem(dlg.m_strName, dlg.m_strFormula, dlg.m_nType, dlg.m_strNote));
    Refill();
    SelectRow(GetItemCount() - 1);
}

void CVarListCtrl::OnModifyItem() {
    const int first = GetFirstSelectedItem();
    if (first < 0)
        return;
    const CVarItem item = m_set.m_vars[first];
    CVarEditDlg dlg(QStringLiteral("修改变量"), item.m_strVar, Names(m_set), window());
    dlg.m_strName = item.m_strVar;
    dlg.m_strFormula = item.m_strExp;
    // A type other than 4 or 5 is turned into 100, so confirming the dialog without touching
    // anything can still rewrite a stored 0 as 100.
    dlg.m_nType = item.m_nType == 4 || item.m_nType == 5 ? item.m_nType : 100;
    dlg.m_strNote = item.m_strNote;
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return;
    // Replacing in place keeps the variable's position in the set, so the same row can be selected
    // again.
    m_set.m_vars.SetAt(first, CVarItem(dlg.m_strName, dlg.m_strFormula, dlg.m_nType, dlg.m_strNote));
    Refill();
    SelectRow(first);
}

void CVarListCtrl::OnDeleteItems() {
    QList<int> rows;
    GetSelectedIndices(rows);
    if (rows.isEmpty())
        return;
    // Removes from the back so that the indexes still to come stay valid: with rows 1 and 3
    // selected, 3 goes first and 1 still means the same variable. This counts on the rows being in
    // ascending order.
    for (int i = int(rows.size()) - 1; i >= 0; --i)
        m_set.m_vars.RemoveAt(rows.at(i));
    Refill();
    // Selects what moved into the first gap, or the new last row. Deleting row 4 of five gives
    // min(4, 3) = 3; deleting the only row gives -1, which selects nothing.
    SelectRow(std::min(rows.first(), GetItemCount() - 1));
}

void CVarListCtrl::PasteItems() {
    const std::optional<QString> clip = platform::GetClipboardString(GetClipboardFormat());
    if (!clip)
        return;
    QString text = *clip;
    // Each pass uses up at least one newline, so the loop ends. A single leftover character is
    // ignored.
    while (text.size() > 1 && text.contains(QLatin1Char('\n'))) {
        QStringList lines;
        // Missing lines are read as empty. The text "#A\n1\n" gives the name #A, the formula 1, an
        // empty note and type 0, because toInt yields 0 for an empty string; TypeText shows 0 as
        // automatic.
        for (int k = 0; k < 4; ++k) {
            const int end = int(text.indexOf(QLatin1Char('\n')));
            lines << (end < 0 ? text : text.left(end));
            text = end < 0 ? QString() : text.mid(end + 1);
        }
        CVarItem item(lines.at(0), lines.at(1), lines.at(2).toInt(), lines.at(3));
        int existing = -1;
        for (int i = 0; i < m_set.m_vars.GetSize(); ++i) {
            if (m_set.m_vars[i].m_strVar == item.m_strVar)
                existing = i;
        }
        if (existing < 0) {
            m_set.m_vars.Add(item);
            continue;
        }
        // No is the default button, and refusing skips only this variable; the loop goes on with
        // the next one. An accepted one replaces the old entry at its position.
        if (platform::MessageBox(QStringLiteral("变量“") + item.m_strVar +
                                     QStringLiteral("”已存在，覆盖它吗？"),
                                 QStringLiteral("黄牌警告："),
                                 platform::MB_YESNO | platform::MB_ICONWARNING | platform::MB_DEFBUTTON2,
                                 this) == platform::IDYES)
            m_set.m_vars.SetAt(existing, item);
    }
    Refill();
    SelectRow(GetItemCount() - 1);
}

void CVarListCtrl::SelectAll() {
    CTqListCtrl::SelectAll();
    if (m_updateButtons)
        m_updateButtons();
}

void CVarListCtrl::TakeDefaults() {
    if (m_set.m_vars.GetSize() > 0 &&
        platform::MessageBox(QStringLiteral("取默认值时将先清除当前变量表，继续吗？"), QString(),
                             platform::MB_YESNO | platform::MB_ICONQUESTION, this) != platform::IDYES)
        return;
    m_set.m_vars.RemoveAll();
    // Saved before AddDefaults, which may change these keys, so the test below looks at the set's
    // former owner. With soft 3 all three are put back; with soft 0 whatever AddDefaults left
    // remains.
    const int soft = m_set.m_nSoft, no = m_set.m_nNo, flag = m_set.m_nFlag;
    m_set.AddDefaults(m_pOwner);
    // The defaults of the system set reset its keys; another owner keeps its own.
    if (soft != 0) {
        m_set.m_nSoft = soft;
        m_set.m_nNo = no;
        m_set.m_nFlag = flag;
    }
    Refill();
    if (m_updateButtons)
        m_updateButtons();
}

// --- The editor ---

CVarTableDlg::CVarTableDlg(const CVarSet &set, CTqDataType *owner, QWidget *parent)
    : CTqDlg(IDD, parent, 128) {
    auto *vbox = new QVBoxLayout(this);
    m_list = new CVarListCtrl(this);
    m_list->setObjectName(QStringLiteral("1057"));
    // The list works on its own copy, so cancelling leaves the caller's set as it was.
    m_list->m_set = set;
    m_list->m_pOwner = owner;
    vbox->addWidget(m_list, 1);
    auto *row = new QHBoxLayout;
    const auto button = [this, row](int id, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::number(id));
        // Keeps Qt from making a focused button the one that Enter presses.
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    };
    m_btnNew = button(1059, QStringLiteral("&A.新增"));
    m_btnModify = button(1003, QStringLiteral("&M.修改"));
    m_btnDelete = button(1004, QStringLiteral("&D.删除"));
    row->addStretch(1);
    QPushButton *ok = button(1, QStringLiteral("&S.确认"));
    QPushButton *cancel = button(2, QStringLiteral("&X.取消"));
    vbox->addLayout(row);
    SetOkButton(ok);
    m_bEnterMovesFocus = false;
    m_list->m_updateButtons = [this] { UpdateButtons(); };
    // The buttons send the same command ids as the popup menu, so both routes share the list's
    // OnCommand.
    connect(m_btnNew, &QPushButton::clicked, this, [this] { m_list->OnCommand(ListCmd::New); });
    connect(m_btnModify, &QPushButton::clicked, this, [this] { m_list->OnCommand(ListCmd::Modify); });
    connect(m_btnDelete, &QPushButton::clicked, this, [this] { m_list->OnCommand(ListCmd::Delete); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    resize(720, 360);
}

void CVarTableDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    setWindowTitle(QStringLiteral("变量的增加、修改及删除"));
    m_list->InitList();
    m_list->AddExtendedStyle(CTqListCtrl::LVS_EX_GRIDLINES | CTqListCtrl::LVS_EX_FULLROWSELECT);
    // The column order must match the order of the texts that Refill appends: name, formula, type,
    // note.
    m_list->InsertColumns({65, 400, 50, 160}, {QStringLiteral("变量名"), QStringLiteral("公式"),
                                               QStringLiteral("类型"), QStringLiteral("说明")});
    m_list->Refill();
    UpdateButtons();
}

bool CVarTableDlg::CommitData() {
    // Filled before the store is asked, so after a refused save it already holds the attempted
    // set; the next OK overwrites it.
    m_resultSet = m_list->m_set;
    return !m_store || m_store(m_resultSet);
}

// Changing needs exactly one row, deleting at least one: with none selected both are off, with one
// both are on, with three only delete is on.
void CVarTableDlg::UpdateButtons() {
    QList<int> rows;
    m_list->GetSelectedIndices(rows);
    m_btnModify->setEnabled(rows.size() == 1);
    m_btnDelete->setEnabled(!rows.isEmpty());
}

// --- One variable ---

CVarEditDlg::CVarEditDlg(const QString &title, const QString &formerName, const QStringList &names,
                         QWidget *parent)
    : CPlacementDlg(IDD, parent), m_strTitle(title), m_strFormerName(formerName), m_names(names) {
    auto *form = new QFormLayout(this);
    m_editName = new CFilterEdit(this);
    m_editName->setObjectName(QStringLiteral("1045"));
    m_editFormula = new QPlainTextEdit(this);
    m_editFormula->setObjectName(QStringLiteral("1046"));
    m_editNote = new QLineEdit(this);
    m_editNote->setObjectName(QStringLiteral("1047"));
    form->addRow(QStringLiteral("变量名:"), m_editName);
    form->addRow(QStringLiteral("变量值:"), m_editFormula);
    form->addRow(QStringLiteral("说  明:"), m_editNote);
    auto *types = new QHBoxLayout;
    // The three radio buttons have the same parent, so Qt treats them as one exclusive group
    // without a QButtonGroup.
    m_radioText = new QRadioButton(QStringLiteral("字符"), this);
    m_radioText->setObjectName(QStringLiteral("1059"));
    m_radioNumber = new QRadioButton(QStringLiteral("数值"), this);
    m_radioNumber->setObjectName(QStringLiteral("1060"));
    m_radioAuto = new QRadioButton(QStringLiteral("自动"), this);
    m_radioAuto->setObjectName(QStringLiteral("1053"));
    types->addWidget(m_radioText);
    types->addWidget(m_radioNumber);
    types->addWidget(m_radioAuto);
    form->addRow(types);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("&S.确认"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("1062"));
    buttons->addButton(QStringLiteral("&X.取消"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    SetOkButton(ok);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
}

void CVarEditDlg::OnInitDialog() {
    CPlacementDlg::OnInitDialog();
    m_editName->SetPattern(
        QStringLiteral("STRING 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ#abcdefghijklmnopqrstuvwxyz"));
    setWindowTitle(m_strTitle);
    // Moves the members into the controls, so the caller must set name, formula, type and note
    // before running the dialog.
    DoDataExchange(false);
    m_editName->setFocus();
}

bool CVarEditDlg::DoDataExchange(bool save) {
    if (save) {
        m_strName = m_editName->text();
        m_strFormula = m_editFormula->toPlainText();
        m_strNote = m_editNote->text();
        m_nType = m_radioText->isChecked() ? 5 : m_radioNumber->isChecked() ? 4 : 100;
        return true;
    }
    m_editName->setText(m_strName);
    m_editFormula->setPlainText(m_strFormula);
    m_editNote->setText(m_strNote);
    m_radioText->setChecked(m_nType == 5);
    m_radioNumber->setChecked(m_nType == 4);
    // Any type other than 4 and 5 lands here, so one of the three buttons is on whatever the
    // stored number.
    m_radioAuto->setChecked(m_nType != 4 && m_nType != 5);
    return true;
}

bool CVarEditDlg::CommitData() {
    DoDataExchange(true);
    // "#A1" passes; "#" is too short, "A#" does not start with the mark and "#A#" has it twice.
    // The input pattern limits the characters but not the mark's place, hence this check.
    if (m_strName.size() <= 1 || !m_strName.startsWith(QLatin1Char('#')) ||
        m_strName.count(QLatin1Char('#')) != 1) {
        platform::MessageBox(
            QStringLiteral("变量名必须是以“#”开始且由“数字、字母”构\r\r成的非空字符串！“#”必须在第一位。"),
            QString(), platform::MB_OK | platform::MB_ICONERROR, this);
        m_editName->setFocus();
        return false;
    }
    // The names include the variable's own, so an unchanged name must pass before the duplicate
    // check. A new variable has an empty former name and is always checked.
    if (!m_strFormerName.isEmpty() && m_strName == m_strFormerName)
        return true;
    // The comparison is case-sensitive: #a and #A count as two names.
    if (m_names.contains(m_strName)) {
        platform::MessageBox(QStringLiteral("变量名“%1”已被使用！").arg(m_strName), QString(),
                             platform::MB_OK | platform::MB_ICONERROR, this);
        m_editName->setFocus();
        return false;
    }
    return true;
}
