/*
 * Lists the check subjects, runs the chosen ones for one month and lets subjects and variables be
 * edited. A row's result lives in the dialog, in m_states with m_numbers beside it, while the
 * subjects live in the list; the three run parallel to the rows. Each reload looks up results by
 * subject number through StateOf, so they survive rows that move, come or go. Edits go to the
 * database first, and the list is then read again and the affected subjects selected.
 */
#include "admin/widgets/DataCheckDlg.h"

#include "app/LoginSession.h"
#include "platform/db/Database.h"
#include "platform/message/MessageService.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/ModalDialog.h"
#include "ui/VarSet.h"
#include "ui/widgets/ClipboardText.h"
#include "ui/widgets/ConfirmRow.h"
#include "ui/widgets/ListRereader.h"
#include "ui/widgets/ListServices.h"
#include "ui/widgets/VarTableDlg.h"
#include "ui/widgets/WaitBox.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

CDataCheckListCtrl::CDataCheckListCtrl(CDataCheckDlg &dlg, QWidget *parent)
    : CTqListCtrl(parent), m_dlg(dlg) {
    // After every write on the check subjects, here or in another window, done or refused: the
    // subjects as stored, those shown selected kept by number and title.
    auto *rereader = new CListRereader(*this, CheckSubjectRows(), {0, 1}, [this] { Reload(false); });
    // The subjects named are read again by number, each row keeping the state of its number.
    const CListRereader::RowsReader subjects = CListRereader::EachRecordReader<CCheckSubject>(
        *this, m_subjects,
        [this](const QString &number) -> std::optional<CCheckSubject> {
            bool ok = false;
            const int nNo = number.toInt(&ok);
            if (!ok)
                return std::nullopt;
            // The built-in check is not stored: its row stays as it is.
            if (nNo == kBooksSummaryCheck)
                for (const CCheckSubject &s : std::as_const(m_subjects))
                    if (s.nNo == nNo)
                        return s;
            // Any other number is read from the database as it stands now.
            return LoadCheckSubject(m_dlg.m_login.m_database, nNo).Get();
        },
        [this](const CCheckSubject &s) {
            return ListRow{{QString::number(s.nNo), s.strTitle, s.strFormula}, m_dlg.StateOf(s.nNo)};
        },
        &CListRereader::ByNumber);
    rereader->SetRowsReader([this, subjects](const QStringList &numbers) {
        // The subjects are renewed first, then the states are rebuilt in their order. StateOf
        // still needs the old pair of lists meanwhile, so both are replaced after the loop. With
        // numbers 1, 2, 5 and states a, b, c, losing subject 2 leaves 1, 5 with a, c.
        const auto put = subjects(numbers);
        QList<int> states, listed;
        for (const CCheckSubject &s : std::as_const(m_subjects)) {
            states << m_dlg.StateOf(s.nNo);
            listed << s.nNo;
        }
        m_dlg.m_states = states;
        m_dlg.m_numbers = listed;
        return put;
    });
}

// Rebuilds the rows from the database, carrying each known number's state over; a number new to
// the list starts as not checked. With reselect, the selection is restored by number.
void CDataCheckListCtrl::Reload(bool reselect) {
    // Taken before m_subjects is replaced, because SelectedNumbers translates rows into numbers
    // through it.
    const QList<int> selected = reselect ? SelectedNumbers() : QList<int>();
    m_subjects = LoadCheckSubjects(m_dlg.m_login.m_database);
    QList<int> states, numbers;
    clear();
    for (const CCheckSubject &s : m_subjects) {
        const int state = m_dlg.StateOf(s.nNo);
        AppendItem({QString::number(s.nNo), s.strTitle, s.strFormula}, state);
        states << state;
        numbers << s.nNo;
    }
    // Assigned after the loop, as StateOf reads the old lists for each row; replacing one of them
    // earlier would pair numbers with the wrong states.
    m_dlg.m_states = states;
    m_dlg.m_numbers = numbers;
    if (reselect)
        SelectNumbers(selected);
}

QList<int> CDataCheckListCtrl::SelectedNumbers() const {
    QList<int> rows, numbers;
    GetSelectedIndices(rows);
    for (int row : rows) {
        if (row >= 0 && row < m_subjects.size())
            numbers << m_subjects.at(row).nNo;
    }
    return numbers;
}

// Replaces the selection with the rows of these numbers; numbers not in the list are passed over.
// Callers reload first, so that m_subjects and the rows include what was just stored.
void CDataCheckListCtrl::SelectNumbers(const QList<int> &numbers) {
    clearSelection();
    bool first = true;
    for (int row = 0; row < m_subjects.size(); ++row) {
        if (!numbers.contains(m_subjects.at(row).nNo))
            continue;
        QTreeWidgetItem *item = topLevelItem(row);
        item->setSelected(true);
        if (first) {
            // NoUpdate moves the current item without touching the selection, which setSelected
            // builds up row by row. The first match becomes current and is scrolled into view.
            setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
            scrollToItem(item);
            first = false;
        }
    }
}

void CDataCheckListCtrl::CustomizePopup(QMenu *popup) {
    if (!popup)
        return;
    for (QAction *action : popup->actions()) {
        // Cut is taken out of the menu, and IsCommandAllowed refuses it as well. Open is
        // relabelled because OnOpenItem runs the check instead of opening a subject.
        if (action->data().toInt() == ListCmd::Cut)
            popup->removeAction(action);
        else if (action->data().toInt() == ListCmd::Open)
            action->setText(QStringLiteral("检测"));
    }
}

bool CDataCheckListCtrl::IsCommandAllowed(int id) {
    QList<int> rows;
    GetSelectedIndices(rows);
    switch (id) {
    case ListCmd::New:
    case ListCmd::Paste: // pasting adds subjects as New does
        return m_dlg.CanEditSubjects();
    case ListCmd::Open:
        // No selection is required: RunCheck takes the whole list when no row is selected.
        return m_dlg.CanCheck();
    case ListCmd::Modify:
    // The size test comes first so that rows.first() is not called on an empty list.
    case ListCmd::Delete:
        // The built-in check is no stored subject.
        return rows.size() == 1 && m_dlg.CanEditSubjects() && !m_subjects.value(rows.first()).IsBuiltIn();
    case ListCmd::Cut:
        return false;
    default:
        return true;
    }
}

// Offers one new subject after another until the dialog is cancelled. The next number is asked for
// in each round, after the previous subject was stored, and the row selected is that of the number
// actually saved, which the user may have changed.
void CDataCheckListCtrl::OnNewItem() {
    platform::Database &db = m_dlg.m_login.m_database;
    for (;;) {
        CCheckSubjectDlg dlg(db, CCheckSubject{NextCheckSubjectNumber(db), QString(), QString()}, this);
        if (platform::RunModalDialog(dlg) != platform::IDOK)
            break;
        Reload(false);
        SelectNumbers({dlg.m_subject.nNo});
    }
    setFocus();
}

void CDataCheckListCtrl::OnOpenItem() {
    m_dlg.RunCheck();
}

void CDataCheckListCtrl::OnModifyItem() {
    const QList<int> numbers = SelectedNumbers();
    if (numbers.size() != 1)
        return;
    platform::Database &db = m_dlg.m_login.m_database;
    // Read afresh instead of taken from the row, so the dialog starts from the subject as stored
    // now. The loaded record also goes along to the save in CommitData. It is empty when the
    // number is no longer stored.
    const CLoadedCheckSubject loaded = LoadCheckSubject(db, numbers.first());
    if (!loaded.Get()) {
        platform::ReportError(QStringLiteral("无此主题！"));
        return;
    }
    CCheckSubjectDlg dlg(db, loaded, this);
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return;
    Reload(false);
    SelectNumbers({dlg.m_subject.nNo});
    setFocus();
}

void CDataCheckListCtrl::OnDeleteItems() {
    QList<int> rows;
    GetSelectedIndices(rows);
    if (rows.size() != 1 || m_subjects.value(rows.first()).IsBuiltIn())
        return;
    if (!platform::AskYesNo(QStringLiteral("真的以删除此主题吗？")))
        return;
    const int index = rows.first();
    // The list is reloaded whether or not the deletion succeeded, so it shows what is stored.
    platform::GuardDbErrors([&] { DeleteCheckSubject(m_dlg.m_login.m_database, m_subjects.at(index)); });
    Reload(false);
    // Selects the row that moved into the gap, or the new last row. Deleting index 4 of five rows
    // leaves four, and min(4, 3) gives 3; an empty list gives -1 and nothing is selected.
    const int row = std::min(index, GetItemCount() - 1);
    if (row >= 0) {
        QTreeWidgetItem *item = topLevelItem(row);
        scrollToItem(item);
        setCurrentItem(item);
        item->setSelected(true);
        setFocus();
    }
}

void CDataCheckListCtrl::CopySelection() {
    QList<int> rows;
    GetSelectedIndices(rows);
    QList<CCheckSubject> chosen;
    for (int row : rows)
        chosen << m_subjects.value(row);
    // PasteItems asks for the same clipboard format, so subjects copied here can be pasted in this
    // list again.
    SetClipboardText(CheckSubjectsClipboardText(chosen), GetClipboardFormat(), this);
}

void CDataCheckListCtrl::PasteItems() {
    QString text;
    if (!GetClipboardText(text, GetClipboardFormat(), this))
        return;
    // The numbers returned are used to select the pasted subjects, once Reload has given them
    // rows.
    const QList<int> numbers = PasteCheckSubjects(m_dlg.m_login.m_database, text);
    Reload(false);
    SelectNumbers(numbers);
}

CDataCheckDlg::CDataCheckDlg(CLoginSession &login, const QList<CTqDataType *> &modules, QWidget *parent)
    : CTqDlg(IDD, parent), m_login(login), m_modules(modules) {
    setWindowTitle(QStringLiteral("数据关系检测..."));
    auto *layout = new QVBoxLayout(this);
    m_list = new CDataCheckListCtrl(*this, this);
    layout->addWidget(m_list);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("月份："), this));
    m_month = new QComboBox(this);
    row->addWidget(m_month);
    row->addStretch();
    m_btnCheck = new QPushButton(QStringLiteral("&S.检测"), this);
    m_btnVariables = new QPushButton(QStringLiteral("&V.变量表"), this);
    m_btnCancel = new QPushButton(QStringLiteral("&X.取消"), this);
    row->addWidget(m_btnCheck);
    row->addWidget(m_btnVariables);
    row->addWidget(m_btnCancel);
    layout->addLayout(row);
    m_btnCheck->setDefault(true);
    // The check button takes the OK role, and OnOK runs the check without ending the dialog, so it
    // can be repeated for other months or subjects.
    SetOkButton(m_btnCheck);
    m_bEnterMovesFocus = false;
    connect(m_btnCancel, &QPushButton::clicked, this, &CDataCheckDlg::reject);
    connect(m_btnVariables, &QPushButton::clicked, this, [this] { EditVariables(); });
    resize(760, 420);
}

void CDataCheckDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    EnsureDefaultCheckVariables(m_login.m_database);
    m_list->AddExtendedStyle(CTqListCtrl::LVS_EX_FULLROWSELECT | CTqListCtrl::LVS_EX_GRIDLINES);
    m_list->InsertColumns({60, 250, 400},
                          {QStringLiteral("序号"), QStringLiteral("主题"), QStringLiteral("公式")});
    m_list->InitList();
    // m_numbers is still empty here, so every row starts as not checked.
    m_list->Reload(false);
    for (int month = 1; month <= 12; ++month)
        m_month->addItem(QString::asprintf("%-3d", month) + QStringLiteral("月"));
    // Entries run from month 1 at index 0: in March the index is 2. RunCheck adds the 1 back.
    m_month->setCurrentIndex(QDate::currentDate().month() - 1);
    m_btnCheck->setEnabled(CanCheck());
}

// Asks for the right again instead of relying on the button being disabled.
void CDataCheckDlg::OnOK() {
    if (CanCheck())
        RunCheck();
}

bool CDataCheckDlg::CanCheck() const {
    return m_login.HasRight(QStringLiteral("0003"));
}

bool CDataCheckDlg::CanEditSubjects() const {
    return m_login.HasRight(QStringLiteral("0004"));
}

// Finds the state by subject number, not by row, so it holds while the list is being rebuilt. A
// number that is not listed, or has no state beside it, counts as not checked.
int CDataCheckDlg::StateOf(int nNo) const {
    const int at = int(m_numbers.indexOf(nNo));
    return at < 0 ? kNotChecked : m_states.value(at, kNotChecked);
}

void CDataCheckDlg::RunCheck() {
    const int month = m_month->currentIndex() + 1;
    // Without a chosen month currentIndex() is -1, which gives month 0.
    if (month < 1) {
        platform::ReportError(QStringLiteral("未选择月份！"));
        m_month->setFocus();
        return;
    }
    QList<int> rows;
    m_list->GetSelectedIndices(rows);
    // No selection means every listed subject.
    if (rows.isEmpty()) {
        for (int row = 0; row < m_list->m_subjects.size(); ++row)
            rows << row;
    }
    // Disabled during the run so that the selection, the subjects and the month cannot be changed
    // from these controls while the rows are being worked through.
    const QList<QWidget *> controls{m_btnCancel, m_btnCheck, m_btnVariables, m_list, m_month};
    for (QWidget *w : controls)
        w->setEnabled(false);
    {
        CWaitBox wait;
        // One run object serves all the rows. The inner block ends it and the wait box before the
        // controls are enabled again.
        CDataCheckRun run(m_login, m_modules, month);
        for (int row : rows) {
            // m_states is indexed by row here, which relies on Reload having kept it parallel to
            // m_subjects.
            if (row < m_states.size())
                m_states[row] = run.Check(m_list->m_subjects.at(row));
        }
    }
    for (QWidget *w : controls)
        w->setEnabled(true);
    // The results are so far just in m_states; the reload puts them on the rows and keeps the
    // selection.
    m_list->Reload(true);
}

void CDataCheckDlg::EditVariables() {
    platform::Database &db = m_login.m_database;
    CLoadedRows<CVarSet> loaded = LoadCheckVariables(db);
    // The store function below captures locals by reference. That holds because the modal dialog
    // runs and ends within this method.
    CVarTableDlg dlg(loaded.Get(), nullptr, this);
    // Stored at OK: a set another window or copy stored since it was loaded here keeps the dialog
    // open with what was typed.
    dlg.m_store = [&](const CVarSet &edited) {
        // An unchanged set counts as stored, so OK closes the dialog without writing.
        if (edited.IsEqual(loaded.Get()))
            return true;
        // Stays false when a database error interrupts the save, so that counts as not stored too.
        bool stored = false;
        platform::GuardDbErrors([&] { stored = SaveCheckVariables(edited, loaded, db); });
        return stored;
    };
    platform::RunModalDialog(dlg);
}

// For a new subject: m_loaded stays empty, which makes CommitData save without a loaded record to
// go by.
CCheckSubjectDlg::CCheckSubjectDlg(platform::Database &db, const CCheckSubject &subject, QWidget *parent)
    : CPlacementDlg(IDD, parent), m_db(db), m_subject(subject), m_nOldNo(0) {
    setWindowTitle(QStringLiteral("新增数据关系检测主题"));
    BuildControls();
}

// For an existing subject. m_nOldNo is taken from m_subject, so m_subject must be declared before
// it in the class: members are initialised in the order of declaration.
CCheckSubjectDlg::CCheckSubjectDlg(platform::Database &db, const CLoadedCheckSubject &loaded, QWidget *parent)
    : CPlacementDlg(IDD, parent), m_db(db), m_subject(loaded.Get().value_or(CCheckSubject())),
      m_nOldNo(m_subject.nNo), m_loaded(loaded) {
    setWindowTitle(QStringLiteral("修改数据关系检测主题"));
    BuildControls();
}

// Shared by both constructors; m_subject must be set before the call, as the fields are filled
// from it.
void CCheckSubjectDlg::BuildControls() {
    const CCheckSubject &subject = m_subject;
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    m_editNo = new QLineEdit(QString::number(subject.nNo), this);
    // At most four digits, so 0 to 9999. The field may also be empty, which CommitData reads as 0.
    m_editNo->setMaxLength(4);
    m_editNo->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), this));
    m_editTitle = new QLineEdit(subject.strTitle, this);
    m_editTitle->setMaxLength(200);
    m_editFormula = new QLineEdit(subject.strFormula, this);
    m_editFormula->setMaxLength(200);
    grid->addWidget(new QLabel(QStringLiteral("序号："), this), 0, 0);
    grid->addWidget(m_editNo, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("主题："), this), 1, 0);
    grid->addWidget(m_editTitle, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("公式："), this), 2, 0);
    grid->addWidget(m_editFormula, 2, 1);
    QPushButton *ok = nullptr, *cancel = nullptr;
    AddConfirmCancelRow(*this, layout, ok, cancel);
    resize(480, 150);
}

void CCheckSubjectDlg::OnInitDialog() {
    CPlacementDlg::OnInitDialog();
    // The number is already filled in, so typing starts at the title.
    m_editTitle->setFocus();
}

// Builds the subject from the fields and saves it, against the loaded record when one is being
// modified. On a refusal or a database error the dialog stays open with the number focused.
bool CCheckSubjectDlg::CommitData() {
    CCheckSubject subject{m_editNo->text().toInt(), m_editTitle->text(), m_editFormula->text()};
    bool saved = false;
    platform::GuardDbErrors([&] {
        saved = m_loaded ? SaveCheckSubject(m_db, subject, *m_loaded) : SaveCheckSubject(m_db, subject);
    });
    if (!saved) {
        m_editNo->setFocus();
        return false;
    }
    // Set after a successful save: the list reads dlg.m_subject.nNo to select the row under the
    // number that was stored.
    m_subject = subject;
    return true;
}

// The dialog's result is not used: subjects and variables are stored as they are edited, so
// closing leaves nothing to commit.
void RunDataCheckDialog(CLoginSession &login, const QList<CTqDataType *> &modules) {
    CDataCheckDlg dlg(login, modules);
    platform::RunModalDialog(dlg);
}
