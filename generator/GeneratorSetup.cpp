// Storing the voucher generator's set-up; see the header.
#include "generator/GeneratorSetup.h"

#include "app/BusyFileWait.h"
#include "app/LogWriter.h"
#include "app/SysCsRecord.h"
#include "generator/PzMakerSettings.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"

#include <QDir>
#include <QFileInfo>

QString CGeneratorSetup::BackLinkText() const {
    const QFileInfo year(m_settings.YearDb()->GetName());
    return QDir::toNativeSeparators(year.absolutePath()) + QDir::separator() + QStringLiteral("*.") +
           year.suffix();
}

bool CGeneratorSetup::WriteBackLink(platform::Database &related, const QString &path) {
    // SQLite opens a file it may not write without saying so, and an administrator may write a
    // file marked read-only all the same: a file so marked is refused before anything is stored.
    const QFileInfo file(path);
    if (!file.isWritable() || !(file.permissions() & QFileDevice::WriteOwner)) {
        platform::ReportError(QStringLiteral("数据文件“%1”是只读文件，不能写入会计账套的路径！")
                                  .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    try {
        // Another program may hold the file: a short, cancellable wait instead of the long one.
        const FileWaitResult state = RunWhenFileFree(m_pWindows, path, [&] {
            related.SetBusyTimeout(kFileWaitStepMs);
            platform::ScopedTransaction t(&related);
            CSysCsRecord cs(&related);
            cs.Delete(0, 0);
            CSysCsRecord row;
            row.Set(0, 0, QStringLiteral("会计账套"), BackLinkText());
            cs.Insert(row);
            t.Commit();
        });
        if (state != FileWaitResult::Done) {
            platform::ReportError(QStringLiteral("数据文件“%1”正被其他程序使用，不能写入会计账套的路径！")
                                      .arg(QDir::toNativeSeparators(path)));
            return false;
        }
    } catch (const platform::DbError &e) {
        platform::ReportError(QStringLiteral("数据文件“%1”不能写入会计账套的路径：%2")
                                  .arg(QDir::toNativeSeparators(path), e.Message()));
        return false;
    }
    return true;
}

bool CGeneratorSetup::SaveSources(const QStringList &paths, QList<int> &failed) {
    failed.clear();
    if (!m_settings.CheckRight(CPzMakerSettings::kSourcesRight)) {
        for (int i = 0; i < m_settings.m_dataSources.size(); ++i)
            failed << i;
        return false;
    }
    m_settings.SetWindowServices(m_pWindows);
    platform::Database *yearDb = m_settings.YearDb();
    bool stored = false;
    QStringList storedNames;
    for (int i = 0; i < m_settings.m_dataSources.size(); ++i) {
        const QString typed = paths.value(i);
        m_settings.m_dataSources[i].path = typed;
        platform::Database related;
        if (!m_settings.OpenRelatedDataFile(i, related)) {
            const QString fault = m_settings.RelatedFileFault();
            QString text = QStringLiteral("数据文件“%1”描述不正确！").arg(typed);
            if (!m_settings.MissingFileText().isEmpty())
                text += QStringLiteral("\n文件“%1”不存在。").arg(m_settings.MissingFileText());
            else if (!fault.isEmpty())
                text += QLatin1Char('\n') + fault;
            platform::ReportError(text);
            failed << i;
            continue;
        }
        if (!WriteBackLink(related, m_settings.m_dataSources.at(i).path)) {
            failed << i;
            continue;
        }
        platform::ScopedTransaction t(yearDb);
        CSysCsRecord cs(yearDb);
        cs.Delete(CPzMakerSettings::kPathCs, i);
        CSysCsRecord row;
        row.Set(CPzMakerSettings::kPathCs, i, m_settings.m_dataSources.at(i).name, typed);
        cs.Insert(row);
        t.Commit();
        stored = true;
        storedNames << m_settings.m_dataSources.at(i).name + QLatin1Char(' ') + typed;
    }
    if (stored) {
        m_log.Write(kModule, kSourcesOp, QString());
        platform::ReportAction(QStringLiteral("已存盘：凭证生成器的数据源文件（%1）")
                                   .arg(storedNames.join(QStringLiteral("；"))));
    }
    return failed.isEmpty();
}

bool CGeneratorSetup::SaveGeneratorInUse(int generator) {
    if (generator < 0 || generator >= CPzMakerSettings::kGeneratorCount)
        generator = -1;
    if (generator == m_settings.ReadGeneratorInUse() || !m_settings.CheckRight(CPzMakerSettings::kInUseRight))
        return false;
    m_settings.WriteGeneratorInUse(generator);
    m_log.Write(kModule, kInUseOp, QString());
    platform::ReportAction(QStringLiteral("已存盘：当前在使用凭证生成器（%1）")
                               .arg(generator >= 0 && generator < m_settings.m_generators.size()
                                        ? m_settings.m_generators.at(generator).name
                                        : QStringLiteral("无")));
    return true;
}
