// Vouchers and balances in the standard-interface text files.
#include "accounting/VoucherExchange.h"

#include "accounting/AccountingMessages.h"
#include "accounting/OpeningBalance.h"
#include "accounting/VoucherClasses.h"
#include "accounting/VoucherRecord.h"
#include "app/BusinessMonths.h"
#include "app/DataAccess.h"
#include "app/ExchangeText.h"
#include "app/GeneralTools.h"
#include "app/Money.h"
#include "app/StorableValues.h"
#include "app/TextChecks.h"
#include "app/VoucherLineStore.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "platform/text/GbkText.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <algorithm>
#include <array>
#include <cmath>

using platform::Database;
using namespace zw;

namespace {

const QString kVoucherFile = QStringLiteral("凭证.txt");
const QString kBalanceFile = QStringLiteral("余额.txt");
// Another program's operator codes name nobody here: every imported voucher and opening row is
// made by 102, and a posted voucher is reviewed by 103, so no imported voucher is reviewed by its
// maker. An account set that lacks either gets him (without password or rights): a voucher whose
// maker is no operator could never be changed or deleted.
const QString kImportMaker = QStringLiteral("102");
const QString kImportMakerName = QStringLiteral("制单员");
const QString kImportReviewer = QStringLiteral("103");
const QString kImportReviewerName = QStringLiteral("复核员");
const QStringList kVoucherFields = {
    QStringLiteral("期间"),     QStringLiteral("凭证日期"), QStringLiteral("凭证字"),
    QStringLiteral("凭证号"),   QStringLiteral("摘要"),     QStringLiteral("科目代码"),
    QStringLiteral("货币代码"), QStringLiteral("汇率"),     QStringLiteral("原币金额"),
    QStringLiteral("借方金额"), QStringLiteral("贷方金额"), QStringLiteral("数量"),
    QStringLiteral("单价"),     QStringLiteral("制单人"),   QStringLiteral("审核人"),
    QStringLiteral("过帐人"),   QStringLiteral("附单据数"), QStringLiteral("是否已过账")};

const QStringList kBalanceFields = {QStringLiteral("会计年度"),
                                    QStringLiteral("会计期间"),
                                    QStringLiteral("科目代码"),
                                    QStringLiteral("货币代码"),
                                    QStringLiteral("原币本期借方发生额"),
                                    QStringLiteral("本位币本期借方发生额"),
                                    QStringLiteral("本期借方数量"),
                                    QStringLiteral("原币本期贷方发生额"),
                                    QStringLiteral("本位币本期贷方发生额"),
                                    QStringLiteral("本期贷方数量"),
                                    QStringLiteral("原币期末借方余额"),
                                    QStringLiteral("本位币期末借方余额"),
                                    QStringLiteral("期末借方数量"),
                                    QStringLiteral("原币期末贷方余额"),
                                    QStringLiteral("本位币期末贷方余额"),
                                    QStringLiteral("期末贷方数量"),
                                    QStringLiteral("原币期初借方余额"),
                                    QStringLiteral("本位币期初借方余额"),
                                    QStringLiteral("期初借方数量"),
                                    QStringLiteral("原币期初贷方余额"),
                                    QStringLiteral("本位币期初贷方余额"),
                                    QStringLiteral("期初贷方数量")};

// "%lf" of the C library, without a sign on a value that prints as zero.
QString Lf(double v) {
    if (std::fabs(v) < 0.0000005)
        v = 0.0;
    return QString::asprintf("%f", v);
}
// "%f" of an exact value: every decimal of its unit, padded to six.
template <int D> QString Lf(ExactDecimal<D> v) {
    return v.Text() + QString(6 - D, QLatin1Char('0'));
}
// An amount with two decimals, rounded as it is stored and shown.
QString Lf2(double v) {
    return Amount::FromDouble(v).Text();
}

// A text as one field of a line: a tab or line break inside it would split the record.
QString FieldText(const QString &text) {
    QString out = text;
    for (QChar &c : out) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return out;
}

// The integer of a text's first three characters (0 when it is no number).
int VoucherExchangeLeadingInt(const QString &text) {
    return int(ScanDecimal(text.left(3)));
}

QString SectionText(const QString &name, const QString &file, const QStringList &fields) {
    QString text = QLatin1Char('[') + name + QStringLiteral("]\n") + QStringLiteral("文件名=") + file +
                   QStringLiteral("\n字段数=") + QString::number(fields.size()) + QLatin1Char('\n');
    for (int i = 0; i < fields.size(); ++i)
        text += QStringLiteral("字段=%1,%2,2\n").arg(fields.at(i), QString::number(i));
    return text;
}

// A failure; the public operations tell it once their transaction has ended, so that no
// message box waits while the year file is locked.
CExchangeResult Failed(const QString &message) {
    CExchangeResult r;
    r.strMessage = message;
    return r;
}

CExchangeResult Reported(CExchangeResult r) {
    if (!r.bOk)
        zw::ReportError(r.strMessage);
    else if (!r.strMessage.isEmpty() && r.nStored == 0)
        zw::Inform(r.strMessage);
    else if (!r.strMessage.isEmpty())
        zw::Warn(r.strMessage);
    return r;
}

// Writes the lines as GBK text with CR LF line ends; the old file is replaced only by a
// complete new one.
CExchangeResult WriteTextFile(const QString &folder, const QString &name, const QStringList &lines) {
    const QString path = QDir(folder).filePath(name);
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += platform::ToGbk(line) + "\r\n";
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Failed(
            QStringLiteral("无法建立文件%1：\n%2").arg(QDir::toNativeSeparators(path), file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.commit())
        return Failed(
            QStringLiteral("写文件%1失败：\n%2").arg(QDir::toNativeSeparators(path), file.errorString()));
    CExchangeResult r;
    r.bOk = true;
    r.nLines = int(lines.size());
    return r;
}

// What the description says of one data file: the file, its field count and where each known
// field stands.
struct DataFileFormat {
    QString path;
    int nFields = 0;
    QHash<QString, int> positions;
    int Pos(const QString &name) const { return positions.value(name, -1); }
};

// Reads the section; an empty message means the format is usable.
QString ReadFormat(const QString &description, const QString &section, const QString &folder,
                   const QStringList &known, int minFields, DataFileFormat &format) {
    const QString text = ExtractIniSection(description, section);
    if (text.isEmpty())
        return QStringLiteral("格式文件中没有[%1]段！").arg(section);
    const QString fileName = TrimExchangeField(ExtractIniValue(text, QStringLiteral("文件名"), 0));
    format.path = QDir(folder).filePath(fileName);
    if (fileName.isEmpty() || !QFileInfo(format.path).isFile())
        return QStringLiteral("格式文件[%1]段所指的数据文件不存在：\n%2")
            .arg(section, QDir::toNativeSeparators(format.path));
    format.nFields = VoucherExchangeLeadingInt(ExtractIniValue(text, QStringLiteral("字段数"), 0));
    if (format.nFields < minFields)
        return QStringLiteral("格式文件[%1]段的字段数不正确！").arg(section);
    for (int i = 0; i < format.nFields; ++i) {
        const QStringList parts = ExtractIniValue(text, QStringLiteral("字段"), i).split(QLatin1Char(','));
        bool ok = false;
        const int pos = int(ScanDecimal(parts.value(1).left(3), &ok));
        if (!ok || pos < 0 || pos >= format.nFields || !known.contains(parts.value(0)))
            continue;
        format.positions.insert(parts.value(0), pos);
    }
    return QString();
}

// What an import reads before its first line: the section's format, which must name every
// required field, the subject structure of [科目] and the data file's lines. An empty message
// means all of it is usable.
QString ReadImportInput(const QString &description, const QString &section, const QString &folder,
                        const QStringList &known, int minFields, std::initializer_list<const char *> required,
                        DataFileFormat &format, QList<int> &widths, QList<ExchangeLine> &lines) {
    QString why = ReadFormat(description, section, folder, known, minFields, format);
    if (why.isEmpty() && ReadSubjectStructureFromFormat(description, widths) == 0)
        why = QStringLiteral("格式文件[科目]段的科目结构不正确！");
    for (const char *name : required) {
        if (why.isEmpty() && format.Pos(QString::fromUtf8(name)) < 0)
            why = QStringLiteral("格式文件[%1]段中没有字段“%2”！").arg(section, QString::fromUtf8(name));
    }
    if (why.isEmpty())
        why = ReadExchangeLines(format.path, lines);
    return why;
}

// A data line's field by name; absent fields are empty.
class LineFields {
public:
    LineFields(const DataFileFormat &format, QStringList fields)
        : m_format(format), m_fields(std::move(fields)) {}
    bool Has(const QString &name) const { return m_format.Pos(name) >= 0; }
    QString Raw(const QString &name) const {
        return Has(name) ? m_fields.value(m_format.Pos(name)) : QString();
    }
    QString Text(const QString &name) const { return TrimExchangeField(Raw(name)); }
    // An empty or absent field is 0; false for a text that is not a number.
    bool Number(const QString &name, double &out) const {
        const QString t = Text(name);
        out = 0.0;
        if (t.isEmpty())
            return true;
        bool ok = false;
        out = QLocale::c().toDouble(t, &ok);
        return ok && std::isfinite(out);
    }

private:
    const DataFileFormat &m_format;
    QStringList m_fields;
};

// The subjects of the chart: which codes exist and which have children.
struct Chart {
    QSet<QString> codes;
    QSet<QString> parents;
    void Load(Database &db) {
        platform::Recordset rs(&db);
        for (rs.Open(QStringLiteral("Select KNO From Subt")); !rs.IsEOF(); rs.MoveNext()) {
            const QString code = rs.GetText(0).trimmed();
            codes.insert(code);
            for (int at = int(code.lastIndexOf(QLatin1Char('-'))); at > 0;
                 at = int(code.lastIndexOf(QLatin1Char('-'), at - 1)))
                parents.insert(code.left(at));
        }
    }
};

// What the operator should know of a successful import: that it wrote nothing.
void NoteSuccess(CExchangeResult &r, const QString &file, const QString &what) {
    if (r.nStored == 0)
        r.strMessage =
            QStringLiteral("%1中没有可导入的%2（跳过%3行）。").arg(file, what, QString::number(r.nSkipped));
}

// An operator as the voucher's foot shows him: "name(number)", the number alone when OPR lacks him.
QString OperatorText(Database &db, const QString &opno) {
    const QString name =
        QueryStringValue(db, QStringLiteral("Select NA From OPR Where OPNO=?"), {opno}).trimmed();
    return name.isEmpty() ? opno : name + QLatin1Char('(') + opno + QLatin1Char(')');
}

// Adds operator opno named name, without password or rights, when OPR lacks him; noted in r.
void AddMissingOperator(Database &db, const QString &opno, const QString &name, CExchangeResult &r) {
    if (QueryIntValue(db, QStringLiteral("Select Count(*) From OPR Where OPNO=?"), {opno}) > 0)
        return;
    // Added without password or rights: the administrator gives him what the set needs.
    db.Execute(QStringLiteral("Insert Into OPR(OPNO,NA,PSD) Values(?,?,?)"), {opno, name, QString()},
               platform::dbFailOnError);
    r.addedOperators << opno;
}

// That operators were added: "导入时将加入操作员102（制单员）和103（复核员），……".
QString AddedOperatorsNote(const CExchangeResult &r, Database &db) {
    QStringList people;
    for (const QString &opno : r.addedOperators)
        people
            << opno + QStringLiteral("（") +
                   QueryStringValue(db, QStringLiteral("Select NA From OPR Where OPNO=?"), {opno}).trimmed() +
                   QStringLiteral("）");
    return QStringLiteral("导入时将加入操作员%1，没有口令和权限，需要时请系统管理员为其设置口令和权限。")
        .arg(people.join(QStringLiteral("和")));
}

// Who the imported vouchers' maker and reviewer are, and who is added: told before the import is
// confirmed, since 否 adds nobody.
void NoteImportedPeople(CExchangeResult &r, Database &db) {
    QStringList notes;
    if (r.nVouchers > 0) {
        QString text = QStringLiteral("导入的%1张凭证均由%2制单")
                           .arg(QString::number(r.nVouchers), OperatorText(db, kImportMaker));
        if (r.nPosted > 0)
            text += QStringLiteral("；已过账的%1张由%2复核，仍为已过账的凭证")
                        .arg(QString::number(r.nPosted), OperatorText(db, kImportReviewer));
        if (r.nVouchers > r.nPosted)
            text +=
                QStringLiteral("；未过账的%1张导入后未复核").arg(QString::number(r.nVouchers - r.nPosted));
        notes << text + QStringLiteral("。");
    }
    if (!r.addedOperators.isEmpty())
        notes << AddedOperatorsNote(r, db);
    if (notes.isEmpty())
        return;
    if (!r.strMessage.isEmpty())
        notes.prepend(r.strMessage);
    r.strMessage = notes.join(QLatin1Char('\n'));
}

QString VoucherExchangeBadLine(const QString &file, int number, const QString &reason) {
    return QStringLiteral("%1第%2行：%3\n导入已取消，数据文件没有任何改动。")
        .arg(file, QString::number(number), reason);
}

// A code the chart does not hold: the chart's file is the one at fault (empty or cut short at a
// line's end, which its own reader cannot see), so the message names it first.
QString MissingSubject(const QString &description, const QString &code, const QString &file, int number) {
    QString chartFile = TrimExchangeField(
        ExtractIniValue(ExtractIniSection(description, QStringLiteral("科目")), QStringLiteral("文件名"), 0));
    if (chartFile.isEmpty())
        chartFile = QStringLiteral("会计科目.txt");
    return QStringLiteral("%1中没有科目%2（%3第%4行用到它），%1可能是空的或不完整。\n"
                          "导入已取消，数据文件没有任何改动。")
        .arg(chartFile, code, file, QString::number(number));
}

// The amount and quantity columns hold binary doubles: an amount is exact to the cent and a
// quantity to 1/10,000 only while it counts fewer than 2^53 of those units. Larger values are
// refused instead of being stored rounded.
constexpr double kAmountLimit = double(kStorableUnitsLimit / Amount::kScale);     // 10^13 yuan
constexpr double kQuantityLimit = double(kStorableUnitsLimit / Quantity::kScale); // 10^11

// Empty when every named value fits its column exactly; else the reason naming the first one.
QString OutOfRange(const LineFields &f, const QStringList &amounts, const QStringList &quantities) {
    for (const QStringList *names : {&amounts, &quantities}) {
        const double limit = names == &amounts ? kAmountLimit : kQuantityLimit;
        for (const QString &name : *names) {
            double v = 0.0;
            if (f.Number(name, v) && std::fabs(v) >= limit)
                return QStringLiteral("%1“%2”超出了能精确保存的范围。").arg(name, f.Text(name));
        }
    }
    return QString();
}

// The decimals a number text states, trailing zeros not counted: "0.005" 3, "12.50" 1, "1e-3" 3.
int StatedDecimals(const QString &text) {
    static const QRegularExpression number(
        QStringLiteral("^[+-]?[0-9]*(?:\\.([0-9]*))?(?:[eE]([+-]?[0-9]{1,4}))?$"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return 0;
    QString fraction = m.captured(1);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    return std::max(0, int(fraction.size()) - m.captured(2).toInt());
}

// Empty when every amount has at most two decimals and every quantity or foreign amount at most
// four, as they are stored; else the reason naming the first that has more. Such a value is
// refused, never rounded: 0.005 on both sides would come in as 0.01 on both.
QString TooManyDecimals(const LineFields &f, const QStringList &amounts, const QStringList &quantities) {
    for (const QStringList *names : {&amounts, &quantities}) {
        const int most = names == &amounts ? Amount::kDecimals : Quantity::kDecimals;
        for (const QString &name : *names) {
            if (StatedDecimals(f.Text(name)) > most)
                return QStringLiteral("%1“%2”的小数超过%3位，不能原样导入。")
                    .arg(name, f.Text(name), QString::number(most));
        }
    }
    return QString();
}

// The plain code of a line in the dashed form; empty with why set when the code has more
// characters than the levels of the structure hold (they would be cut off).
QString DashedCode(const QString &plain, const QList<int> &widths, QString &why) {
    int places = 0;
    for (int w : widths)
        places += w;
    if (plain.size() > places) {
        why = QStringLiteral("科目代码“%1”比科目结构的%2位长。").arg(plain, QString::number(places));
        return QString();
    }
    return ConvertPlainCodeToDashed(plain, widths);
}

} // namespace

namespace zw {

int GetSubjectCodeLevelWidths(QList<int> &widths, Database &db) {
    widths.clear();
    platform::Recordset rs(&db);
    for (rs.Open(QStringLiteral("Select KNO From Subt")); !rs.IsEOF(); rs.MoveNext()) {
        const QStringList parts = rs.GetText(0).trimmed().split(QLatin1Char('-'));
        for (int i = 0; i < parts.size(); ++i) {
            while (widths.size() <= i)
                widths.append(0);
            widths[i] = std::max(widths[i], platform::GbkLength(parts.at(i)));
        }
    }
    return int(widths.size());
}

int ReadSubjectStructureFromFormat(const QString &description, QList<int> &widths) {
    widths.clear();
    const QString value = ExtractIniValue(ExtractIniSection(description, QStringLiteral("科目")),
                                          QStringLiteral("科目结构"), 0);
    if (value.trimmed().isEmpty())
        return 0;
    for (const QString &piece : value.split(QLatin1Char(','))) {
        const int w = TextToInt(piece);
        if (w < 1 || w > 10) {
            widths.clear();
            return 0;
        }
        widths.append(w);
    }
    return int(widths.size());
}

QString ConvertPlainCodeToDashed(const QString &plainCode, const QList<int> &widths) {
    QStringList parts;
    int at = 0;
    for (int i = 0; i < widths.size() && at < plainCode.size(); ++i) {
        parts << QString::number(TextToInt(plainCode.mid(at, widths.at(i))));
        at += widths.at(i);
    }
    return parts.join(QLatin1Char('-'));
}

QString ConvertDashedCodeToPlain(const QString &code, const QList<int> &widths) {
    const QStringList parts = code.trimmed().split(QLatin1Char('-'));
    QString plain;
    for (int i = 0; i < parts.size() && i < widths.size(); ++i) {
        QString part = parts.at(i);
        // A part 0 keeps its zeros: 101-0 must not be written as its parent 101.
        ZeroPadNumberText(part, widths.at(i), true);
        plain += part;
    }
    return plain;
}

} // namespace zw

QString VoucherExchangeSection() {
    return SectionText(QStringLiteral("凭证"), kVoucherFile, kVoucherFields);
}

QString BalanceExchangeSection() {
    return SectionText(QStringLiteral("余额"), kBalanceFile, kBalanceFields);
}

static CExchangeResult ExportVouchersTextWork(Database &db, const QString &folder) {
    QList<int> widths;
    GetSubjectCodeLevelWidths(widths, db);
    QHash<QString, std::pair<QString, QString>> subjects; // code -> FZ, FZN
    {
        platform::Recordset rs(&db);
        for (rs.Open(QStringLiteral("Select KNO,FZ,FZN From Subt")); !rs.IsEOF(); rs.MoveNext())
            subjects.insert(rs.GetText(0).trimmed(), {rs.GetText(1).trimmed(), rs.GetText(2).trimmed()});
    }
    QStringList out;
    for (int month = 1; month <= 12; ++month) {
        const QString tt = QString::number(month).rightJustified(2, QLatin1Char('0'));
        CVoucherArray vouchers;
        LoadVouchers({QStringLiteral("TT=?"), {tt}}, vouchers, db);
        for (const CVoucherRecord &v : vouchers) {
            CVoucherLineArray lines;
            LoadVoucherLines(v.TT, v.CER, lines, db);
            int lineNo = 0;
            for (const CVoucherLineRecord &line : lines) {
                const QString kno = line.KNO.trimmed();
                // A summary the GBK file cannot hold would arrive changed on the other side.
                const QString unwritable =
                    GbkUnwritableMessage(QStringLiteral("凭证%1_%2第%3行")
                                             .arg(v.TT.trimmed(), v.CER.trimmed(), QString::number(++lineNo)),
                                         QStringLiteral("摘要"), line.MRY.trimmed());
                if (!unwritable.isEmpty())
                    return Failed(unwritable);
                QString currency;
                double rate = 0.0, foreign = 0.0, quantity = 0.0, price = 0.0;
                if (!line.NU.IsZero()) {
                    const auto subject = subjects.value(kno);
                    if (subject.first == QLatin1String("1")) {
                        quantity = line.NU.ToDouble();
                        price = line.MY.ToDouble() / quantity;
                    } else if (subject.first == QLatin1String("2")) {
                        currency = subject.second;
                        foreign = line.NU.ToDouble();
                        rate = line.MY.ToDouble() / foreign;
                    }
                }
                const bool debit = line.F > 0;
                out << QStringList{v.TT,
                                   v.T,
                                   QString(),
                                   FieldText(v.CER),
                                   FieldText(line.MRY),
                                   ConvertDashedCodeToPlain(kno, widths),
                                   currency,
                                   Lf(rate),
                                   Lf(foreign),
                                   Lf2(debit ? line.MY.ToDouble() : 0.0),
                                   Lf2(debit ? 0.0 : line.MY.ToDouble()),
                                   Lf(quantity),
                                   Lf(price),
                                   v.OPP,
                                   v.OPN,
                                   v.OPN,
                                   QString::number(v.PN),
                                   v.MK.trimmed() == QLatin1String("4") ? QStringLiteral("1")
                                                                        : QStringLiteral("0")}
                           .join(QLatin1Char('\t'));
            }
        }
    }
    return WriteTextFile(folder, kVoucherFile, out);
}

namespace {

// Sums per month (0..11), side (0 debit, 1 credit) and kind (0 opening rows, 1 voucher lines)
// of MY and NU of one subject.
struct PostedSums {
    Amount my[12][2][2] = {};
    Quantity nu[12][2][2] = {};
    void Add(const PostedSums &o) {
        for (int m = 0; m < 12; ++m)
            for (int side = 0; side < 2; ++side)
                for (int kind = 0; kind < 2; ++kind) {
                    my[m][side][kind] += o.my[m][side][kind];
                    nu[m][side][kind] += o.nu[m][side][kind];
                }
    }
};

// The sums of the posted lines per code, each line counted as stored, then rolled up into every
// ancestor code: a subject's figures are those of its lines and its descendants'.
QHash<QString, PostedSums> SumPostedLines(Database &db) {
    QHash<QString, PostedSums> own;
    {
        platform::Recordset rs(&db);
        rs.Open(QStringLiteral("Select RTrim(KNO),TT,F,iif(CER='',0,1),MY,NU From P0 Where MK='4'"));
        for (; !rs.IsEOF(); rs.MoveNext()) {
            const int month = TextToInt(rs.GetText(1).trimmed());
            if (month < 1 || month > 12)
                continue;
            const int side = rs.GetLong(2) == 1 ? 0 : 1;
            const int kind = rs.GetLong(3) == 0 ? 0 : 1;
            PostedSums &s = own[rs.GetText(0).trimmed()];
            s.my[month - 1][side][kind] += Amount::FromDouble(rs.GetDouble(4));
            s.nu[month - 1][side][kind] += Quantity::FromDouble(rs.GetDouble(5));
        }
    }
    QHash<QString, PostedSums> sums;
    for (auto it = own.cbegin(); it != own.cend(); ++it) {
        const QString &code = it.key();
        for (int at = int(code.size()); at > 0; at = int(code.lastIndexOf(QLatin1Char('-'), at - 1)))
            sums[code.left(at)].Add(it.value());
    }
    return sums;
}

} // namespace

static CExchangeResult ExportBalancesTextWork(Database &db, const QString &folder, int year) {
    QList<int> widths;
    GetSubjectCodeLevelWidths(widths, db);
    const QHash<QString, PostedSums> sums = SumPostedLines(db);
    // One column triple of the file: foreign amount, amount, quantity.
    struct Triple {
        Quantity foreign;
        Amount amount;
        Quantity quantity;
        Triple operator+(const Triple &o) const {
            return {foreign + o.foreign, amount + o.amount, quantity + o.quantity};
        }
        Triple operator-(const Triple &o) const {
            return {foreign - o.foreign, amount - o.amount, quantity - o.quantity};
        }
    };
    QStringList out;
    platform::Recordset rs(&db);
    for (rs.Open(QStringLiteral("Select KNO,FZ,FZN From Subt Order By KNO")); !rs.IsEOF(); rs.MoveNext()) {
        const QString code = rs.GetText(0).trimmed();
        const QString fz = rs.GetText(1).trimmed();
        const QString currency = fz == QLatin1String("2") ? rs.GetText(2).trimmed() : QString();
        const PostedSums s = sums.value(code);
        // Per month: [period debit, period credit, closing debit, closing credit, opening
        // debit, opening credit].
        std::array<Triple, 6> prev{};
        for (int m = 0; m < 12; ++m) {
            std::array<Triple, 6> v{};
            for (int side = 0; side < 2; ++side) {
                v[side].amount = s.my[m][side][1];
                v[4 + side].amount = s.my[m][side][0];
                // Quantity subjects carry their quantities, currency subjects their foreign amounts.
                if (fz == QLatin1String("1")) {
                    v[side].quantity = s.nu[m][side][1];
                    v[4 + side].quantity = s.nu[m][side][0];
                } else if (fz == QLatin1String("2")) {
                    v[side].foreign = s.nu[m][side][1];
                    v[4 + side].foreign = s.nu[m][side][0];
                }
            }
            if (m > 0) {
                v[4] = prev[2];
                v[5] = prev[3];
            }
            v[2] = v[4] - v[5] + v[0] - v[1];
            v[3] = Triple();
            if (v[2].amount.Sign() < 0) { // a credit balance
                v[3] = Triple() - v[2];
                v[2] = Triple();
            }
            prev = v;
            QStringList fields{QString::number(year), QString::number(m + 1),
                               ConvertDashedCodeToPlain(code, widths), currency};
            for (const Triple &t : v)
                fields << Lf(t.foreign) << Lf(t.amount) << Lf(t.quantity);
            out << fields.join(QLatin1Char('\t'));
        }
    }
    return WriteTextFile(folder, kBalanceFile, out);
}

static CExchangeResult ImportOpeningBalancesTextWork(const QString &description, Database &db,
                                                     const QString &folder, int year) {
    const QString firstDay = FormatBusinessMonthDate(&db, 1, false);
    if (firstDay.size() != 8 || firstDay == QLatin1String("00000000"))
        return Failed(QStringLiteral("业务月历中没有第1个业务月的开始日期，年初余额未导入！"));
    DataFileFormat format;
    const QStringList known = {QStringLiteral("会计年度"),           QStringLiteral("会计期间"),
                               QStringLiteral("科目代码"),           QStringLiteral("原币期初借方余额"),
                               QStringLiteral("本位币期初借方余额"), QStringLiteral("期初借方数量"),
                               QStringLiteral("原币期初贷方余额"),   QStringLiteral("本位币期初贷方余额"),
                               QStringLiteral("期初贷方数量")};
    QList<int> widths;
    QList<ExchangeLine> lines;
    const QString why = ReadImportInput(description, QStringLiteral("余额"), folder, known, 2,
                                        {"会计期间", "科目代码"}, format, widths, lines);
    if (!why.isEmpty())
        return Failed(why + QStringLiteral("\n年初余额未导入。"));
    const QString fileName = QFileInfo(format.path).fileName();

    Chart chart;
    chart.Load(db);
    CExchangeResult r;
    ScopedTransaction transaction(&db);
    // Read under the write lock: a closing by another copy cannot slip in before the commit.
    if (CVoucherRecord::ClosedMonth(db) >= 1)
        return Failed(QStringLiteral("第1个业务月已经结账，年初余额不能再导入！"));
    Amount debitTotal, creditTotal;
    for (const ExchangeLine &line : lines) {
        ++r.nLines;
        if (line.text.trimmed().isEmpty()) {
            ++r.nSkipped;
            continue;
        }
        const QStringList split = line.text.split(QLatin1Char('\t'));
        if (split.size() != format.nFields)
            return Failed(VoucherExchangeBadLine(
                fileName, line.number,
                QStringLiteral("有%1个字段，应为%2个。")
                    .arg(QString::number(split.size()), QString::number(format.nFields))));
        const LineFields f(format, split);
        if (f.Has(QStringLiteral("会计年度"))) {
            bool ok = false;
            const int y = f.Text(QStringLiteral("会计年度")).toInt(&ok);
            if (!ok)
                return Failed(VoucherExchangeBadLine(
                    fileName, line.number,
                    QStringLiteral("会计年度“%1”不是数字。").arg(f.Text(QStringLiteral("会计年度")))));
            if (y != year) {
                ++r.nSkipped;
                continue;
            }
        }
        bool ok = false;
        const QString periodText = f.Text(QStringLiteral("会计期间"));
        const int period = periodText.left(2).toInt(&ok);
        if (!ok)
            return Failed(VoucherExchangeBadLine(fileName, line.number,
                                                 QStringLiteral("会计期间“%1”不是数字。").arg(periodText)));
        if (period != 1) {
            ++r.nSkipped;
            continue;
        }
        QString codeWhy;
        const QString code = DashedCode(f.Text(QStringLiteral("科目代码")), widths, codeWhy);
        if (!codeWhy.isEmpty())
            return Failed(VoucherExchangeBadLine(fileName, line.number, codeWhy));
        if (code.isEmpty())
            return Failed(VoucherExchangeBadLine(fileName, line.number, QStringLiteral("科目代码为空。")));
        if (!chart.codes.contains(code))
            return Failed(MissingSubject(description, code, fileName, line.number));
        if (chart.parents.contains(code)) {
            // A parent's balance is the sum of its children's rows.
            ++r.nSkipped;
            continue;
        }
        double v[6];
        const QString names[6] = {QStringLiteral("原币期初借方余额"),   QStringLiteral("本位币期初借方余额"),
                                  QStringLiteral("期初借方数量"),       QStringLiteral("原币期初贷方余额"),
                                  QStringLiteral("本位币期初贷方余额"), QStringLiteral("期初贷方数量")};
        for (int i = 0; i < 6; ++i) {
            if (!f.Number(names[i], v[i]))
                return Failed(VoucherExchangeBadLine(
                    fileName, line.number,
                    QStringLiteral("%1“%2”不是数字。").arg(names[i], f.Text(names[i]))));
        }
        const QString range = OutOfRange(f, {names[1], names[4]}, {names[0], names[2], names[3], names[5]});
        if (!range.isEmpty())
            return Failed(VoucherExchangeBadLine(fileName, line.number, range));
        const QString decimals =
            TooManyDecimals(f, {names[1], names[4]}, {names[0], names[2], names[3], names[5]});
        if (!decimals.isEmpty())
            return Failed(VoucherExchangeBadLine(fileName, line.number, decimals));
        // The balance to the cent and its quantity (or foreign amount) to four places, each figure
        // rounded as it is stored before the two sides are netted.
        const Amount d = Amount::FromDouble(v[1]) - Amount::FromDouble(v[4]);
        const int direction = d.Sign() >= 0 ? 1 : -1;
        const Amount amount = d.Abs();
        Quantity quantity = Quantity::FromDouble(v[2]) - Quantity::FromDouble(v[5]);
        if (quantity.IsZero())
            quantity = Quantity::FromDouble(v[0]) - Quantity::FromDouble(v[3]);
        if (direction < 0)
            quantity = -quantity;
        // Only the subject's opening rows are replaced; its voucher lines stay.
        DeleteVoucherLineRows(db, {QStringLiteral("KNO=? And CER=''"), {code}});
        if (!amount.IsZero() || !quantity.IsZero()) {
            InsertVoucherLineRows(db, 1, [&](qsizetype, CVoucherLineRow &row) {
                row = CVoucherLineRow{firstDay,
                                      QStringLiteral("01"),
                                      QStringLiteral("    "),
                                      QStringLiteral("4"),
                                      0,
                                      QStringLiteral("年初余额"),
                                      code,
                                      kImportMaker,
                                      QStringLiteral("0"),
                                      QStringLiteral("0"),
                                      direction,
                                      amount,
                                      quantity};
            });
            ++r.nStored;
            (direction > 0 ? debitTotal : creditTotal) += amount;
        } else {
            ++r.nSkipped;
        }
    }
    if (debitTotal != creditTotal)
        return Failed(
            QStringLiteral("%1中的年初余额借贷不平：借方合计%2，贷方合计%3，相差%4。\n"
                           "导入已取消，数据文件没有任何改动。")
                .arg(fileName, debitTotal.Text(), creditTotal.Text(), (debitTotal - creditTotal).Text()));
    // A subject with children keeps no opening row of its own: the books sum it with them.
    const COpeningBalance opening(1);
    for (const QString &parent : std::as_const(chart.parents))
        opening.ClearOwnOpeningRows(parent, db);
    if (r.nStored > 0)
        AddMissingOperator(db, kImportMaker, kImportMakerName, r);
    transaction.Commit();
    r.bOk = true;
    NoteSuccess(r, fileName, QStringLiteral("年初余额"));
    if (!r.addedOperators.isEmpty())
        r.strMessage = AddedOperatorsNote(r, db);
    return r;
}

namespace {

struct ImportedVoucher {
    QString tt, word, number;
    QString letters; // the voucher class it is numbered in (empty without classes)
    int firstLine = 0;
    Amount balance; // F × MY of its lines
    CVoucherRecord header;
    CVoucherLineArray lines;
};

// The class an imported voucher is numbered in: the class named by its voucher word, or, without
// a word, the class its number begins with, else the first class. False when the word names no
// class of this file.
bool ChooseVoucherClass(ImportedVoucher &v, const CVoucherClassArray &classes) {
    if (classes.isEmpty())
        return true;
    for (const CVoucherClassRecord &c : classes) {
        if (!v.word.isEmpty() && v.word.compare(c.CNO, Qt::CaseInsensitive) == 0) {
            v.letters = c.CNO;
            return true;
        }
    }
    if (!v.word.isEmpty())
        return false;
    v.letters = classes.first().CNO;
    for (const CVoucherClassRecord &c : classes) {
        if (v.number.startsWith(c.CNO, Qt::CaseInsensitive)) {
            v.letters = c.CNO;
            break;
        }
    }
    return true;
}

// The highest plain four-digit number the month holds already.
int HighestPlainNumber(Database &db, const QString &tt) {
    int highest = 0;
    platform::Recordset rs(&db);
    for (rs.Open(QStringLiteral("Select CER From CerDir Where TT=?"), {tt}); !rs.IsEOF(); rs.MoveNext()) {
        const QString cer = rs.GetText(0).trimmed();
        if (cer.size() == 4 && IsAllDigits(cer))
            highest = std::max(highest, cer.toInt());
    }
    return highest;
}

} // namespace

static CExchangeResult ImportVouchersTextWork(const QString &description, Database &db,
                                              const QString &folder) {
    DataFileFormat format;
    QList<int> widths;
    QList<ExchangeLine> lines;
    const QString why = ReadImportInput(description, QStringLiteral("凭证"), folder, kVoucherFields, 3,
                                        {"期间", "凭证号", "科目代码"}, format, widths, lines);
    if (!why.isEmpty())
        return Failed(why + QStringLiteral("\n凭证未导入。"));
    const QString fileName = QFileInfo(format.path).fileName();

    Chart chart;
    chart.Load(db);
    CExchangeResult r;
    ScopedTransaction transaction(&db);
    // Read under the write lock: no month can be closed by another copy before the commit.
    const int closed = CVoucherRecord::ClosedMonth(db);
    QList<ImportedVoucher> vouchers;
    QHash<QString, int> index; // month, word and number -> position in vouchers
    QString previousKey;
    for (const ExchangeLine &line : lines) {
        ++r.nLines;
        if (line.text.trimmed().isEmpty()) {
            ++r.nSkipped;
            continue;
        }
        const QStringList split = line.text.split(QLatin1Char('\t'));
        const auto bad = [&](const QString &reason) {
            return Failed(VoucherExchangeBadLine(fileName, line.number, reason));
        };
        if (split.size() != format.nFields)
            return bad(QStringLiteral("有%1个字段，应为%2个。")
                           .arg(QString::number(split.size()), QString::number(format.nFields)));
        const LineFields f(format, split);
        bool ok = false;
        const QString periodText = f.Text(QStringLiteral("期间"));
        const int period = periodText.left(2).toInt(&ok);
        if (!ok || period < 1 || period > 12)
            return bad(QStringLiteral("期间“%1”不是1至12。").arg(periodText));
        if (period <= closed)
            return bad(QStringLiteral("第%1个业务月已经结账，不能再导入凭证。").arg(period));
        const QString tt = QString::number(period).rightJustified(2, QLatin1Char('0'));
        QString date = f.Text(QStringLiteral("凭证日期")).left(8);
        if (date.isEmpty()) {
            date = FormatBusinessMonthDate(&db, period, false);
        } else {
            if (!QDate::fromString(date, QStringLiteral("yyyyMMdd")).isValid())
                return bad(QStringLiteral("凭证日期“%1”不是有效的日期。").arg(date));
            if (GetBusinessMonthOfDate(date, &db) != period)
                return bad(
                    QStringLiteral("凭证日期%1不在第%2个业务月内。").arg(date, QString::number(period)));
        }
        // Word and number tell the vouchers apart: cut to fit, two of them could become one.
        for (const QString &name : {QStringLiteral("凭证字"), QStringLiteral("凭证号")}) {
            if (platform::GbkLength(f.Text(name)) > 10)
                return bad(QStringLiteral("%1“%2”超过10个字节。").arg(name, f.Text(name)));
        }
        const QString word = f.Text(QStringLiteral("凭证字"));
        const QString number = f.Text(QStringLiteral("凭证号"));
        QString codeWhy;
        const QString code = DashedCode(f.Text(QStringLiteral("科目代码")), widths, codeWhy);
        if (!codeWhy.isEmpty())
            return bad(codeWhy);
        if (code.isEmpty())
            return bad(QStringLiteral("科目代码为空。"));
        if (!chart.codes.contains(code))
            return Failed(MissingSubject(description, code, fileName, line.number));
        if (chart.parents.contains(code))
            return bad(QStringLiteral("科目%1不是最低级科目。").arg(code));
        double debit = 0.0, credit = 0.0, quantity = 0.0, foreign = 0.0;
        for (auto [name, out] :
             {std::pair{QStringLiteral("借方金额"), &debit}, std::pair{QStringLiteral("贷方金额"), &credit},
              std::pair{QStringLiteral("数量"), &quantity},
              std::pair{QStringLiteral("原币金额"), &foreign}}) {
            if (!f.Number(name, *out))
                return bad(QStringLiteral("%1“%2”不是数字。").arg(name, f.Text(name)));
        }
        const QString range = OutOfRange(f, {QStringLiteral("借方金额"), QStringLiteral("贷方金额")},
                                         {QStringLiteral("数量"), QStringLiteral("原币金额")});
        if (!range.isEmpty())
            return bad(range);
        const QString decimals = TooManyDecimals(f, {QStringLiteral("借方金额"), QStringLiteral("贷方金额")},
                                                 {QStringLiteral("数量"), QStringLiteral("原币金额")});
        if (!decimals.isEmpty())
            return bad(decimals);
        // Which side the line stands on must be plain.
        const bool hasDebit = !Amount::FromDouble(debit).IsZero();
        const bool hasCredit = !Amount::FromDouble(credit).IsZero();
        if (hasDebit && hasCredit)
            return bad(QStringLiteral("借方金额和贷方金额都不为零。"));
        int attachments = 0;
        if (!f.Text(QStringLiteral("附单据数")).isEmpty()) {
            attachments = f.Text(QStringLiteral("附单据数")).toInt(&ok);
            if (!ok || attachments < 0)
                return bad(QStringLiteral("附单据数“%1”不是数字。").arg(f.Text(QStringLiteral("附单据数"))));
        }
        CVoucherLineRecord vl;
        vl.MRY = platform::GbkLeft(f.Raw(QStringLiteral("摘要")), 40);
        vl.KNO = code;
        vl.F = hasCredit ? -1 : 1;
        vl.MY = Amount::FromDouble(hasCredit ? credit : debit);
        // Quantity and foreign amount carry the sign of the amount, as in every voucher line.
        vl.NU = Quantity::FromDouble(Quantity::FromDouble(quantity).IsZero() ? foreign : quantity);
        if (vl.MY.Sign() * vl.NU.Sign() < 0)
            vl.NU = -vl.NU;
        if (vl.IsZero()) {
            ++r.nSkipped;
            continue;
        }
        const QString key = tt + QChar(0x1f) + word + QChar(0x1f) + number;
        auto it = index.constFind(key);
        // A voucher's lines stand together: a line of a voucher that ended before other
        // vouchers' lines is more likely a mistyped number than a late line of that voucher.
        if (it != index.cend() && key != previousKey)
            return bad(QStringLiteral("与第%1行是同一张凭证（期间%2，凭证字“%3”，凭证号“%4”），"
                                      "但中间隔着其他凭证的分录行。")
                           .arg(QString::number(vouchers.at(*it).firstLine), tt, word, number));
        previousKey = key;
        if (it == index.cend()) {
            // The voucher's header comes from its first stored line.
            ImportedVoucher v;
            v.tt = tt;
            v.word = word;
            v.number = number;
            v.firstLine = line.number;
            v.header.T = date;
            v.header.TT = tt;
            v.header.PN = attachments;
            const QString posted = f.Text(QStringLiteral("是否已过账"));
            const bool isPosted = !f.Has(QStringLiteral("是否已过账")) || ScanDecimal(posted) != 0;
            v.header.OPP = kImportMaker;
            if (isPosted) {
                // A posted voucher stays posted: taken in unreviewed it could never be reviewed in
                // a month the file closed, and its turnover would be lost to the books.
                v.header.MK = QStringLiteral("4");
                v.header.OPN = kImportReviewer;
                ++r.nPosted;
            } else {
                v.header.MK = QStringLiteral("0");
                v.header.OPN.clear();
            }
            it = index.insert(key, int(vouchers.size()));
            vouchers.append(v);
        }
        vouchers[*it].lines.append(vl);
        vouchers[*it].balance += vl.SignedMY();
    }

    // Only balanced vouchers, numbered in this file's voucher classes.
    CVoucherClassArray classes;
    LoadVoucherClasses(classes, db);
    QStringList classLetters;
    for (const CVoucherClassRecord &c : classes)
        classLetters << c.CNO;
    for (ImportedVoucher &v : vouchers) {
        if (!v.balance.IsZero())
            return Failed(VoucherExchangeBadLine(
                fileName, v.firstLine,
                QStringLiteral("从本行开始的凭证（期间%1，凭证字“%2”，凭证号“%3”）借贷不平，"
                               "相差%4。")
                    .arg(v.tt, v.word, v.number, v.balance.Text())));
        if (!ChooseVoucherClass(v, classes))
            return Failed(
                VoucherExchangeBadLine(fileName, v.firstLine,
                                       QStringLiteral("凭证字“%1”不是本账套的凭证类别（%2），凭证无法编号。")
                                           .arg(v.word, classLetters.join(QStringLiteral("、")))));
    }

    // Numbers per month and class in the text order of voucher word and number, after the
    // highest number the class holds in the month already.
    for (int month = 1; month <= 12; ++month) {
        const QString tt = QString::number(month).rightJustified(2, QLatin1Char('0'));
        QMap<QString, QList<ImportedVoucher *>> ofClass;
        for (ImportedVoucher &v : vouchers)
            if (v.tt == tt)
                ofClass[v.letters].append(&v);
        for (auto group = ofClass.begin(); group != ofClass.end(); ++group) {
            const QString &letters = group.key();
            QList<ImportedVoucher *> &ofMonth = group.value();
            std::stable_sort(ofMonth.begin(), ofMonth.end(),
                             [](const ImportedVoucher *a, const ImportedVoucher *b) {
                                 return a->word != b->word ? a->word < b->word : a->number < b->number;
                             });
            const int digits = 4 - platform::GbkLength(letters);
            long long limit = 1;
            for (int i = 0; i < digits; ++i)
                limit *= 10;
            long long next = 1;
            if (letters.isEmpty()) {
                next = HighestPlainNumber(db, tt) + 1;
            } else {
                const QString first = CVoucherRecord::NextNumber(letters, tt, db);
                next = first.isEmpty() ? limit : ScanDecimal(first.mid(letters.size()));
            }
            if (digits <= 0 || next + ofMonth.size() - 1 >= limit)
                return Failed(QStringLiteral("第%1个业务月%2的凭证号不够用，无法编号！\n凭证未导入。")
                                  .arg(QString::number(month), letters.isEmpty()
                                                                   ? QString()
                                                                   : QStringLiteral("“%1”类").arg(letters)));
            for (ImportedVoucher *v : ofMonth) {
                CVoucherRecord &h = v->header;
                h.CER = letters + QString::number(next++).rightJustified(digits, QLatin1Char('0'));
                // The store checks the month and the number as for any voucher.
                VoucherRefusal why = VoucherRefusal::None;
                if (!CVoucherRecord::Insert(h, db, &why))
                    return Failed(VoucherExchangeBadLine(
                        fileName, v->firstLine,
                        QStringLiteral("凭证%1_%2不能存入：%3").arg(h.TT, h.CER, VoucherRefusalText(why))));
                // Lines numbered 1, 2 ... within the voucher, in the order of the file.
                CVoucherRecord::InsertLines(h, v->lines, db);
                ++r.nVouchers;
                r.nStored += int(v->lines.size());
            }
        }
    }
    AddMissingOperator(db, kImportMaker, kImportMakerName, r);
    AddMissingOperator(db, kImportReviewer, kImportReviewerName, r);
    transaction.Commit();
    r.bOk = true;
    NoteSuccess(r, fileName, QStringLiteral("凭证"));
    NoteImportedPeople(r, db);
    return r;
}

CExchangeResult ExportVouchersText(Database &db, const QString &folder) {
    return Reported(ExportVouchersTextWork(db, folder));
}

CExchangeResult ExportBalancesText(Database &db, const QString &folder, int year) {
    return Reported(ExportBalancesTextWork(db, folder, year));
}

CExchangeResult ImportOpeningBalancesText(const QString &description, Database &db, const QString &folder,
                                          int year) {
    return Reported(ImportOpeningBalancesTextWork(description, db, folder, year));
}

CExchangeResult ImportVouchersText(const QString &description, Database &db, const QString &folder) {
    return Reported(ImportVouchersTextWork(description, db, folder));
}

QString CompareBalancesWithVouchers(const QString &description, Database &db, const QString &folder,
                                    int year) {
    const QString debitField = QStringLiteral("本位币本期借方发生额");
    const QString creditField = QStringLiteral("本位币本期贷方发生额");
    DataFileFormat format;
    QList<int> widths;
    QList<ExchangeLine> lines;
    const QStringList known = {QStringLiteral("会计年度"), QStringLiteral("会计期间"),
                               QStringLiteral("科目代码"), debitField, creditField};
    // A file that states no turnover, or that its own reader refused, has nothing to compare.
    if (!ReadImportInput(description, QStringLiteral("余额"), folder, known, 2,
                         {"会计期间", "科目代码", "本位币本期借方发生额", "本位币本期贷方发生额"}, format,
                         widths, lines)
             .isEmpty())
        return QString();
    // What the file states per subject and month, debit and credit.
    struct Stated {
        QString code;
        int month = 0;
        Amount figure[2];
    };
    QMap<std::pair<int, QString>, Stated> stated; // (month, code): earliest month first
    for (const ExchangeLine &line : std::as_const(lines)) {
        const QStringList split = line.text.split(QLatin1Char('\t'));
        if (line.text.trimmed().isEmpty() || split.size() != format.nFields)
            continue;
        const LineFields f(format, split);
        bool ok = false;
        if (f.Has(QStringLiteral("会计年度")) && f.Text(QStringLiteral("会计年度")).toInt(&ok) != year)
            continue;
        const int month = f.Text(QStringLiteral("会计期间")).left(2).toInt(&ok);
        QString codeWhy;
        const QString code = DashedCode(f.Text(QStringLiteral("科目代码")), widths, codeWhy);
        double debit = 0.0, credit = 0.0;
        if (!ok || month < 1 || month > 12 || code.isEmpty() || !codeWhy.isEmpty() ||
            !f.Number(debitField, debit) || !f.Number(creditField, credit) ||
            !OutOfRange(f, {debitField, creditField}, {}).isEmpty())
            continue;
        Stated &s = stated[{month, code}];
        s.code = code;
        s.month = month;
        s.figure[0] += Amount::FromDouble(debit);
        s.figure[1] += Amount::FromDouble(credit);
    }
    const QHash<QString, PostedSums> posted = SumPostedLines(db);
    QSet<QString> subjects;
    int subjectMonths = 0, differences = 0;
    QStringList examples;
    constexpr int kExamples = 5;
    const QString fileName = QFileInfo(format.path).fileName();
    for (const Stated &s : std::as_const(stated)) {
        const PostedSums sums = posted.value(s.code);
        bool differs = false;
        for (int side = 0; side < 2; ++side) {
            const Amount vouchers = sums.my[s.month - 1][side][1];
            if (vouchers == s.figure[side])
                continue;
            differs = true;
            if (++differences <= kExamples)
                examples << QStringLiteral("  科目%1，第%2月%3方：%4为%5，凭证为%6")
                                .arg(s.code, QString::number(s.month),
                                     side == 0 ? QStringLiteral("借") : QStringLiteral("贷"), fileName,
                                     s.figure[side].Text(), vouchers.Text());
        }
        if (differs) {
            ++subjectMonths;
            subjects.insert(s.code);
        }
    }
    if (subjectMonths == 0)
        return QString();
    QString vouchersFile = TrimExchangeField(
        ExtractIniValue(ExtractIniSection(description, QStringLiteral("凭证")), QStringLiteral("文件名"), 0));
    if (vouchersFile.isEmpty())
        vouchersFile = kVoucherFile;
    return QStringLiteral(
               "%1中的本期发生额与%2中已过账凭证的合计不一致：%3个科目共%4个科目月份不同，例如：\n")
               .arg(fileName, vouchersFile, QString::number(subjects.size()),
                    QString::number(subjectMonths)) +
           examples.join(QLatin1Char('\n')) +
           (differences > examples.size() ? QStringLiteral("\n  ……") : QString()) +
           QStringLiteral("\n%1可能不完整（例如被截断）；原软件若另有算法，也可以继续导入。")
               .arg(vouchersFile);
}
