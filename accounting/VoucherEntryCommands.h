// The commands of the voucher entry view, without a window: which of them are enabled where the
// caret stands, the voucher-number proposal (first free or highest + 1 of the typed class in the
// voucher's month), the review toggle of the shown voucher, the step through the vouchers chosen
// for browsing and the order in which a browsed selection is printed.
//
// Reviewing and cancelling a review here need the same rights as in the voucher list (review
// "0117", cancel "0118"), and the maker of a voucher never reviews it. Nothing here stores a
// voucher number: a proposal only goes into the head cells, and saving checks it again.
#pragma once

#include "accounting/VoucherRecord.h"

#include <QString>
#include <QStringList>
#include <functional>

class CLogWriter;
namespace platform {
class Database;
}

// The command ids of the entry view (message map, context menu and accelerators).
enum VoucherEntryCommandId : int {
    ID_VOUCHER_NUMBER_F2 = 43201,       // F2: a number on the number cell, else the subject picker
    ID_VOUCHER_HIGHEST_NUMBER = 43202,  // Ctrl+F2
    ID_VOUCHER_FIRST_FREE = 43704,      // 查找连续可用凭证号
    ID_VOUCHER_SUBJECTS = 43502,        // 会计科目...
    ID_VOUCHER_TEMPLATE = 43505,        // 分录模板...
    ID_VOUCHER_GENERATOR = 43710,       // 凭证生成器...
    ID_VOUCHER_LEDGER = 43111,          // 查分类账
    ID_VOUCHER_PREVIOUS = 43012,        // Ctrl+PageUp
    ID_VOUCHER_NEXT = 43013,            // Ctrl+PageDown
    ID_VOUCHER_REVIEW = 43701,          // 复核登账
    ID_VOUCHER_CANCEL_REVIEW = 43702,   // 取消复核
    ID_VOUCHER_REVIEW_TOGGLE = 43705,   // F11
    ID_VOUCHER_EXCHANGE = 43706,        // 结转汇兑损益
    ID_VOUCHER_PRINT_MANY = 43711,      // 打印多张凭证
    ID_VOUCHER_PRINT_MANY_FORMS = 43712 // 套打多张凭证
};

// Every command above, in the order of the context menu and then the key-only ones.
QList<int> VoucherEntryCommandIds();

// The name of the head note whose cell holds the voucher number.
inline QString VoucherNumberNote() {
    return QStringLiteral("凭证号");
}

// What the enabling of the commands depends on.
struct CVoucherEntryState {
    bool bTextRegion = true; // the caret is in the grid body (not a head or foot cell)
    QString strNote;         // the note of the current head or foot cell; empty in the body
    bool bReadOnly = false;
    int nBrowsePosition = -1; // 0 or more while the document browses a selection
    bool bGeneratorKeyPending = false;
    QString strOPP; // maker of the shown voucher
    QString strOPN; // its reviewer, empty while unreviewed
    QString strTT;  // its business month
    QString strLY;  // its source mark, "0" made by hand
    QString strOperatorNo;
    QString strClosedMonth; // the closed month as two digits
    QStringList rightsHeld; // the right codes the operator holds (of VoucherEntryRightCodes)

    bool HasRight(const QString &code) const { return rightsHeld.contains(code); }
};

// The right codes the commands test.
QStringList VoucherEntryRightCodes();

// Whether the command is enabled in this state; ids that are not the entry view's: false.
bool IsVoucherEntryCommandEnabled(int id, const CVoucherEntryState &state);

// The refusals of the review toggle when the operator lacks the right.
QString NoReviewRightText();
QString NoCancelReviewRightText();

// The texts shown when a number cannot be proposed.
inline QString NoVoucherNumberText() {
    return QStringLiteral("无法产生凭证号！");
}

// Proposes a number for the voucher whose head cells were read into voucher: its typed number
// is put into the number form, its date checked (TT follows the date), and the number becomes
// the first free one (bHighest false) or the one after the highest (true) of its class in its
// month. Answers the empty text, with voucher.CER and voucher.TT set; or the reason (CER is
// then left as the number form made it). Nothing is written.
QString ProposeVoucherNumber(CVoucherRecord &voucher, bool bHighest, platform::Database &db);

enum class ReviewToggleResult {
    Nothing,   // the document is editable, or the voucher is reviewed by another operator
    Reviewed,  // the voucher is reviewed and posted by the operator
    Cancelled, // the operator's review was taken back
    Refused,   // message tells why; nothing changed
};

// The review toggle (复核登账 / 取消复核, F11) on the shown voucher of a read-only document:
// an unreviewed voucher is reviewed, one the operator reviewed has its review taken back. The
// maker never reviews his own voucher, and each way needs its right (the voucher list's). shown
// is the voucher as the document loaded or last stored it: either way goes through only while it
// is still so stored (another window's or program's review or cancel aside, which the store's
// checks answer), else it is refused saying the voucher was changed or deleted elsewhere. On
// success voucher's OPN and MK and shown follow the stored row, one operation-log row is written,
// and the referring tables of modules follow.
ReviewToggleResult ToggleVoucherReview(CVoucherRecord &voucher, CStoredVoucher &shown, bool bReadOnly,
                                       const QString &operatorNo, const QStringList &rightsHeld,
                                       platform::Database &db, QString &message, CLogWriter &log,
                                       const QList<CTqDataType *> &modules);

// The step through a browsed selection (keys TT_CER, kept in reverse list order): from position
// one entry forward (bPrevious false: position + 1) or back, wrapping around the ends, stepping
// over entries whose voucher is gone. Answers the new position, or -1 when there is no other
// voucher to show (fewer than two entries, or none of the others stored). voucher gets the
// header found.
int FindNeighbourVoucher(const QStringList &selection, int position, bool bPrevious, platform::Database &db,
                         CVoucherRecord *voucher = nullptr);

// Prints a browsed selection: the shown voucher, then each further one reached by step (which
// shows the next voucher and answers its position, -1 when it found none), until the step
// comes back to the voucher it started from. So every chosen voucher still stored is printed
// exactly once (none twice when some were deleted meanwhile) and the view ends where it began.
// Answers the number printed.
int PrintVoucherSequence(int startPosition, int entryCount, const std::function<void()> &printShown,
                         const std::function<int()> &step);

// The parameters of the ledger of a subject: business months 01 to 12 and the code.
QStringList SubjectLedgerParameters(const QString &subject);
