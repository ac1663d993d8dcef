// The voucher entry view's command handler: context-menu items, enabling from the host's state,
// the operator's rights and the closed month, and the commands themselves.
#include "accounting/widgets/VoucherEntryCommands.h"

#include "frame/widgets/TqhsWinApp.h"
#include "platform/message/ActionReport.h"

#include "accounting/EntryTemplates.h"
#include "accounting/ExchangeLines.h"
#include "accounting/GeneratedLines.h"
#include "accounting/widgets/EntryTemplateDlg.h"
#include "accounting/widgets/TemplateVoucherDlg.h"
#include "app/AppCommands.h"
#include "app/FrameworkApp.h"
#include "app/LoginSession.h"
#include "platform/message/MessageService.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/CommandTarget.h"
#include "platform/shell/ModalDialog.h"

namespace {

// Runs the commands of the voucher entry view: numbering, subject picking, templates, generator,
// ledger, browsing, review, exchange transfer and printing. Menu items and shortcut keys arrive at
// Dispatch, either through the handlers set by Install or through Execute, which checks first
// whether the command is enabled. That answer comes from a state gathered anew from the host, the
// login session and the operator's rights. Voucher data is read and changed through the host,
// while the ledger opener and the generator runner are process-wide hooks that must be set before
// their commands can work.
CVoucherEntryCommands::LedgerOpener &Opener() {
    static CVoucherEntryCommands::LedgerOpener opener;
    return opener;
}

// Gives an empty text when the window has no application or nobody is logged in, so callers need
// no check of their own for that.
QString VoucherEntryCommandsOperatorNo(const QObject *window) {
    CFrameworkApp *app = AppOf(window);
    return app && app->GetLoginSession().IsOpen() ? app->GetLoginSession().GetOperatorNo() : QString();
}

// The generated lines of the exchange transfer go to the view that asked for them.
class HostSink : public IGeneratedLinesSink {
public:
    // Holds a reference only, so the sink must not outlive the host; OnExchangeTransfer keeps it
    // on the stack for the length of one call.
    explicit HostSink(IVoucherEntryHost &host) : m_host(host) {}
    void InsertGeneratedLines(const CVoucherLineArray &lines, const QString &bz) override {
        m_host.InsertGeneratedLines(lines, bz);
    }

private:
    IVoucherEntryHost &m_host;
};

} // namespace

// Two items name F2 and two name F11, because what the key does depends on the cell or on the
// review state. CustomizeContextMenu takes F2 off one of them. The closing separator divides these
// items from the ones they are inserted before.
QList<resources::MenuItem> VoucherEntryMenuItems() {
    using resources::MenuItem;
    return {
        MenuItem::Command(ID_VOUCHER_FIRST_FREE, QStringLiteral("查找连续可用凭证号(&Y)\tF2")),
        MenuItem::Command(ID_VOUCHER_HIGHEST_NUMBER, QStringLiteral("查找最大凭证号(&M)\tCtrl+F2")),
        MenuItem::Command(ID_VOUCHER_SUBJECTS, QStringLiteral("会计科目...(&S)\tF2")),
        MenuItem::Command(ID_VOUCHER_TEMPLATE, QStringLiteral("分录模板...")),
        MenuItem::Command(ID_VOUCHER_GENERATOR, QStringLiteral("凭证生成器...")),
        MenuItem::Command(ID_VOUCHER_LEDGER, QStringLiteral("查分类账")),
        MenuItem::Separator(),
        MenuItem::Command(ID_VOUCHER_PREVIOUS, QStringLiteral("上一张凭证\tCtrl+PaUp")),
        MenuItem::Command(ID_VOUCHER_NEXT, QStringLiteral("下一张凭证\tCtrl+PaDn")),
        MenuItem::Separator(),
        MenuItem::Command(ID_VOUCHER_REVIEW, QStringLiteral("复核登账\tF11")),
        MenuItem::Command(ID_VOUCHER_CANCEL_REVIEW, QStringLiteral("取消复核\tF11")),
        MenuItem::Separator(),
        MenuItem::Command(ID_VOUCHER_EXCHANGE, QStringLiteral("结转汇兑损益")),
        MenuItem::Separator(),
        MenuItem::Command(ID_VOUCHER_PRINT_MANY, QStringLiteral("打印多张凭证")),
        MenuItem::Command(ID_VOUCHER_PRINT_MANY_FORMS, QStringLiteral("套打多张凭证")),
        MenuItem::Separator(),
    };
}

// F2 and F11 have ids of their own that are not in the menu: the choice between the two meanings
// is made when the key is pressed, in OnF2 and OnReviewToggle.
QList<resources::Accelerator> VoucherEntryAccelerators() {
    return {
        {QKeySequence(Qt::Key_F2), ID_VOUCHER_NUMBER_F2},
        {QKeySequence(Qt::CTRL | Qt::Key_F2), ID_VOUCHER_HIGHEST_NUMBER},
        {QKeySequence(Qt::Key_F11), ID_VOUCHER_REVIEW_TOGGLE},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), ID_VOUCHER_PREVIOUS},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), ID_VOUCHER_NEXT},
    };
}

void AddVoucherEntryAccelerators() {
    resources::ResourceRegistry &registry = resources::ResourceRegistry::Instance();
    QList<resources::Accelerator> table = registry.Accelerators(309);
    // A key already bound in the table keeps its command, and the voucher command for it is left
    // out. Keys are compared, not command ids, so one key does not end up with two meanings.
    for (const resources::Accelerator &key : VoucherEntryAccelerators()) {
        bool present = false;
        for (const resources::Accelerator &k : table)
            present = present || k.key == key.key;
        if (!present)
            table << key;
    }
    registry.AddAccelerators(309, table);
}

CVoucherEntryCommands::CVoucherEntryCommands(IVoucherEntryHost &host) : m_host(host) {}

void CVoucherEntryCommands::SetLedgerOpener(LedgerOpener opener) {
    Opener() = std::move(opener);
}

bool CVoucherEntryCommands::HasLedgerOpener() {
    return bool(Opener());
}

// Does nothing without an opener. The menu command goes through OnLedger instead, which tells the
// operator that the function is not available.
void CVoucherEntryCommands::OpenLedger(QWidget *window, const QStringList &parameters) {
    if (Opener())
        Opener()(window, parameters);
}

void CVoucherEntryCommands::Install(platform::CommandTarget &target) {
    // The handlers capture this object, so it must live as long as the target may call them. They
    // go straight to Dispatch, which does not check the enabling; that is left to the update
    // handler and to the checks inside the commands.
    for (int id : VoucherEntryCommandIds()) {
        target.OnCommand(id, [this, id] { Dispatch(id); });
        target.OnUpdateCommand(id, [this, id](platform::CmdUI &ui) { ui.Enable(IsCommandEnabled(id)); });
    }
}

void CVoucherEntryCommands::CustomizeContextMenu(resources::MenuItem &popup) {
    QList<resources::MenuItem> &items = popup.children;
    // The items go in before Cut, or at the end of a menu that has no Cut. Counting the position
    // up with each insertion keeps them in their listed order.
    qsizetype at = items.size();
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).id == platform::ID_EDIT_CUT) {
            at = i;
            break;
        }
    }
    // F2 is named beside the one command it runs here: the first free number on the number
    // cell, the chart of accounts anywhere else.
    const int notF2 = IsCommandEnabled(ID_VOUCHER_FIRST_FREE) ? ID_VOUCHER_SUBJECTS : ID_VOUCHER_FIRST_FREE;
    // The loop works on copies, so cutting the key name leaves no trace in the next menu. The
    // three characters removed are the tab, F and 2. On the number cell of an editable voucher the
    // subject item loses them; elsewhere the first-free item does.
    for (resources::MenuItem item : VoucherEntryMenuItems()) {
        if (item.id == notF2 && item.text.endsWith(QLatin1String("\tF2")))
            item.text.chop(3);
        items.insert(at++, item);
    }
}

bool CVoucherEntryCommands::Handles(int id) const {
    return VoucherEntryCommandIds().contains(id);
}

// Gathered afresh for each question, so a moved caret, a review or a new login counts at once. The
// note name is left empty in the text region, and the closed month stays empty without an open
// session.
CVoucherEntryState CVoucherEntryCommands::CurrentState() {
    CVoucherEntryState s;
    s.bTextRegion = m_host.IsTextRegion();
    s.strNote = s.bTextRegion ? QString() : m_host.CurrentNoteName();
    s.bReadOnly = m_host.IsReadOnly();
    s.nBrowsePosition = m_host.BrowsePosition();
    s.bGeneratorKeyPending = m_host.IsGeneratorKeyPending();
    const CVoucherRecord v = m_host.CurrentVoucher();
    s.strOPP = v.OPP;
    s.strOPN = v.OPN;
    s.strTT = v.TT;
    s.strLY = v.LY;
    s.strOperatorNo = VoucherEntryCommandsOperatorNo(m_host.DialogParent());
    if (CFrameworkApp *app = AppOf(m_host.DialogParent()); app && app->GetLoginSession().IsOpen())
        s.strClosedMonth = app->GetLoginSession().GetClosedMonthText();
    for (const QString &code : VoucherEntryRightCodes())
        if (HasRight(m_host.DialogParent(), code))
            s.rightsHeld << code;
    return s;
}

bool CVoucherEntryCommands::IsCommandEnabled(int id) {
    return IsVoucherEntryCommandEnabled(id, CurrentState());
}

// The guarded way in: a false result means that the id is not a voucher command or is disabled
// now, and that nothing was run.
bool CVoucherEntryCommands::Execute(int id) {
    if (!Handles(id) || !IsCommandEnabled(id))
        return false;
    Dispatch(id);
    return true;
}

void CVoucherEntryCommands::Dispatch(int id) {
    switch (id) {
    case ID_VOUCHER_FIRST_FREE:
        GenerateVoucherNumber(false);
        break;
    case ID_VOUCHER_HIGHEST_NUMBER:
        GenerateVoucherNumber(true);
        break;
    case ID_VOUCHER_NUMBER_F2:
        OnF2();
        break;
    case ID_VOUCHER_SUBJECTS:
        m_host.RunSubjectPicker();
        break;
    case ID_VOUCHER_TEMPLATE:
        OnEntryTemplate();
        break;
    case ID_VOUCHER_GENERATOR:
        OnVoucherGenerator();
        break;
    case ID_VOUCHER_LEDGER:
        OnLedger();
        break;
    case ID_VOUCHER_PREVIOUS:
        OnNeighbourVoucher(false);
        break;
    case ID_VOUCHER_NEXT:
        OnNeighbourVoucher(true);
        break;
    // The three ids share one handler because the direction follows from the voucher's review
    // state and not from the item chosen.
    case ID_VOUCHER_REVIEW:
    case ID_VOUCHER_CANCEL_REVIEW:
    case ID_VOUCHER_REVIEW_TOGGLE:
        OnReviewToggle();
        break;
    case ID_VOUCHER_EXCHANGE:
        OnExchangeTransfer();
        break;
    case ID_VOUCHER_PRINT_MANY:
        PrintVoucherList(false);
        break;
    case ID_VOUCHER_PRINT_MANY_FORMS:
        PrintVoucherList(true);
        break;
    default:
        break;
    }
}

void CVoucherEntryCommands::GenerateVoucherNumber(bool bHighest) {
    // F2 and the installed handlers can get here without an enabling check, so a read-only voucher
    // is turned away once more.
    if (m_host.IsReadOnly())
        return;
    // The number is proposed on a copy read from the cells, so what has been typed but not saved
    // counts. The grid is touched only when a number was found.
    CVoucherRecord voucher = m_host.ReadVoucherFromCells();
    const QString error = ProposeVoucherNumber(voucher, bHighest, m_host.YearDatabase());
    if (error.isEmpty()) {
        m_host.ApplyProposedNumber(voucher);
        return;
    }
    // A failure is written to the information box as well as shown, so the reason can still be
    // read after the message is closed.
    m_host.AddInfo(error);
    m_host.AddInfo(NoVoucherNumberText());
    platform::ShowMessage(error + QStringLiteral("\n") + NoVoucherNumberText());
}

void CVoucherEntryCommands::OnF2() {
    // On the number cell of an editable voucher F2 proposes the first free number; anywhere else
    // (a read-only voucher's number cell too) it opens the chart of accounts.
    if (IsCommandEnabled(ID_VOUCHER_FIRST_FREE))
        GenerateVoucherNumber(false);
    else
        m_host.RunSubjectPicker();
}

void CVoucherEntryCommands::OnReviewToggle() {
    CFrameworkApp *app = AppOf(m_host.DialogParent());
    const QString operatorNo = VoucherEntryCommandsOperatorNo(m_host.DialogParent());
    CVoucherRecord voucher = m_host.CurrentVoucher();
    const CVoucherEntryState state = CurrentState();
    QString message;
    // The toggle gets both the voucher as shown and the voucher as stored, together with the
    // rights the enabling is based on. It answers with what it did, and the view is changed only
    // for Reviewed and Cancelled.
    const ReviewToggleResult result =
        ToggleVoucherReview(voucher, m_host.StoredVoucher(), m_host.IsReadOnly(), operatorNo,
                            state.rightsHeld, m_host.YearDatabase(), message, AppLog(m_host.DialogParent()),
                            app ? app->GetDataTypes() : QList<CTqDataType *>());
    switch (result) {
    case ReviewToggleResult::Reviewed: {
        // The reviewer is shown as name and number: an operator named X with number 05 appears as
        // X(05).
        const QString name = app ? app->GetLoginSession().GetOperatorName() : QString();
        m_host.ApplyReviewState(voucher.OPN, voucher.MK,
                                name + QLatin1Char('(') + operatorNo + QLatin1Char(')'));
        platform::ReportAction(QStringLiteral("凭证") + voucher.TT + QLatin1Char('_') + voucher.CER +
                               QStringLiteral("已复核"));
        break;
    }
    case ReviewToggleResult::Cancelled:
        // Cancelling clears the reviewer's number and text in the view, while the mark is taken
        // from the voucher as the toggle left it.
        m_host.ApplyReviewState(QString(), voucher.MK, QString());
        platform::ReportAction(QStringLiteral("凭证") + voucher.TT + QLatin1Char('_') + voucher.CER +
                               QStringLiteral("已取消复核"));
        break;
    case ReviewToggleResult::Refused:
        platform::ShowMessage(message);
        break;
    case ReviewToggleResult::Nothing:
        break;
    }
}

void CVoucherEntryCommands::OnNeighbourVoucher(bool bNext) {
    // The selection is kept in reverse list order: the next row of the voucher list is the
    // previous entry.
    const int before = m_host.BrowsePosition();
    if (!m_host.ShowNeighbourVoucher(bNext))
        return;
    // Going to the next voucher lowers the position. With five vouchers at positions 0 to 4, a
    // step from 2 to 1 is an ordinary one, and a step from 0 to 4 has wrapped to the first
    // voucher. With a single voucher the position does not change and nothing is reported.
    const int after = m_host.BrowsePosition();
    if (bNext && after > before)
        platform::ReportAction(QStringLiteral("已过最后一张凭证，回到第一张"));
    else if (!bNext && after < before)
        platform::ReportAction(QStringLiteral("已过第一张凭证，回到最后一张"));
}

void CVoucherEntryCommands::PrintVoucherList(bool bOnForms) {
    // A negative position means that the voucher was not opened from a list selection, so there is
    // no sequence to print.
    const int start = m_host.BrowsePosition();
    if (start < 0)
        return;
    m_host.SetDirectPrint(true);
    // The destructor switches direct printing off however the function is left, an exception
    // included. Otherwise later single prints would stay in direct mode.
    struct DirectPrintOff {
        IVoucherEntryHost &host;
        ~DirectPrintOff() { host.SetDirectPrint(false); }
    } off{m_host};
    // The second function moves the view on and gives the new position, or -1 when there is no
    // neighbour to show. Printing works on the voucher the view shows, so each step must be
    // finished before the next print.
    PrintVoucherSequence(
        start, m_host.SelectionCount(), [&] { m_host.PrintShownVoucher(bOnForms); },
        [&] { return m_host.ShowNeighbourVoucher(true) ? m_host.BrowsePosition() : -1; });
}

void CVoucherEntryCommands::OnLedger() {
    if (!Opener()) {
        platform::ShowMessage(FunctionNotAvailableText());
        return;
    }
    // The subject is that of the current row. A row without one gets a line in the information box
    // and the ledger stays closed.
    const QString subject = m_host.CurrentRowSubject();
    if (subject.isEmpty()) {
        m_host.AddInfo(QStringLiteral("当前行没有会计科目！"));
        return;
    }
    Opener()(m_host.DialogParent(), SubjectLedgerParameters(subject));
}

void CVoucherEntryCommands::OnEntryTemplate() {
    if (!m_host.IsTextRegion() || m_host.IsReadOnly())
        return;
    platform::Database &db = m_host.YearDatabase();
    CEntryTemplateDlg choose(db, 1, m_host.DialogParent());
    if (platform::RunModalDialog(choose) != platform::IDOK || choose.m_strChosen.isEmpty())
        return;
    // The chosen template is read again by its key; an empty result means it could not be found,
    // and the command ends without a message.
    CEntryTemplateRecord rec;
    if (GetEntryTemplate(rec, choose.m_strChosen, db).isEmpty())
        return;
    const CVoucherRecord voucher = m_host.ReadVoucherFromCells();
    QString tt;
    // The date is checked before it is cut up for the dialog below, which takes year, month and
    // day as numbers: 20240315 becomes 2024, 3 and 15.
    const QString dateError = CheckVoucherDate(voucher.T, db, tt);
    if (!dateError.isEmpty()) {
        platform::ShowMessage(dateError);
        return;
    }
    CTemplateVoucherDlg dlg(choose.m_strChosen, voucher.T.left(4).toInt(), voucher.T.mid(4, 2).toInt(),
                            voucher.T.mid(6, 2).toInt(), db, m_host.DialogParent());
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return;
    // The host is touched here for the first time, so cancelling either dialog leaves the voucher
    // as it was.
    m_host.InsertGeneratedLines(dlg.ResultLines(), QString::number(dlg.Template().bz));
}

void CVoucherEntryCommands::OnExchangeTransfer() {
    // The transfer uses the date as it stands in the cells, saved or not. Its lines come back
    // through the sink into this voucher while the call runs.
    const CVoucherRecord voucher = m_host.ReadVoucherFromCells();
    HostSink sink(m_host);
    TransferExchangeGainsAndLosses(voucher.T, m_host.YearDatabase(),
                                   VoucherEntryCommandsOperatorNo(m_host.DialogParent()),
                                   AppLog(m_host.DialogParent()), &sink);
}

// A function-local static is built on first use, so a runner may be registered at any moment of
// the start-up.
static CVoucherEntryCommands::GeneratorRunner &GeneratorRunnerSlot() {
    static CVoucherEntryCommands::GeneratorRunner runner;
    return runner;
}

void CVoucherEntryCommands::SetGeneratorRunner(GeneratorRunner runner) {
    GeneratorRunnerSlot() = std::move(runner);
}

void CVoucherEntryCommands::OnVoucherGenerator() {
    // A missing runner is announced before the voucher is looked at, so the operator learns of it
    // even on a read-only voucher.
    if (!GeneratorRunnerSlot()) {
        platform::ShowMessage(FunctionNotAvailableText());
        return;
    }
    if (!m_host.IsTextRegion() || m_host.IsReadOnly())
        return;
    int generator = -1;
    QString sources, sourcesRead;
    CVoucherLineArray lines;
    if (!GeneratorRunnerSlot()(m_host.YearDatabase(), m_host.DialogParent(), generator, sources, sourcesRead,
                               lines))
        return;
    // The lines are handed over even when there are none; an empty result then ends the command
    // without the finishing message.
    m_host.PutGeneratedLines(generator, sources, sourcesRead, lines);
    if (lines.isEmpty())
        return;
    // The finished build names the voucher its lines went into as the save will store it: in the
    // business month of the date on the head (which may have been moved since the voucher was
    // opened) under the number on the head. A date that names no month of the year names none.
    // When another voucher of that month already has the number, the save would be refused: the
    // message says so, and that a free number must be given first.
    const CVoucherRecord voucher = m_host.ReadVoucherFromCells();
    QString tt;
    // The error text is not used here, since the lines are already in the grid; only the month in
    // tt matters, and it decides whether the message names a voucher.
    CheckVoucherDate(voucher.T, m_host.YearDatabase(), tt);
    const QString cer = voucher.CER.trimmed();
    QString finished = QStringLiteral("凭证生成完毕");
    // With month 03 and number 15 the message names 03_15, either as the voucher filled or as a
    // number already taken. Without a number it names the month alone, and without a month it says
    // just that the build is finished.
    if (!tt.isEmpty() && !cer.isEmpty() && m_host.IsNumberTaken(tt, cer))
        finished += QStringLiteral("：凭证号") + tt + QLatin1Char('_') + cer +
                    QStringLiteral("已被其他凭证占用，存盘前请改用未用的凭证号");
    else if (!tt.isEmpty()) {
        finished += QStringLiteral("：凭证") + tt;
        if (!cer.isEmpty())
            finished += QLatin1Char('_') + cer;
    }
    platform::ReportAction(finished);
}
