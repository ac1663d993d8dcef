// Several items of the inventory file, one transaction each, under the wait for a held file.
#include "inventory/ItemSeries.h"

#include "app/BusyFileWait.h"
#include "app/DbErrorText.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"

#include <QDir>

// Runs a command over a list of items one by one, with retries while another program holds the
// inventory file, and words the result. RunInvItemSeries passes each item's work through
// RunOnInventoryFile and records the outcome in done, refusals or notDone; a held file or a
// database error ends the series but keeps the items finished before it. Report and StopReport
// word what was refused or left over, while ReportDone words what was done and hands the line to
// ReportOutcome.
QString CInvItemSeries::Report(const QString &verb, const QString &note) const {
    QStringList lines = refusals;
    if (!notDone.isEmpty())
        lines << StopReport(verb, note);
    return lines.join(QLatin1Char('\n'));
}

QString CInvItemSeries::StopReport(const QString &verb, const QString &note) const {
    if (notDone.isEmpty())
        return QString();
    return stop + QLatin1Char('\n') +
           QStringLiteral("以下%1未能%2%3：%4").arg(noun, verb, note, notDone.join(QStringLiteral("、")));
}

void CInvItemSeries::ReportDone(const QString &verb, const QStringList &asked,
                                const platform::RowKind *rows) const {
    QString line;
    QStringList whole = done;
    // A copied code stands in done as well, so it is taken out here to be named once: done A, B, C
    // with copied B gives A and C in the first part and B under 已复制.
    for (const QString &code : copied)
        whole.removeOne(code);
    if (!whole.isEmpty())
        line = QStringLiteral("已%1：%2 ").arg(verb, noun) + whole.join(QStringLiteral("、"));
    if (!copied.isEmpty())
        line += (line.isEmpty() ? QString() : QStringLiteral("；")) +
                QStringLiteral("已复制：%1 ").arg(noun) + copied.join(QStringLiteral("、"));
    // With nothing done, the line names all items asked for, whether refused or not reached.
    if (done.isEmpty() && !asked.isEmpty())
        line = QStringLiteral("未%1：%2 ").arg(verb, noun) + asked.join(QStringLiteral("、"));
    ReportOutcome(rows, asked, line);
}

void CInvItemSeries::ReportOutcome(const platform::RowKind *rows, const QStringList &asked,
                                   const QString &line) const {
    // A series stopped at a held file (the wait cancelled, or 取消) leaves the reading to its window
    // once the file is given back, after its box; one stopped before its first item acted on none.
    const bool acted = (!done.isEmpty() || !refusals.isEmpty()) && notDone.isEmpty();
    platform::ReportWriteOutcome({acted ? rows : nullptr, asked, line});
}

void CInvHeldLog::WriteTo(const CInvOperator &op) const {
    if (op.log)
        for (const auto &row : rows)
            op.log->Write(row.first, row.second);
}

// The work may run several times: each 重试 starts it again from the beginning, so it must not build
// on what an earlier try left in its variables. A cancelled wait ends the loop without the box.
FileWaitResult RunOnInventoryFile(const QString &notDone, const CInvOperator &op, platform::Database &db,
                                  const std::function<void()> &work) {
    const QString question = notDone + QStringLiteral("\n存货数据文件“%1”正被其他程序使用，请稍后再试！")
                                           .arg(QDir::toNativeSeparators(db.GetName()));
    FileWaitResult state = FileWaitResult::Done;
    do {
        state = RunWhenFileFree(op.windows, db.GetName(), [&] {
            ScopedShortBusyTimeout brief(db);
            work();
        });
    } while (state == FileWaitResult::InUse &&
             platform::ShowMessage(question, platform::MB_RETRYCANCEL | platform::MB_ICONWARNING) ==
                 platform::IDRETRY);
    return state;
}

QString InventoryFileStopText(FileWaitResult state, platform::Database &db) {
    return (state == FileWaitResult::Cancelled ? QStringLiteral("已取消等待存货数据文件“%1”。")
                                               : QStringLiteral("存货数据文件“%1”正被其他程序使用。"))
        .arg(QDir::toNativeSeparators(db.GetName()));
}

CInvItemSeries RunInvItemSeries(const QString &noun, const QStringList &items, const QString &verb,
                                const CInvOperator &op, platform::Database &db, const InvItemWork &work) {
    CInvItemSeries series;
    series.noun = noun;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString &item = items.at(i);
        const QString what = QStringLiteral("%1“%2”未能%3。").arg(noun, item, verb);
        // Logged once done, not by a try the file refused.
        CInvHeldLog held;
        // The work gets a copy of the operator whose log is the held one, so its Log calls collect
        // rows instead of writing them.
        CInvOperator holding = op;
        holding.log = &held;
        QString written, reason;
        FileWaitResult state = FileWaitResult::Done;
        try {
            state = RunOnInventoryFile(what, op, db, [&] {
                // An earlier try may have logged or set a reason before it met the held file;
                // emptying both lets only the last try count.
                held.rows.clear();
                reason.clear();
                written = work(item, holding, reason);
            });
        } catch (const platform::DbError &e) {
            series.stop = DbFailureText(what, e);
            // The failing item is included: if A is done and B of A, B, C fails, notDone holds B
            // and C.
            series.notDone = items.mid(i);
            series.mayRetry = true;
            return series;
        }
        if (state != FileWaitResult::Done) {
            series.stop = InventoryFileStopText(state, db);
            series.notDone = items.mid(i);
            series.mayRetry = true;
            return series;
        }
        if (!reason.isEmpty())
            series.refusals << reason;
        // An empty text means the item was not carried out: its held log rows are dropped and the
        // series goes on with the next one.
        if (written.isEmpty())
            continue;
        series.done << written;
        held.WriteTo(op);
    }
    return series;
}
