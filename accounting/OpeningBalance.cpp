// Opening balances as rows of P0 or PX.
#include "accounting/OpeningBalance.h"

#include "accounting/ZwSubt.h"
#include "app/BusinessMonths.h"
#include "app/DataAccess.h"
#include "app/Money.h"
#include "app/PxLineStore.h"
#include "app/VoucherLineStore.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace {
// The subjects' opening balances, keyed by subject code.
constexpr platform::RowKind kOpeningBalanceRows{u"期初余额"};
} // namespace

using platform::Database;

namespace {

// Opening rows carry no voucher number (stored without trailing blanks, four blanks read as
// an empty number).
const QString kOpeningRows = QStringLiteral("CER=''");

// "上 年 结 转" when the previous year's file lies beside this one, else "期 初 余 额".
QString OpeningSummary(Database &db) {
    // The earlier file is looked for by name: same folder and same suffix as the open file, with
    // the year before as its base name. With PY 2003 in a file ending in .abc, that is 2002.abc
    // beside it.
    const QFileInfo file(db.GetName());
    // Max over an empty SYSTAB would be null, so the iif turns that case into 0, and the year > 0
    // test below then settles on the plain opening text without regard to any file.
    const int year = QueryIntValue(db, QStringLiteral("Select iif(Count(*)>0,Max(PY),0) From SYSTAB"));
    const QString previous =
        file.dir().filePath(QString::number(year - 1) + QLatin1Char('.') + file.suffix());
    return year > 0 && QFileInfo(previous).isFile() ? QStringLiteral("上 年 结 转")
                                                    : QStringLiteral("期 初 余 额");
}

} // namespace

int COpeningBalance::LoadOpeningBalance(const QString &code, Database &db) {
    // Every own row of the subject counts, as the books count them: a second row (an import, a
    // carry written twice) is part of the balance shown.
    return TakeOpeningBalance(LoadOpeningRowsForSave(code, db).Get());
}

// Reads the opening rows in one pass and sorts each into a listed subject in memory, instead of
// querying once per subject. Both stores feed the same lambda, so P0 and PX rows follow one
// matching rule.
void COpeningBalance::SumOpeningBalances(const QString &parent, const QList<CTqData> &subjects,
                                         QList<COpeningBalance> &balances, Database &db) const {
    balances.clear();
    // One entry per subject in the same order, so that balances[i] always belongs to subjects[i];
    // the table flag is passed on so that each entry keeps to the same store as this object.
    for (int i = 0; i < subjects.size(); ++i)
        balances.append(COpeningBalance(m_nTableFlag));
    const platform::SqlCondition own =
        parent.isEmpty() ? platform::SqlCondition() : platform::CodeAndBelow(QStringLiteral("KNO"), parent);
    const auto add = [&](const QString &kno, Amount amount, Quantity quantity) {
        for (int i = 0; i < subjects.size(); ++i) {
            const QString code = subjects.at(i).m_texts.value(CZwSubt::KNO);
            // The character after the code must be the level separator: subject 1-2 takes rows of
            // 1-2 and 1-2-7, but not of 1-20, which merely begins with the same text.
            if (kno == code || (kno.startsWith(code) && kno.mid(code.size(), 1) == QLatin1String("-"))) {
                // Balances add their rows as stored: each to the cent and the ten-thousandth.
                balances[i].m_quantity += quantity;
                balances[i].m_amount += amount;
                // Reset after every row added, so the quantity ends at 0 however many rows follow,
                // while the amount goes on summing.
                if (subjects.at(i).m_texts.value(CZwSubt::FZ) == QLatin1String("0"))
                    balances[i].m_quantity = Quantity();
                // A row goes to the first listed subject that matches and to no other, so it is
                // never counted twice within the list.
                break;
            }
        }
    };
    if (IsSingleEntry()) {
        ScanPxOpeningRows(own, db, add);
        return;
    }
    QString sql = QStringLiteral("Select KNO,F*MY,F*NU From P0 Where ");
    if (!own.text.isEmpty())
        sql += own.text + QStringLiteral(" And ");
    sql += kOpeningRows + QStringLiteral(" Order By KNO");
    platform::Recordset(&db).Scan(sql, own.values, [&](const platform::RowView &row) {
        add(row.GetTrimmedText(0).trimmed(), Amount::FromDouble(row.GetDouble(1)),
            Quantity::FromDouble(row.GetDouble(2)));
    });
}

// The sums keep their sign here, unlike TakeOpeningBalance, which turns them onto a side. The
// answer tells "no rows" from "rows that cancel out": 100.00 and -100.00 leave a zero amount but
// still answer true.
bool COpeningBalance::LoadOwnOpeningRows(const QString &code, Database &db) {
    Clear();
    bool found = false;
    if (IsSingleEntry()) {
        ScanPxOpeningRows({QStringLiteral("KNO=?"), {code}}, db,
                          [&](const QString &, Amount amount, Quantity quantity) {
                              m_amount += amount;
                              m_quantity += quantity;
                              found = true;
                          });
        return found;
    }
    platform::Recordset rs(&db);
    rs.Open(QStringLiteral("Select F*MY,F*NU From P0 Where KNO=? And ") + kOpeningRows, {code});
    for (; !rs.IsEOF(); rs.MoveNext()) {
        m_amount += Amount::FromDouble(rs.GetDouble(0));
        m_quantity += Quantity::FromDouble(rs.GetDouble(1));
        found = true;
    }
    return found;
}

// The voucher number condition is what spares the subject's ordinary voucher lines in the same
// table. SaveOpeningBalance relies on the count to learn whether an ancestor really had rows to
// lose.
int COpeningBalance::ClearOwnOpeningRows(const QString &code, Database &db) const {
    if (IsSingleEntry())
        return DeletePxOpeningRows(code, db);
    return DeleteVoucherLineRows(db, {QStringLiteral("KNO=? And ") + kOpeningRows, {code}});
}

CLoadedOpeningRows COpeningBalance::LoadOpeningRowsForSave(const QString &code, Database &db) const {
    const bool singleEntry = IsSingleEntry();
    // The reader captures the code and the flag by value and takes the database as its argument,
    // so it holds no reference to this object or to the caller's string and may outlive both.
    return CLoadedOpeningRows(db, [code, singleEntry](Database &file) {
        COpeningRows rows;
        if (singleEntry) {
            ScanPxOpeningRows({QStringLiteral("KNO=?"), {code}}, file,
                              [&rows](const QString &, Amount amount, Quantity quantity) {
                                  rows.append({amount, quantity});
                              });
            return rows;
        }
        platform::Recordset(&file).Scan(
            QStringLiteral("Select F*MY,F*NU From P0 Where KNO=? And ") + kOpeningRows, {code},
            [&rows](const platform::RowView &row) {
                rows.append({Amount::FromDouble(row.GetDouble(0)), Quantity::FromDouble(row.GetDouble(1))});
            });
        return rows;
    });
}

// Rows of -300.00 and 100.00 sum to -200.00: the answer is -1 and m_amount becomes 200.00. The
// quantity is turned by the same side, so one that runs against the amount stays negative: a sum
// of 5 beside that -200.00 is kept as -5.
int COpeningBalance::TakeOpeningBalance(const COpeningRows &rows) {
    Clear();
    COpeningRow sum;
    for (const COpeningRow &row : rows) {
        sum.amount += row.amount;
        sum.quantity += row.quantity;
    }
    // The side is the amount's, or the quantity's beside a zero amount.
    const int side = sum.amount.Sign() != 0 ? sum.amount.Sign() : sum.quantity.Sign();
    // Clear has already run, so an empty list, or rows that cancel out, leave both members at zero
    // rather than at an earlier subject's balance.
    if (side == 0)
        return 0;
    m_amount = side < 0 ? -sum.amount : sum.amount;
    m_quantity = side < 0 ? -sum.quantity : sum.quantity;
    return side;
}

bool COpeningBalance::IsOpeningBalanceOf(const COpeningRows &rows, int nDirection, Quantity quantity,
                                         Amount amount, bool bQuantity) {
    COpeningRow sum;
    for (const COpeningRow &row : rows) {
        sum.amount += row.amount;
        sum.quantity += row.quantity;
    }
    // TakeOpeningBalance answers side 0 for no balance; here 0 counts as debit, which makes no
    // difference to zero figures.
    const int side = nDirection < 0 ? -1 : 1;
    // The shown figure is signed before comparing, since the rows are signed: 200.00 on side -1
    // matches rows that sum to -200.00, and the same 200.00 on side 1 does not.
    if (sum.amount != (side < 0 ? -amount : amount))
        return false;
    return !bQuantity || sum.quantity == (side < 0 ? -quantity : quantity);
}

QString COpeningBalance::ChangedElsewhereText(const QString &code) const {
    const QString subject = IsSingleEntry() ? QStringLiteral("账户") : QStringLiteral("科目");
    return subject + code +
           QStringLiteral("的年初余额已被其他窗口或其他程序修改，未存盘！请关闭本窗口，重新打开该") +
           subject + QStringLiteral("后再录入。");
}

OpeningSaveResult COpeningBalance::SaveOpeningBalance(const QString &code, int nDirection, Quantity quantity,
                                                      Amount amount, const QString &operatorNo,
                                                      CLoadedOpeningRows &loaded, Database &db,
                                                      QString &refusal, QStringList *removedAncestors) const {
    const QString firstDay = FormatBusinessMonthDate(&db, 1, false);
    // Tested before anything is deleted, because the new row needs this date: a refusal here
    // leaves the old rows in place.
    if (firstDay.size() != 8 || firstDay == QLatin1String("00000000"))
        return OpeningSaveResult::NoBusinessMonths;
    const QString summary = OpeningSummary(db);
    QStringList removed;
    const auto write = [&] {
        ClearOwnOpeningRows(code, db);
        // Walks up the code one level at a time: 1-2-7 gives 1-2, then 1. The step runs only while
        // at is above 0, so at - 1 never becomes negative, which lastIndexOf would take as
        // counting from the end.
        for (int at = int(code.lastIndexOf(QLatin1Char('-'))); at > 0;
             at = int(code.lastIndexOf(QLatin1Char('-'), at - 1))) {
            const QString ancestor = code.left(at);
            if (ClearOwnOpeningRows(ancestor, db) > 0)
                removed.prepend(ancestor);
        }
        // Both figures must be zero: a quantity beside a zero amount is still stored. The old rows
        // are already deleted at this point, so doing nothing is what removes the balance.
        if (amount.IsZero() && quantity.IsZero()) {
            // A zero balance keeps no row.
        } else if (IsSingleEntry()) {
            InsertPxOpeningRow(firstDay, summary, code, nDirection, amount, quantity, operatorNo, db);
        } else {
            InsertVoucherLineRows(db, 1, [&](qsizetype, CVoucherLineRow &row) {
                // The values are positional and must follow the field order of CVoucherLineRow.
                // The empty third one is the voucher number, by which kOpeningRows finds the row
                // again. Amount and quantity go in as given beside nDirection, since reading
                // multiplies them by F.
                row = {firstDay,
                       QStringLiteral("01"),
                       QString(),
                       QStringLiteral("4"),
                       0,
                       summary,
                       code,
                       operatorNo,
                       QStringLiteral("0"),
                       QStringLiteral("0"),
                       nDirection,
                       amount,
                       quantity};
            });
        }
    };
    if (!loaded.Save(db, CWriteOutcome(kOpeningBalanceRows, {code}), write, ChangedElsewhereText(code),
                     &refusal))
        return OpeningSaveResult::ChangedElsewhere;
    // The ancestors' codes are gathered in a local list and handed over only after the save
    // succeeded, so a refused save adds nothing to the caller's list.
    if (removedAncestors)
        *removedAncestors << removed;
    return OpeningSaveResult::Saved;
}
