/*
 * Runs one change statement for the operator and holds its transaction open until it is kept or
 * dropped; two helpers move statement text to and from GBK files. Run turns away a closed database
 * and plain queries, begins the transaction, executes, and sets m_bPending only once the statement
 * has succeeded. Commit, Rollback, the destructor and the next Run all go by that flag: while it
 * is false, Commit and Rollback do nothing, and a new Run or the destructor first rolls back a
 * change still waiting.
 */
#include "app/SqlMaintenance.h"

#include "app/DbErrorText.h"
#include "app/LogWriter.h"
#include "platform/db/BusyTimeout.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/message/MessageService.h"
#include "platform/text/GbkText.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// A statement that only reads: its first word (after blanks and opening brackets) is SELECT or
// TRANSFORM. "Select ... Into" makes a table and runs like any other change.
bool IsQueryText(const QString &sql) {
    // "(select 1)" yields "select" and counts as a query. Text without a leading word yields an
    // empty capture, so it goes on to Execute.
    static const QRegularExpression first(QStringLiteral("^[\\s(]*(\\w+)"));
    const QString word = first.match(sql).captured(1);
    if (word.compare(QLatin1String("SELECT"), Qt::CaseInsensitive) != 0 &&
        word.compare(QLatin1String("TRANSFORM"), Qt::CaseInsensitive) != 0)
        return false;
    // The word boundaries matter: "Select a Into b From c" passes as a change, while a column
    // named into_date does not match, the underscore being a word character.
    static const QRegularExpression into(QStringLiteral("\\bINTO\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    return !into.match(sql).hasMatch();
}

} // namespace

CSqlScriptRunner::~CSqlScriptRunner() {
    if (m_bPending)
        Rollback();
}

QString CSqlScriptRunner::SelectRefusedText() {
    return QStringLiteral("这里只执行修改数据的SQL语句（如INSERT、UPDATE、DELETE、CREATE），"
                          "SELECT查询不能在这里执行。");
}

bool CSqlScriptRunner::Run(const QString &sql, QString *pError, int *pRowsAffected) {
    if (pError)
        pError->clear();
    m_bBusy = false;
    if (m_bPending)
        Rollback();
    if (!m_pDb || !m_pDb->IsOpen()) {
        if (pError)
            *pError = QStringLiteral("没有打开的年度数据文件！");
        return false;
    }
    if (IsQueryText(sql)) {
        if (pError)
            *pError = SelectRefusedText();
        return false;
    }
    const auto failed = [&](const platform::DbError &e) {
        m_bBusy = IsDbBusy(e);
        if (pError)
            *pError = DbErrorText(e);
        return false;
    };
    // The window waits for the lock only briefly: a busy file is reported and may be retried.
    const int normalWaitMs = platform::BusyTimeout(*m_pDb);
    // The short wait covers BeginTrans alone. Both ways out of it put the connection's former wait
    // back, since other code shares the connection.
    m_pDb->SetBusyTimeout(kBusyWaitMs);
    try {
        m_pDb->BeginTrans();
    } catch (const platform::DbError &e) {
        m_pDb->SetBusyTimeout(normalWaitMs);
        return failed(e);
    }
    m_pDb->SetBusyTimeout(normalWaitMs);
    try {
        const int rows = m_pDb->Execute(sql, platform::dbFailOnError);
        if (pRowsAffected)
            *pRowsAffected = rows;
    } catch (const platform::DbError &e) {
        // m_bPending is still false here, so the runner's own Rollback would do nothing; the
        // database is called directly.
        m_pDb->Rollback();
        return failed(e);
    }
    m_strSql = sql;
    m_bPending = true;
    return true;
}

void CSqlScriptRunner::Commit() {
    if (!m_bPending)
        return;
    // Cleared before the commit, so that after a failed commit the destructor does not roll back a
    // second time.
    m_bPending = false;
    try {
        m_pDb->CommitTrans();
    } catch (const platform::DbError &) {
        m_pDb->Rollback();
        throw;
    }
    try {
        m_log.Write(kLogOperation, m_strSql);
    } catch (const platform::DbError &e) {
        // The change is kept; the operator learns that the log misses it.
        platform::ReportError(QStringLiteral("修改已提交，但未能写入操作日志。\n") + DbErrorText(e));
    }
}

void CSqlScriptRunner::Rollback() {
    if (!m_bPending)
        return;
    m_bPending = false;
    m_pDb->Rollback();
}

bool ReadSqlFile(const QString &path, QString &text) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString read = platform::FromGbk(file.readAll());
    read.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text = read;
    return true;
}

bool WriteSqlFile(const QString &path, const QString &text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QString written = text;
    // Pairs already in the text become single LFs first; otherwise "a\r\nb" would be written as
    // "a\r\r\nb".
    written.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    written.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QByteArray bytes = platform::ToGbk(written);
    return file.write(bytes) == bytes.size();
}
