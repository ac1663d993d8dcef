// The account book's form definitions: what a book form holds when nothing is stored yet (its
// columns, print items and column headers), which columns must, may or must not be shown, and
// the columns and headers a multi-column book adds to its loaded definition.
//
// One definition is kept per form number: 0 the three-column amount book, 9 the multi-column
// book, any other number the quantity layout (2 labels its quantity columns as foreign
// currency).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class CFormDefinition;
class CTqDoc;

namespace booklayout {

// Data codes of the book columns (the column's nType without the +100 of a shown column).
enum Code : int {
    kMultiColumn = 0,
    kYear = 2,
    kMonth = 3,
    kDay = 4,
    kVoucherNo = 5,
    kSummary = 6,
    kDebit = 20,
    kCredit = 22,
    kDirection = 23,
    kBalance = 24,
    kDebitQty = 30,
    kCreditQty = 32,
    kBalanceQty = 34,
    kDebitPrice = 40,
    kCreditPrice = 42,
    kBalancePrice = 44,
    kOperator = 50,
};

inline constexpr int kThreeColumnForm = 0;
inline constexpr int kMultiColumnForm = 9;

inline bool IsQuantityForm(int form) {
    return form != kThreeColumnForm && form != kMultiColumnForm;
}

// Name "会计账簿", open flag 0, three header rows.
// The field mode under which a book keeps its page settings, fonts and column widths: its form
// number, and for the multi-column form one per number of amount columns (the column count + 9),
// so that a book of 3 columns and one of 12 each keep the widths and paper they were set up with.
QString PageFieldMode(int form, int columnCount);

void DefineFormDefaults(CFormDefinition &def);
// The default columns of the form (before the display rule is applied); the voucher-number
// column only in the accounting module.
void DefineColumns(CFormDefinition &def, int form, bool accounting);
// 1 always shown, 0 never shown, 2 as the user sets it.
int ColumnVisibility(int code, int form, bool accounting);
// The print items.
void DefineHeadNotes(CFormDefinition &def, int form);
// The column-header blocks of a definition that was not stored yet.
void BuildHeaderBlocks(const CTqDoc &doc, CFormDefinition &def, int form);
// A multi-column caption broken in two lines (with "\") near its middle when it is longer than
// 10 bytes; never inside a double-byte character.
QString SplitLongHeader(const QString &caption, int headerRows = 3);
// Places one column per name right after the summary column (widths as given, the first
// debitColumns of them on the debit side), moves the header blocks right of it and adds the
// blocks "借     方" and "贷     方" over them with the names below.
void AddMultiColumns(const CTqDoc &doc, CFormDefinition &def, const QStringList &names,
                     const QList<int> &widths, int debitColumns);
// "#fy" in every header block text becomes the year followed by "年".
void ReplaceYearPlaceholder(CFormDefinition &def, int year);

} // namespace booklayout
