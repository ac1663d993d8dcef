// The chart-of-accounts dialog; see the header.
#include "accounting/widgets/ZwSubtDlg.h"

#include "accounting/SubjectSetup.h"
#include "accounting/ZwSubt.h"
#include "accounting/widgets/SubjectEditDlg.h"
#include "accounting/widgets/SubjectPropDlg.h"
#include "app/LoginSession.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/message/ActionReport.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/ListRereader.h"
#include "ui/widgets/ListServices.h"
#include "ui/widgets/ListSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// The object name is the control's number as text, so a button can be looked up by it.
// Auto-default is off because a QDialog would otherwise let Enter press whichever of these buttons
// has the focus.
QPushButton *MakeButton(QWidget *parent, int id, const QString &text) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    button->setAutoDefault(false);
    return button;
}

// Returns the widget under its own type, so that creating, naming and storing a control fit in one
// expression.
template <class W> W *ZwSubtDlgNamed(W *widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}

} // namespace

// A query outranks balance work: with bBalance and bQuery both set, m_bBalance becomes false. The
// dialog therefore has three layouts, query, balance and plain, and later code may test m_bBalance
// without asking about m_bQuery. The level shown is m_strCode, where an empty code stands for the
// top of the chart.
CZwSubtDlg::CZwSubtDlg(int nTableFlag, platform::Database *db, int mode, const QString &startCode,
                       bool bQuery, bool bBalance, bool bIncludeUnreviewed, bool bOwnBook, bool bMultiColumn,
                       bool bHideEmpty, QWidget *parent)
    : CListMaintDlg(IDD, 1002, db, mode, parent), m_nTableFlag(nTableFlag), m_bQuery(bQuery),
      m_bBalance(bBalance && !bQuery), m_bIncludeUnreviewed(bIncludeUnreviewed), m_bOwnBook(bOwnBook),
      m_bMultiColumn(bMultiColumn), m_bHideEmpty(bHideEmpty) {
    m_strCode = startCode;
    m_strItemNoun = QStringLiteral("科目");
    // The level is kept without a closing dash, because rows are compared with it as it stands and
    // RereadRows adds the dash itself. "1001-" and "1001--" both become "1001", and "-" becomes
    // empty, which is the top level.
    while (m_strCode.endsWith(QLatin1Char('-')))
        m_strCode.chop(1);
    m_bEditRight = false; // known when the dialog starts, from its application
    // After every write on the chart (or the auxiliary accounts), here or in another window, done
    // or refused: the rows it names as stored, the rows shown selected kept by code and name. A
    // subject's row shows what the subjects below it hold, so a code named below the level reads
    // the row of the level above it again; the parent shown, or a code above it, reads the level
    // whole.
    auto *rereader = new CListRereader(m_list, SubjectRows(m_nTableFlag), {0, 1}, [this] {
        // The count tells ShowLevelAsStored that an outcome has already refreshed the list.
        // RereadRows counts its own reads, so a read of the whole level is counted here and not
        // there.
        ++m_nOutcomeReads;
        FillList();
    });
    rereader->SetRowsReader([this](const QStringList &codes) { return RereadRows(codes); });
    BuildControls();
    resize(620, 420);
}

// Relies on the base constructor having given the dialog a QVBoxLayout that holds the list: the
// list is taken out of it and put back beside the button column, below the parent's label. Nothing
// is filled or hidden here, since that depends on rights and on the query time, which
// BeforeInitList looks at.
void CZwSubtDlg::BuildControls() {
    auto *vbox = qobject_cast<QVBoxLayout *>(layout());
    vbox->removeWidget(&m_list);
    m_labelParent = ZwSubtDlgNamed(new QLabel(this), 1022);
    vbox->addWidget(m_labelParent);

    auto *middle = new QHBoxLayout;
    middle->addWidget(&m_list, 1);
    auto *buttons = new QVBoxLayout;
    m_btnNew = MakeButton(this, 1005, QStringLiteral("&A.新增"));
    m_btnModify = MakeButton(this, 1006, QStringLiteral("&M.修改"));
    m_btnDelete = MakeButton(this, 1003, QStringLiteral("&D.删除"));
    m_btnForward = MakeButton(this, 1004, QStringLiteral("&I.进子目"));
    m_btnOpen = MakeButton(this, 1021, QStringLiteral("&O.打开"));
    m_btnProps = MakeButton(this, 1047, QStringLiteral("&P.属性"));
    m_btnClose = MakeButton(this, 1007, QStringLiteral("&X.关闭"));
    for (QPushButton *b : {m_btnNew, m_btnModify, m_btnDelete, m_btnForward, m_btnOpen, m_btnProps})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(m_btnClose);
    middle->addLayout(buttons);
    vbox->addLayout(middle, 1);

    m_queryRow = new QWidget(this);
    auto *codeRow = new QHBoxLayout(m_queryRow);
    codeRow->setContentsMargins(0, 0, 0, 0);
    codeRow->addWidget(new QLabel(QStringLiteral("当前科目："), m_queryRow));
    m_editCode = ZwSubtDlgNamed(new CFilterEdit(m_queryRow), 1000);
    codeRow->addWidget(m_editCode, 1);
    m_labelTime = ZwSubtDlgNamed(new QLabel(m_queryRow), 1008);
    codeRow->addWidget(m_labelTime);
    m_labelFrom = ZwSubtDlgNamed(new QLabel(QStringLiteral("从"), m_queryRow), 1010);
    codeRow->addWidget(m_labelFrom);
    // One validator serves both month fields. It limits them to two digits but still lets through
    // an empty field, "00" or "13"; the range is checked in CloseOK.
    auto *months = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), this);
    m_editFirst = ZwSubtDlgNamed(new QLineEdit(m_queryRow), 1001);
    m_editFirst->setValidator(months);
    m_editFirst->setMaximumWidth(40);
    codeRow->addWidget(m_editFirst);
    m_labelTo = ZwSubtDlgNamed(new QLabel(QStringLiteral("月至"), m_queryRow), 1011);
    codeRow->addWidget(m_labelTo);
    m_editLast = ZwSubtDlgNamed(new QLineEdit(m_queryRow), 1009);
    m_editLast->setValidator(months);
    m_editLast->setMaximumWidth(40);
    codeRow->addWidget(m_editLast);
    vbox->addWidget(m_queryRow);

    auto *bottom = new QHBoxLayout;
    m_checkUnreviewed = ZwSubtDlgNamed(new QCheckBox(QStringLiteral("&P.包含未复核凭证"), this), 1052);
    m_checkOwnBook = ZwSubtDlgNamed(new QCheckBox(QStringLiteral("本账"), this), 1054);
    m_checkOpposite = ZwSubtDlgNamed(new QCheckBox(QStringLiteral("对方账户"), this), 1057);
    m_checkMulti = ZwSubtDlgNamed(new QCheckBox(QStringLiteral("多栏账"), this), 1012);
    m_checkHideEmpty = ZwSubtDlgNamed(new QCheckBox(QStringLiteral("隐藏空栏"), this), 1013);
    for (QCheckBox *c : {m_checkUnreviewed, m_checkOwnBook, m_checkOpposite, m_checkMulti, m_checkHideEmpty})
        bottom->addWidget(c);
    m_totalsRow = new QWidget(this);
    auto *totals = new QHBoxLayout(m_totalsRow);
    totals->setContentsMargins(0, 0, 0, 0);
    // Adds a caption and a framed value to the totals row and returns the value label, which
    // FillList and RereadRows later write to.
    const auto total = [this, totals](const QString &caption, int id) {
        totals->addWidget(new QLabel(caption, m_totalsRow));
        auto *value = ZwSubtDlgNamed(new QLabel(m_totalsRow), id);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(110);
        value->setFrameShape(QFrame::StyledPanel);
        totals->addWidget(value);
        return value;
    };
    m_totalDebit = total(QStringLiteral("借方："), 1015);
    m_totalCredit = total(QStringLiteral("贷方："), 1016);
    m_totalDiff = total(QStringLiteral("借－贷："), 1017);
    bottom->addWidget(m_totalsRow, 1);
    vbox->addLayout(bottom);

    // Buttons send the same commands as the list itself and ask first whether the command is
    // enabled, so the rules of IsListCommandAllowed need no second copy here. The id is captured
    // by value because the returned handler outlives this call.
    const auto run = [this](int id) {
        return [this, id] {
            if (m_list.IsCommandEnabled(id))
                m_list.OnCommand(id);
        };
    };
    connect(m_btnNew, &QPushButton::clicked, this, run(ListCmd::New));
    connect(m_btnModify, &QPushButton::clicked, this, run(ListCmd::Modify));
    connect(m_btnDelete, &QPushButton::clicked, this, run(ListCmd::Delete));
    connect(m_btnForward, &QPushButton::clicked, this, run(ListCmd::Down));
    connect(m_btnOpen, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_btnProps, &QPushButton::clicked, this, run(ID_PROPERTIES));
    connect(m_btnClose, &QPushButton::clicked, this, [this] { OnCloseOrBack(); });
    connect(&m_list, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
    // Selecting a single row writes its code into this field, so one connection covers both a
    // picked and a typed code.
    connect(m_editCode, &QLineEdit::textChanged, this, [this] { UpdateMultiColumnBoxes(); });
    // The clicked signal comes from the operator and not from setChecked, so filling the box in
    // DoDataExchange does not arrive here. AfterInit makes the call itself for that reason.
    connect(m_checkMulti, &QCheckBox::clicked, this, [this] { UpdateMultiColumnBoxes(); });
}

// Settles what the constructor could not know yet: the edit right and the query period. It must
// run before the list is filled, as the list gets its database here, and it then hides the
// controls that the current layout does not use.
void CZwSubtDlg::BeforeInitList() {
    m_bEditRight = HasModuleRight(this, m_nTableFlag == 1 ? 1 : 2, QStringLiteral("11"));
    m_list.m_pListDatabase = m_pDatabase;
    m_editCode->SetPattern(QStringLiteral("STRING 0123456789-;*?"), 200);
    m_editCode->setMaxLength(200);
    setWindowTitle(m_bQuery     ? QStringLiteral("查询选取账户")
                   : m_bBalance ? QStringLiteral("设置修改账户、调整年初账户余额")
                                : QStringLiteral("设置或修改账户"));
    // The code can be typed only in a query opened in mode 3. Otherwise the field just shows the
    // code of the selected row.
    m_editCode->setEnabled(m_bQuery && m_nMode == 3);
    if (m_bQuery) {
        // The query time holds the year in its first four characters, the first month in the next
        // two and the last month in its final two. "20240112" gives 2024, "01" and "12"; a
        // six-character "202403" gives "03" for both months.
        m_nQueryYear = m_strQueryTime.left(4).toInt();
        m_strFirstMonth = m_strQueryTime.mid(4, 2);
        m_strLastMonth = m_strQueryTime.right(2);
        m_labelTime->setText(QStringLiteral("查询时间：") + m_strQueryTime.left(4) + QStringLiteral(" 年"));
    }
    // This greys the buttons only. The menu and the keyboard are held back by
    // IsListCommandAllowed, which tests the same m_bEditRight.
    if (!m_bEditRight) {
        for (QPushButton *b : {m_btnNew, m_btnModify, m_btnDelete, m_btnProps})
            b->setEnabled(false);
    }
    // The plain layout drops the period, the query boxes and the totals. The balance layout below
    // differs from it by keeping the totals row.
    if (!m_bQuery && !m_bBalance) {
        m_editFirst->setEnabled(false);
        m_editLast->setEnabled(false);
        for (QWidget *w : std::initializer_list<QWidget *>{
                 m_labelTime, m_labelFrom, m_editFirst, m_labelTo, m_editLast, m_checkUnreviewed,
                 m_checkOwnBook, m_checkOpposite, m_checkMulti, m_checkHideEmpty, m_totalsRow})
            w->hide();
    } else if (m_bBalance) {
        m_editFirst->setEnabled(false);
        m_editLast->setEnabled(false);
        for (QWidget *w : std::initializer_list<QWidget *>{m_labelTime, m_editFirst, m_labelFrom, m_editLast,
                                                           m_labelTo, m_checkUnreviewed, m_checkOwnBook,
                                                           m_checkOpposite, m_checkMulti, m_checkHideEmpty})
            w->hide();
    } else {
        // In a query the table decides which boxes remain: table 1 keeps the box for unreviewed
        // vouchers, any other table keeps the own-book and opposite-account boxes. DoDataExchange
        // follows the same split.
        if (m_nTableFlag == 1) {
            m_checkOwnBook->hide();
            m_checkOpposite->hide();
        } else {
            m_checkUnreviewed->hide();
        }
        m_totalsRow->hide();
    }
}

// The column order is a contract with the rows that FillList and RereadRows append as they come.
// Column 0 must stay the code, since selection, opening and sorting read it, and
// GetListColumnFormat aligns by these positions.
void CZwSubtDlg::SetupColumns() {
    if (m_bBalance)
        m_list.InsertColumns({95, 145, 68, 68, 50, 110},
                             {QStringLiteral("代码"), QStringLiteral("名称"), QStringLiteral("数量/外币"),
                              QStringLiteral("单价/汇率"), QStringLiteral("借/贷"),
                              QStringLiteral("金额余额")});
    else
        m_list.InsertColumns({120, 170, 68, 68, 50, 70},
                             {QStringLiteral("代码"), QStringLiteral("名称"), QStringLiteral("辅助核算"),
                              QStringLiteral("多栏账"), QStringLiteral("多栏方向"),
                              QStringLiteral("多栏宽")});
}

// In the balance layout the code and name stand left, the debit or credit mark in column 4 is
// centred, and columns 2, 3 and 5 are figures, set right.
int CZwSubtDlg::GetListColumnFormat(int column) {
    if (!m_bBalance)
        return CTqListCtrl::LVCFMT_LEFT;
    if (column == 4)
        return CTqListCtrl::LVCFMT_CENTER;
    return column >= 2 ? CTqListCtrl::LVCFMT_RIGHT : CTqListCtrl::LVCFMT_LEFT;
}

// The two kinds of table carry different format numbers. The names remembered for a cut are filed
// under this number as well, so a cut in one table is not taken for a cut in the other.
unsigned CZwSubtDlg::GetListClipboardFormat() {
    return m_nTableFlag == 1 ? 520 : 532;
}

// Reads the level whole and replaces the rows together with everything remembered about them:
// subjects, branches below, amounts, currency names and the parent's name. Edit, delete and paste
// later work from these copies, so a change to what is listed must keep them in step with the
// rows.
void CZwSubtDlg::FillList() {
    const CSubjectListPage page = LoadSubjectListPage(*m_pDatabase, m_nTableFlag, m_strCode, m_bBalance);
    m_listedSubjects = page.subjects;
    m_listedBelow = page.below;
    m_listedAmounts.clear();
    // Amounts run parallel to the subjects, so entry i belongs to subject i. They are filed by
    // code because RereadRows later replaces single ones. With no amounts on the page the table
    // simply stays empty.
    for (int i = 0; i < page.amounts.size(); ++i)
        m_listedAmounts.insert(page.subjects.at(i).m_texts.value(CZwSubt::KNO), page.amounts.at(i));
    m_ownAmount = page.ownAmount;
    m_currencyNames = page.currencyNames;
    m_strParentName = page.parent.Text(CZwSubt::NA);
    m_labelParent->setText(
        m_strCode.isEmpty() ? QString() : m_strCode + QStringLiteral("  ") + page.parent.Text(CZwSubt::NA));
    // The caption follows the same test as OnCloseOrBack: below the top level the button goes back
    // a level, at the top it closes.
    m_btnClose->setText(m_strCode.isEmpty() ? QStringLiteral("&X.关闭") : QStringLiteral("&X.后退"));
    m_list.clear();
    // A stray opening row the parent keeps of its own stands first, to be seen and cleared.
    if (!page.parentOwnRow.isEmpty())
        m_list.AppendItem(page.parentOwnRow);
    for (const QStringList &row : page.rows)
        m_list.AppendItem(row);
    if (m_bBalance) {
        const QStringList totals = SubjectTotalsTexts(page);
        m_totalDebit->setText(totals.value(0));
        m_totalCredit->setText(totals.value(1));
        m_totalDiff->setText(totals.value(2));
    }
    m_list.setFocus();
}

// The order for rows and for remembered subjects alike. Last parts are compared as numbers, so
// "1001-2" comes before "1001-10", which a text comparison would reverse. Where the numbers are
// equal, as in "1001-2" and "1001-02", the text decides, so different codes never count as equal
// and the sort stays definite.
bool CZwSubtDlg::ListsBefore(const QStringList &a, const QStringList &b) const {
    // The parent's own row first, then the subjects by the number of their last part, as stored.
    const QString codeA = a.value(0), codeB = b.value(0);
    if ((codeA == m_strCode) != (codeB == m_strCode))
        return codeA == m_strCode;
    const qlonglong partA = codeA.section(u'-', -1).trimmed().toLongLong();
    const qlonglong partB = codeB.section(u'-', -1).trimmed().toLongLong();
    if (partA != partB)
        return partA < partB;
    return codeA < codeB;
}

// Refreshes just the rows that the named codes touch. No value in the result asks for the level to
// be read whole; an empty list means that none of the codes concerns this level; otherwise the
// result is what PutRows returns for the rows put in.
std::optional<QList<QTreeWidgetItem *>> CZwSubtDlg::RereadRows(const QStringList &codes) {
    // The rows of the level the codes touch: a code of the level, or the row above a code below it.
    const QString prefix = m_strCode.isEmpty() ? QString() : m_strCode + u'-';
    QStringList tops;
    for (const QString &code : codes) {
        if (code.isEmpty())
            continue;
        // The parent shown, or a subject above it: the level itself changes.
        if (!m_strCode.isEmpty() && (code == m_strCode || m_strCode.startsWith(code + u'-')))
            return std::nullopt;
        // A code in another part of the chart changes nothing shown here: with level "1001" open,
        // "1002-01" is passed over.
        if (!code.startsWith(prefix))
            continue;
        // Cuts a deeper code back to the row that stands for it. On level "1001" the prefix is
        // "1001-", so "1001-02-05" leaves "02-05", whose first part gives "1001-02". Several codes
        // below one row yield that row once, and a code with nothing after the prefix is dropped
        // by the length test.
        const QString top = prefix + code.mid(prefix.size()).section(u'-', 0, 0);
        if (top.size() > prefix.size() && !tops.contains(top))
            tops << top;
    }
    if (tops.isEmpty())
        return QList<QTreeWidgetItem *>();
    const CSubjectListPage page =
        LoadSubjectListRows(*m_pDatabase, m_nTableFlag, m_strCode, tops, m_bBalance);
    // Matches a row read again and whatever lies below it. The dash matters: without it "1001-1"
    // would also claim "1001-10" and remove a row that was not read.
    const auto touched = [&tops](const QString &code) {
        return std::any_of(tops.cbegin(), tops.cend(), [&code](const QString &top) {
            return code == top || code.startsWith(top + u'-');
        });
    };
    // The new state is built on a copy, so the remembered subjects stay untouched if the method
    // still gives up below. Touched subjects are taken out first and those found in the store
    // added back, which makes a deleted subject disappear.
    QList<CTqData> subjects = m_listedSubjects;
    subjects.erase(std::remove_if(subjects.begin(), subjects.end(),
                                  [&](const CTqData &s) { return touched(s.m_texts.value(CZwSubt::KNO)); }),
                   subjects.end());
    subjects += page.subjects;
    // A level left empty steps back, and the parent's own row shows only beside subjects: the
    // level is read whole.
    if (subjects.isEmpty())
        return std::nullopt;
    // Counted only once the partial read is certain to be used. The earlier returns leave the
    // count alone, and a whole read that follows them counts itself.
    ++m_nOutcomeReads;
    std::sort(subjects.begin(), subjects.end(), [this](const CTqData &a, const CTqData &b) {
        return ListsBefore({a.m_texts.value(CZwSubt::KNO)}, {b.m_texts.value(CZwSubt::KNO)});
    });
    m_listedSubjects = subjects;
    // What a delete compares follows the rows read: each branch named, as stored now.
    m_listedBelow.erase(
        std::remove_if(m_listedBelow.begin(), m_listedBelow.end(),
                       [&](const CTqData &s) { return touched(s.m_texts.value(CZwSubt::KNO)); }),
        m_listedBelow.end());
    m_listedBelow += page.below;
    std::sort(m_listedBelow.begin(), m_listedBelow.end(), [](const CTqData &a, const CTqData &b) {
        return a.m_texts.value(CZwSubt::KNO) < b.m_texts.value(CZwSubt::KNO);
    });
    // Names are added or overwritten but not removed, since rows that were not read again may
    // still use the others.
    for (auto it = page.currencyNames.cbegin(); it != page.currencyNames.cend(); ++it)
        m_currencyNames.insert(it.key(), it.value());
    // The keys name the rows asked for, the rows name what was found. A deleted subject appears
    // among the keys alone, which is how its row can be told from one that merely was not read.
    QSet<QString> keys(tops.cbegin(), tops.cend());
    QList<CTqListCtrl::ListRow> rows;
    for (const QStringList &row : page.rows)
        rows.append({row});
    if (m_bBalance) {
        // Old balances go first, so that a subject no longer stored does not stay in the totals
        // summed below.
        for (const QString &top : std::as_const(tops))
            m_listedAmounts.remove(top);
        for (int i = 0; i < page.amounts.size(); ++i)
            m_listedAmounts.insert(page.subjects.at(i).m_texts.value(CZwSubt::KNO), page.amounts.at(i));
        // A save below the parent may have taken the parent's own opening rows away.
        if (!m_strCode.isEmpty()) {
            // The parent's code joins the keys even when it has no row of its own now, so that a
            // row shown for it earlier is covered by the replacement.
            keys.insert(m_strCode);
            if (!page.parentOwnRow.isEmpty())
                rows.prepend({page.parentOwnRow});
        }
        m_ownAmount = page.ownAmount;
        // The totals as a whole read sums them: each balance shown, to the cent.
        CSubjectListPage totals;
        // Positive balances add to the debit side; negative ones are subtracted from the credit
        // side, which therefore grows as a positive figure. Balances of 100, -30 and 50 give a
        // debit of 150 and a credit of 30. Zero takes the second branch and changes nothing.
        const auto add = [&totals](Amount m) {
            if (m.Sign() > 0)
                totals.debit += m;
            else
                totals.credit -= m;
        };
        add(m_ownAmount);
        for (const Amount &m : std::as_const(m_listedAmounts))
            add(m);
        const QStringList texts = SubjectTotalsTexts(totals);
        m_totalDebit->setText(texts.value(0));
        m_totalCredit->setText(texts.value(1));
        m_totalDiff->setText(texts.value(2));
    }
    return m_list.PutRows(keys, rows,
                          [this](const QStringList &a, const QStringList &b) { return ListsBefore(a, b); });
}

// Adjusts the list's own menu. When the dialog is used for choosing, the Open entry is given the
// choose command in place of opening. The properties entry is put before Delete; if the menu has
// no Delete, the null position makes Qt append it at the end.
void CZwSubtDlg::CustomizeListPopup(QMenu *popup) {
    QAction *before = nullptr;
    for (QAction *action : popup->actions()) {
        if (!action->isSeparator() && action->data().toInt() == ListCmd::Delete)
            before = action;
        if (m_bChoose && !action->isSeparator() && action->data().toInt() == ListCmd::Open) {
            action->setText(QStringLiteral("打开(&O)"));
            action->setData(int(ID_CHOOSE));
        }
    }
    auto *props = new QAction(QStringLiteral("属性(&K)"), popup);
    props->setData(int(ID_PROPERTIES));
    popup->insertAction(before, props);
}

// The single place for rights and selection counts, asked by the buttons through IsCommandEnabled.
// Changing commands need the edit right, modifying and opening need exactly one row, and
// properties and choosing accept several. Commands not named here are allowed.
bool CZwSubtDlg::IsListCommandAllowed(int commandId) {
    QList<int> rows;
    m_list.GetSelectedIndices(rows);
    switch (commandId) {
    case ListCmd::New:
    case ListCmd::Delete:
    case ListCmd::Cut:
    case ListCmd::Paste:
        return m_bEditRight;
    case ListCmd::Modify:
        return m_bEditRight && rows.size() == 1;
    case ID_PROPERTIES:
        return m_bEditRight && !rows.isEmpty();
    case ListCmd::Open:
        return rows.size() == 1;
    case ID_CHOOSE:
        return m_bChoose && !rows.isEmpty();
    default:
        return true;
    }
}

// Steps in before the list carries out a command: false means it has been dealt with here, true
// lets the list go on with it. The parent's own row is handled before the switch, because its code
// is that of the level itself and the ordinary commands would act on the parent.
bool CZwSubtDlg::PreCommand(int commandId) {
    QList<int> rows;
    m_list.GetSelectedIndices(rows);
    // A pick that the month checks refuse must leave the list on the level it shows.
    m_strShownLevel = m_strCode;
    // The parent's own row of the balance layout is no subject of this level: opening,
    // changing or deleting it offers to clear it.
    const bool ownRow = m_bBalance && !m_strCode.isEmpty() && rows.size() == 1 &&
                        m_list.GetItemText(rows.first(), 0) == m_strCode;
    if (ownRow && (commandId == ListCmd::Open || commandId == ListCmd::Modify ||
                   commandId == ListCmd::Delete || commandId == ListCmd::Cut)) {
        OnClearParentBalance();
        return false;
    }
    switch (commandId) {
    case ID_PROPERTIES:
        OnProperties();
        return false;
    case ID_CHOOSE:
        if (m_bChoose && !rows.isEmpty()) {
            // The pick is handed over in m_strCode, which until now named the level shown. CloseOK
            // puts the level back from m_strShownLevel if it refuses the months. With several rows
            // selected the first one goes here, and CloseOK collects all the codes.
            m_strCode = m_list.GetItemText(rows.first(), 0);
            CloseOK();
        }
        return false;
    case ListCmd::Open:
        if (m_bChoose)
            return PreCommand(ID_CHOOSE);
        // In the balance layout, opening depends on the subject: one with nothing below it is
        // edited, since its balance is entered directly, and one with subjects below is entered.
        if (m_bBalance && rows.size() == 1) {
            const QString code = m_list.GetItemText(rows.first(), 0);
            if (IsLeafCode(code)) {
                if (m_list.IsCommandEnabled(ListCmd::Modify))
                    ModifyItem();
            } else {
                m_list.OnCommand(ListCmd::Down);
            }
            return false;
        }
        return true;
    default:
        return true;
    }
}

// The order counts: the boxes must hold their starting values before UpdateMultiColumnBoxes reads
// the multi-column box to decide whether the hide-empty box is shown.
void CZwSubtDlg::AfterInit() {
    DoDataExchange(false);
    UpdateMultiColumnBoxes();
}

bool CZwSubtDlg::DoDataExchange(bool save) {
    if (save) {
        m_strCurrentCode = m_editCode->text();
        m_strFirstMonth = m_editFirst->text();
        m_strLastMonth = m_editLast->text();
        // One flag carries two meanings: for table 1 it is the box for unreviewed vouchers, for
        // other tables the opposite-account box. Loading sets both boxes from it, and saving reads
        // the one that a query shows for the table.
        m_bIncludeUnreviewed =
            m_nTableFlag == 1 ? m_checkUnreviewed->isChecked() : m_checkOpposite->isChecked();
        m_bOwnBook = m_checkOwnBook->isChecked();
        m_bMultiColumn = m_checkMulti->isChecked();
        m_bHideEmpty = m_checkHideEmpty->isChecked();
        return true;
    }
    m_editFirst->setText(m_strFirstMonth);
    m_editLast->setText(m_strLastMonth);
    m_checkUnreviewed->setChecked(m_bIncludeUnreviewed);
    m_checkOpposite->setChecked(m_bIncludeUnreviewed);
    m_checkOwnBook->setChecked(m_bOwnBook);
    m_checkMulti->setChecked(m_bMultiColumn);
    m_checkHideEmpty->setChecked(m_bHideEmpty);
    return true;
}

void CZwSubtDlg::OnSelectionChanged() {
    QList<int> rows;
    m_list.GetSelectedIndices(rows);
    // With no row or several rows selected the field keeps its text, so a typed code is not wiped
    // when the selection is cleared.
    if (rows.size() == 1)
        m_editCode->setText(m_list.GetItemText(rows.first(), 0));
}

// The multi-column box is offered only in a query and only for a code that is not a leaf, and the
// hide-empty box only while the multi-column box is offered and ticked.
void CZwSubtDlg::UpdateMultiColumnBoxes() {
    if (!m_bQuery)
        return;
    const QString code = m_editCode->text();
    // Starts as not offered, so a lookup that does not finish leaves both boxes hidden and
    // disabled.
    bool offered = false;
    Guarded([&] { offered = !code.isEmpty() && !IsLeafSubject(*m_pDatabase, m_nTableFlag, code); });
    m_checkMulti->setEnabled(offered);
    m_checkMulti->setVisible(offered);
    const bool hide = offered && m_checkMulti->isChecked();
    m_checkHideEmpty->setEnabled(hide);
    m_checkHideEmpty->setVisible(hide);
}

// Ends the dialog with OK once the values are taken from the controls. In a query the period must
// pass first: two months from 1 to 12, the last not before the first, though they may be the same.
// A refusal restores the level shown, moves the focus to the field to correct and keeps the dialog
// open.
void CZwSubtDlg::CloseOK() {
    DoDataExchange(true);
    if (m_bQuery) {
        bool ok = false;
        const int first = m_strFirstMonth.toInt(&ok);
        if (!ok || first < 1 || first > 12) {
            platform::MessageBox(QStringLiteral("起始月份必须在1～12之内，请重输！"), QString(),
                                 platform::MB_OK, this);
            m_strCode = m_strShownLevel;
            m_editFirst->setFocus();
            return;
        }
        const int last = m_strLastMonth.toInt(&ok);
        if (!ok || last < 1 || last > 12) {
            platform::MessageBox(QStringLiteral("终止月份必须在1～12之内，请重输！"), QString(),
                                 platform::MB_OK, this);
            m_strCode = m_strShownLevel;
            m_editLast->setFocus();
            return;
        }
        if (last < first) {
            platform::MessageBox(QStringLiteral("终止月份不得小于起始月份，请重输！"), QString(),
                                 platform::MB_OK, this);
            m_strCode = m_strShownLevel;
            m_editLast->setFocus();
            return;
        }
        // The months go back to two digits, the form they had in the query time: a typed "3"
        // becomes "03". The fields are rewritten so that they agree with the stored values.
        m_strFirstMonth = QStringLiteral("%1").arg(first, 2, 10, QLatin1Char('0'));
        m_strLastMonth = QStringLiteral("%1").arg(last, 2, 10, QLatin1Char('0'));
        m_editFirst->setText(m_strFirstMonth);
        m_editLast->setText(m_strLastMonth);
    }
    m_list.GetSelectedKeys(m_selectedCodes);
    EndOK();
}

// The controls are read on cancelling too, so the members hold the last settings either way. The
// month checks belong to CloseOK and are not made here.
void CZwSubtDlg::OnCancel() {
    DoDataExchange(true);
    CListMaintDlg::OnCancel();
}

void CZwSubtDlg::OnCloseOrBack() {
    if (!m_strCode.isEmpty())
        m_list.OnCommand(ListCmd::Up);
    else
        reject();
}

bool CZwSubtDlg::CodeExists(const QString &code) {
    return SubjectExists(*m_pDatabase, m_nTableFlag, code);
}

bool CZwSubtDlg::IsCodeReferenced(const QString &code) {
    CZwSubt subject(m_nTableFlag);
    subject.SetCode(code);
    return subject.IsReferenced(m_pDatabase);
}

bool CZwSubtDlg::IsLeafCode(const QString &code) {
    return IsLeafSubject(*m_pDatabase, m_nTableFlag, code);
}

bool CZwSubtDlg::CanGoDown(const QString &code) {
    return CanEnterSubject(*m_pDatabase, m_nTableFlag, code);
}

// The code works both ways: it comes in as the selected or edited subject and goes out as the code
// stored. It is left alone when the dialog is not confirmed.
bool CZwSubtDlg::EditItem(QString &code, bool isNew) {
    if (!m_bEditRight)
        return false;
    CSubjectEditDlg dlg(m_nTableFlag, m_pDatabase, m_strCode, code, isNew, this);
    dlg.m_bBalanceFlag = m_bBalance;
    dlg.m_strParentName = m_strParentName;
    // A new subject takes on the subsidiary accounting of the selected row as the list showed it.
    for (const CTqData &listed : m_listedSubjects) {
        if (isNew && !code.isEmpty() && listed.m_texts.value(CZwSubt::KNO) == code) {
            dlg.m_bShownAccounting = true;
            dlg.m_strFz = listed.m_texts.value(CZwSubt::FZ);
            dlg.m_strFzn = listed.m_texts.value(CZwSubt::FZN);
            dlg.m_strFznName = m_currencyNames.value(dlg.m_strFzn.trimmed());
        }
    }
    // Refused because the parent, the currency or the subject is no longer as shown: the refusal's
    // outcome has had the list read what is stored now, and the next try goes by that.
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return false;
    // A subject cut and renamed here is moved by its next paste under the name stored.
    if (!isNew && dlg.m_strPrefix == code)
        listsupport::FollowCutRename(m_list.m_nClipFormat, m_list.m_strDbPath, code, dlg.m_strOldName,
                                     dlg.m_strName);
    code = dlg.m_strPrefix;
    m_nLastDirection = dlg.m_nDirection;
    return true;
}

// An empty text shows nothing, so callers can pass on whatever message they received without
// testing it.
void CZwSubtDlg::Refuse(const QString &text) {
    if (!text.isEmpty())
        platform::MessageBox(text, QString(), platform::MB_OK | platform::MB_ICONEXCLAMATION, this);
}

// Asks before anything is deleted. The check works on the stored record, while DeleteItem later
// goes by the subject as the list read it.
bool CZwSubtDlg::CanDeleteItem(const QString &code) {
    if (!m_bEditRight)
        return false;
    CZwSubt subject(m_nTableFlag);
    subject.SetCode(code);
    // When no record is found the code is set again, so that the check below still asks about the
    // subject meant.
    if (subject.LoadFirst(m_pDatabase, CTqData::ExactRecord, false) == 0)
        subject.SetCode(code);
    QString message;
    if (subject.CheckDeletable(m_pDatabase, message) <= 0) {
        Refuse(message);
        return false;
    }
    return true;
}

bool CZwSubtDlg::DeleteItem(const QString &code) {
    // The subject as the list read it; a code the list does not hold is compared as a row with
    // that code alone, which no stored subject matches.
    CZwSubt shown(m_nTableFlag);
    shown.SetCode(code);
    for (const CTqData &listed : m_listedSubjects) {
        if (listed.m_texts.value(CZwSubt::KNO) == code)
            shown.CopyValues(listed);
    }
    QString message;
    // The branches remembered from the last read go along with the subject, so the delete can
    // compare what the operator saw with what is stored now.
    if (DeleteSubject(*m_pDatabase, m_nTableFlag, shown, message, AppLog(this), AppModules(this),
                      m_listedBelow))
        return true;
    Refuse(message);
    return false;
}

// For commands whose outcomes are still waiting: the count is taken at this moment, so only reads
// caused by delivering them are noticed.
void CZwSubtDlg::ShowLevelAsStored() {
    ShowLevelAsStored(m_nOutcomeReads);
}

// The caller gives the read count from before its command. If it was 4 and an outcome raised it to
// 5, the list is already current and a second read is spared; if it is still 4, the level is read
// here. The selection is cleared in both cases, so a caller that wants rows selected must do it
// afterwards.
void CZwSubtDlg::ShowLevelAsStored(int readsBefore) {
    // The command's outcomes read the rows they name (or the level whole) once; when none read
    // anything (a cut refused before any write) the level is read here. The command then selects.
    platform::DeliverPendingOutcomes();
    if (m_nOutcomeReads == readsBefore)
        FillList();
    m_list.clearSelection();
}

void CZwSubtDlg::ShowWrittenRows() {
    ShowLevelAsStored();
}

void CZwSubtDlg::ShowStoredRows() {
    ShowLevelAsStored();
}

// A cut also remembers the names of the selected subjects as listed, which PasteItem later
// compares against. A selected code without a listed subject gets no name, and a plain copy
// remembers nothing.
void CZwSubtDlg::CopyToClipboard(bool cut) {
    CListMaintDlg::CopyToClipboard(cut);
    if (!cut)
        return;
    QStringList codes;
    m_list.GetSelectedKeys(codes);
    QHash<QString, QString> names;
    for (const CTqData &listed : std::as_const(m_listedSubjects)) {
        const QString code = listed.m_texts.value(CZwSubt::KNO);
        if (codes.contains(code))
            names.insert(code, listed.m_texts.value(CZwSubt::NA));
    }
    listsupport::RememberCutNames(m_list.m_nClipFormat, m_list.m_strDbPath, names);
}

bool CZwSubtDlg::PasteItem(platform::Database *sourceDb, const QString &oldCode, QString &newCode,
                           bool isCut) {
    // A move takes the subject only as the cut read it.
    const QHash<QString, QString> cut =
        isCut ? listsupport::CutNames(m_list.m_nClipFormat, m_list.m_strPasteSource)
              : QHash<QString, QString>();
    // No value means that no name is to be compared: the paste is a copy, or no name was
    // remembered for this code. That differs from a remembered name that happens to be empty.
    const std::optional<QString> cutName =
        cut.contains(oldCode) ? std::optional<QString>(cut.value(oldCode)) : std::nullopt;
    QString message;
    if (!PasteSubject(*m_pDatabase, *sourceDb, m_nTableFlag, oldCode, newCode, isCut, message, AppLog(this),
                      AppModules(this), m_strParentName, cutName)) {
        Refuse(message);
        return false;
    }
    Refuse(message); // the subjects below the pasted one that were left out
    return true;
}

// The right is tested here as well, because opening the parent's own row leads to this method and
// IsListCommandAllowed grants Open without the edit right.
void CZwSubtDlg::OnClearParentBalance() {
    if (!m_bEditRight)
        return;
    if (platform::MessageBox(QStringLiteral("科目%1除下级科目的余额外，还存有它自身的期初余额，"
                                            "账簿会把它重复计算。\n\n清除它自身的期初余额吗？")
                                 .arg(m_strCode),
                             QString(), platform::MB_YESNO | platform::MB_ICONQUESTION,
                             this) != platform::IDYES)
        return;
    QString message;
    if (!ClearParentOpeningBalance(*m_pDatabase, m_nTableFlag, m_strCode, message, AppLog(this)))
        Refuse(message);
    // The level is shown again after a refusal too, since the refusal may mean that the stored
    // balance is no longer the one on the screen.
    ShowLevelAsStored();
}

void CZwSubtDlg::OnProperties() {
    QStringList codes;
    if (!m_bEditRight || m_list.GetSelectedKeys(codes) == 0)
        return;
    // The names the list shows: the OK writes only into the subjects it shows.
    QStringList names;
    // Builds the names in step with the codes, so entry i of one belongs to entry i of the other.
    // The parent's own row is not among the listed subjects and takes the parent's name; a code
    // found nowhere gets an empty name, which keeps the two lists the same length.
    for (const QString &code : codes) {
        QString name = code == m_strCode ? m_strParentName : QString();
        for (const CTqData &listed : m_listedSubjects) {
            if (listed.m_texts.value(CZwSubt::KNO) == code)
                name = listed.m_texts.value(CZwSubt::NA);
        }
        names << name;
    }
    CSubjectPropDlg dlg(m_nTableFlag, m_pDatabase, m_strCode, codes, names, this);
    // The dialog's save is heard when the dialog ends.
    const int reads = m_nOutcomeReads;
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return;
    ShowLevelAsStored(reads);
    // Must follow ShowLevelAsStored, which clears the selection. The same subjects are selected
    // again, so the operator can go on with them.
    m_list.SelectItems(codes);
    m_list.setFocus();
}
