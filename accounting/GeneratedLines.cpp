// The hand-over of ready-made voucher lines and the voucher date check.
#include "accounting/GeneratedLines.h"

#include "app/BusinessMonths.h"
#include "app/DataAccess.h"
#include "app/DateText.h"
#include "app/TextChecks.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/MessageService.h"

QString CheckVoucherDate(const QString &date, platform::Database &db, QString &tt) {
    // A cleared part of the date leaves blanks where its digits belong.
    if (date.size() < 8 || !IsAllDigits(date.left(8)))
        return QStringLiteral("时间位数不足");
    switch (CheckDateText(date)) {
    case -1:
        return QStringLiteral("时间位数不足");
    case -2:
        return QStringLiteral("年份太小");
    case -3:
        return QStringLiteral("月份超界");
    case -4:
        return QStringLiteral("日期超界");
    default:
        break;
    }
    const int month = GetBusinessMonthOfDate(date, &db);
    if (month < 1 || month > 12)
        return QStringLiteral("时间不在本年度内");
    tt = QString::number(month).rightJustified(2, u'0');
    const int closed = QueryIntValue(db, QStringLiteral("Select iif(Count(*)>0,Max(MM),0) From SysTab"));
    if (closed >= month)
        return QStringLiteral("本月已作月结，不能再作凭证！");
    return QString();
}

QString DeliverGeneratedLines(const CVoucherLineArray &lines, const QString &bz, const QString &date,
                              platform::Database &db, const QString &operatorNo, IGeneratedLinesSink *sink) {
    if (sink) {
        sink->InsertGeneratedLines(lines, bz);
        return QString();
    }
    if (lines.isEmpty()) {
        platform::Warn(QStringLiteral("没有有效的凭证分录行！"));
        return QString();
    }
    QString refusal;
    CVoucherRecord rec;
    {
        // The month is read under the write lock: a closing by another running copy either
        // committed before (and refuses here) or waits until the voucher is stored.
        platform::ScopedTransaction transaction(&db);
        QString tt;
        refusal = CheckVoucherDate(date, db, tt);
        if (refusal.isEmpty()) {
            rec.InitNew(db, date.left(8), operatorNo, date.left(4).toInt());
            // The voucher belongs to its date's month; a proposal of another month is no voucher
            // of this date.
            if (rec.TT != tt || rec.T != date.left(8))
                refusal = QStringLiteral("本月已作月结，不能再作凭证！");
        }
        if (refusal.isEmpty()) {
            rec.LY = QStringLiteral("0");
            rec.bz = bz.isEmpty() ? QStringLiteral("0") : bz;
            VoucherRefusal why = VoucherRefusal::None;
            if (CVoucherRecord::InsertVoucher(rec, lines, db, true, &why))
                transaction.Commit();
            else
                refusal = VoucherRefusalText(why);
        }
    }
    // Told after the lock is given back: no message box waits while the file is held.
    if (!refusal.isEmpty()) {
        platform::Warn(refusal);
        return QString();
    }
    const QString key = rec.TT + u'_' + rec.CER;
    platform::Inform(QStringLiteral("已生成记账凭证：") + key);
    return key;
}
