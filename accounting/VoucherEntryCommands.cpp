// The voucher entry view's commands without a window: enabling, number proposal, review toggle,
// browsing and the printing order of a browsed selection.
#include "accounting/VoucherEntryCommands.h"

#include "accounting/GeneratedLines.h"
#include "accounting/VoucherClasses.h"
#include "app/LogWriter.h"

#include <QSet>

namespace {

const QString kRightLedger = QStringLiteral("0101");
const QString kRightReview = QStringLiteral("0117");
const QString kRightCancelReview = QStringLiteral("0118");
const QString kRightUseTemplate = QStringLiteral("0121");
const QString kRightEditTemplate = QStringLiteral("0122");
const QString kRightExchange = QStringLiteral("0124");
const QString kRightGenerator = QStringLiteral("0125");

bool CanReview(const CVoucherEntryState &s) {
    return s.bReadOnly && s.strOPN.isEmpty() && s.strOPP != s.strOperatorNo && s.HasRight(kRightReview);
}

bool CanCancelReview(const CVoucherEntryState &s) {
    return s.bReadOnly && !s.strOperatorNo.isEmpty() && s.strOPN == s.strOperatorNo &&
           s.strClosedMonth < s.strTT && s.HasRight(kRightCancelReview);
}

QString VoucherKey(const CVoucherRecord &v) {
    return v.TT + QLatin1Char('_') + v.CER;
}

} // namespace

QList<int> VoucherEntryCommandIds() {
    return {ID_VOUCHER_FIRST_FREE,       ID_VOUCHER_HIGHEST_NUMBER, ID_VOUCHER_SUBJECTS,
            ID_VOUCHER_TEMPLATE,         ID_VOUCHER_GENERATOR,      ID_VOUCHER_LEDGER,
            ID_VOUCHER_PREVIOUS,         ID_VOUCHER_NEXT,           ID_VOUCHER_REVIEW,
            ID_VOUCHER_CANCEL_REVIEW,    ID_VOUCHER_EXCHANGE,       ID_VOUCHER_PRINT_MANY,
            ID_VOUCHER_PRINT_MANY_FORMS, ID_VOUCHER_NUMBER_F2,      ID_VOUCHER_REVIEW_TOGGLE};
}

QStringList VoucherEntryRightCodes() {
    return {kRightLedger,       kRightReview,   kRightCancelReview, kRightUseTemplate,
            kRightEditTemplate, kRightExchange, kRightGenerator};
}

bool IsVoucherEntryCommandEnabled(int id, const CVoucherEntryState &s) {
    switch (id) {
    case ID_VOUCHER_FIRST_FREE:
    case ID_VOUCHER_HIGHEST_NUMBER:
        return !s.bReadOnly && !s.bTextRegion && s.strNote == VoucherNumberNote();
    case ID_VOUCHER_NUMBER_F2:
    case ID_VOUCHER_SUBJECTS:
        return true;
    case ID_VOUCHER_TEMPLATE:
        return s.HasRight(kRightUseTemplate) || s.HasRight(kRightEditTemplate);
    case ID_VOUCHER_GENERATOR:
        return s.bTextRegion && !s.bGeneratorKeyPending && s.HasRight(kRightGenerator) && !s.bReadOnly &&
               s.strLY == u"0";
    case ID_VOUCHER_LEDGER:
        return s.bTextRegion && s.HasRight(kRightLedger);
    case ID_VOUCHER_PREVIOUS:
    case ID_VOUCHER_NEXT:
    case ID_VOUCHER_PRINT_MANY:
    case ID_VOUCHER_PRINT_MANY_FORMS:
        return s.nBrowsePosition >= 0;
    case ID_VOUCHER_REVIEW:
        return CanReview(s);
    case ID_VOUCHER_CANCEL_REVIEW:
        return CanCancelReview(s);
    case ID_VOUCHER_REVIEW_TOGGLE:
        // F11 is the two menu items under one key: enabled exactly when one of them is.
        return CanReview(s) || CanCancelReview(s);
    case ID_VOUCHER_EXCHANGE:
        return s.bTextRegion && s.HasRight(kRightExchange) && !s.bReadOnly;
    default:
        return false;
    }
}

QString NoReviewRightText() {
    return QStringLiteral("您无凭证复核登账权！");
}

QString NoCancelReviewRightText() {
    return QStringLiteral("您无取消凭证复核权！");
}

QString ProposeVoucherNumber(CVoucherRecord &voucher, bool bHighest, platform::Database &db) {
    QString number = voucher.CER;
    QString error = NormalizeVoucherNumber(number, db);
    voucher.CER = number;
    if (error.isEmpty()) {
        QString tt;
        error = CheckVoucherDate(voucher.T, db, tt);
        if (!tt.isEmpty())
            voucher.TT = tt;
    }
    if (!error.isEmpty())
        return error;
    const QString letters = FindVoucherClassOfNumber(voucher.CER, db);
    const QString proposed = bHighest ? CVoucherRecord::NextNumber(letters, voucher.TT, db)
                                      : CVoucherRecord::FirstFreeNumber(letters, voucher.TT, db);
    // Every number of the class is taken in the month: say so rather than wrap around to a
    // number that is in use.
    if (proposed.isEmpty())
        return QStringLiteral("凭证号超出范围！");
    voucher.CER = proposed;
    return QString();
}

ReviewToggleResult ToggleVoucherReview(CVoucherRecord &voucher, CStoredVoucher &shown, bool bReadOnly,
                                       const QString &operatorNo, const QStringList &rightsHeld,
                                       platform::Database &db, QString &message, CLogWriter &log,
                                       const QList<CTqDataType *> &modules) {
    message.clear();
    // An editable document is the operator's own unreviewed voucher (or a new one): nothing to
    // review.
    if (!bReadOnly)
        return ReviewToggleResult::Nothing;
    if (voucher.OPN.isEmpty()) {
        if (!rightsHeld.contains(kRightReview)) {
            message = NoReviewRightText();
            return ReviewToggleResult::Refused;
        }
        // The store refuses the maker ("操作员与复核员相同，不能复核！") and every voucher that
        // cannot be posted, with its reason, and one that is no longer stored as the window shows
        // it: what is posted is what the reviewer saw.
        if (!CVoucherRecord::Review(message, voucher.TT, voucher.CER, shown, db, operatorNo, modules))
            return ReviewToggleResult::Refused;
        voucher.OPN = operatorNo;
        voucher.MK = QStringLiteral("4");
        log.Write(1, 5, QStringLiteral("复核：") + VoucherKey(voucher));
        return ReviewToggleResult::Reviewed;
    }
    if (voucher.OPN != operatorNo)
        return ReviewToggleResult::Nothing;
    if (!rightsHeld.contains(kRightCancelReview)) {
        message = NoCancelReviewRightText();
        return ReviewToggleResult::Refused;
    }
    // The store refuses a voucher of a closed month, and one no longer stored as shown.
    if (!CVoucherRecord::CancelReview(message, voucher.TT, voucher.CER, shown, db, operatorNo, modules))
        return ReviewToggleResult::Refused;
    voucher.OPN.clear();
    voucher.MK = QStringLiteral("0");
    log.Write(1, 5, QStringLiteral("取消复核：") + VoucherKey(voucher));
    return ReviewToggleResult::Cancelled;
}

int FindNeighbourVoucher(const QStringList &selection, int position, bool bPrevious, platform::Database &db,
                         CVoucherRecord *voucher) {
    const int n = int(selection.size());
    if (n < 2 || position < 0 || position >= n)
        return -1;
    int at = position;
    for (int tries = 0; tries < n - 1; ++tries) {
        at = (at + (bPrevious ? n - 1 : 1)) % n;
        const QString &entry = selection.at(at);
        CVoucherRecord found;
        if (CVoucherRecord::Load(entry.left(2), entry.mid(3, 4), found, db)) {
            if (voucher)
                *voucher = found;
            return at;
        }
    }
    return -1;
}

int PrintVoucherSequence(int startPosition, int entryCount, const std::function<void()> &printShown,
                         const std::function<int()> &step) {
    printShown();
    int printed = 1;
    QSet<int> seen{startPosition};
    for (int i = 0; i < entryCount; ++i) {
        const int at = step();
        // Back at the start (or at a voucher printed already, when the one shown first was
        // deleted meanwhile): every stored voucher of the selection is printed.
        if (at < 0 || seen.contains(at))
            break;
        seen.insert(at);
        printShown();
        ++printed;
    }
    return printed;
}

QStringList SubjectLedgerParameters(const QString &subject) {
    return {QStringLiteral("01"), QStringLiteral("12"), subject};
}
