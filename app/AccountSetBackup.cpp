// Backup names, the remembered backup folder and the archive of one account set.
#include "app/AccountSetBackup.h"

#include "app/DataAccess.h"
#include "app/TqMDBBak.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The CS value of the row that holds the folder. LastBackupFolder and RememberBackupFolder both
// use it with CSN 1 and have to agree on the pair.
constexpr int kBackupFolderCs = 9006;

} // namespace

// Replaces character by character, so different units can end up with the same name: "A/B" and
// "A:B" both give "A_B". UniqueBackupPath keeps such names apart.
QString SafeFileNamePart(const QString &unitName) {
    QString name = unitName.trimmed();
    for (QChar &c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') ||
            c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('"') ||
            c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('|') || c.unicode() < 0x20)
            c = QLatin1Char('_');
    // Runs after the single characters are replaced; "a...b" becomes "a_.b". The replacement
    // contains no dot, so the loop comes to an end.
    while (name.contains(QLatin1String("..")))
        name.replace(QLatin1String(".."), QLatin1String("_"));
    return name.isEmpty() ? QStringLiteral("_") : name;
}

// The calendar date and the login year are independent: unit ABC on 5 March 2026 in the 2025 file
// with extension hsd has 10000 + 305 = 10305, cut to "0305", and gives "ABC20260305_2025_hsd.bak".
QString DefaultBackupName(const QString &unitName, const QDate &today, int nLoginYear,
                          const QString &extension) {
    // 10000 + MMDD without its leading 1 keeps the zeros of month and day.
    const QString monthDay = QString::number(10000 + 100 * today.month() + today.day()).mid(1);
    return SafeFileNamePart(unitName) + QString::number(today.year()) + monthDay + QLatin1Char('_') +
           QString::number(nLoginYear) + QLatin1Char('_') + extension + QStringLiteral(".bak");
}

// Only the paths in taken are compared; files already in the folder are not looked at. The number
// joins the unit name before the date, so a second ABC on 5 March 2026 starts with
// "ABC(2)20260305". The path returned is entered in taken, so one set has to be passed through a
// whole run.
QString UniqueBackupPath(const QString &folder, const QString &unitName, const QDate &today, int nLoginYear,
                         const QString &extension, QSet<QString> &taken) {
    const QString base = WithTrailingSlash(folder);
    QString path = base + DefaultBackupName(unitName, today, nLoginYear, extension);
    for (int n = 2; taken.contains(path); ++n)
        path =
            base + DefaultBackupName(unitName + QStringLiteral("(%1)").arg(n), today, nLoginYear, extension);
    taken.insert(path);
    return path;
}

// An empty folder stays empty, since adding a slash would turn it into the root directory. A
// closing backslash counts as an ending too.
QString WithTrailingSlash(const QString &folder) {
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

QString LastBackupFolder(platform::Database &systemDb) {
    QString folder;
    // The table is looked for only in an open database. The query yields a row even when nothing
    // matches, because it has an aggregate and no grouping, and the iif turns that case into an
    // empty text.
    if (systemDb.IsOpen() && systemDb.HasTable(QStringLiteral("SysCsTab")))
        folder = QueryStringValue(systemDb,
                                  QStringLiteral("Select iif(Count(*)>0,Max(Trim(CsVal)),'') From SysCsTab "
                                                 "Where CS=? And CSN=1"),
                                  {kBackupFolderCs})
                     .trimmed();
    // One fallback for a closed database, a table or row that is not there, a blank value, and a
    // path that is no longer a folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return WithTrailingSlash(folder);
}

void RememberBackupFolder(platform::Database &systemDb, const QString &folder) {
    // Deleting and then inserting works whether or not a row was there before, and the transaction
    // keeps the old folder from being lost between the two steps.
    platform::ScopedTransaction transaction(&systemDb);
    systemDb.Execute(QStringLiteral("Delete From SysCsTab Where CS=? And CSN=1"), {kBackupFolderCs},
                     platform::dbFailOnError);
    systemDb.Execute(QStringLiteral("Insert Into SysCsTab(CS,CSN,CSNA,CSVAL) Values(?,1,?,?)"),
                     {kBackupFolderCs, QStringLiteral("备份文件夹"), folder}, platform::dbFailOnError);
    transaction.Commit();
}

// The file name comes from the unit named in db itself, whereas the author describes the logged-in
// account set, so the two names can differ. The path counts as taken even when the archive then
// fails.
QString BackupAccountSet(platform::Database &db, const QString &folder, const CBackupAuthor &author,
                         const QString &extension, QSet<QString> &taken, const QDate &today) {
    const QString unit = QueryStringValue(db, QStringLiteral("Select RTrim(NA) From SysTab"));
    const QString path = UniqueBackupPath(folder, unit, today, author.nLoginYear, extension, taken);
    CTqMDBBak engine(&db, author.nProductNo, author.nLoginYear, author.strUnitName, author.strOperatorText);
    return engine.BackupToFile(path) ? path : QString();
}

bool BackupAllAccountSets(platform::Database &systemDb, const CBackupAuthor &author, const QString &extension,
                          const CAccountSetSource &source,
                          const std::function<bool(QString &folder)> &chooseFolder) {
    const QString question = QStringLiteral("　　“备份所有账套”就是将当前统管账套及其所有\n"
                                            "分户账套一次性备份在指定价质上。\n"
                                            "　　备份时应先指定一个文件夹，然后系统将所有账\n"
                                            "套的备份件放置在此文件夹下。\n"
                                            "　　备份时要求备份介质应足以存储所有备份件，因\n"
                                            "为备份过程将一次性完成，中途不允许更换介质。因\n"
                                            "此，备份介质宜为光盘、硬盘等大容量介质！\n\n"
                                            "　　继续吗？");
    if (!platform::AskYesNo(question))
        return false;
    QString folder = LastBackupFolder(systemDb);
    // The folder goes in as the remembered one and comes back as the chosen one. A missing
    // callback, a refusal and an empty folder all end here, before anything is remembered.
    if (!chooseFolder || !chooseFolder(folder) || folder.isEmpty())
        return false;
    folder = WithTrailingSlash(folder);
    // Remembered before the first archive, so the choice is kept even if the run fails later.
    RememberBackupFolder(systemDb, folder);

    platform::Database central;
    if (!source.openCentral || !source.openCentral(central))
        return false;
    // Shared by the central set and all units, so a unit with the same name as the central set
    // gets a numbered file instead of overwriting that one.
    QSet<QString> taken;
    if (BackupAccountSet(central, folder, author, extension, taken).isEmpty())
        return false;
    struct UnitRow {
        int no;
        QString name, folder;
    };
    // The rows are copied out first, so that the recordset and the central file can be closed
    // before the units are opened.
    QList<UnitRow> units;
    platform::Recordset rs(&central);
    for (rs.Open(QStringLiteral("Select CsN,CsNa,CsVal From SysCsTab Where CS=9101 Order By CsN"));
         !rs.IsEOF(); rs.MoveNext())
        units.append({rs.GetLong(0), rs.GetText(1).trimmed(), rs.GetText(2).trimmed()});
    rs.Close();
    central.Close();
    // A unit whose file cannot be opened is passed over (opening it said why), and named again at
    // the end: a run that left one out is not done.
    QStringList leftOut;
    for (const UnitRow &row : std::as_const(units)) {
        // A unit row without a folder is skipped silently and does not appear in leftOut.
        if (row.folder.isEmpty())
            continue;
        // A new object for each unit, so no open file is carried over into the next round.
        platform::Database unit;
        if (!source.openUnit || !source.openUnit(row.folder, unit)) {
            leftOut << QStringLiteral("    %1 %2：%3")
                           .arg(QString::number(row.no), row.name, QDir::toNativeSeparators(row.folder));
            continue;
        }
        // Unlike a unit that cannot be opened, a failed archive stops the run at once: the units
        // after it are not tried, and those gathered in leftOut are not listed.
        if (BackupAccountSet(unit, folder, author, extension, taken).isEmpty())
            return false;
    }
    // The other archives have been written by now, but a unit left out still makes the result
    // false.
    if (!leftOut.isEmpty()) {
        platform::ReportAction(QStringLiteral("备份未完成：") + folder +
                               QStringLiteral("（%1个分户账套未备份）").arg(leftOut.size()));
        platform::Warn(QStringLiteral("下列分户账套未能打开，没有备份：\n") +
                       leftOut.join(QLatin1Char('\n')) + QStringLiteral("\n其余账套已备份到“") +
                       QDir::toNativeSeparators(folder) + QStringLiteral("”。"));
        return false;
    }
    platform::ReportAction(QStringLiteral("备份完毕：") + folder);
    platform::Inform(QStringLiteral("备份完毕！"));
    return true;
}
