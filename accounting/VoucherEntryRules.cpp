// The editing decisions of the voucher entry grid.
#include "accounting/VoucherEntryRules.h"

#include "accounting/Currencies.h"
#include "accounting/ZwSubt.h"
#include "app/AmountText.h"
#include "app/Money.h"

#include <cmath>

namespace {

// Both bounds on the decimals go to FormatAmount. Commas are stripped afterwards because the
// result is put into a cell that VoucherCellValue later has to read back as a plain number.
QString CellNumberText(double value, int minDecimals, int maxDecimals) {
    return FormatAmount(value, 0, minDecimals, maxDecimals).remove(QLatin1Char(','));
}

// Pads a short row with empty texts first, so the hidden texts behind the displayed columns can be
// written before the row has reached them. The column must not be negative: the loop would not run
// and the index would be out of range.
void SetCell(QStringList &row, int column, const QString &text) {
    while (row.size() <= column)
        row.append(QString());
    row[column] = text;
}

bool IsTextRegion(const QString &region) {
    return region == QLatin1String("TEXT");
}

} // namespace

CVoucherColumns::CVoucherColumns(const QList<int> &codes) : m_codes(codes) {
    // Only the last two digits identify a column, so 114 and 14 name the same one. Find and
    // GeneratedLineCellText reduce their codes in the same way and must stay in step with this.
    for (int &code : m_codes)
        code %= 100;
}

// If two displayed columns reduce to the same code, the first one is found.
int CVoucherColumns::Find(int code) const {
    return int(m_codes.indexOf(code % 100));
}

QString VoucherRateText(double value) {
    return CellNumberText(value, 0, 6);
}

QString VoucherAmountText(double value) {
    return CellNumberText(value, 0, 2);
}

QString VoucherAmountText(const Amount &value) {
    return value.Format(0, 0, 2).remove(QLatin1Char(','));
}

QString VoucherQuantityText(double value, int maxDecimals) {
    return CellNumberText(value, 0, maxDecimals);
}

// Accepts the -1 that Find gives for a column not displayed. A row too short for the column reads
// as an empty text, so callers need no size check.
double VoucherCellValue(const QStringList &row, int column) {
    if (column < 0)
        return 0.0;
    return TextToDouble(row.value(column).trimmed());
}

QString VoucherHeadCellPattern(const QString &noteName) {
    static const QStringList digitNotes{QStringLiteral("制证年"), QStringLiteral("制证月"),
                                        QStringLiteral("制证日"), QStringLiteral("附件数")};
    if (digitNotes.contains(noteName))
        return QStringLiteral("STRING DIGIT");
    return QStringLiteral("STRING NOT |[]'\"");
}

bool CanEditVoucherCell(const CVoucherColumns &cols, const QStringList &row, int column,
                        const QString &region, bool generatorFill,
                        const std::function<bool(const QString &)> &isUnlinked) {
    if (generatorFill)
        return true;
    if (!IsTextRegion(region))
        return true;
    const int code = cols.CodeAt(column);
    // Codes 3 to 9 are closed to typing, among them the subject name, which ApplyVoucherSubject
    // fills.
    if (code >= 3 && code <= 9)
        return false;
    if (code == kSummaryColumn)
        return true;
    // Without a subject column there is no code to test, so in the TEXT region only the summary
    // stays editable.
    const int subject = cols.Find(kSubjectColumn);
    if (subject < 0)
        return false;
    bool hasNumber = false;
    for (int numberCode : {kQuantityColumn, kRateColumn, kDebitColumn, kCreditColumn}) {
        const int at = cols.Find(numberCode);
        const double value = VoucherCellValue(row, at);
        const bool money = numberCode == kDebitColumn || numberCode == kCreditColumn;
        // Each figure is tested at the precision of its own type: 0.004 is zero as a debit, which
        // counts cents, but not as a quantity, which keeps four decimals.
        if (at >= 0 &&
            (money ? !Amount::FromDouble(value).IsZero() : !Quantity::FromDouble(value).IsZero())) {
            hasNumber = true;
            break;
        }
    }
    const QString code2 = row.value(subject).trimmed();
    if (column != subject)
        return isUnlinked(code2);
    // A subject tied to the generator locks its own cell only once the row holds a figure. Until
    // then the code can still be replaced, although the row's other cells are already refused
    // above.
    return !hasNumber || isUnlinked(code2);
}

bool AcceptVoucherSubject(const QString &code, bool generatorFill, int anchorColumn, int currentColumn,
                          int columnCount, const std::function<bool(const QString &)> &isUnlinked) {
    if (generatorFill)
        return true;
    // With 8 columns, anchor 0 and current 7 differ by 7, which is a whole row in either
    // direction. In a grid of one column this holds for every selection of a single cell.
    if (std::abs(anchorColumn - currentColumn) == columnCount - 1)
        return true;
    return isUnlinked(code);
}

QString GeneratorSubjectRefusal(const QString &code) {
    return QStringLiteral("科目%1已用于凭证生成器的数据关联，它的分录由凭证生成器生成，不能手工录入！")
        .arg(code.trimmed());
}

CVoucherSubjectInfo LookupVoucherSubject(const QString &code, platform::Database &db) {
    CVoucherSubjectInfo info;
    // A blank code leaves the count at 0 without asking the database. ApplyVoucherSubject tells
    // this apart from an unknown code by looking at the code text itself.
    if (code.trimmed().isEmpty())
        return info;
    CZwSubt subject(1);
    subject.Text(CZwSubt::KNO) = code.trimmed();
    QStringList codes;
    info.count = subject.GetFullName(&db, info.fullName, codes, info.names);
    // For an unknown subject the kind stays empty, so ShouldFillVoucherRate will not offer a rate
    // for that row.
    if (info.count > 0)
        info.kind = subject.Text(CZwSubt::FZ).trimmed();
    return info;
}

bool ApplyVoucherSubject(const CVoucherColumns &cols, QStringList &row, QString &marks, int subjectColumn,
                         const QString &code, const CVoucherSubjectInfo &info) {
    // Written for a blank or unknown code too, so the kind of the previous subject does not linger
    // in the row.
    SetCell(row, cols.Hidden(kHiddenKind), info.kind);
    const bool warn = info.count != 1 && !code.trimmed().isEmpty();
    // The marks hold one character per displayed column. Short marks are filled up with "0" on the
    // right: "01" becomes "01000" for five columns.
    if (marks.size() < cols.Count())
        marks = marks.leftJustified(cols.Count(), QLatin1Char('0'));
    if (subjectColumn >= 0 && subjectColumn < marks.size())
        marks[subjectColumn] = warn ? QLatin1Char('1') : QLatin1Char('0');
    const int name = cols.Find(kSubjectNameColumn);
    // Just one of the two places receives the name; when the name column is displayed, the hidden
    // text is left as it was.
    SetCell(row, name >= 0 ? name : cols.Hidden(kHiddenFullName), info.fullName);
    return warn;
}

QStringList VoucherSubjectInfoLines(const QString &code, const CVoucherSubjectInfo &info) {
    QStringList lines;
    if (code.isEmpty())
        return lines;
    if (info.count > 0) {
        if (info.count > 1)
            lines << QStringLiteral("科目：") + code + QStringLiteral(" 非最低级！");
        lines << QStringLiteral("代码：") + code << QStringLiteral("名称：") + info.fullName;
        for (int i = 0; i < info.names.size(); ++i)
            lines << QString::number(i + 1).leftJustified(3, QLatin1Char(' ')) + QStringLiteral("级：") +
                         info.names.at(i);
    } else {
        lines << QStringLiteral("科目：") + code + QStringLiteral(" 不存在！");
    }
    return lines;
}

QList<int> ApplyVoucherAmountRules(const CVoucherColumns &cols, QStringList &row, int column,
                                   const QString &text) {
    SetCell(row, column, text);
    const int qCol = cols.Find(kQuantityColumn);
    const int rCol = cols.Find(kRateColumn);
    const int dCol = cols.Find(kDebitColumn);
    const int cCol = cols.Find(kCreditColumn);
    // A figure that is no number yet (a lone "-" or "." as it is typed) takes part in no
    // arithmetic: read as 0 it would empty the amount or the price worked out from it. The save
    // names such a cell until it holds a number.
    bool figures = true;
    for (int at : {qCol, rCol, dCol, cCol}) {
        const QString figure = at >= 0 ? row.value(at).trimmed() : QString();
        figures = figures && (figure.isEmpty() || TextIsNumber(figure));
    }
    const int code = cols.CodeAt(column);
    double q = VoucherCellValue(row, qCol);
    double r = VoucherCellValue(row, rCol);
    double d = VoucherCellValue(row, dCol);
    double c = VoucherCellValue(row, cCol);
    QList<int> written;
    // Rewrites of the edited cell itself reach the row but are left out of the answer, so a caller
    // that needs them must reread that cell.
    const auto write = [&](int at, const QString &value) {
        SetCell(row, at, value);
        if (at != column && !written.contains(at))
            written << at;
    };

    // A negative price is turned positive before anything is worked out from it, and the cell is
    // rewritten to match.
    if (r < 0) {
        r = -r;
        if (rCol >= 0)
            write(rCol, VoucherRateText(r));
    }
    // A line stands on one side only, so a nonzero debit empties the credit. The local value is
    // zeroed as well, because hasCredit below is taken from it. A debit of zero leaves the credit
    // alone.
    if (code == kDebitColumn && !Amount::FromDouble(d).IsZero() && cCol >= 0) {
        c = 0;
        write(cCol, QString());
    }
    if (code == kCreditColumn && !Amount::FromDouble(c).IsZero() && dCol >= 0) {
        d = 0;
        write(dCol, QString());
    }
    const bool hasDebit = !Amount::FromDouble(d).IsZero();
    const bool hasCredit = !Amount::FromDouble(c).IsZero();
    // The price follows amount and quantity; without an amount a price already typed is kept,
    // so that it gives the amount below instead of being lost.
    if (figures && (code == kQuantityColumn || code == kDebitColumn || code == kCreditColumn) && rCol >= 0 &&
        !Quantity::FromDouble(q).IsZero() && (hasDebit || hasCredit)) {
        // Debit 100 with quantity 3 shows 33.333333, while r keeps its full precision for the
        // product below. If amount and quantity have opposite signs the price becomes 0 and its
        // cell empty.
        r = hasDebit ? d / q : c / q;
        if (r < 0)
            r = 0;
        write(rCol, VoucherRateText(r));
    }
    // The amount is quantity × price, rounded once to the cent.
    if (figures && (code == kQuantityColumn || code == kRateColumn) && dCol >= 0 && cCol >= 0)
        write(hasCredit ? cCol : dCol, VoucherAmountText(Amount::ProductOf(r, q)));
    return written;
}

bool ShouldFillVoucherRate(const CVoucherColumns &cols, const QStringList &row, int column,
                           const QString &region, bool readOnly) {
    if (!IsTextRegion(region) || readOnly || cols.CodeAt(column) != kRateColumn)
        return false;
    // Relies on the hidden kind, so ApplyVoucherSubject must have run for the row's current
    // subject first.
    if (row.value(cols.Hidden(kHiddenKind)).trimmed() != QLatin1String("2"))
        return false;
    if (!cols.Has(kSubjectColumn))
        return false;
    return row.value(column).trimmed().isEmpty();
}

QString VoucherRateFillText(const QString &subject, const QString &date, platform::Database &db) {
    const double rate = GetSubjectExchangeRate(date, subject.trimmed(), db, 1);
    // The test is made at the precision of ExchangeRate, so a rate that rounds to zero there
    // counts as no rate.
    if (ExchangeRate::FromDouble(rate).IsZero())
        return QString();
    return VoucherRateText(rate);
}

QString CVoucherTotals::DifferenceText() const {
    if (debit == credit)
        return QString();
    return QStringLiteral("借-贷=") + (debit - credit).Format();
}

QString CVoucherTotals::DebitText() const {
    return debit.Format();
}

QString CVoucherTotals::CreditText() const {
    return credit.Format();
}

CVoucherTotals SumVoucherRows(const CVoucherColumns &cols, const QList<QStringList> &rows, int first,
                              int last) {
    CVoucherTotals totals;
    const int dCol = cols.Find(kDebitColumn);
    const int cCol = cols.Find(kCreditColumn);
    // With three rows, a request for -1 to 9 sums rows 0 to 2. A range that is empty after
    // clamping gives zero totals.
    first = std::max(first, 0);
    last = std::min(last, int(rows.size()) - 1);
    for (int i = first; i <= last; ++i) {
        // A side whose column is not displayed adds zero, since VoucherCellValue takes the -1.
        totals.debit += Amount::FromDouble(VoucherCellValue(rows.at(i), dCol));
        totals.credit += Amount::FromDouble(VoucherCellValue(rows.at(i), cCol));
    }
    return totals;
}

QString VoucherNumberPrintText(const QString &number, int rowCount, int rowsPerPage, int firstRowOfPage) {
    QString suffix;
    if (rowsPerPage > 0) {
        // Rounds up: 11 rows at 5 per page make 3 pages. Rows count from 0, so the page starting
        // at row 5 prints "(2/3)". The check above keeps a page size of zero out of the division.
        const int pages = (rowCount + rowsPerPage - 1) / rowsPerPage;
        if (pages >= 2)
            suffix = QStringLiteral("(%1/%2)").arg(QString::number(firstRowOfPage / rowsPerPage + 1),
                                                   QString::number(pages));
    }
    return QStringLiteral("第") + number + suffix + QStringLiteral("号");
}

QString GeneratedLineCellText(const CVoucherLineRecord &line, int code) {
    switch (code % 100) {
    case kSummaryColumn:
        return line.MRY;
    case kSubjectColumn:
        return line.KNO;
    case kDebitColumn:
        // The sign of F picks the side, so with F at 0 both amount columns stay empty.
        return line.F >= 1 ? VoucherAmountText(line.MY) : QString();
    case kCreditColumn:
        return line.F < 0 ? VoucherAmountText(line.MY) : QString();
    case kQuantityColumn:
        return VoucherQuantityText(line.NU.ToDouble(), 4);
    default:
        return QString();
    }
}
