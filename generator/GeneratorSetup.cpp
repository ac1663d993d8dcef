// Storing the voucher generator's set-up; see the header.
#include "generator/GeneratorSetup.h"

#include "app/BusyFileWait.h"
#include "app/DbErrorText.h"
#include "app/LogWriter.h"
#include "app/SysCsRecord.h"
#include "generator/PzMakerSettings.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/JetSql.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"

#include <QDir>
#include <QFileInfo>
#include <limits>

QString CGeneratorSetup::BackLinkText() const {
    const QFileInfo year(m_settings.YearDb()->GetName());
    return QDir::toNativeSeparators(year.absolutePath()) + QDir::separator() + QStringLiteral("*.") +
           year.suffix();
}

namespace {

// How many characters a file's SysCsTab keeps in column (CHAR(200) when the file does not say).
int SysCsRoom(platform::Database &db, const QString &column) {
    constexpr int kDefaultRoom = 200;
    for (const platform::FieldDef &field : db.GetTableDef(QStringLiteral("SysCsTab")).fields)
        if (field.name.compare(column, Qt::CaseInsensitive) == 0)
            return field.type == platform::JetType::Memo                     ? std::numeric_limits<int>::max()
                   : field.type == platform::JetType::Text && field.size > 0 ? field.size
                                                                             : kDefaultRoom;
    return kDefaultRoom;
}

// The refusal of a data source's row that the year file cannot keep whole (its name, or the path
// as typed, longer than SysCsTab's columns), empty when it fits.
QString YearRowRefusal(platform::Database &yearDb, const QString &name, const QString &typed) {
    if (QString refusal =
            FieldLengthRefusal(QStringLiteral("数据源名称"), name, SysCsRoom(yearDb, QStringLiteral("CsNa")));
        !refusal.isEmpty())
        return refusal;
    return FieldLengthRefusal(name, typed, SysCsRoom(yearDb, QStringLiteral("CsVal")));
}

} // namespace

bool CGeneratorSetup::WriteBackLink(platform::Database &related, const QString &path,
                                    QList<CSysCsRecord> &replaced) {
    replaced.clear();
    // SQLite opens a file it may not write without saying so, and an administrator may write a
    // file marked read-only all the same: a file so marked is refused before anything is stored.
    const QFileInfo file(path);
    if (!file.isWritable() || !(file.permissions() & QFileDevice::WriteOwner)) {
        platform::ReportError(QStringLiteral("数据文件“%1”是只读文件，不能写入会计账套的路径！")
                                  .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    const QString link = BackLinkText();
    // Counted as the column counts: a Chinese character is one, like any other.
    const int length = platform::jet::CharacterCount(link);
    int room = 0;
    try {
        // Another program may hold the file: a short, cancellable wait instead of the long one.
        const FileWaitResult state = RunWhenFileFree(m_pWindows, path, [&] {
            related.SetBusyTimeout(kFileWaitStepMs);
            // The old link is replaced only by one the file can keep whole: a year file whose
            // folder path is longer than the link's column is refused before anything changes.
            room = SysCsRoom(related, QStringLiteral("CsVal"));
            if (length > room)
                return;
            platform::ScopedTransaction t(&related);
            CSysCsRecord cs(&related);
            QList<CSysCsRecord> group;
            cs.LoadGroup(0, group);
            replaced.clear();
            for (const CSysCsRecord &row : group)
                if (row.CsN == 0)
                    replaced << row;
            cs.Delete(0, 0);
            CSysCsRecord row;
            row.Set(0, 0, QStringLiteral("会计账套"), link);
            cs.Insert(row, nullptr, platform::dbFailOnError);
            t.Commit();
        });
        if (state == FileWaitResult::Done && length > room) {
            platform::ReportError(
                QStringLiteral(
                    "数据文件“%1”不能写入会计账套的路径，未存盘：年度数据文件所在文件夹的路径太长，"
                    "会计账套的路径“%2”有%3个字符，存货数据文件中最多能存%4个字符。\n"
                    "请把年度数据文件放在路径较短的文件夹中。")
                    .arg(QDir::toNativeSeparators(path), link, QString::number(length),
                         QString::number(room)));
            return false;
        }
        if (state != FileWaitResult::Done) {
            platform::ReportError(QStringLiteral("数据文件“%1”正被其他程序使用，不能写入会计账套的路径！")
                                      .arg(QDir::toNativeSeparators(path)));
            return false;
        }
    } catch (const platform::DbError &e) {
        platform::ReportError(DbFailureText(QStringLiteral("数据文件“%1”不能写入会计账套的路径，未存盘！")
                                                .arg(QDir::toNativeSeparators(path)),
                                            e));
        return false;
    }
    return true;
}

QString CGeneratorSetup::PutBackLink(platform::Database &related, const QString &path,
                                     const QList<CSysCsRecord> &replaced) {
    QString why;
    try {
        const FileWaitResult state = RunWhenFileFree(m_pWindows, path, [&] {
            related.SetBusyTimeout(kFileWaitStepMs);
            platform::ScopedTransaction t(&related);
            CSysCsRecord cs(&related);
            cs.Delete(0, 0);
            for (const CSysCsRecord &row : replaced)
                cs.Insert(row, nullptr, platform::dbFailOnError);
            t.Commit();
        });
        if (state == FileWaitResult::Done)
            return QString();
        why = DbBusyText();
    } catch (const platform::DbError &e) {
        why = DbErrorText(e);
    }
    return QStringLiteral("数据文件“%1”中会计账套的路径已改为“%2”，未能恢复原来的路径！\n%3")
        .arg(QDir::toNativeSeparators(path), BackLinkText(), why);
}

bool CGeneratorSetup::SaveSources(const QStringList &shown, const QStringList &paths, QList<int> &failed) {
    failed.clear();
    if (!m_settings.CheckRight(CPzMakerSettings::kSourcesRight)) {
        for (int i = 0; i < m_settings.m_dataSources.size(); ++i)
            failed << i;
        return false;
    }
    m_settings.SetWindowServices(m_pWindows);
    platform::Database *yearDb = m_settings.YearDb();
    const auto holdsPath = [yearDb](int source) {
        return !CSysCsRecord(yearDb).GetValue(CPzMakerSettings::kPathCs, source).trimmed().isEmpty();
    };
    QStringList storedNames;
    for (int i = 0; i < m_settings.m_dataSources.size(); ++i) {
        const QString typed = paths.value(i);
        const bool typedHere = typed != shown.value(i);
        // A path left as the dialog showed it is written into the year file only while the file
        // holds none yet (the default shown). One another copy stored meanwhile in place of the path
        // shown leads to that copy's inventory file: it is not put back, and neither file's link is
        // touched. A path still stored as shown is proved again all the same, and its file linked
        // again where its back-link names another account set (the account folder moved).
        const QString stored = CSysCsRecord(yearDb).GetValue(CPzMakerSettings::kPathCs, i).trimmed();
        if (!typedHere && !stored.isEmpty() && stored != typed.trimmed())
            continue;
        const bool writesYearRow = typedHere || stored.isEmpty();
        m_settings.m_dataSources[i].path = typed;
        // The year file's row is checked before either file is written: the back-link goes into
        // the related file first, and a path the year file then refused would leave that file
        // linked to this account set while the year file still names the old one.
        if (const QString refusal = writesYearRow
                                        ? YearRowRefusal(*yearDb, m_settings.m_dataSources.at(i).name, typed)
                                        : QString();
            !refusal.isEmpty()) {
            platform::ReportError(refusal);
            failed << i;
            continue;
        }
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
        const QString relatedPath = m_settings.m_dataSources.at(i).path;
        if (!writesYearRow) {
            // Only the back-link may be stale; a file linked to this year file already is left as is.
            if (CSysCsRecord(&related).GetValue(0, 0).trimmed() == BackLinkText())
                continue;
            QList<CSysCsRecord> replacedLink;
            if (!WriteBackLink(related, relatedPath, replacedLink)) {
                failed << i;
                continue;
            }
            // The path was read with no lock: another copy may have stored another one since, and
            // this file is then no longer this account set's. Read again under the year file's
            // write lock; changed, the file gets its old link back and nothing is said stored.
            bool stillStored = false;
            try {
                platform::ScopedTransaction t(yearDb);
                stillStored = CSysCsRecord(yearDb).GetValue(CPzMakerSettings::kPathCs, i).trimmed() == stored;
            } catch (const platform::DbError &e) {
                platform::ReportError(DbErrorText(e));
                failed << i;
            }
            if (!stillStored) {
                if (const QString notPutBack = PutBackLink(related, relatedPath, replacedLink);
                    !notPutBack.isEmpty())
                    platform::ReportError(notPutBack);
                continue;
            }
            storedNames << m_settings.m_dataSources.at(i).name + QLatin1Char(' ') + typed +
                               QStringLiteral("中会计账套的路径");
            continue;
        }
        QList<CSysCsRecord> replacedLink;
        if (!WriteBackLink(related, relatedPath, replacedLink)) {
            failed << i;
            continue;
        }
        bool written = false;
        try {
            platform::ScopedTransaction t(yearDb);
            // The default shown is stored only while no copy stored a path: one that did under
            // this write lock keeps it.
            if (typedHere || !holdsPath(i)) {
                CSysCsRecord cs(yearDb);
                cs.Delete(CPzMakerSettings::kPathCs, i);
                CSysCsRecord row;
                row.Set(CPzMakerSettings::kPathCs, i, m_settings.m_dataSources.at(i).name, typed);
                cs.Insert(row, nullptr, platform::dbFailOnError);
                t.Commit();
                written = true;
            }
        } catch (const platform::DbError &e) {
            // The related file goes back to the account set it named before, so that a refused
            // save leaves both files as they were.
            const QString notPutBack = PutBackLink(related, relatedPath, replacedLink);
            QString text = DbFailureText(QStringLiteral("数据文件“%1”的路径未存盘！").arg(typed), e);
            if (!notPutBack.isEmpty())
                text += QLatin1Char('\n') + notPutBack;
            platform::ReportError(text);
            failed << i;
            continue;
        }
        if (!written) {
            if (const QString notPutBack = PutBackLink(related, relatedPath, replacedLink);
                !notPutBack.isEmpty())
                platform::ReportError(notPutBack);
            continue;
        }
        storedNames << m_settings.m_dataSources.at(i).name + QLatin1Char(' ') + typed;
    }
    // The row records that the dialog was used, whatever its OK stored, refused or left as it was.
    m_log.Write(kModule, kSourcesOp, QString());
    if (!storedNames.isEmpty()) {
        platform::ReportAction(QStringLiteral("已存盘：凭证生成器的数据源文件（%1）")
                                   .arg(storedNames.join(QStringLiteral("；"))));
    } else if (failed.isEmpty()) {
        platform::ReportAction(QStringLiteral("未存盘：凭证生成器的数据源文件（未修改）"));
    }
    return failed.isEmpty();
}

bool CGeneratorSetup::SaveGeneratorInUse(int shown, int generator) {
    const auto valid = [](int g) { return g >= 0 && g < CPzMakerSettings::kGeneratorCount ? g : -1; };
    const auto nameOf = [this](int g) {
        return g >= 0 && g < m_settings.m_generators.size() ? m_settings.m_generators.at(g).name
                                                            : QStringLiteral("无");
    };
    generator = valid(generator);
    const QString name = nameOf(generator);
    // Compared with the choice the dialog showed: a selection left as it was keeps whatever another
    // copy chose meanwhile, and the line names that choice as the file holds it.
    if (generator == valid(shown)) {
        platform::ReportAction(QStringLiteral("未存盘：当前在使用凭证生成器（%1）（未修改）")
                                   .arg(nameOf(m_settings.ReadGeneratorInUse())));
        return false;
    }
    if (!m_settings.CheckRight(CPzMakerSettings::kInUseRight))
        return false;
    m_settings.WriteGeneratorInUse(generator);
    m_log.Write(kModule, kInUseOp, QString());
    platform::ReportAction(QStringLiteral("已存盘：当前在使用凭证生成器（%1）").arg(name));
    return true;
}
