/*
 * Lists the sub-ledger units of a central account set and lets the operator add, change, delete,
 * clear or pick them. The list keeps the loaded records in m_rows, one for each list row in the
 * same order, and its commands turn a selected row back into its unit through that order. Adding
 * and changing go through the edit dialog, which hands its field texts to CSubLedgerUnits. After a
 * write the list is filled again from the database and the unit is looked up by number. A pick
 * leaves by OnOK() with the numbers as text, while OnCancel() writes the link rows before closing.
 */
#include "unified/widgets/TgUnitDlg.h"

#include "app/LoginSession.h"
#include "platform/db/Database.h"
#include "platform/message/MessageService.h"
#include "platform/settings/Paths.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/FolderDlg.h"
#include "ui/widgets/ListPopupCommands.h"
#include "ui/widgets/ListRereader.h"
#include "ui/widgets/ListServices.h"
#include "ui/widgets/ListSupport.h"
#include "ui/widgets/WaitBox.h"
#include "unified/IncomeItems.h"
#include "unified/SubLedgerUnits.h"
#include "unified/TgLedgerTools.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

// The column order is shared knowledge: Fill(), the row builder below and the key columns 0 and 2
// given to the rereader all rely on number, path, name, code. Moving a column means changing all
// of them.
CTgUnitListCtrl::CTgUnitListCtrl(CTgUnitDlg *owner, platform::Database *db, int mode, bool bRight,
                                 bool bBalanceRight)
    : CTgListCtrl(owner, db, mode, bRight, bBalanceRight) {
    setObjectName(QStringLiteral("1022"));
    InsertColumns({60, 150, 300, 100}, {QStringLiteral("序号"), QStringLiteral("分户账套的路径"),
                                        QStringLiteral("名称"), QStringLiteral("标识码")});
    // After every write on the units, here or in another window, done or refused: the units as
    // stored, those shown selected kept by number and name.
    auto *rereader = new CListRereader(*this, CSubLedgerUnits::UnitRows(), {0, 2}, [this] { Fill(); });
    // The two lambdas read m_pDb and m_pLog when they are called, not now, so they see the log
    // that CTgUnitDlg sets only after this constructor has returned.
    rereader->SetRowsReader(CListRereader::EachRecordReader<CSysCsRecord>(
        *this, m_rows,
        [this](const QString &number) {
            bool ok = false;
            // toInt() yields 0 for text that is not a number; ok tells that apart from a unit
            // really numbered 0, and such text gives no record instead of a lookup of unit 0.
            const int unit = number.toInt(&ok);
            return ok ? CSubLedgerUnits(*m_pDb, m_pLog).LoadUnit(unit) : std::nullopt;
        },
        [this](const CSysCsRecord &row) {
            return ListRow{{QString::number(row.CsN), row.CsVal, row.CsNa,
                            CSubLedgerUnits(*m_pDb, m_pLog).IdentCode(row.CsN)}};
        },
        &CListRereader::ByNumber));
}

// Both ids inserted here are carried out in OnCommand() of this class, so a further command needs
// an entry here and a branch there.
void CTgUnitListCtrl::CustomizePopup(QMenu *popup) {
    // The list's own commands go before "剪切", which it does not offer.
    listsupport::InsertOwnCommands(
        popup,
        {{ID_CLEAR, QStringLiteral("清空收支表")}, {ID_BALANCES, QStringLiteral("从上年收支表中生成结余数")}},
        ListCmd::Cut, {ListCmd::Cut});
}

// Rebuilds m_rows and the visible rows together, since the other methods use a list row number as
// an index into m_rows. Sorting or filtering one without the other would make a command act on the
// wrong unit.
void CTgUnitListCtrl::Fill() {
    m_rows = CSubLedgerUnits(*m_pDb, m_pLog).LoadUnits();
    const CSubLedgerUnits units(*m_pDb, m_pLog);
    // Cleared only after the units are loaded: if the load throws, the rows on show and m_rows
    // still match.
    clear();
    for (const CSysCsRecord &row : m_rows)
        AppendItem({QString::number(row.CsN), row.CsVal, row.CsNa, units.IdentCode(row.CsN)});
}

// Prefills the new unit from the first selected one, otherwise from the last in the list,
// otherwise with nothing. With units 1, 2 and 3 listed and none selected, the dialog starts from
// the name and path of unit 3.
void CTgUnitListCtrl::OnNewItem() {
    const int first = GetFirstSelectedItem();
    if (first >= 0 && first < m_rows.size())
        m_current = m_rows[first];
    else if (!m_rows.isEmpty())
        m_current = m_rows.constLast();
    else
        m_current.Clear();
    // Goes on offering another unit until the dialog ends with something other than OK. The record
    // of the dialog just confirmed becomes the start of the next, so a series of similar units
    // needs little typing.
    for (;;) {
        CTgUnitEditDlg dlg(m_pDb, m_current, true, m_pLog, m_owner);
        if (platform::RunModalDialog(dlg) != platform::IDOK)
            break;
        Fill();
        SelectNumber(dlg.m_start.CsN);
        m_current = dlg.m_start;
    }
}

// Edits the first selected unit even if several are selected, and does nothing without a
// selection. The dialog works on a copy of the record, so the list may replace m_rows meanwhile.
void CTgUnitListCtrl::OnModifyItem() {
    const int first = GetFirstSelectedItem();
    if (first < 0 || first >= m_rows.size())
        return;
    m_current = m_rows[first];
    CTgUnitEditDlg dlg(m_pDb, m_current, false, m_pLog, m_owner);
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return;
    Fill();
    SelectNumber(dlg.m_start.CsN);
}

void CTgUnitListCtrl::OnOpenItem() {
    if (IsCommandEnabled(ListCmd::Open))
        m_owner->OnOK();
}

// The records are copied out of m_rows before anything is deleted, because Fill() replaces m_rows
// and the row numbers then mean other units.
void CTgUnitListCtrl::OnDeleteItems() {
    const QList<int> rows = listsupport::SelectedRows(this);
    QList<CSysCsRecord> units;
    for (int row : rows)
        if (row < m_rows.size())
            units << m_rows[row];
    CSubLedgerUnits(*m_pDb, m_pLog).DeleteUnits(units);
    Fill();
    // Keeps the view near the deleted place. With rows 2 and 3 of five deleted, counted from 0,
    // three remain and qMin(3, 2) shows row 2, the new last one; if nothing was deleted, row 3 is
    // shown again.
    if (GetItemCount() > 0 && !rows.isEmpty())
        ShowRow(qMin(rows.constLast(), GetItemCount() - 1));
}

// Carries out the two commands added by CustomizePopup() and passes other ids to the base class.
// The whole body runs inside the guard, so a database error thrown by the base class's handling is
// caught here too.
void CTgUnitListCtrl::OnCommand(int id) {
    platform::GuardDbErrors([&] {
        if (id == ID_CLEAR || id == ID_BALANCES) {
            // The state is asked again at execution, so a command that arrives while it is
            // disabled changes nothing.
            if (!IsCommandEnabled(id))
                return;
            if (id == ID_CLEAR) {
                CSubLedgerUnits(*m_pDb, m_pLog).ClearUnits(SelectedListedRows());
                return;
            }
            const QList<int> units = SelectedNumbers();
            QList<int> items;
            // Balances are generated just for the items that IsBalanceItem() accepts. When none
            // does, the operator is told and the generator is not called with an empty list.
            for (const CSysCsRecord &item : CIncomeItems(*m_pDb, nullptr).LoadItems())
                if (CIncomeItems::IsBalanceItem(item.CsVal))
                    items << item.CsN;
            if (items.isEmpty()) {
                platform::ReportError(QStringLiteral("无可供生成的结余项目！"));
                return;
            }
            CTgLedgerTools::ForYearFile(*m_pDb).GenerateOpeningBalances(items, units, *m_pDb);
            return;
        }
        CTqListCtrl::OnCommand(id);
    });
}

// The list gets its two rights here, once; with a null pLogin both expressions are false before
// HasRight() is reached. A change of rights while the dialog is open does not reach the list.
CTgUnitDlg::CTgUnitDlg(platform::Database *db, int mode, const CLoginSession *pLogin, CLogWriter *pLog,
                       QWidget *parent)
    : CPlacementDlg(IDD, parent), m_pDb(db), m_nMode(mode),
      m_list(this, db, mode, pLogin && pLogin->HasRight(QStringLiteral("0404")),
             pLogin && pLogin->HasRight(QStringLiteral("0420"))) {
    m_list.m_pLog = pLog;
    m_pWindows = pLogin ? pLogin->m_pWindowServices : nullptr;
    setWindowTitle(QStringLiteral("设置分户单位账套"));
    auto *box = new QVBoxLayout(this);
    m_editFile = new QLineEdit(this);
    m_editFile->setObjectName(QStringLiteral("1001"));
    m_editFile->setReadOnly(true);
    box->addWidget(m_editFile);
    // m_list is a member that the layout makes a child of the dialog. Members are destroyed before
    // the QWidget base deletes its children, and a destroyed child leaves its parent, so it is not
    // deleted twice.
    box->addWidget(&m_list, 1);
    m_btnOpen = tglist::AddOpenCloseButtons(this, box);
    resize(640, 400);
}

void CTgUnitDlg::OnInitDialog() {
    CPlacementDlg::OnInitDialog();
    m_editFile->setText(m_pDb->GetName());
    m_list.InitList();
    // The first fill has a guard of its own, so that after a failed read the steps below still run
    // on whatever rows there are.
    platform::GuardDbErrors([this] { m_list.Fill(); });
    if (m_list.GetItemCount() > 0)
        m_list.ShowRow(0);
    m_list.setFocus();
}

// Builds the text that the callers take apart again: units 3 and 7 give "3;7", which the upload
// dialog splits at the semicolon, while a mode 1 pick is a single number read with toInt(). When
// opening is not enabled the dialog simply stays.
void CTgUnitDlg::OnOK() {
    if (!m_list.IsCommandEnabled(ListCmd::Open))
        return;
    QStringList numbers;
    for (int unit : m_list.SelectedNumbers())
        numbers << QString::number(unit);
    m_strResult = numbers.join(u';');
    CPlacementDlg::OnOK();
}

// The base call stands outside the guard, so an error caught while writing the rows does not keep
// the dialog open. The wait box lives inside the lambda and is gone before the dialog closes.
void CTgUnitDlg::OnCancel() {
    platform::GuardDbErrors([this] {
        CWaitBox wait;
        CSubLedgerUnits(*m_pDb, m_list.m_pLog).WriteLinkRows(CTgLedgerTools::ForYearFile(*m_pDb), m_pWindows);
    });
    CPlacementDlg::OnCancel();
}

CTgUnitEditDlg::CTgUnitEditDlg(platform::Database *db, const CSysCsRecord &start, bool bAdd, CLogWriter *pLog,
                               QWidget *parent)
    : CPlacementDlg(IDD, parent), m_pDb(db), m_bAdd(bAdd), m_start(start), m_pLog(pLog) {
    auto *form = new QFormLayout(this);
    const auto edit = [this](int id, const QString &pattern, int length) {
        auto *e = new CFilterEdit(this);
        e->setObjectName(QString::number(id));
        e->SetPattern(pattern);
        e->setMaxLength(length);
        return e;
    };
    // Digits only and at most three of them, so a number lies between 0 and 999 and always fits an
    // int.
    m_editNumber = edit(1026, QStringLiteral("STRING 0123456789"), 3);
    m_editName = edit(1028, QStringLiteral("STRING NOT |[]'"), 200);
    // Folder names may hold an apostrophe: they reach the file bound.
    m_editFolder = edit(1027, QStringLiteral("STRING NOT |[]"), 200);
    m_editCode = edit(1029, QStringLiteral("MDBSTRING"), 10);
    m_btnBrowse = new QPushButton(QStringLiteral("浏览..."), this);
    m_btnBrowse->setObjectName(QStringLiteral("1000"));
    // Qt makes a push button in a dialog an auto default one, which Enter would press while it has
    // the focus; browsing should start on a click alone.
    m_btnBrowse->setAutoDefault(false);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(m_editFolder, 1);
    folderRow->addWidget(m_btnBrowse);
    form->addRow(QStringLiteral("序号："), m_editNumber);
    form->addRow(QStringLiteral("名称："), m_editName);
    form->addRow(QStringLiteral("路径："), folderRow);
    form->addRow(QStringLiteral("标识码："), m_editCode);
    tglist::AddConfirmCancelButtons(this, form);
    connect(m_btnBrowse, &QPushButton::clicked, this, [this] { OnBrowse(); });
}

// A new unit takes over name and path from m_start, but number and code stay blank for the
// operator to fill in. For an existing unit the stored code is kept in m_strStartCode as well, so
// that SaveUnit() receives it beside the one typed.
void CTgUnitEditDlg::OnInitDialog() {
    CPlacementDlg::OnInitDialog();
    setWindowTitle(m_bAdd ? QStringLiteral("增加分户账套...") : QStringLiteral("修改分户账套..."));
    if (!m_bAdd) {
        m_strNumber = QString::number(m_start.CsN);
        platform::GuardDbErrors(
            [this] { m_strStartCode = CSubLedgerUnits(*m_pDb, nullptr).IdentCode(m_start.CsN); });
        m_strCode = m_strStartCode;
    }
    m_strName = m_start.CsNa;
    m_strFolder = m_start.CsVal;
    DoDataExchange(false);
    m_editNumber->setFocus();
}

// Moves all four texts at once in either direction and checks nothing; SaveUnit() gets them as
// they are. Only the number is trimmed.
bool CTgUnitEditDlg::DoDataExchange(bool save) {
    if (save) {
        m_strNumber = m_editNumber->text().trimmed();
        m_strName = m_editName->text();
        m_strFolder = m_editFolder->text();
        m_strCode = m_editCode->text();
    } else {
        m_editNumber->setText(m_strNumber);
        m_editName->setText(m_strName);
        m_editFolder->setText(m_strFolder);
        m_editCode->setText(m_strCode);
    }
    return true;
}

// The fields are read first because the closing exchange writes all four back: without that, a
// number or name just typed would be lost on browsing.
void CTgUnitEditDlg::OnBrowse() {
    DoDataExchange(true);
    // Sub-ledger account sets live under the data folder: the chooser starts there.
    CFolderDlg dlg(m_strFolder.isEmpty() ? platform::DataRoot() : m_strFolder, this);
    if (platform::RunModalDialog(dlg) == platform::IDOK) {
        m_strFolder = dlg.GetFolder();
        if (m_strFolder.endsWith(u'\\') || m_strFolder.endsWith(u'/'))
            m_strFolder.chop(1);
    }
    DoDataExchange(false);
    m_editFolder->setFocus();
}

// Works on the member strings and not on the fields, so DoDataExchange(true) has to run before it.
// If an error ends the save, saved is still false and the dialog stays open.
bool CTgUnitEditDlg::CommitData() {
    bool saved = false;
    int focus = 0;
    platform::GuardDbErrors([&] {
        saved =
            CSubLedgerUnits(*m_pDb, m_pLog)
                .SaveUnit(m_bAdd, m_start, m_strStartCode, {m_strNumber, m_strName, m_strFolder, m_strCode},
                          CTgLedgerTools::ForYearFile(*m_pDb), &focus);
    });
    // focus holds the field SaveUnit() named for correction, or still 0 if it named none.
    if (!saved)
        tglist::FocusField(this, focus);
    return saved;
}
