// The soundness checks of a rebuilt year file's accounting lines.
#include "app/ArchiveChecks.h"

#include "app/Money.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace {

// A message names this many faults at most; the rest are counted.
constexpr int kFaultsShown = 5;

// Chart and accounting lines both pass through this, so a padded "1001 " still matches "1001".
QString Trimmed(QByteArrayView utf8) {
    return QString::fromUtf8(utf8).trimmed();
}

// Zero is spelled out so that a voucher with nothing on one side shows 0.00 there.
QString AmountText(Amount amount) {
    return amount.IsZero() ? QStringLiteral("0.00") : amount.Format();
}

// One line of unknown direction sets badDirection for good; its amount enters neither sum.
struct VoucherSums {
    Amount debit;
    Amount credit;
    bool badDirection = false;
};

} // namespace

// Reads the chart into a set, then scans the lines once, checking subjects and summing posted
// vouchers on the way. Balances can be judged only after the scan, so those faults follow the
// subject faults.
QString CheckArchivedBooks(platform::Database &db) {
    if (!db.HasTable(QStringLiteral("P0")))
        return QString();
    // Without a chart table the set stays empty, and every accounting line is then a fault.
    QSet<QString> subjects;
    if (db.HasTable(QStringLiteral("SUBT"))) {
        platform::Recordset chart(&db);
        chart.Scan(QStringLiteral("Select KNO From SUBT"),
                   [&subjects](const platform::RowView &row) { subjects.insert(Trimmed(row.GetUtf8(0))); });
    }

    QStringList faults;
    qint64 nFaults = 0;
    // Counting goes on after the texts stop: 8 faults give 5 texts and a closing total of 8.
    const auto fault = [&](const QString &text) {
        if (++nFaults <= kFaultsShown)
            faults << text;
    };
    // Posted vouchers in the order first met, with their sums.
    QStringList order;
    QHash<QString, VoucherSums> posted;
    platform::Recordset lines(&db);
    lines.Scan(QStringLiteral("Select TT,CER,RN,F,MY,KNO,MK From P0"), [&](const platform::RowView &row) {
        const QString month = Trimmed(row.GetUtf8(0));
        const QString number = Trimmed(row.GetUtf8(1));
        // Lines without a voucher number are opening balances.
        const QString where =
            number.isEmpty()
                ? QStringLiteral("期初余额行")
                : QStringLiteral("凭证%1_%2第%3行").arg(month, number, QString::number(row.GetInt(2)));
        const QString subject = Trimmed(row.GetUtf8(5));
        // Tested before the return below, so opening balances and unposted lines need a known
        // subject too.
        if (!subjects.contains(subject))
            fault(QStringLiteral("%1的科目“%2”不在会计科目中").arg(where, subject));
        if (number.isEmpty() || Trimmed(row.GetUtf8(6)) != QLatin1String("4"))
            return;
        // The month is part of the key because a number may recur: 01_5 and 02_5 are summed apart.
        const QString key = month + QLatin1Char('_') + number;
        auto it = posted.find(key);
        if (it == posted.end()) {
            // QHash iterates in no fixed order; this list keeps the messages in scan order.
            order << key;
            it = posted.insert(key, VoucherSums());
        }
        const qint64 direction = row.GetInt(3);
        // Sums are kept as Amount and compared without tolerance. A debit of 100.00 against
        // credits of 60.00 and 40.00 balances; 39.99 in place of 40.00 is a fault.
        const Amount amount = Amount::FromDouble(row.GetDouble(4));
        if (direction == 1)
            it->debit += amount;
        else if (direction == -1)
            it->credit += amount;
        else
            it->badDirection = true;
    });
    for (const QString &key : order) {
        const VoucherSums &sums = posted[key];
        // Takes precedence over the balance test, since the sums lack the unclear line. A voucher
        // thus adds one fault at most here.
        if (sums.badDirection)
            fault(QStringLiteral("已记账凭证%1有借贷方向不明的行").arg(key));
        else if (sums.debit != sums.credit)
            fault(QStringLiteral("已记账凭证%1借贷不平衡：借方%2，贷方%3")
                      .arg(key, AmountText(sums.debit), AmountText(sums.credit)));
    }
    if (faults.isEmpty())
        return QString();
    QString text = faults.join(QStringLiteral("；\n"));
    if (nFaults > kFaultsShown)
        text += QStringLiteral("；\n……共%1处").arg(nFaults);
    return text + QStringLiteral("。");
}
