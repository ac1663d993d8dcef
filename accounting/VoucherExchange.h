// The accounting module's vouchers and balances in the standard-interface text files: the
// voucher file "凭证.txt" and the balance file "余额.txt" (GBK text, one record per line,
// fields separated by a tab), described by the sections [凭证] and [余额] of the description
// file "Format.int", and the code and description helpers they share.
//
// Subject codes in these files have no level separator: each level's part is written with the
// width of its level. The importers find every field by its name in the description, so a
// foreign file may order its fields freely.
//
// An import is one unit of work: a line that cannot be taken stops it with its line number and
// the file stays as it was. Refused are, among others, a closed month, a line with both a debit
// and a credit amount, an amount or quantity too large to be stored exactly, a subject code with
// more characters than the levels of the structure hold, an unbalanced voucher (to the cent)
// and unbalanced opening balances. Lines that carry nothing to import (blank lines, other periods,
// parent subjects of a balance file, lines without amount and quantity) are skipped and
// counted. Every failure is told through the message service and answered in the result.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {
class Database;
}

// The code conversions sit in the accounting module's namespace so that an administration part
// with helpers of the same names links beside them.
namespace zw {

// Per level the greatest GBK length of that level's part over every code of SUBT; the number
// of levels.
int GetSubjectCodeLevelWidths(QList<int> &widths, platform::Database &db);
// The level widths of the description's [科目] 科目结构; 0 (widths empty) when the value is
// missing or a width lies outside 1 to 10.
int ReadSubjectStructureFromFormat(const QString &description, QList<int> &widths);
// "1001" "01" "02" with widths 4, 2, 2 gives "1001-1-2"; text beyond the last level is ignored.
QString ConvertPlainCodeToDashed(const QString &plainCode, const QList<int> &widths);
// The reverse: each part zero-filled to its level's width (a part 0 too, so that 101-0 stays
// apart from 101; a longer number keeps its last digits); parts beyond the known levels are
// dropped.
QString ConvertDashedCodeToPlain(const QString &code, const QList<int> &widths);

} // namespace zw

// The description sections the export writes for its two files, lines ended by "\n".
QString VoucherExchangeSection();
QString BalanceExchangeSection();

struct CExchangeResult {
    bool bOk = false;
    QString strMessage;         // why it failed, or what the operator should know of a success
    int nLines = 0;             // lines of the data file
    int nSkipped = 0;           // lines that carried nothing to import
    int nStored = 0;            // opening rows or voucher lines written
    int nVouchers = 0;          // vouchers written
    int nPosted = 0;            // vouchers that came in posted
    QStringList addedOperators; // operators the import added to OPR (102 制单员, 103 复核员)
};

// Writes "凭证.txt" into folder: every voucher line of the year, reviewed or not.
CExchangeResult ExportVouchersText(platform::Database &db, const QString &folder);
// Writes "余额.txt" into folder: twelve lines per subject of the chart with the month's
// opening, period and closing values over the posted lines of the subject and its descendants.
CExchangeResult ExportBalancesText(platform::Database &db, const QString &folder, int year);

// Reads the balance file the description's [余额] names (relative to folder) and replaces the
// opening rows of the subjects it names; voucher lines are never touched. Lines of other
// periods or years and lines of subjects with children are skipped. The rows are made by 102,
// who is added as 制单员 (no password, no rights) when the file lacks him and rows were written.
CExchangeResult ImportOpeningBalancesText(const QString &description, platform::Database &db,
                                          const QString &folder, int year);
// Reads the voucher file the description's [凭证] names and stores its vouchers: the lines of
// one period, voucher word and number form a voucher (its lines standing together), numbered
// per month in the text order of word and number after the numbers the month holds already:
// 0001, 0002 ... in a file without voucher classes, else in the class the voucher word names
// (without a word: the class the number begins with, else the first class); a word that is no
// class of the file refuses the import. The file's 制单人 and 审核人 name operators of other
// software and are not used: every voucher is made by 102; a posted voucher (是否已过账 not 0, or
// the field absent) comes in posted and reviewed by 103, a voucher not posted unreviewed. 102 is
// added as 制单员 and 103 as 复核员 (no password, no rights) when the file lacks them, vouchers or
// not, and the notice says so.
CExchangeResult ImportVouchersText(const QString &description, platform::Database &db, const QString &folder);
// Compares the period turnover the balance file of the description's [余额] states
// (本位币本期借方发生额 and 本位币本期贷方发生额 per subject and month, of the given year or
// without a year) with the posted voucher lines of db, summed per month over each subject and
// its descendants as the balance export sums them. Empty when they agree, when the file states
// no turnover or cannot be read; else a paragraph for the operator naming the balance file, how
// many subjects and subject-months differ and the first few differences. It refuses nothing:
// other software may count its balances otherwise.
QString CompareBalancesWithVouchers(const QString &description, platform::Database &db, const QString &folder,
                                    int year);
