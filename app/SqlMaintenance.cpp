#include "app/SqlMaintenance.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/text/GbkText.h"

#include <QFile>

CSqlScriptRunner::~CSqlScriptRunner() {
    if (m_bPending)
        Rollback();
}

bool CSqlScriptRunner::Run(const QString &sql, QString *pError, int *pRowsAffected) {
    if (pError)
        pError->clear();
    if (m_bPending)
        Rollback();
    if (!m_pDb || !m_pDb->IsOpen()) {
        if (pError)
            *pError = QStringLiteral("没有打开的年度数据文件！");
        return false;
    }
    try {
        m_pDb->BeginTrans();
    } catch (const platform::DbError &e) {
        if (pError)
            *pError = e.Text();
        return false;
    }
    try {
        const int rows = m_pDb->Execute(sql, platform::dbFailOnError);
        if (pRowsAffected)
            *pRowsAffected = rows;
    } catch (const platform::DbError &e) {
        m_pDb->Rollback();
        if (pError)
            *pError = e.Text();
        return false;
    }
    m_bPending = true;
    return true;
}

void CSqlScriptRunner::Commit() {
    if (!m_bPending)
        return;
    m_bPending = false;
    try {
        m_pDb->CommitTrans();
    } catch (const platform::DbError &) {
        m_pDb->Rollback();
        throw;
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
    written.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    written.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QByteArray bytes = platform::ToGbk(written);
    return file.write(bytes) == bytes.size();
}
