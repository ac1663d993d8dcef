// The command handler of the voucher entry view: the view installs it in its message map, lets it
// add the voucher commands to its context menu and asks it whether they are enabled. It reaches
// the view and its document only through IVoucherEntryHost, so the rules and the dialogs it runs
// do not depend on the grid view classes.
//
// What the view does to use it:
//   - construct it with itself as host and call Install(*this) in its constructor (command and
//     update handlers of every id of VoucherEntryCommandIds());
//   - in its context-menu hook (OnContextMenuBuilt) call CustomizeContextMenu(menu);
//   - in IsCommandEnabled(id): Handles(id) ? IsCommandEnabled(id) : the base's answer;
//   - make sure the frame's accelerators hold VoucherEntryAccelerators() (AddVoucherEntryAccelerators
//     adds them to the accounting module's table 309).
#pragma once

#include "accounting/VoucherEntryCommands.h"
#include "platform/shell/ResourceRegistry.h"

#include <QList>
#include <QString>
#include <functional>

class QWidget;
namespace platform {
class CommandTarget;
class Database;
} // namespace platform

// What the commands need of the entry view and its voucher document.
class IVoucherEntryHost {
public:
    virtual ~IVoucherEntryHost() = default;

    virtual platform::Database &YearDatabase() = 0;
    virtual QWidget *DialogParent() = 0;

    // Where the caret is: the grid body (TEXT), or a head or foot cell of a note.
    virtual bool IsTextRegion() = 0;
    virtual QString CurrentNoteName() = 0;
    // The subject code of the current body row; empty when there is none.
    virtual QString CurrentRowSubject() = 0;

    // The document's read-only rule, refreshed.
    virtual bool IsReadOnly() = 0;
    // The document's current voucher with its head cells read back first (the voucher number,
    // date and attachments as typed).
    virtual CVoucherRecord ReadVoucherFromCells() = 0;
    // The document's current voucher as it stands (no cells read).
    virtual CVoucherRecord CurrentVoucher() = 0;
    // The voucher as the document loaded or last stored it (header and lines read from the
    // store): what a review from the window may post; a review done puts the voucher as then
    // stored into it.
    virtual CStoredVoucher &StoredVoucher() = 0;
    // True when month tt holds voucher cer and it is not the one the document stores: a save
    // under that number would be refused.
    virtual bool IsNumberTaken(const QString &tt, const QString &cer) = 0;
    // Takes the proposed number: into the voucher, the head cells and the current cell (as after
    // a pick), and sets the edited mark.
    virtual void ApplyProposedNumber(const CVoucherRecord &voucher) = 0;
    // The stored review state changed: OPN and MK of the current and saved header, the reviewer
    // text, and a repaint.
    virtual void ApplyReviewState(const QString &opn, const QString &mk, const QString &reviewerText) = 0;

    virtual bool IsGeneratorKeyPending() = 0;
    virtual int BrowsePosition() = 0;
    virtual int SelectionCount() = 0;
    // Shows the next (bPrevious false) or previous voucher of the selection and lays the view out
    // again; false when there is no other voucher to show.
    virtual bool ShowNeighbourVoucher(bool bPrevious) = 0;

    // Printing the shown voucher without a print dialog while direct printing is on; bOnForms
    // prints onto pre-printed forms.
    virtual void SetDirectPrint(bool on) = 0;
    virtual void PrintShownVoucher(bool bOnForms) = 0;

    // The chart of accounts as the subject picker or for maintenance (command 43502).
    virtual void RunSubjectPicker() = 0;
    // Inserts ready-made lines at the current row; bz the entry template's flag ("" none).
    virtual void InsertGeneratedLines(const CVoucherLineArray &lines, const QString &bz) = 0;
    // Puts the generator's lines in at the current row (subjects bound to the generator
    // included) and keeps its number, the documents the next save links the voucher to and what
    // the generator read of them.
    virtual void PutGeneratedLines(int generator, const QString &sources, const QString &sourcesRead,
                                   const CVoucherLineArray &lines) = 0;
    // The information list of the main frame.
    virtual void AddInfo(const QString &text) = 0;
};

class CVoucherEntryCommands {
public:
    explicit CVoucherEntryCommands(IVoucherEntryHost &host);

    // Handlers and update handlers of every command of the entry view.
    void Install(platform::CommandTarget &target);
    // Inserts the voucher items before 剪切 (57635), or at the end when the popup has none.
    void CustomizeContextMenu(resources::MenuItem &popup);
    bool Handles(int id) const;
    bool IsCommandEnabled(int id);
    // Runs the command when it is enabled; true when it ran.
    bool Execute(int id);

    // The enabling state as it stands now (host, login and rights).
    CVoucherEntryState CurrentState();

    // The ledger of a subject; none: 查分类账 says that this version has no books. The program
    // installs one once the account books can be opened with parameters. The window asking is
    // handed on: the books open in its application.
    using LedgerOpener = std::function<void(QWidget *window, const QStringList &parameters)>;
    static void SetLedgerOpener(LedgerOpener opener);
    // Whether an opener is installed, and opening a ledger through it (other views jump too).
    static bool HasLedgerOpener();
    static void OpenLedger(QWidget *window, const QStringList &parameters);

    // The voucher generator (43710): builds lines for the voucher being edited from the documents
    // of its related file. True with the lines, the generator's number, the documents they
    // came from (which the voucher's save links) and what it read of them (which the save
    // compares); false when it ended without lines (it said why). None: the command says that
    // this version has no generator.
    using GeneratorRunner =
        std::function<bool(platform::Database &yearDb, QWidget *parent, int &generator, QString &sources,
                           QString &sourcesRead, CVoucherLineArray &lines)>;
    static void SetGeneratorRunner(GeneratorRunner runner);

    // The commands.
    void GenerateVoucherNumber(bool bHighest); // 43704, 43202, F2 on the number cell
    void OnF2();                               // 43201
    void OnReviewToggle();                     // 43701, 43702, 43705
    void OnNeighbourVoucher(bool bNext);       // 43013 (true), 43012
    void PrintVoucherList(bool bOnForms);      // 43711, 43712
    void OnLedger();                           // 43111
    void OnEntryTemplate();                    // 43505
    void OnExchangeTransfer();                 // 43706
    void OnVoucherGenerator();                 // 43710

private:
    void Dispatch(int id);
    IVoucherEntryHost &m_host;
};

// The context-menu items of the entry view, in their order (separators as id 0).
QList<resources::MenuItem> VoucherEntryMenuItems();
// The keys of the entry view's commands.
QList<resources::Accelerator> VoucherEntryAccelerators();
// Adds the keys to the accounting module's accelerator table (309), once.
void AddVoucherEntryAccelerators();
