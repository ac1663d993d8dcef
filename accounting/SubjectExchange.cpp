// The chart of accounts and the currencies in the standard-interface text files.
#include "accounting/SubjectExchange.h"

#include "accounting/AccountingMessages.h"
#include "accounting/SubjectClass.h"
#include "accounting/VoucherClasses.h"
#include "accounting/VoucherExchange.h"
#include "app/ChartStore.h"
#include "app/ExchangeText.h"
#include "app/GeneralTools.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/text/GbkText.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <utility>

using platform::Database;

namespace {

// Both the [科目] section and the export take the file name from here, so the description always
// names the file that is written. The import opens whatever name the description gives.
const QString kSubjectFile = QStringLiteral("会计科目.txt");
// A code every part of which is a decimal number written without leading zeros: only such a
// code comes back unchanged from its plain form.
bool IsPlainWritable(const QString &code) {
    // "0" and "10" pass; "01", "1A" and an empty part fail. An empty code splits into one empty
    // part and so fails too.
    static const QRegularExpression part(QStringLiteral("^(0|[1-9][0-9]*)$"));
    for (const QString &p : code.split(QLatin1Char('-'))) {
        if (!part.match(p).hasMatch())
            return false;
    }
    return true;
}

QString BadLine(int number, const QString &reason) {
    return QStringLiteral("%1第%2行：%3\n导入已取消。").arg(kSubjectFile, QString::number(number), reason);
}

// Only the first three characters after trimming are scanned, so "1234" is read from "123" and a
// long text cannot overflow the int.
int SubjectExchangeLeadingInt(const QString &text) {
    return int(ScanDecimal(text.trimmed().left(3)));
}

} // namespace

// The level widths come from the year file, so widths 3, 2, 2 give 科目级数=3 and 科目结构=3,2,2. The
// first number after each field name is its zero-based column, which must match the order in which
// ExportSubjectsText joins its columns.
QString SubjectExchangeSection(Database &db) {
    QList<int> widths;
    zw::GetSubjectCodeLevelWidths(widths, db);
    QStringList structure;
    for (int w : widths)
        structure << QString::number(w);
    return QStringLiteral("[科目]\n文件名=%1\n科目级数=%2\n科目结构=%3\n字段数=7\n"
                          "字段=科目代码,0,2\n字段=科目级次,1,1\n字段=科目名称,2,2\n字段=科目类别,3,2\n"
                          "字段=科目方向,4,2\n字段=科目单位,5,2\n字段=币别,6,2\n")
        .arg(kSubjectFile, QString::number(widths.size()), structure.join(QLatin1Char(',')));
}

QString CurrencyExchangeSection() {
    return QStringLiteral("[货币]\n文件名=货币.txt\n字段数=3\n字段=货币代码,0,2\n字段=货币名称,1,2\n"
                          "字段=是否本位币,2,2\n");
}

// Builds the whole file in memory and writes it only after every row has passed, so a refusal
// leaves no partly written file. Bad codes, unknown classes and bad texts are gathered over the
// full chart, while a text GBK cannot hold ends the export at once.
bool ExportSubjectsText(Database &db, const QString &folder) {
    QList<int> widths;
    zw::GetSubjectCodeLevelWidths(widths, db);
    QStringList badCodes, badTexts, noClass;
    QByteArray out;
    platform::Recordset rs(&db);
    for (rs.Open(QStringLiteral("Select KNO,CLAS,NA,FZ,FZN From Subt Order By KNO")); !rs.IsEOF();
         rs.MoveNext()) {
        const QString code = rs.GetText(0).trimmed();
        const QString name = rs.GetText(2).trimmed();
        const QString fz = rs.GetText(3).trimmed();
        const QString fzn = rs.GetText(4).trimmed();
        if (!IsPlainWritable(code))
            badCodes << code;
        // A tab or line break inside a text would split the subject into extra columns or lines
        // when the file is read.
        if (HasLineBreakOrTab(name) || HasLineBreakOrTab(fzn))
            badTexts << code;
        for (const auto &[column, text] :
             {std::pair{QStringLiteral("科目名称"), name}, std::pair{QStringLiteral("辅助信息"), fzn}}) {
            const QString unwritable = GbkUnwritableMessage(QStringLiteral("科目%1").arg(code), column, text);
            if (!unwritable.isEmpty()) {
                zw::ReportError(unwritable);
                return false;
            }
        }
        // Software reading the file books each subject by its class and side: every subject
        // written as a debit asset would turn liabilities and income into assets there.
        const CSubjectClass subjectClass = SubjectClassOf(code);
        // The row is still added to the output with an empty class and 借 as its side, but a
        // non-empty noClass refuses the export before anything is written.
        if (!subjectClass.IsKnown())
            noClass << code;
        // FZN holds a unit when FZ is "1" and a currency code when it is "2", so at most one of
        // the last two columns is filled.
        const QString unit = fz == QLatin1String("1") ? fzn : QString();
        const QString currency = fz == QLatin1String("2") ? fzn : QString();
        // These are columns 0 to 6 as SubjectExchangeSection declares them; changing the order or
        // number here means changing that section too. With widths 3 and 2, code 101-2 is written
        // as 10102.
        const QString line =
            QStringList{zw::ConvertDashedCodeToPlain(code, widths),
                        QString::number(rs.GetLong(1)),
                        name,
                        subjectClass.strName,
                        subjectClass.nDirection < 0 ? QStringLiteral("贷") : QStringLiteral("借"),
                        unit,
                        currency}
                .join(QLatin1Char('\t'));
        out += platform::ToGbk(line) + "\r\n";
    }
    rs.Close();
    // The export stops at the first kind of code it cannot write, naming the first 20 of them.
    const std::pair<QString, const QStringList &> refusals[] = {
        {QStringLiteral(
             "下列科目代码含有字母或以0开头的级次，写成无分隔符的代码后不能原样读回，导出已取消："),
         badCodes},
        {QStringLiteral(
             "下列科目代码的首位不是1～5，看不出它属于资产、负债、净资产、收入还是支出，导出已取消："),
         noClass},
        {QStringLiteral("下列科目的名称或辅助信息含有制表符或换行符，导出已取消："), badTexts},
    };
    for (const auto &[why, codes] : refusals) {
        if (!codes.isEmpty()) {
            zw::ReportError(why + QLatin1Char('\n') + codes.mid(0, 20).join(QLatin1Char('\n')));
            return false;
        }
    }
    const QString path = QDir(folder).filePath(kSubjectFile);
    if (!WriteExchangeFile(path, out))
        return false;
    return true;
}

// Works in two stages: the description and all lines are checked first, then the collected
// subjects are stored in one transaction. Only code, name, unit and currency are taken from a
// line; the level, class and side columns merely count towards its number of fields.
bool ImportSubjectsText(const QString &description, Database &db, const QString &folder) {
    const QString section = ExtractIniSection(description, QStringLiteral("科目"));
    if (section.isEmpty())
        return true;
    const QString fileName = TrimExchangeField(ExtractIniValue(section, QStringLiteral("文件名"), 0));
    const QString path = QDir(folder).filePath(fileName);
    if (fileName.isEmpty() || !QFileInfo(path).isFile()) {
        zw::ReportError(
            QStringLiteral("格式文件[科目]段所指的数据文件不存在：\n%1").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    QList<int> widths;
    if (zw::ReadSubjectStructureFromFormat(description, widths) == 0) {
        zw::ReportError(QStringLiteral("格式文件[科目]段的科目结构不正确！"));
        return false;
    }
    const int nFields = SubjectExchangeLeadingInt(ExtractIniValue(section, QStringLiteral("字段数"), 0));
    QHash<QString, int> pos;
    for (int i = 0; i < nFields; ++i) {
        // "科目名称,2,2" maps 科目名称 to column 2; the third part is not used. A name given twice keeps
        // its last valid column.
        const QStringList parts = ExtractIniValue(section, QStringLiteral("字段"), i).split(QLatin1Char(','));
        bool ok = false;
        const int at = int(ScanDecimal(parts.value(1).left(3), &ok));
        // Columns outside 0 to nFields - 1 are left out, so a stored position always exists in a
        // line that passes the field count below.
        if (ok && at >= 0 && at < nFields)
            pos.insert(parts.value(0), at);
    }
    // Only the code column is required. Other columns may be missing and then read as empty
    // through the field lambda.
    if (nFields <= 0 || !pos.contains(QStringLiteral("科目代码"))) {
        zw::ReportError(QStringLiteral("格式文件[科目]段中没有字段“科目代码”！"));
        return false;
    }
    QList<ExchangeLine> lines;
    if (const QString why = ReadExchangeLines(path, lines); !why.isEmpty()) {
        zw::ReportError(why);
        return false;
    }
    int places = 0;
    for (int w : widths)
        places += w;
    const auto field = [&pos](const QStringList &fields, const QString &name) {
        const int at = pos.value(name, -1);
        return at < 0 ? QString() : fields.value(at);
    };
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    // Every line is read and checked before the file is written, so that a damaged line is told
    // while no lock is held and nothing is written.
    struct ImportedSubject {
        QString code, name, fz, fzn;
    };
    QList<ImportedSubject> subjects;
    QSet<QString> seen;
    for (const auto &[number, line] : lines) {
        // A line holding nothing but tabs is blank after trimming too, and is skipped rather than
        // refused for its empty code.
        if (line.trimmed().isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        // Splitting keeps empty parts, so a line with neither unit nor currency still counts seven
        // fields.
        if (fields.size() != nFields) {
            zw::ReportError(
                BadLine(number, QStringLiteral("有%1个字段，应为%2个。")
                                    .arg(QString::number(fields.size()), QString::number(nFields))));
            return false;
        }
        const QString plain = TrimExchangeField(field(fields, QStringLiteral("科目代码")));
        if (!digits.match(plain).hasMatch()) {
            zw::ReportError(BadLine(number, QStringLiteral("科目代码“%1”不是数字。").arg(plain)));
            return false;
        }
        // Only a code that ends at a level's end reads back as itself.
        int end = 0;
        // Adds up level widths until they reach the code's length. With widths 3, 2, 2, the code
        // 10102 stops at 5 and fits; 1010 also stops at 5, which is not its length 4, and is
        // refused.
        for (int k = 0; k < widths.size() && end < plain.size(); ++k)
            end += widths.at(k);
        if (plain.size() > places || end != plain.size()) {
            zw::ReportError(BadLine(number, QStringLiteral("科目代码“%1”与科目结构不符。").arg(plain)));
            return false;
        }
        const QString code = zw::ConvertPlainCodeToDashed(plain, widths);
        if (seen.contains(code)) {
            zw::ReportError(BadLine(number, QStringLiteral("科目代码“%1”重复。").arg(plain)));
            return false;
        }
        seen.insert(code);
        // An overlong name is cut to a GBK length of 30, whereas an overlong unit below refuses
        // the file.
        const QString name = platform::GbkLeft(field(fields, QStringLiteral("科目名称")), 30);
        const QString unit = TrimExchangeField(field(fields, QStringLiteral("科目单位")));
        if (platform::GbkLength(unit) > 10) {
            zw::ReportError(BadLine(number, QStringLiteral("计量单位“%1”超过10个字节。").arg(unit)));
            return false;
        }
        QString currency;
        // A unit takes precedence: the currency column is not read when both are filled.
        if (unit.isEmpty() && pos.contains(QStringLiteral("币别"))) {
            const QString text = TrimExchangeField(field(fields, QStringLiteral("币别"))).left(4);
            bool ok = false;
            const long long value = ScanDecimal(text, &ok);
            // "1" becomes "0001". Zero or a text that is no number leaves the subject without a
            // currency instead of refusing the line.
            if (ok && value > 0)
                currency = QString::number(value).rightJustified(4, QLatin1Char('0'));
        }
        // Reverses the export's split: "1" marks a unit, "2" a currency and "0" neither, with FZN
        // holding the matching text.
        const QString fz = !unit.isEmpty()       ? QStringLiteral("1")
                           : !currency.isEmpty() ? QStringLiteral("2")
                                                 : QStringLiteral("0");
        const QString fzn = !unit.isEmpty() ? unit : currency;
        subjects.append({code, name, fz, fzn});
    }
    platform::ScopedTransaction transaction(&db);
    for (const ImportedSubject &subject : std::as_const(subjects))
        InsertChartSubject(db, subject.code, subject.name, subject.fz, subject.fzn, 0);
    // The lines are not checked against the currency table, so this runs after the last insert and
    // before the commit, storing the subjects and the dropped marks together.
    ClearChartMissingCurrencies(db);
    transaction.Commit();
    return true;
}
