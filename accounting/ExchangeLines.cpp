// Exchange gain and loss lines of a business month.
#include "accounting/ExchangeLines.h"

#include "accounting/Currencies.h"
#include "accounting/GeneratedLines.h"
#include "accounting/ZwSubt.h"
#include "app/BusinessMonths.h"
#include "app/DataAccess.h"
#include "app/LogWriter.h"
#include "app/Money.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "platform/message/MessageService.h"

#include <cmath>

namespace {

// A subject is a leaf when loading its code together with everything below it gives exactly 1; a
// code with descendants fails, and so does one that is not stored.
bool IsLeafSubject(const QString &code, platform::Database &db) {
    CZwSubt subject(1);
    subject.m_texts[CZwSubt::KNO] = code;
    return subject.LoadFirst(&db, CTqData::CodeAndBelow, false) == 1;
}

QString SubjectCurrency(const QString &code, platform::Database &db) {
    CZwSubt subject(1);
    subject.m_texts[CZwSubt::KNO] = code;
    subject.LoadFirst(&db, CTqData::ExactRecord, false);
    return subject.Text(CZwSubt::FZN).trimmed();
}

} // namespace

int BuildExchangeLine(const QString &tt, const QString &subject, CVoucherLineRecord &line,
                      CVoucherLineArray &gainLoss, platform::Database &db) {
    // Cleared before the first return, so a caller that gets 0 holds no figures from an earlier
    // subject.
    line.Clear();
    if (!IsLeafSubject(subject, db))
        return 0;
    // The balance in cents and in foreign ten-thousandths: each line's figures, then their sums.
    qint64 lines = 0;
    Amount base;
    Quantity foreign;
    // Multiplying by f nets debits against credits, and summing whole cents and units keeps
    // fractions from drifting. The text comparison TT<=? selects this month and those before it
    // because months are two digits with a leading zero. The count tells a subject without posted
    // lines from one whose sums are zero.
    platform::Recordset(&db).Scan(
        QStringLiteral("Select Count(*),Sum(f*Money_Cents(My)),Sum(f*Money_Units(Nu)) From P0 Where "
                       "Trim(KNO)=? And TT<=? And Mk='4'"),
        {subject, tt}, [&](const platform::RowView &r) {
            lines = r.GetInt(0);
            base = Amount::FromCents(r.GetInt(1));
            foreign = Quantity::FromUnits(r.GetInt(2));
        });
    if (lines == 0)
        return 0;
    const int month = tt.toInt();
    const double rate = GetSubjectExchangeRate(FormatBusinessMonthDate(&db, month, true), subject, db);
    if (ExchangeRate::FromDouble(rate).IsZero())
        return 0;
    // The balance at the rate, less the balance in the base currency, rounded once to the cent.
    const Amount x = foreign.TimesRate(rate) - base;
    if (x.IsZero())
        return 0;
    // The amount stays signed on the debit side here; BuildExchangeLines turns a negative one into
    // a credit. For example, 100.00 foreign at rate 7.10 against a base balance of 700.00 gives
    // 10.00, a gain; at 6.90 it gives -10.00, a loss.
    line.MY = x;
    line.KNO = subject;
    line.F = 1;
    line.MRY = (x.Sign() > 0 ? QStringLiteral("转出%1月份汇兑收益") : QStringLiteral("转出%1月份汇兑损失"))
                   .arg(QString::number(month));
    QString name, holder;
    if (!LookupCurrency(SubjectCurrency(subject, db), name, holder, db))
        return 1; // no counterpart: the operator sees the voucher unbalanced
    // Currencies that name the same holder share one counterpart line.
    int index = -1;
    for (int i = 0; i < gainLoss.size(); ++i) {
        if (gainLoss.at(i).KNO == holder) {
            index = i;
            break;
        }
    }
    // The holder is tested only when its line is first added; a line already gathered has passed.
    // Without a usable holder the subject's line still counts.
    if (index < 0) {
        if (holder.isEmpty() || !IsLeafSubject(holder, db))
            return 1;
        CVoucherLineRecord counter;
        counter.KNO = holder;
        counter.F = 1;
        gainLoss << counter;
        index = int(gainLoss.size()) - 1;
    }
    // The reference is taken after the append, which may move the list's elements.
    CVoucherLineRecord &counter = gainLoss[index];
    // The counterpart runs opposite to the subjects: differences of 10.00 and then -4.00 leave
    // -10.00 and then -6.00. The text follows the new sign each time, and a rest of zero removes
    // the line.
    const Amount rest = counter.MY - x;
    counter.MY = rest;
    if (!rest.IsZero())
        counter.MRY =
            (rest.Sign() > 0 ? QStringLiteral("转入%1月份汇兑损失") : QStringLiteral("转入%1月份汇兑收益"))
                .arg(QString::number(month));
    else
        gainLoss.removeAt(index);
    return 1;
}

int BuildExchangeLines(const QString &tt, CVoucherLineArray &lines, platform::Database &db,
                       const ExchangeProgress &progress) {
    lines.clear();
    CVoucherLineArray gainLoss;
    QStringList subjects;
    // Parent subjects are selected too, but BuildExchangeLine drops them with its leaf test.
    platform::Recordset(&db).Scan(
        QStringLiteral("Select Trim(KNO) From Subt Where Trim(FZ)='2' Order By KNO"),
        [&subjects](const platform::RowView &row) { subjects << row.GetTrimmedText(0); });
    if (subjects.isEmpty())
        return 0;
    if (progress)
        progress(0, int(subjects.size()));
    CVoucherLineArray subjectLines;
    for (int i = 0; i < subjects.size(); ++i) {
        CVoucherLineRecord line;
        if (BuildExchangeLine(tt, subjects.at(i), line, gainLoss, db))
            subjectLines << line;
        if (progress)
            progress(i + 1, int(subjects.size()));
    }
    // No line here has a zero amount, so those skipped by the first pass are all negative. The
    // second pass makes them credits with positive amounts, e.g. -10.00 becomes a credit of 10.00.
    const CVoucherLineArray joined = subjectLines + gainLoss;
    for (const CVoucherLineRecord &line : joined)
        if (line.MY.Sign() > 0)
            lines << line;
    for (CVoucherLineRecord line : joined) {
        if (line.MY.Sign() > 0)
            continue;
        line.F = -1;
        line.MY = -line.MY;
        lines << line;
    }
    return int(lines.size());
}

bool TransferExchangeGainsAndLosses(const QString &date, platform::Database &db, const QString &operatorNo,
                                    CLogWriter &log, IGeneratedLinesSink *sink,
                                    const ExchangeProgress &progress) {
    QString tt;
    // Must come first, since it also fills tt, the month the lines are built for.
    const QString error = CheckVoucherDate(date, db, tt);
    if (!error.isEmpty()) {
        platform::Warn(error);
        return false;
    }
    CVoucherLineArray lines;
    BuildExchangeLines(tt, lines, db, progress);
    // Without a sink the date is checked again under the write lock, because the month may be
    // closed while the lines are being built.
    DeliverGeneratedLines(lines, QString(), date, db, operatorNo, sink);
    log.Write(1, 6, QStringLiteral("结转汇兑损益"));
    return true;
}
