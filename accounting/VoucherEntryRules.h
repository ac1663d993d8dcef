// The editing decisions of the voucher entry grid, free of any window: which cells may be
// edited, what a committed subject fills in (name, kind, mark), how quantity, price and the
// two amounts follow one another, when and with what the exchange rate is filled, the totals
// line, the printed voucher number and the cell texts of ready-made lines.
//
// A row is the document's row: one text per displayed column, then three hidden texts (the
// subject's full name, its kind SUBT.FZ and the quantity text). Columns are addressed by their
// position among the displayed columns; CVoucherColumns maps the column codes to positions.
#pragma once

#include "accounting/VoucherRecord.h"
#include "app/Money.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace platform {
class Database;
}

// Column codes of the voucher grid.
enum VoucherColumnCode {
    kSummaryColumn = 1,
    kSubjectColumn = 2,
    kSubjectNameColumn = 3,
    kQuantityColumn = 10,
    kRateColumn = 14,
    kDebitColumn = 20,
    kCreditColumn = 22,
};

// Hidden texts behind the displayed columns of a row.
enum VoucherHiddenText { kHiddenFullName = 0, kHiddenKind = 1, kHiddenQuantity = 2 };

class CVoucherColumns {
public:
    CVoucherColumns() = default;
    // codes: the code of each displayed column, in display order.
    explicit CVoucherColumns(const QList<int> &codes);

    // Position of a displayed column by code; -1 when that column is not displayed.
    int Find(int code) const;
    bool Has(int code) const { return Find(code) >= 0; }
    // Code of the displayed column at a position; 0 outside.
    int CodeAt(int column) const { return m_codes.value(column, 0); }
    int Count() const { return int(m_codes.size()); }
    // Index of a hidden text in a row.
    int Hidden(VoucherHiddenText which) const { return Count() + int(which); }

private:
    QList<int> m_codes;
};

// Texts written into cells: rates with up to 6 decimals, amounts with up to 2, quantities with
// up to the given decimals, never with thousands separators; zero gives an empty text.
QString VoucherRateText(double value);
QString VoucherAmountText(double value);
QString VoucherAmountText(const Amount &value);
QString VoucherQuantityText(double value, int maxDecimals = 4);
// A cell text read as a number (anything that is not a plain number reads 0).
double VoucherCellValue(const QStringList &row, int column);

// Patterns of head and foot cells: the date parts and the attachments take digits only,
// every other cell any text but |, [, ], ' and ".
QString VoucherHeadCellPattern(const QString &noteName);

// Whether a cell may be edited. generatorFill: lines of the voucher generator are being
// inserted (everything is editable). isUnlinked tells whether a subject code is free of the
// voucher generator's relations.
bool CanEditVoucherCell(const CVoucherColumns &cols, const QStringList &row, int column,
                        const QString &region, bool generatorFill,
                        const std::function<bool(const QString &)> &isUnlinked);

// Whether a typed subject text is kept: always while generator lines are inserted, when the
// selection spans whole rows (anchor and current column at the two ends of the row) or when
// the subject has no generator relation.
bool AcceptVoucherSubject(const QString &code, bool generatorFill, int anchorColumn, int currentColumn,
                          int columnCount, const std::function<bool(const QString &)> &isUnlinked);

// Why a typed or picked subject the generator's data relations use was not kept in its cell: the
// cell is emptied and this is told ("科目1405已用于凭证生成器的数据关联，…不能手工录入！"), so that
// the save's later "会计科目不存在" is not the first word the operator has of it.
QString GeneratorSubjectRefusal(const QString &code);

// A subject code looked up in the chart of accounts (SUBT).
struct CVoucherSubjectInfo {
    int count = 0;     // subjects with this code or below it; 1 for a lowest-level subject
    QString fullName;  // level names joined by "/"
    QStringList names; // one name per level
    QString kind;      // SUBT.FZ ("0", "1" quantity, "2" foreign currency); empty when missing
    bool IsLeaf() const { return count == 1; }
};
CVoucherSubjectInfo LookupVoucherSubject(const QString &code, platform::Database &db);

// Writes a committed subject into the row: the kind into the hidden kind, the full name into
// the name column when displayed or the hidden name otherwise, and the subject cell's mark
// ("1" for a code that is not empty and not a lowest-level subject). Answers whether the
// operator should be warned (the beep).
bool ApplyVoucherSubject(const CVoucherColumns &cols, QStringList &row, QString &marks, int subjectColumn,
                         const QString &code, const CVoucherSubjectInfo &info);

// The lines the information box shows for a subject code (empty for an empty code).
QStringList VoucherSubjectInfoLines(const QString &code, const CVoucherSubjectInfo &info);

// Quantity, price and amounts of a row after the cell at column took text (the text is also
// written into the row); no price or amount is worked out while one of the four figures is no
// number (a lone "-" or "."). Answers the positions of the other cells that were rewritten.
QList<int> ApplyVoucherAmountRules(const CVoucherColumns &cols, QStringList &row, int column,
                                   const QString &text);

// Whether entering the rate cell of a row should fill it from the rates: the row is of a
// foreign-currency subject, the document can be edited, the grid shows a subject column and
// the cell is empty. Whether the information box is shown plays no part.
bool ShouldFillVoucherRate(const CVoucherColumns &cols, const QStringList &row, int column,
                           const QString &region, bool readOnly);
// The rate text for the row's subject at the voucher date; empty when no rate applies.
QString VoucherRateFillText(const QString &subject, const QString &date, platform::Database &db);

// Sums of the debit and credit columns over rows first..last (inclusive, clamped), each cell
// rounded to the cent as it is saved.
struct CVoucherTotals {
    Amount debit;
    Amount credit;
    // "借-贷=" and the difference when the sides differ, else empty.
    QString DifferenceText() const;
    QString DebitText() const;
    QString CreditText() const;
};
CVoucherTotals SumVoucherRows(const CVoucherColumns &cols, const QList<QStringList> &rows, int first,
                              int last);

// The printed voucher number: "第" + number + "(page/pages)" + "号", the page part only for a
// voucher of two or more pages. firstRowOfPage: the first row printed on the page.
QString VoucherNumberPrintText(const QString &number, int rowCount, int rowsPerPage, int firstRowOfPage);

// The text a ready-made line puts into the column of the given code (empty for other columns
// and for the other side of the amount).
QString GeneratedLineCellText(const CVoucherLineRecord &line, int code);
