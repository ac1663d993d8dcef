// The standard interface's description file and the export and import of a whole year file.
#include "admin/StandardInterface.h"
#include "admin/OperatorRights.h"

#include "app/BusinessMonths.h"
#include "app/DataAccess.h"
#include "app/DatabaseCopy.h"
#include "app/DbErrorText.h"
#include "app/ExchangeText.h"
#include "app/GeneralTools.h"
#include "app/LoginSession.h"
#include "app/TqDataType.h"
#include "app/VersionStamp.h"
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
#include <QMap>
#include <QRegularExpression>
#include <QSet>

using platform::Database;

namespace {

// The most characters of a unit name that the account set's details (SYSTAB NA) take.
constexpr int kUnitNameChars = 40;

// One line of the description file as its readers see it: blanks removed.
struct DescriptionLine {
    int nNumber = 0; // in the file, from 1
    QString strSection;
    QString strKey;
    QString strValue;
};

// The description as its readers see it: the key lines with their sections, and each section
// with the line that opens it.
struct Description {
    QList<DescriptionLine> lines;
    QMap<QString, int> sections; // name -> line number of "[name]"
    int nLastLine = 0;
};

// Splits the description into its key lines; a line that is neither a section nor a key line,
// or a section opened a second time, gives its number in badLine.
Description ParseDescription(const QList<ExchangeLine> &raw, int &badLine, QString &why) {
    Description d;
    badLine = 0;
    QString section;
    for (const ExchangeLine &rawLine : raw) {
        QString line = rawLine.text;
        line.remove(QLatin1Char(' '));
        d.nLastLine = rawLine.number;
        if (line.trimmed().isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')) && line.size() > 2) {
            section = line.mid(1, line.size() - 2);
            if (d.sections.contains(section)) {
                badLine = rawLine.number;
                why = QStringLiteral("[%1]段重复（第%2行已有）。")
                          .arg(section, QString::number(d.sections[section]));
                return {};
            }
            d.sections.insert(section, rawLine.number);
            continue;
        }
        const int eq = int(line.indexOf(QLatin1Char('=')));
        if (eq <= 0 || section.isEmpty() || line.contains(QLatin1Char('['))) {
            badLine = rawLine.number;
            why = QStringLiteral("不是“[段名]”或“键=值”。");
            return {};
        }
        d.lines.append(DescriptionLine{rawLine.number, section, line.left(eq), line.mid(eq + 1)});
    }
    return d;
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
bool ReadCalendar(const Description &description, QList<CalendarMonth> &months, int &badLine, QString &why) {
    const QList<DescriptionLine> &lines = description.lines;
    int count = -1;
    int countLine = 0, taken = 0;
    const int sectionLine = description.sections.value(QStringLiteral("会计月历"));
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
            countLine = l.nNumber;
            continue;
        }
        if (l.strKey != QStringLiteral("期间"))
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
    // A calendar cut short lists fewer months than it counts.
    if (count < 0) {
        badLine = sectionLine;
        why = QStringLiteral("[会计月历]段中没有“期间数”。");
        return false;
    }
    if (taken != count) {
        badLine = countLine;
        why = QStringLiteral("期间数为%1，而期间行有%2行，文件可能被截断。")
                  .arg(QString::number(count), QString::number(taken));
        return false;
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

// The sections a description text names, in order.
QStringList SectionNames(const QString &text) {
    static const QRegularExpression header(QStringLiteral("^\\s*\\[([^\\]\\[]+)\\]\\s*$"),
                                           QRegularExpression::MultilineOption);
    QStringList names;
    for (auto it = header.globalMatch(text); it.hasNext();)
        names << it.next().captured(1).remove(QLatin1Char(' '));
    return names;
}

// A whole decimal number without sign; -1 for anything else.
int WholeNumber(const QString &text) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,6}$"));
    return digits.match(text).hasMatch() ? text.toInt() : -1;
}

// What is wrong with the description or a data file it names, where.
struct Shortfall {
    QString strFile;
    int nLine = 0;
    QString strWhy;
    bool IsEmpty() const { return strWhy.isEmpty(); }
};

// The data files of a section: its "文件名" and the file of every "报表名" (name,file).
QList<const DescriptionLine *> DataFileLines(const Description &d, const QString &section) {
    QList<const DescriptionLine *> out;
    for (const DescriptionLine &l : d.lines) {
        if (l.strSection == section &&
            (l.strKey == QStringLiteral("文件名") || l.strKey == QStringLiteral("报表名")))
            out.append(&l);
    }
    return out;
}

// Whether a data file's name in the description is a plain name of a file in the exchange folder:
// a path ("../x", "/etc/x", "a\\b", "C:x") would reach files outside it.
bool IsPlainFileName(const QString &name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            return false;
    return QFileInfo(name).isRelative();
}

// Checks one data file: it can be read to its end as GBK text, and every line that is not blank
// has the section's number of fields.
Shortfall CheckDataFile(const QString &path, int nFields) {
    const QString name = QFileInfo(path).fileName();
    QList<ExchangeLine> lines;
    if (const QString why = ReadExchangeLines(path, lines); !why.isEmpty())
        return Shortfall{name, 0, why};
    for (const ExchangeLine &line : std::as_const(lines)) {
        if (line.text.trimmed().isEmpty())
            continue;
        const qsizetype count = line.text.count(QLatin1Char('\t')) + 1;
        if (count != nFields)
            return Shortfall{name, line.number,
                             QStringLiteral("有%1个字段，应为%2个。")
                                 .arg(QString::number(count), QString::number(nFields))};
    }
    return {};
}

// The whole description is checked before anything is built: every section the modules of this
// system write is there, the counts it states match the lines that follow them (a file cut
// short ends before its counted lines), and every data file it names is there and complete.
Shortfall CheckCompleteness(const Description &d, const QStringList &required, const QString &folder) {
    const QString format = GetFormatFileName();
    for (const QString &section : required) {
        if (!d.sections.contains(section))
            return Shortfall{format, d.nLastLine,
                             QStringLiteral("文件在此行结束，缺少[%1]段，文件可能被截断。").arg(section)};
    }
    // The number of lines of each key, and the line of the first.
    QMap<QString, QMap<QString, int>> counts;
    QMap<QString, QMap<QString, const DescriptionLine *>> first;
    for (const DescriptionLine &l : d.lines) {
        ++counts[l.strSection][l.strKey];
        if (!first[l.strSection].contains(l.strKey))
            first[l.strSection].insert(l.strKey, &l);
    }
    const auto countCheck = [&](const QString &section, const QString &countKey, const QString &lineKey,
                                int &value) -> Shortfall {
        const DescriptionLine *line = first.value(section).value(countKey);
        if (!line)
            return Shortfall{format, d.sections.value(section),
                             QStringLiteral("[%1]段中没有“%2”。").arg(section, countKey)};
        value = WholeNumber(line->strValue);
        const int lines = counts.value(section).value(lineKey);
        if (value < 0)
            return Shortfall{format, line->nNumber,
                             QStringLiteral("%1“%2”不是数字。").arg(countKey, line->strValue)};
        if (value != lines)
            return Shortfall{format, line->nNumber,
                             QStringLiteral("%1为%2，而“%3”行有%4行，文件可能被截断。")
                                 .arg(countKey, QString::number(value), lineKey, QString::number(lines))};
        return {};
    };
    for (auto it = d.sections.cbegin(); it != d.sections.cend(); ++it) {
        const QString &section = it.key();
        const QList<const DescriptionLine *> files = DataFileLines(d, section);
        const bool hasFields = first.value(section).contains(QStringLiteral("字段数"));
        // A module's section names its fields even when it brings nothing (a report section with
        // 报表数=0); a bare one would be refused by the module only after the question.
        const bool moduleSection = required.contains(section) && section != QStringLiteral("帐套") &&
                                   section != QStringLiteral("会计月历");
        if (files.isEmpty() && !hasFields && !moduleSection)
            continue;
        int nFields = 0;
        if (Shortfall s = countCheck(section, QStringLiteral("字段数"), QStringLiteral("字段"), nFields);
            !s.IsEmpty())
            return s;
        QSet<int> indexes;
        for (const DescriptionLine &l : d.lines) {
            if (l.strSection != section || l.strKey != QStringLiteral("字段"))
                continue;
            const QStringList items = l.strValue.split(QLatin1Char(','));
            const int index = WholeNumber(items.value(1));
            if (items.size() != 3 || items.at(0).isEmpty() || index < 0 || index >= nFields ||
                indexes.contains(index))
                return Shortfall{format, l.nNumber,
                                 QStringLiteral("字段行应为“字段名,0至%1之间未用过的序号,类型”。")
                                     .arg(QString::number(nFields - 1))};
            indexes.insert(index);
        }
        if (section == QStringLiteral("报表")) {
            int reports = 0;
            if (Shortfall s =
                    countCheck(section, QStringLiteral("报表数"), QStringLiteral("报表名"), reports);
                !s.IsEmpty())
                return s;
        }
        if (section == QStringLiteral("科目")) {
            const DescriptionLine *levelLine = first.value(section).value(QStringLiteral("科目级数"));
            const DescriptionLine *structure = first.value(section).value(QStringLiteral("科目结构"));
            if (!levelLine || !structure)
                return Shortfall{format, it.value(),
                                 QStringLiteral("[科目]段中没有“科目级数”或“科目结构”。")};
            const QStringList widths = structure->strValue.split(QLatin1Char(','));
            for (const QString &w : widths) {
                const int width = WholeNumber(w);
                if (width < 1 || width > 10)
                    return Shortfall{format, structure->nNumber,
                                     QStringLiteral("科目结构的每一级应为1至10位。")};
            }
            if (WholeNumber(levelLine->strValue) != widths.size())
                return Shortfall{format, structure->nNumber,
                                 QStringLiteral("科目级数为%1，而科目结构有%2级，文件可能被截断。")
                                     .arg(levelLine->strValue, QString::number(widths.size()))};
        }
        // A report section may list no reports; every other section names its file.
        if (files.isEmpty() && section != QStringLiteral("报表"))
            return Shortfall{format, it.value(), QStringLiteral("[%1]段中没有“文件名”。").arg(section)};
        for (const DescriptionLine *l : files) {
            const QString fileName = TrimExchangeField(l->strKey == QStringLiteral("报表名")
                                                           ? l->strValue.section(QLatin1Char(','), 1)
                                                           : l->strValue);
            if (!fileName.isEmpty() && !IsPlainFileName(fileName))
                return Shortfall{
                    format, l->nNumber,
                    QStringLiteral("数据文件名“%1”不是接口文件夹中的文件名（不能含有路径）。").arg(fileName)};
            const QString path = QDir(folder).filePath(fileName);
            if (fileName.isEmpty() || !QFileInfo(path).isFile())
                return Shortfall{
                    format, l->nNumber,
                    QStringLiteral("所指的数据文件不存在：\n%1").arg(QDir::toNativeSeparators(path))};
            if (Shortfall s = CheckDataFile(path, nFields); !s.IsEmpty())
                return s;
        }
    }
    return {};
}

void ReportShortfall(const Shortfall &s) {
    QString text;
    if (s.nLine > 0)
        text = QStringLiteral("%1第%2行：%3").arg(s.strFile, QString::number(s.nLine), s.strWhy);
    else
        text = s.strWhy;
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    text.replace(QStringLiteral("\n导入已取消。\n"), QStringLiteral("\n"));
    platform::ReportError(text + QStringLiteral("导入已取消，当前数据文件未被改变。"));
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

// The operators the modules' readers added to the built file (the makers and reviewers its
// imported rows name, where the open file lacks them): number and name, in number order.
QList<COperatorRow> OperatorsAddedBy(Database &open, Database &built) {
    QSet<QString> present;
    for (const COperatorRow &row : LoadOperatorRows(open))
        present.insert(row.strNo);
    QList<COperatorRow> added;
    for (const COperatorRow &row : LoadOperatorRows(built))
        if (!present.contains(row.strNo))
            added << row;
    return added;
}

// The account set's identification code and accountant stay those of the open file: the
// exchange carries neither, and a restore or an upload recognises the set by its code.
void KeepAccountSetMarks(Database &from, Database &to) {
    platform::Recordset rs(&from);
    rs.Open(QStringLiteral("Select AN,KJ From SysTab"));
    if (!rs.IsEOF())
        to.Execute(QStringLiteral("Update SysTab Set AN=?,KJ=?"), {rs.GetValue(0), rs.GetValue(1)});
}

// The account set's link to its central account set stays that of the open file, as its
// operators do: the folder of the central set it reports to (9100) and the unit rows (9101: its
// own in a unit's file, every unit's in the central file). The exchange carries neither.
void KeepCentralSetLinks(Database &from, Database &to) {
    to.Execute(QStringLiteral("Delete From SysCsTab Where Cs=9100 Or Cs=9101"));
    platform::Recordset rows(&from);
    for (rows.Open(QStringLiteral("Select Cs,CsN,CsNa,CsVal From SysCsTab Where Cs=9100 Or Cs=9101"));
         !rows.IsEOF(); rows.MoveNext()) {
        to.Execute(QStringLiteral("Insert Into SysCsTab (Cs,CsN,CsNa,CsVal) Values (?,?,?,?)"),
                   {rows.GetValue(0), rows.GetValue(1), rows.GetValue(2), rows.GetValue(3)});
    }
}

// The vouchers a year file holds.
int VoucherCount(Database &db) {
    return db.HasTable(QStringLiteral("CERDIR"))
               ? QueryIntValue(db, QStringLiteral("Select Count(*) From CERDIR"))
               : 0;
}

// The vouchers of a year file that the voucher generator made from documents of another file.
int GeneratedVoucherCount(Database &db) {
    return db.HasTable(QStringLiteral("CERDIR"))
               ? QueryIntValue(db, QStringLiteral("Select Count(*) From CERDIR Where LY Is Not Null And "
                                                  "Trim(LY)<>'' And Trim(LY)<>'0'"))
               : 0;
}

// The first business month that holds a voucher not reviewed; 0 when none does.
int FirstMonthWithUnreviewedVoucher(Database &db) {
    int first = 0;
    platform::Recordset rs(&db);
    for (rs.Open(QStringLiteral("Select Distinct TT From CERDIR Where MK Is Null Or Trim(MK)<>?"),
                 {QStringLiteral("4")});
         !rs.IsEOF(); rs.MoveNext()) {
        const int month = TextToInt(rs.GetText(0).trimmed());
        if (month >= 1 && month <= 12 && (first == 0 || month < first))
            first = month;
    }
    return first;
}

// What the closing message says when unreviewed vouchers kept months open that the description
// states closed.
QString ClosedMonthNote(int stated, int closed) {
    if (closed >= stated)
        return QString();
    return QStringLiteral("格式文件中已结账至第%1个业务月，但第%2个业务月有未复核的凭证，")
               .arg(QString::number(stated), QString::number(closed + 1)) +
           (closed > 0 ? QStringLiteral("现只结账至第%1个业务月").arg(closed)
                       : QStringLiteral("现各月均未结账")) +
           QStringLiteral("；复核这些凭证后可再结账。\n");
}

void ReportBadLine(int number, const QString &why) {
    platform::ReportError(QStringLiteral("格式文件%1第%2行：%3\n导入已取消，当前数据文件未被改变。")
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
    const QString unit = QueryStringValue(db, QStringLiteral("Select rtrim(NA) From SysTab"));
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

QString ImportSafetyCopyPath(const QString &yearFilePath) {
    return yearFilePath + QStringLiteral(".before-import");
}

ExchangeImportResult ImportStandardInterface(CLoginSession &login, const QString &folder,
                                             const broadcast::ModuleList &modules,
                                             const QString &programStamp, CLogWriter &log,
                                             const ExchangeImportProgress &progress) {
    const auto step = [&progress](const QString &what) {
        if (progress)
            progress(what);
    };
    // The command is offered to the administrator only; the work checks it again.
    if (!login.IsOpen() || login.GetOperatorNo() != QLatin1String("101")) {
        platform::ReportError(QStringLiteral("只有系统管理员（101）才能导入标准接口数据！"));
        return ExchangeImportResult::Failed;
    }
    const QString formatPath = QDir(folder).filePath(GetFormatFileName());
    if (!QFileInfo(formatPath).isFile()) {
        platform::ReportError(QStringLiteral("位置:\n%1\n下无格式文件：\n%2")
                                  .arg(QDir::toNativeSeparators(folder), GetFormatFileName()));
        return ExchangeImportResult::Failed;
    }
    QList<ExchangeLine> rawLines;
    if (const QString why = ReadExchangeLines(formatPath, rawLines); !why.isEmpty()) {
        ReportShortfall(Shortfall{QString(), 0, why});
        return ExchangeImportResult::Failed;
    }
    QString text;
    for (const ExchangeLine &l : std::as_const(rawLines))
        text += l.text + QLatin1Char('\n');
    int badLine = 0;
    QString why;
    const Description description = ParseDescription(rawLines, badLine, why);
    if (badLine > 0) {
        ReportBadLine(badLine, why);
        return ExchangeImportResult::Failed;
    }
    const QList<DescriptionLine> &lines = description.lines;
    if (!description.sections.contains(QStringLiteral("帐套"))) {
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
    // Every section this system writes must be there: a description cut short would otherwise
    // replace the year file with the part of it that came before the cut.
    QStringList required{QStringLiteral("帐套"), QStringLiteral("会计月历")};
    required += SectionNames(broadcast::GetExchangeDescription(login.m_database, modules));
    if (const Shortfall s = CheckCompleteness(description, required, folder); !s.IsEmpty()) {
        ReportShortfall(s);
        return ExchangeImportResult::Failed;
    }
    QList<CalendarMonth> months;
    if (!ReadCalendar(description, months, badLine, why)) {
        ReportBadLine(badLine, why);
        return ExchangeImportResult::Failed;
    }
    // The unit name goes into the year file whole: the account set's details take up to 40
    // characters, and a longer name is refused rather than cut.
    const QString unitName = FirstValue(lines, QStringLiteral("帐套"), QStringLiteral("单位名称"));
    if (unitName.size() > kUnitNameChars) {
        platform::ReportError(
            QStringLiteral("格式文件中的单位名称“%1”有%2个字，年度数据文件中的单位名称最多%3个字。\n"
                           "请先在原软件中改短单位名称再导出。\n导入已取消，当前数据文件未被改变。")
                .arg(unitName, QString::number(unitName.size()), QString::number(kUnitNameChars)));
        return ExchangeImportResult::Failed;
    }
    const QString yearFile = login.m_database.GetName();
    const QFileInfo info(yearFile);
    RemoveStaleTemporaryDatabases(info.absolutePath());
    const QString temporary = TemporaryDatabasePath(info.absolutePath(), info.fileName());
    bool ok = false;
    int builtVouchers = 0;
    QList<COperatorRow> addedOperators;
    QStringList cautions;
    const int statedClosed = ClosedMonthOf(months);
    int closed = statedClosed;
    {
        step(QStringLiteral("正在建立新的年度数据文件……"));
        Database built;
        try {
            built.Create(temporary);
        } catch (const platform::DbError &e) {
            RemoveDatabaseFile(temporary);
            step(QString());
            platform::ReportError(DbFailureText(QStringLiteral("创建当前年度数据文件失败！"), e));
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
                KeepAccountSetMarks(login.m_database, built);
                KeepCentralSetLinks(login.m_database, built);
                built.Execute(QStringLiteral("Update SysTab Set NA=?"), {unitName});
                transaction.Commit();
            }
            CExchangeContext context{built, folder, year, login.GetOperatorNo(), &login.m_database};
            context.pCautions = &cautions;
            ok = true;
            for (CTqDataType *module : modules) {
                step(module->GetTabLabel().isEmpty()
                         ? QStringLiteral("正在导入数据……")
                         : QStringLiteral("正在导入“%1”的数据……").arg(module->GetTabLabel()));
                if (!module->ImportExchangeData(text, context)) {
                    ok = false;
                    break;
                }
            }
            // Closed last: the modules' readers refuse to write into a closed month. A closed month
            // holds no unreviewed voucher: it could never be reviewed there, and its turnover would
            // never reach the books.
            if (ok) {
                if (const int first = FirstMonthWithUnreviewedVoucher(built); first > 0 && first <= closed)
                    closed = first - 1;
                built.Execute(QStringLiteral("Update SysTab Set MM=?"), QVariantList{closed});
            }
            // Stamped by this program, so that the next login does not take the file for one of
            // an older version and offer to upgrade it.
            if (ok)
                WriteVersionStamp(built, programStamp);
            if (ok)
                built.Checkpoint();
            if (ok)
                builtVouchers = VoucherCount(built);
            if (ok)
                addedOperators = OperatorsAddedBy(login.m_database, built);
        } catch (const platform::DbError &) {
            built.Close();
            RemoveDatabaseFile(temporary);
            step(QString());
            throw;
        }
        built.Close();
    }
    if (!ok) {
        RemoveDatabaseFile(temporary);
        step(QString());
        platform::ReportError(QStringLiteral("导入标准接口数据失败，当前数据文件未被改变。"));
        return ExchangeImportResult::Failed;
    }
    // Asked only once the whole folder has been read into the new file: every refusal the data
    // can earn (a chart, a balance that does not balance, a voucher) comes before the question.
    // What the data contradicts of itself goes into the question, whose first answer is then no.
    step(QString());
    if (platform::ShowMessage(
            QStringLiteral("单位名称：%1\n数据年度：%2\n原用软件：%3(%4)\n\n")
                    .arg(unitName, QString::number(year),
                         FirstValue(lines, QStringLiteral("帐套"), QStringLiteral("软件名称")),
                         FirstValue(lines, QStringLiteral("帐套"), QStringLiteral("软件版本"))) +
                (cautions.isEmpty() ? QString()
                                    : cautions.join(QStringLiteral("\n\n")) + QStringLiteral("\n\n")) +
                QStringLiteral("导入此数据时,将先删除当前年度数据文件中的数据,继续吗?"),
            platform::MB_YESNO | platform::MB_ICONQUESTION |
                (cautions.isEmpty() ? 0u : unsigned(platform::MB_DEFBUTTON2))) != platform::IDYES) {
        RemoveDatabaseFile(temporary);
        return ExchangeImportResult::Declined;
    }
    // An import that would leave no voucher where the file has some (an empty or lost voucher
    // file) is asked about first; the answer that comes first is no.
    if (const int present = VoucherCount(login.m_database); present > 0 && builtVouchers == 0) {
        if (!platform::AskYesNo(
                QStringLiteral("导入的数据中没有凭证，当前数据文件中的%1张凭证将全部被删除。\n"
                               "仍要导入吗？")
                    .arg(present),
                platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2)) {
            RemoveDatabaseFile(temporary);
            return ExchangeImportResult::Declined;
        }
    }
    // The open file is kept whole beside itself before it is replaced: a copy taken under a
    // hidden name and renamed over the previous one, so a failed copy never costs the last one.
    step(QStringLiteral("正在保存原数据文件……"));
    const QString safety = ImportSafetyCopyPath(yearFile);
    const QString safetyWork = TemporaryDatabasePath(info.absolutePath(), QFileInfo(safety).fileName());
    bool saved = false;
    QString copyFailure;
    try {
        login.m_database.BackupTo(safetyWork);
        saved = ReplaceDatabaseFile(safetyWork, safety);
    } catch (const platform::DbError &e) {
        saved = false;
        copyFailure = QLatin1Char('\n') + DbErrorText(e);
    }
    if (!saved) {
        RemoveDatabaseFile(safetyWork);
        RemoveDatabaseFile(temporary);
        step(QString());
        platform::ReportError(
            QStringLiteral("复制当前数据文件：\n%1\n\t成\n%2\n时出错，导入已取消，当前数据文件未被改变。")
                .arg(QDir::toNativeSeparators(yearFile), QDir::toNativeSeparators(safety)) +
            copyFailure);
        return ExchangeImportResult::Failed;
    }
    step(QStringLiteral("正在替换当前数据文件……"));
    // Imported vouchers are made by hand: the generated ones go, and their documents are freed.
    const int generated = GeneratedVoucherCount(login.m_database);
    const bool replaced = ReplaceOpenDatabase(login.m_database, temporary);
    step(QString());
    if (!replaced)
        return ExchangeImportResult::Failed;
    // Operators the import added are logged as the operator administration logs a new one, now
    // that the file that holds them is the open one.
    for (const COperatorRow &row : std::as_const(addedOperators))
        LogOperatorAdded(log, row.strNo, row.strName);
    platform::ShowMessage(QStringLiteral("标准接口数据导入成功！\n原数据文件已另存为：\n%1\n")
                                  .arg(QDir::toNativeSeparators(safety)) +
                              (generated > 0
                                   ? QStringLiteral("原数据文件中由单据生成的%1张凭证已不在导入的数据中，"
                                                    "重新注册时将解除这些单据与凭证的关联。\n")
                                         .arg(generated)
                                   : QString()) +
                              ClosedMonthNote(statedClosed, closed) + QStringLiteral("请重新注册。"),
                          platform::MB_OK | platform::MB_ICONINFORMATION);
    return ExchangeImportResult::Imported;
}
