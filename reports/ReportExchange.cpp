// The reports in the standard-interface text files.
#include "reports/ReportExchange.h"

#include "app/DataAccess.h"
#include "app/ExchangeText.h"
#include "app/GeneralTools.h"
#include "app/TextChecks.h"
#include "platform/db/Database.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/MessageService.h"
#include "platform/text/GbkText.h"
#include "reports/BbCatalogRecord.h"
#include "reports/BbDataType.h"
#include "reports/TqbbData.h"
#include "reports/TqbbDoc.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

using platform::Database;

namespace {

// A report holds no more rows and columns than its window and its loading take.
constexpr int kMaxColumns = CTqbbData::kMaxColumns;
constexpr int kMaxRows = CTqbbData::kMaxRows;
// Limits in GBK bytes, where a Chinese character takes two: 30 of them fill a name.
constexpr int kNameBytes = 60;
constexpr int kValueBytes = 250;
// Sizes for each row and column of an imported report, since the exchange text carries none.
constexpr int kRowHeight = 70;
constexpr int kColumnWidth = 400;

// The order is that of the fields in an exported line, and a name's index is written to the
// description as its position. The line built in ExportReportsText must keep to it. The import
// skips the first name when it checks for required fields.
const char *const kFieldNames[] = {"会计年度", "会计期间", "行号", "列号", "类型", "值"};

// The description and the export both take the file name from here, so the names listed are those
// written.
QString DataFileName(int nNo) {
    return QStringLiteral("报表%1.txt").arg(nNo);
}

// A whole decimal number without sign within 1..most; 0 for anything else.
int NumberIn(const QString &text, int most) {
    // Four digits at most keep toInt from overflowing. "03" gives 3, while "-1", "1.5" and "12345"
    // give 0.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,4}$"));
    const QString t = TrimExchangeField(text);
    if (!digits.match(t).hasMatch())
        return 0;
    const int value = t.toInt();
    return value >= 1 && value <= most ? value : 0;
}

// The sub-table numbers the import can make: a month written plainly.
bool IsMonthSubTable(const QString &subNo) {
    // Stricter than NumberIn, which reads "01" as 1: the import writes a month through
    // QString::number, so it never makes a sub-table "01".
    static const QRegularExpression month(QStringLiteral("^([1-9]|1[0-2])$"));
    return month.match(subNo).hasMatch();
}

CBbCatalogRecordArray TopLevelReports(Database &db) {
    CBbCatalogRecordArray reports;
    // An empty sSubNo marks the report itself. The order decides the numbers after an import,
    // which counts the listed reports from 1: reports 2 and 7 come back as 1 and 2.
    CBbCatalogRecord::LoadCatalog(QStringLiteral("Where sSubNo='' Order By nNo"), {}, reports, db);
    return reports;
}

// The text a cell shows: its main layer without the format sequences, or the sub-table value
// when the main layer shows nothing.
QString ExchangeText(const QString &cell) {
    const QString text = CTqbbDoc::GetLayerPlainText(cell, 0);
    // A cell with fewer than four layers gives an empty string here, as value() does not fail on a
    // missing index.
    return text.trimmed().isEmpty() ? cell.split(CTqbbData::kLayerSeparator).value(3) : text;
}

struct Cell {
    int nRow = 0;
    int nColumn = 0;
    QString strValue;
};

} // namespace

// Describes the files for the import: a count and a line for each report with its name and data
// file, then a count and a line for each field with its name and position. A report 1 named 利润表
// gives 报表名=利润表,报表1.txt.
QString ReportExchangeSection(Database &db) {
    const CBbCatalogRecordArray reports = TopLevelReports(db);
    QString text = QStringLiteral("[报表]\n报表数=%1\n").arg(reports.size());
    for (const CBbCatalogRecord &r : reports)
        text += QStringLiteral("报表名=%1,%2\n").arg(r.sNa.trimmed(), DataFileName(r.nNo));
    text += QStringLiteral("字段数=6\n");
    for (int i = 0; i < 6; ++i)
        text += QStringLiteral("字段=%1,%2,2\n").arg(QString::fromUtf8(kFieldNames[i]), QString::number(i));
    return text;
}

// Builds the whole text of a report in memory and writes it after its cells have passed the
// checks, so a refused cell leaves no partly written file for its report. Files of reports handled
// earlier stay in the folder.
bool ExportReportsText(Database &db, const QString &folder, int year) {
    QStringList skipped;
    for (const CBbCatalogRecord &report : TopLevelReports(db)) {
        const QString where = QStringLiteral("报表“%1”").arg(report.sNa.trimmed());
        const QString name = report.sNa.trimmed();
        // These characters have a meaning in the description. The import splits the entry at
        // commas, so a name "A,B" would make "B" the file name, and brackets enclose section
        // names.
        if (HasLineBreakOrTab(name) || name.contains(QLatin1Char(',')) || name.contains(QLatin1Char('[')) ||
            name.contains(QLatin1Char(']'))) {
            platform::ReportError(
                QStringLiteral("%1的名称含有逗号、方括号、制表符或换行符，导出已取消。").arg(where));
            return false;
        }
        CBbCatalogRecordArray subTables;
        CBbCatalogRecord::LoadCatalog(QStringLiteral("Where nNo=? And sSubNo<>'' Order By nNo"), {report.nNo},
                                      subTables, db);
        QByteArray out;
        for (const CBbCatalogRecord &sub : subTables) {
            const QString subNo = sub.sSubNo.trimmed();
            if (subNo.contains(QLatin1Char('\\')))
                continue; // only the first level travels
            // A unit's sub-table (such as 101) or a quarter has no period of the exchange: it stays
            // behind, and the operator is told, as the import passes over such periods.
            if (!IsMonthSubTable(subNo)) {
                skipped << QStringLiteral("%1的子表“%2”").arg(where, subNo);
                continue;
            }
            CTqbbData data;
            if (!data.LoadFromDatabase(report.nNo, subNo, false, db))
                continue;
            const int columns = data.nColNum;
            const qint64 cells = data.CellCount();
            // The test of columns keeps the division below from a zero divisor. Rows and columns
            // count from 1 in the file: cell 9 of a report with 4 columns is row 3, column 2.
            for (qint64 c = 0; columns > 0 && c < cells; ++c) {
                const QString text = ExchangeText(data.arCellText.value(c));
                const int row = int(c / columns) + 1;
                const int column = int(c % columns) + 1;
                const QString place = QStringLiteral("%1子表%2第%3行第%4列")
                                          .arg(where, subNo, QString::number(row), QString::number(column));
                // A tab would add a field and a line break would cut the line in two, and the
                // import refuses a line with the wrong number of fields.
                if (HasLineBreakOrTab(text)) {
                    platform::ReportError(
                        QStringLiteral("%1的内容含有制表符或换行符，导出已取消。").arg(place));
                    return false;
                }
                // Type 1 is a number and 2 a text. A negative first part of the number format
                // makes the cell a text even when its content reads as a number.
                const bool isText = data.arNumFormat.value(c).first < 0 || !IsNumericText(text, 0, 0);
                // All six values go in through one arg call, so a cell text that itself contains
                // "%1" is not taken for a place to fill.
                const QString line =
                    QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6")
                        .arg(QString::number(year), subNo, QString::number(row), QString::number(column),
                             isText ? QStringLiteral("2") : QStringLiteral("1"), text);
                QByteArray bytes;
                if (!platform::ToGbkStrict(line, bytes)) {
                    platform::ReportError(
                        QStringLiteral("%1的内容含有GBK编码以外的字符，导出已取消。").arg(place));
                    return false;
                }
                out += bytes + "\r\n";
            }
        }
        // A report without any exported cell still gets its file, empty, because the description
        // lists it and the import refuses a listed file that does not exist.
        const QString path = QDir(folder).filePath(DataFileName(report.nNo));
        if (!WriteExchangeFile(path, out))
            return false;
    }
    if (!skipped.isEmpty())
        platform::Inform(
            QStringLiteral("下列子表不是1至12的月份，标准接口按会计期间交换数据，未导出：\n%1%2")
                .arg(skipped.mid(0, 20).join(QLatin1Char('\n')),
                     skipped.size() > 20 ? QStringLiteral("\n……共%1个").arg(skipped.size()) : QString()));
    return true;
}

// A description without a report section is no error: there is nothing to import. Otherwise the
// field list gives the columns, each listed file is parsed into memory, and one transaction stores
// all reports. They are numbered by their place in the list and only inserted; rows already stored
// under those numbers are not cleared here.
bool ImportReportsText(const QString &description, Database &db, const QString &folder, int year) {
    const QString section = ExtractIniSection(description, QStringLiteral("报表"));
    if (section.isEmpty())
        return true;
    // A missing or malformed count becomes 0, which the check of the required fields then refuses.
    const int nFields = NumberIn(ExtractIniValue(section, QStringLiteral("字段数"), 0).left(3), 99);
    QHash<QString, int> pos;
    for (int i = 0; i < nFields; ++i) {
        const QStringList parts = ExtractIniValue(section, QStringLiteral("字段"), i).split(QLatin1Char(','));
        bool ok = false;
        // Columns are found by the positions the description gives, so files with another field
        // order can be read: 字段=行号,0,2 takes the row number from the first field. Positions
        // outside 0 to nFields-1 are dropped, which keeps the fields.at calls below in range once
        // a line has exactly nFields fields.
        const int at = parts.value(1).left(3).toInt(&ok);
        if (ok && at >= 0 && at < nFields)
            pos.insert(parts.value(0), at);
    }
    // Starts at 1 because 会计年度 may be absent. 类型 is required but not read: numbers and texts are
    // stored alike.
    for (int i = 1; i < 6; ++i) {
        if (nFields <= 3 || !pos.contains(QString::fromUtf8(kFieldNames[i]))) {
            platform::ReportError(QStringLiteral("格式文件[报表]段中没有字段“%1”，导入已取消。")
                                      .arg(QString::fromUtf8(kFieldNames[i])));
            return false;
        }
    }
    // -1 means the files have no year field, and lines are then taken without a test of the year.
    const int atYear = pos.value(QStringLiteral("会计年度"), -1);
    const int atPeriod = pos.value(QStringLiteral("会计期间"));
    const int atRow = pos.value(QStringLiteral("行号"));
    const int atColumn = pos.value(QStringLiteral("列号"));
    const int atValue = pos.value(QStringLiteral("值"));

    // Every listed file is read and checked before the year file is written, so that a damaged
    // line is told while no lock is held and nothing is written.
    struct ImportedValue {
        QString subNo;
        int nRow = 0;
        int nColumn = 0;
        QString strValue;
        // Set on one value of each period, the one that also creates the sub-table's catalogue
        // row.
        bool bFirstOfPeriod = false;
    };
    struct ImportedReport {
        int nNo = 0;
        QString strName;
        QList<ImportedValue> values;
    };
    const int count = TextToInt(ExtractIniValue(section, QStringLiteral("报表数"), 0));
    QList<ImportedReport> reports;
    int otherPeriods = 0;
    for (int k = 0; k < count; ++k) {
        ImportedReport &report = reports.emplace_back();
        report.nNo = k + 1;
        const QStringList items =
            ExtractIniValue(section, QStringLiteral("报表名"), k).split(QLatin1Char(','));
        // Cut by GBK bytes, the same measure as kNameBytes.
        report.strName = platform::GbkLeft(TrimExchangeField(items.value(0)), kNameBytes);
        const QString fileName = TrimExchangeField(items.value(1));
        const QString path = QDir(folder).filePath(fileName);
        if (fileName.isEmpty() || !QFileInfo(path).isFile()) {
            platform::ReportError(
                QStringLiteral("格式文件[报表]段所列第%1个报表的数据文件不存在：\n%2\n导入已取消。")
                    .arg(QString::number(report.nNo), QDir::toNativeSeparators(path)));
            return false;
        }
        QList<ExchangeLine> lines;
        if (const QString why = ReadExchangeLines(path, lines); !why.isEmpty()) {
            platform::ReportError(why);
            return false;
        }
        // Returns false so that a failed check can report its line and end the import in one
        // statement.
        const auto refuse = [&fileName](int line, const QString &reason) {
            platform::ReportError(
                QStringLiteral("%1第%2行：%3\n导入已取消。").arg(fileName, QString::number(line), reason));
            return false;
        };
        // Both sets belong to one report, so the same period and cell may occur again in the file
        // of another.
        QSet<QString> seen;
        QSet<int> periods;
        for (const auto &[number, line] : lines) {
            if (line.trimmed().isEmpty())
                continue;
            // Empty parts are kept by split, so a line whose value is empty still has its full
            // number of fields.
            const QStringList fields = line.split(QLatin1Char('\t'));
            if (fields.size() != nFields)
                return refuse(number, QStringLiteral("有%1个字段，应为%2个。")
                                          .arg(QString::number(fields.size()), QString::number(nFields)));
            // Lines of another year belong to another year file.
            if (atYear >= 0 && TrimExchangeField(fields.at(atYear)).left(4) != QString::number(year))
                continue;
            // A period outside the months (a unit's sub-table such as 101, a thirteenth period)
            // has no sub-table here: such lines are passed over and counted; a text that is no
            // period at all is damage.
            if (NumberIn(fields.at(atPeriod), 9999) == 0 &&
                TrimExchangeField(fields.at(atPeriod)) != QStringLiteral("0"))
                return refuse(number, QStringLiteral("会计期间“%1”不是数字。").arg(fields.at(atPeriod)));
            // "0" and "101" have passed the test above and give 0 here, so they are counted and
            // passed over, while "12" goes on.
            const int period = NumberIn(fields.at(atPeriod), 12);
            if (period == 0) {
                ++otherPeriods;
                continue;
            }
            const int row = NumberIn(fields.at(atRow), kMaxRows);
            if (row == 0)
                return refuse(
                    number,
                    QStringLiteral("行号“%1”不是1至%2。").arg(fields.at(atRow), QString::number(kMaxRows)));
            const int column = NumberIn(fields.at(atColumn), kMaxColumns);
            if (column == 0)
                return refuse(number, QStringLiteral("列号“%1”不是1至%2。")
                                          .arg(fields.at(atColumn), QString::number(kMaxColumns)));
            // The slashes keep different cells apart: period 1, row 12, column 3 and period 11,
            // row 2, column 3 would otherwise both read 1123.
            const QString key =
                QStringLiteral("%1/%2/%3")
                    .arg(QString::number(period), QString::number(row), QString::number(column));
            if (seen.contains(key))
                return refuse(
                    number, QStringLiteral("期间%1第%2行第%3列重复。")
                                .arg(QString::number(period), QString::number(row), QString::number(column)));
            // Recorded before the test for an empty value, so a repeated cell is refused even when
            // its first line had no value.
            seen.insert(key);
            const QString value = platform::GbkLeft(fields.at(atValue), kValueBytes);
            if (value.isEmpty())
                continue;
            // Reached only with a value, so a month whose lines are all empty gets no sub-table.
            const bool first = !periods.contains(period);
            periods.insert(period);
            report.values.append({QString::number(period), row, column, value, first});
        }
    }

    platform::ScopedTransaction transaction(&db);
    for (const ImportedReport &report : std::as_const(reports)) {
        const int nNo = report.nNo;
        for (const ImportedValue &v : report.values) {
            // nx is the column and ny the row, so the arguments run in the opposite order to the
            // fields of ImportedValue.
            db.Execute(QStringLiteral("Insert Into bbInfo6(nNo,sSubNo,nx,ny,sValue) Values(?,?,?,?,?)"),
                       {nNo, v.subNo, v.nColumn, v.nRow, v.strValue});
            if (v.bFirstOfPeriod)
                db.Execute(QStringLiteral("Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(?,?,'月','')"),
                           {nNo, v.subNo});
        }
        // The empty sSubNo makes this the row of the report itself, the kind TopLevelReports
        // selects. It is written even when the report has no values.
        db.Execute(QStringLiteral("Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(?,'',?,'')"),
                   {nNo, report.strName});
        // A report without values keeps the size of a new one.
        const int most = QueryIntValue(db, QStringLiteral("Select Count(*) From bbInfo6 Where nNo=?"), {nNo});
        // All months of a report share one size, that of the farthest values: one at row 8, column
        // 3 and one at row 2, column 5 make 8 rows and 5 columns.
        const int columns =
            most > 0 ? QueryIntValue(db, QStringLiteral("Select max(nx) From bbInfo6 Where nNo=?"), {nNo})
                     : 4;
        const int rows =
            most > 0 ? QueryIntValue(db, QStringLiteral("Select max(ny) From bbInfo6 Where nNo=?"), {nNo})
                     : 10;
        db.Execute(QStringLiteral("Insert Into bbInfo(nNo,sNa,sCopyRight,sWritePsd,sReadPsd,nRowNum,nColNum) "
                                  "Values(?,?,'','','',?,?)"),
                   {nNo, report.strName, rows, columns});
        // sFlg '1' marks row heights and '0', in the next loop, column widths; nxy counts from 1
        // in both.
        for (int r = 1; r <= rows; ++r)
            db.Execute(QStringLiteral("Insert Into bbInfo3(nNo,sFlg,nxy,nValue) Values(?,'1',?,?)"),
                       {nNo, r, kRowHeight});
        for (int c = 1; c <= columns; ++c)
            db.Execute(QStringLiteral("Insert Into bbInfo3(nNo,sFlg,nxy,nValue) Values(?,'0',?,?)"),
                       {nNo, c, kColumnWidth});
    }
    transaction.Commit();
    // Told after the commit, so the transaction is not kept open while the message waits for the
    // operator.
    if (otherPeriods > 0)
        platform::Inform(
            QStringLiteral("报表数据文件中有%1行的会计期间不是1至12的月份，未导入。").arg(otherPeriods));
    return true;
}

// This and the two methods below only unpack the exchange context; the work is done by the
// functions above.
QString CBbDataType::GetExchangeDescription(Database &db) {
    return ReportExchangeSection(db);
}

bool CBbDataType::ExportExchangeData(const CExchangeContext &context) {
    return ExportReportsText(context.db, context.strFolder, context.nYear);
}

bool CBbDataType::ImportExchangeData(const QString &strDescription, const CExchangeContext &context) {
    return ImportReportsText(strDescription, context.db, context.strFolder, context.nYear);
}
