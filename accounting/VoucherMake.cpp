// The logic of made vouchers.
#include "accounting/VoucherMake.h"

#include "accounting/VoucherList.h"
#include "app/BusinessMonths.h"
#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/DateText.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"

#include <QHash>
#include <QPair>
#include <algorithm>

using platform::Database;

namespace {

// Whether no day of year (four digits) lies in the file's business year: no date of that year
// can be stored in this file, so the year is what to correct. False while the calendar lacks
// its first or its last day.
bool YearOutsideFile(const QString &year, Database &db) {
    const QString first = FormatBusinessMonthDate(&db, 1, false);
    const QString last = FormatBusinessMonthDate(&db, 12, true);
    const QString missing = QStringLiteral("00000000");
    if (first == missing || last == missing)
        return false;
    return year < first.left(4) || year > last.left(4);
}

} // namespace

VoucherMakeField CheckVoucherMakeInput(QString &year, QString &month, QString &day,
                                       const QString &attachments, Database &db, QString &date,
                                       int &businessMonth, QString &message) {
    const bool yearFilled = ZeroPadNumberText(year, 4, false);
    const bool monthFilled = ZeroPadNumberText(month, 2, false);
    const bool dayFilled = ZeroPadNumberText(day, 2, false);
    date = year + month + day;
    const int check = CheckDateText(date);
    businessMonth = 0;
    if (!dayFilled || check == -4) {
        message = QStringLiteral("日期不合适！");
        return VoucherMakeField::Day;
    }
    if (!monthFilled || check == -3) {
        message = QStringLiteral("月份不合适！");
        return VoucherMakeField::Month;
    }
    if (!yearFilled || check == -1 || check == -2) {
        message = QStringLiteral("年份不合适！");
        return VoucherMakeField::Year;
    }
    businessMonth = GetBusinessMonthOfDate(date, &db);
    if (businessMonth < 1 || businessMonth > 12) {
        message = QStringLiteral("时间不在本年度内！");
        return YearOutsideFile(year, db) ? VoucherMakeField::Year : VoucherMakeField::Day;
    }
    if (attachments.trimmed().isEmpty()) {
        message = QStringLiteral("未录入附件数！");
        return VoucherMakeField::Attachments;
    }
    message.clear();
    return VoucherMakeField::None;
}

QString VoucherMakeProposalMonth(const QString &year, const QString &month, const QString &day, Database &db,
                                 VoucherMakeField *field, QString *message) {
    const auto none = [&](VoucherMakeField which, const QString &why) {
        if (field)
            *field = which;
        if (message)
            *message = why;
        return QString();
    };
    QString y = year, m = month, d = day;
    const bool yearFilled = ZeroPadNumberText(y, 4, false);
    const bool monthFilled = ZeroPadNumberText(m, 2, false);
    int businessMonth = m.toInt();
    if (!monthFilled || businessMonth < 1 || businessMonth > 12)
        return none(VoucherMakeField::Month, QStringLiteral("月份不合适！"));
    if (!yearFilled)
        return none(VoucherMakeField::Year, QStringLiteral("年份不合适！"));
    // Another year's month is no month of this file, with a day or without one.
    if (YearOutsideFile(y, db))
        return none(VoucherMakeField::Year, QStringLiteral("时间不在本年度内！"));
    if (ZeroPadNumberText(d, 2, false) && CheckDateText(y + m + d) == 0)
        businessMonth = GetBusinessMonthOfDate(y + m + d, &db);
    if (businessMonth < 1 || businessMonth > 12)
        return none(VoucherMakeField::Day, QStringLiteral("时间不在本年度内！"));
    if (field)
        *field = VoucherMakeField::None;
    if (message)
        message->clear();
    return QString::number(businessMonth).rightJustified(2, QLatin1Char('0'));
}

void MergeVoucherLines(CVoucherLineArray &lines) {
    // Each line counts as it would be stored (to the cent, to four places), and the sums are
    // exact: the merged line holds what its parts would have added up to in the books. One pass
    // with the first line of each subject and side found by key, so that the lines of thousands
    // of cards merge in linear time.
    struct Sum {
        Amount amount;
        Quantity quantity;
        bool merged = false;
    };
    CVoucherLineArray out;
    QList<Sum> sums;
    QHash<QPair<QString, qint32>, qsizetype> first;
    for (const CVoucherLineRecord &line : std::as_const(lines)) {
        const auto key = qMakePair(line.KNO, line.F);
        if (const auto it = first.constFind(key); it != first.cend()) {
            Sum &sum = sums[*it];
            sum.amount += line.MY;
            sum.quantity += line.NU;
            sum.merged = true;
            continue;
        }
        first.insert(key, out.size());
        out.append(line);
        sums.append({line.MY, line.NU});
    }
    for (qsizetype i = 0; i < out.size(); ++i)
        if (sums.at(i).merged) {
            out[i].MY = sums.at(i).amount;
            out[i].NU = sums.at(i).quantity;
        }
    lines = std::move(out);
}

void OrderVoucherLines(CVoucherLineArray &lines) {
    std::stable_partition(lines.begin(), lines.end(), [](const CVoucherLineRecord &l) { return l.F >= 1; });
}

bool CheckVoucherLineSubjects(const CVoucherLineArray &lines, Database &db, QString &message) {
    platform::Recordset rs(&db);
    for (const CVoucherLineRecord &line : lines) {
        const QString code = line.KNO.trimmed();
        // The subject itself and its descendants: exactly one row is a subject of the lowest level.
        const platform::SqlCondition own = platform::CodeAndBelow(QStringLiteral("KNO"), code);
        rs.Open(QStringLiteral("Select Count(*) From Subt Where ") + own.text, own.values);
        const int rows = code.isEmpty() ? 0 : rs.GetLong(0);
        rs.Close();
        if (rows == 1)
            continue;
        message = QStringLiteral("会计科目") +
                  (rows == 0 ? QStringLiteral("(%1)不存在") : QStringLiteral("(%1)非最低级")).arg(code) +
                  QStringLiteral("！");
        return false;
    }
    message.clear();
    return true;
}

QString MadeVoucherSaveText(MadeVoucherSave result) {
    switch (result) {
    case MadeVoucherSave::MonthClosed:
        return VoucherRefusalText(VoucherRefusal::MonthClosed);
    case MadeVoucherSave::NumberUsed:
        return VoucherRefusalText(VoucherRefusal::NumberUsed);
    case MadeVoucherSave::NumberInvalid:
        return VoucherRefusalText(VoucherRefusal::NumberInvalid);
    case MadeVoucherSave::NoLines:
        return QStringLiteral("没有生成有效的分录行！");
    case MadeVoucherSave::SubjectRefused:
        return QStringLiteral("会计科目不存在或非最低级！");
    case MadeVoucherSave::Saved:
        break;
    }
    return QString();
}

MadeVoucherSave SaveMadeVoucher(const CVoucherRecord &rec, const CVoucherLineArray &lines, Database &db,
                                const std::function<void()> &onSaved, QString *subjectRefusal) {
    MadeVoucherSave result = MadeVoucherSave::Saved;
    // The refusal's text is never told here: the caller says why from the result.
    const auto refuse = [&result](MadeVoucherSave why) {
        result = why;
        return CWriteRefusal(MadeVoucherSaveText(why));
    };
    // Under the write lock: a closing of the month by another copy either came before (and is
    // seen here) or waits until this voucher is stored; a subject another copy deleted, or gave a
    // child, since the lines were checked keeps the voucher out.
    const auto check = [&]() -> CWriteRefusal {
        platform::Recordset rs(&db);
        rs.Open(QStringLiteral("Select Max(MM) From SysTab"));
        const int closed = rs.IsEOF() ? 0 : rs.GetLong(0);
        rs.Close();
        if (closed >= rec.TT.toInt())
            return refuse(MadeVoucherSave::MonthClosed);
        QString message;
        if (!CheckVoucherLineSubjects(lines, db, message)) {
            if (subjectRefusal)
                *subjectRefusal = message;
            return refuse(MadeVoucherSave::SubjectRefused);
        }
        return CWriteRefusal();
    };
    const auto write = [&]() -> CWriteRefusal {
        // The store's own reason goes back: only a number in use is called one.
        VoucherRefusal why = VoucherRefusal::None;
        if (!CVoucherRecord::Insert(rec, db, &why)) {
            switch (why) {
            case VoucherRefusal::MonthClosed:
                return refuse(MadeVoucherSave::MonthClosed);
            case VoucherRefusal::NumberUsed:
                return refuse(MadeVoucherSave::NumberUsed);
            default:
                return refuse(MadeVoucherSave::NumberInvalid);
            }
        }
        CVoucherRecord::InsertLines(rec, lines, db);
        if (QueryIntValue(db, QStringLiteral("Select Count(*) From P0 Where TT=? And CER=?"),
                          {rec.TT, rec.CER}) == 0)
            return refuse(MadeVoucherSave::NoLines); // the header is rolled back with the rest
        if (onSaved)
            onSaved();
        return CWriteRefusal();
    };
    CWriteRefusal refusal;
    if (!RunCheckedWrite(db, CWriteOutcome(VoucherRows(), {rec.TT + u'_' + rec.CER}), check, write, &refusal))
        return result;
    return MadeVoucherSave::Saved;
}
