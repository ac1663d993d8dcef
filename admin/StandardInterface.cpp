// The standard interface's description file and the export and import of a whole year file.
#include "admin/StandardInterface.h"

#include "app/BusinessMonths.h"
#include "app/DatabaseCopy.h"
#include "app/ExchangeText.h"
#include "app/GeneralTools.h"
#include "app/LoginSession.h"
#include "app/TqDataType.h"
#include "app/TqDbset.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/MessageService.h"
#include "platform/text/GbkText.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using platform::Database;

namespace {

// One line of the description file as its readers see it: blanks removed.
struct DescriptionLine {
    int nNumber = 0; // in the file, from 1
    QString strSection;
    QString strKey;
    QString strValue;
};

// Splits the description into its key lines; a line that is neither a section nor a key line
// gives its number in badLine.
QList<DescriptionLine> ParseDescription(const QString &text, int &badLine) {
    QList<DescriptionLine> lines;
    badLine = 0;
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList raw = normalized.split(QLatin1Char('\n'));
    QString section;
    for (int i = 0; i < raw.size(); ++i) {
        QString line = raw.at(i);
        line.remove(QLatin1Char(' '));
        if (line.trimmed().isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')) && line.size() > 2) {
            section = line.mid(1, line.size() - 2);
            continue;
        }
        const int eq = int(line.indexOf(QLatin1Char('=')));
        if (eq <= 0 || section.isEmpty() || line.contains(QLatin1Char('['))) {
            badLine = i + 1;
            return {};
        }
        lines.append(DescriptionLine{i + 1, section, line.left(eq), line.mid(eq + 1)});
    }
    return lines;
}

bool IsDateText(const QString &text) {
    static const QRegularExpression eight(QStringLiteral("^[0-9]{8}$"));
    return eight.match(text).hasMatch() && QDate::fromString(text, QStringLiteral("yyyyMMdd")).isValid();
}

// One month of the calendar section.
struct CalendarMonth {
    int nMonth = 0;
    QString strStart, strEnd;
    bool bClosed = false;
};

// Reads the calendar lines; a damaged one gives its number and why.
bool ReadCalendar(const QList<DescriptionLine> &lines, QList<CalendarMonth> &months, int &badLine,
                  QString &why) {
    int count = -1;
    int taken = 0;
    for (const DescriptionLine &l : lines) {
        if (l.strSection != QStringLiteral("会计月历"))
            continue;
        if (l.strKey == QStringLiteral("期间数")) {
            bool ok = false;
            count = l.strValue.toInt(&ok);
            if (!ok || count < 0 || count > 12) {
                badLine = l.nNumber;
                why = QStringLiteral("期间数应为0至12。");
                return false;
            }
            continue;
        }
        if (l.strKey != QStringLiteral("期间"))
            continue;
        // Only as many lines as the count names are read.
        if (count >= 0 && taken >= count)
            continue;
        ++taken;
        const QStringList f = l.strValue.split(QLatin1Char(','));
        bool monthOk = false, flagOk = false;
        CalendarMonth m;
        m.nMonth = f.value(0).toInt(&monthOk);
        const int flag = f.value(3).toInt(&flagOk);
        m.strStart = f.value(1);
        m.strEnd = f.value(2);
        m.bClosed = flag == 1;
        if (f.size() != 4 || !monthOk || !flagOk || (flag != 0 && flag != 1)) {
            badLine = l.nNumber;
            why = QStringLiteral("期间行应为“月份,起始日,结束日,结账标志”。");
            return false;
        }
        if (m.nMonth < 1 || m.nMonth > 12)
            continue; // no month of this calendar
        if (!IsDateText(m.strStart) || !IsDateText(m.strEnd) || m.strEnd < m.strStart) {
            badLine = l.nNumber;
            why = QStringLiteral("起始日或结束日不是有效的日期。");
            return false;
        }
        months.append(m);
    }
    return true;
}

// The closed month the calendar states: the months closed from month 1 on without a gap. A file
// that lists no months states none closed.
int ClosedMonthOf(const QList<CalendarMonth> &months) {
    int closed = 0;
    for (int month = 1; month <= 12; ++month) {
        bool isClosed = false;
        for (const CalendarMonth &m : months) {
            if (m.nMonth == month && m.bClosed)
                isClosed = true;
            if (m.nMonth == month && !m.bClosed) {
                isClosed = false;
                break;
            }
        }
        if (!isClosed)
            break;
        closed = month;
    }
    return closed;
}

QString FirstValue(const QList<DescriptionLine> &lines, const QString &section, const QString &key) {
    for (const DescriptionLine &l : lines) {
        if (l.strSection == section && l.strKey == key)
            return l.strValue;
    }
    return QString();
}

bool HasSection(const QList<DescriptionLine> &lines, const QString &section, const QString &text) {
    for (const DescriptionLine &l : lines) {
        if (l.strSection == section)
            return true;
    }
    // A section with no key lines still counts as present.
    QString plain = text;
    plain.remove(QLatin1Char(' '));
    return plain.contains(QLatin1Char('[') + section + QLatin1Char(']'));
}

// The operators of the account set, their passwords and rights stay those of the open file: the
// exchange carries none, and a file with the default operators would let anybody in.
void KeepOperators(Database &from, Database &to) {
    to.Execute(QStringLiteral("Delete From OPR"));
    to.Execute(QStringLiteral("Delete From PWR"));
    platform::Recordset operators(&from);
    for (operators.Open(QStringLiteral("Select OPNO,NA,PSD From OPR")); !operators.IsEOF();
         operators.MoveNext()) {
        to.Execute(QStringLiteral("Insert Into OPR (OPNO,NA,PSD) Values (?,?,?)"),
                   {operators.GetValue(0), operators.GetValue(1), operators.GetValue(2)});
    }
    platform::Recordset rights(&from);
    for (rights.Open(QStringLiteral("Select OPNO,PWR From PWR")); !rights.IsEOF(); rights.MoveNext())
        to.Execute(QStringLiteral("Insert Into PWR (OPNO,PWR) Values (?,?)"),
                   {rights.GetValue(0), rights.GetValue(1)});
}

void ReportBadLine(int number, const QString &why) {
    platform::ReportError(QStringLiteral("格式文件%1第%2行有误：%3\n导入已取消，当前数据文件未被改变。")
                              .arg(GetFormatFileName(), QString::number(number), why));
}

} // namespace

QString GetFormatFileName() {
    return QStringLiteral("Format.int");
}

QString BuildExchangeDescription(Database &db, int year, const CExchangeSoftware &software,
                                 const broadcast::ModuleList &modules) {
    QString unitName;
    int closed = 0;
    {
        platform::Recordset rs(&db);
        rs.Open(QStringLiteral("Select rtrim(NA),MM From SysTab"));
        if (!rs.IsEOF()) {
            unitName = rs.GetText(0).trimmed();
            closed = rs.GetLong(1);
        }
    }
    QString text =
        QStringLiteral("[帐套]\n帐套名称=%1\n单位名称=%1\n启用会计期=%2\n会计年度=%3\n软件名称=%4\n"
                       "软件版本=%5\n帐套号=0001\n")
            .arg(unitName, FormatBusinessMonthDate(&db, 1, false), QString::number(year), software.strTitle,
                 software.strVersion);
    text += QStringLiteral("[会计月历]\n期间数=12\n");
    for (int month = 1; month <= 12; ++month) {
        text += QStringLiteral("期间=%1,%2,%3,%4\n")
                    .arg(QString::number(month), FormatBusinessMonthDate(&db, month, false),
                         FormatBusinessMonthDate(&db, month, true), QString::number(closed >= month ? 1 : 0));
    }
    return text + broadcast::GetExchangeDescription(db, modules);
}

bool ExportStandardInterface(Database &db, int year, const QString &folder, const CExchangeSoftware &software,
                             const broadcast::ModuleList &modules) {
    const QString text = BuildExchangeDescription(db, year, software, modules);
    // A unit name with a line break would end its line early.
    const QString unit = QueryStringValue(&db, QStringLiteral("Select rtrim(NA) From SysTab"));
    if (HasLineBreakOrTab(unit)) {
        platform::ReportError(QStringLiteral("单位名称含有制表符或换行符，不能导出！"));
        return false;
    }
    const QString unwritable = GbkUnwritableMessage(QStringLiteral("帐套"), QStringLiteral("单位名称"), unit);
    if (!unwritable.isEmpty()) {
        platform::ReportError(unwritable);
        return false;
    }
    // An earlier export's description must not stand beside data files of this one.
    const QString path = QDir(folder).filePath(GetFormatFileName());
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        platform::ReportError(
            QStringLiteral("无法删除旧的格式文件：\n%1").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    const CExchangeContext context{db, folder, year, QString()};
    for (CTqDataType *module : modules) {
        if (!module->ExportExchangeData(context))
            return false;
    }
    // The description file is written last: a folder whose data files are incomplete holds none
    // and cannot be imported.
    QByteArray bytes;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        bytes += platform::ToGbk(line) + "\r\n";
    if (!WriteExchangeFile(path, bytes))
        return false;
    return true;
}

ExchangeImportResult ImportStandardInterface(CLoginSession &login, const QString &folder,
                                             const broadcast::ModuleList &modules) {
    const QString formatPath = QDir(folder).filePath(GetFormatFileName());
    if (!QFileInfo(formatPath).isFile()) {
        platform::ReportError(QStringLiteral("位置:\n%1\n下无格式文件：\n%2")
                                  .arg(QDir::toNativeSeparators(folder), GetFormatFileName()));
        return ExchangeImportResult::Failed;
    }
    QFile file(formatPath);
    if (!file.open(QIODevice::ReadOnly)) {
        platform::ReportError(
            QStringLiteral("无法打开格式文件：\n%1").arg(QDir::toNativeSeparators(formatPath)));
        return ExchangeImportResult::Failed;
    }
    QString text = platform::FromGbk(file.readAll());
    file.close();
    int badLine = 0;
    const QList<DescriptionLine> lines = ParseDescription(text, badLine);
    if (badLine > 0) {
        ReportBadLine(badLine, QStringLiteral("不是“[段名]”或“键=值”。"));
        return ExchangeImportResult::Failed;
    }
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!HasSection(lines, QStringLiteral("帐套"), text)) {
        platform::ReportError(QStringLiteral("格式文件中无帐套信息!"));
        return ExchangeImportResult::Failed;
    }
    const QString yearText = FirstValue(lines, QStringLiteral("帐套"), QStringLiteral("会计年度"));
    if (yearText.isEmpty()) {
        platform::ReportError(QStringLiteral("格式文件中无年度信息!"));
        return ExchangeImportResult::Failed;
    }
    const int year = TextToInt(yearText.left(4));
    if (year != login.GetYear()) {
        platform::ReportError(QStringLiteral("格式文件中的数据年度为：%1,与当前数据文件年度不一致!")
                                  .arg(QString::number(year)));
        return ExchangeImportResult::Failed;
    }
    QList<CalendarMonth> months;
    QString why;
    if (!ReadCalendar(lines, months, badLine, why)) {
        ReportBadLine(badLine, why);
        return ExchangeImportResult::Failed;
    }
    const QString unitName = FirstValue(lines, QStringLiteral("帐套"), QStringLiteral("单位名称"));
    if (platform::ShowMessage(
            QStringLiteral("单位名称：%1\n数据年度：%2\n原用软件：%3(%4)\n\n")
                    .arg(unitName, QString::number(year),
                         FirstValue(lines, QStringLiteral("帐套"), QStringLiteral("软件名称")),
                         FirstValue(lines, QStringLiteral("帐套"), QStringLiteral("软件版本"))) +
                QStringLiteral("导入此数据时,将先删除当前年度数据文件中的数据,继续吗?"),
            platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
        return ExchangeImportResult::Declined;

    const QFileInfo info(login.m_database.GetName());
    RemoveStaleTemporaryDatabases(info.absolutePath());
    const QString temporary = TemporaryDatabasePath(info.absolutePath(), info.fileName());
    bool ok = false;
    {
        Database built;
        try {
            built.Create(temporary);
        } catch (const platform::DbError &) {
            RemoveDatabaseFile(temporary);
            platform::ReportError(QStringLiteral("创建当前年度数据文件失败！"));
            return ExchangeImportResult::Failed;
        }
        try {
            broadcast::CreateSystemTables(built, modules);
            {
                platform::ScopedTransaction transaction(&built);
                broadcast::InsertDefaultRows(built, year, modules);
                CreateDefaultBusinessMonths(built, year);
                for (const CalendarMonth &m : months) {
                    built.Execute(QStringLiteral("Update SysCsTab Set CsVal=? Where Cs=4 And CsN=?"),
                                  {m.strStart, m.nMonth});
                    if (m.nMonth == 12)
                        built.Execute(QStringLiteral("Update SysCsTab Set CsVal=? Where Cs=4 And CsN=13"),
                                      QVariantList{m.strEnd});
                }
                KeepOperators(login.m_database, built);
                built.Execute(QStringLiteral("Update SysTab Set NA=?"), {platform::GbkLeft(unitName, 40)});
                transaction.Commit();
            }
            const CExchangeContext context{built, folder, year, login.GetOperatorNo()};
            ok = true;
            for (CTqDataType *module : modules) {
                if (!module->ImportExchangeData(text, context)) {
                    ok = false;
                    break;
                }
            }
            // Closed last: the modules' readers refuse to write into a closed month.
            if (ok)
                built.Execute(QStringLiteral("Update SysTab Set MM=?"), QVariantList{ClosedMonthOf(months)});
            if (ok)
                built.Checkpoint();
        } catch (const platform::DbError &) {
            built.Close();
            RemoveDatabaseFile(temporary);
            throw;
        }
        built.Close();
    }
    if (!ok) {
        RemoveDatabaseFile(temporary);
        platform::ReportError(QStringLiteral("导入标准接口数据失败，当前数据文件未被改变。"));
        return ExchangeImportResult::Failed;
    }
    return ReplaceOpenDatabase(login.m_database, temporary) ? ExchangeImportResult::Imported
                                                            : ExchangeImportResult::Failed;
}
