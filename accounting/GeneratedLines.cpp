// The hand-over of ready-made voucher lines and the voucher date check.
#include "accounting/GeneratedLines.h"

#include "app/BusinessMonths.h"
#include "app/DateText.h"
#include "app/TextChecks.h"
#include "app/TqDbset.h"
#include "platform/message/MessageService.h"

namespace {
IGeneratedLinesSink *g_sink = nullptr;
}

void SetGeneratedLinesSink(IGeneratedLinesSink *sink) {
    g_sink = sink;
}

IGeneratedLinesSink *GetGeneratedLinesSink() {
    return g_sink;
}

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
    const int closed = QueryIntValue(&db, QStringLiteral("Select iif(Count(*)>0,Max(MM),0) From SysTab"));
    if (closed >= month)
        return QStringLiteral("本月已作月结，不能再作凭证！");
    return QString();
}

QString DeliverGeneratedLines(const CVoucherLineArray &lines, const QString &bz, const QString &date,
                              platform::Database &db, const QString &operatorNo) {
    if (g_sink) {
        g_sink->InsertGeneratedLines(lines, bz);
        return QString();
    }
    if (lines.isEmpty()) {
        platform::Warn(QStringLiteral("没有有效的凭证分录行！"));
        return QString();
    }
    QString tt;
    const QString error = CheckVoucherDate(date, db, tt);
    if (!error.isEmpty()) {
        platform::Warn(error);
        return QString();
    }
    CVoucherRecord rec;
    rec.InitNew(db, date, operatorNo, date.left(4).toInt());
    rec.LY = QStringLiteral("0");
    rec.bz = bz.isEmpty() ? QStringLiteral("0") : bz;
    // The store checks the month again under the write lock: a closing by another running copy
    // since the date check above refuses the voucher here.
    VoucherRefusal why = VoucherRefusal::None;
    if (!CVoucherRecord::InsertVoucher(rec, lines, db, true, &why)) {
        platform::Warn(VoucherRefusalText(why));
        return QString();
    }
    const QString key = rec.TT + u'_' + rec.CER;
    platform::Inform(QStringLiteral("已生成记账凭证：") + key);
    return key;
}
