// Vouchers and balances in the standard-interface text files: plain subject codes, the lines
// the export writes, the month-by-month balances, the importers' mapping of fields by name,
// skipped and refused lines, and a round trip into a new year file that gives the same books.
#include "accounting/VoucherExchange.h"
#include "accounting/OpeningBalance.h"
#include "accounting/SubjectExchange.h"
#include "app/LineSummary.h"
#include "platform/message/MessageService.h"
#include "platform/text/GbkText.h"
#include "tests/accounting/AccountingFixture.h"
#include "tests/accounting/OpeningSave.h"
#include "tests/support/FileBytes.h"

#include <QDir>
#include <QFile>

#include <vector>

namespace {

using platform::ScriptedMessageBoxes;
using namespace zw;

QStringList ReadLines(const QString &path) {
    QStringList lines = platform::FromGbk(ReadBytes(path)).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void WriteGbk(const QString &path, const QStringList &lines) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QString &line : lines)
        f.write(platform::ToGbk(line) + "\r\n");
}

// A section naming the fields in the order given.
QString Section(const QString &name, const QString &file, const QStringList &fields) {
    QString text =
        QStringLiteral("[%1]\n文件名=%2\n字段数=%3\n").arg(name, file, QString::number(fields.size()));
    for (int i = 0; i < fields.size(); ++i)
        text += QStringLiteral("字段=%1,%2,2\n").arg(fields.at(i), QString::number(i));
    return text;
}

// The rows of the per-month summary that hold lines.
const QString kSummary = QStringLiteral("Select KNO,TT,OPN,DMY,CMY,SMY,DNU,CNU,SNU,N,PDMY,PCMY,PSMY,PDNU,"
                                        "PCNU,PSNU,PN From [P0$Sum] Where N<>0 Order By KNO,TT,OPN");

class VoucherExchangeTest : public AccountingFixture {
protected:
    void SetUp() override {
        AccountingFixture::SetUp();
        File().AddOperator(QStringLiteral("104"), QStringLiteral("复核甲"), {QStringLiteral("0117")});
        m_folder = File().Folder() + QStringLiteral("exchange");
        QDir().mkpath(m_folder);
        AddSubject("1001", "现金");
        AddSubject("1001-1", "人民币");
        AddSubject("1001-1-2", "零钱");
        AddSubject("1001-10", "备用金");
        AddSubject("1001-10-11", "甲部门");
        AddSubject("1002", "银行");
        AddSubject("1002-1", "美元户", "2", "0002");
        AddSubject("1201", "材料", "1", "吨");
        AddSubject("4001", "收入");
    }
    QString Path(const QString &name) const { return m_folder + QLatin1Char('/') + name; }
    static QString Structure(const QString &widths) {
        return QStringLiteral("[科目]\n科目结构=") + widths + "\n";
    }
    CVoucherLineRecord Line(const char *code, double signedAmount, double nu = 0.0) {
        CVoucherLineRecord l;
        l.MRY = QStringLiteral("摘要");
        l.KNO = QString::fromUtf8(code);
        l.F = signedAmount >= 0 ? 1 : -1;
        l.MY = Amount::FromDouble(std::fabs(signedAmount));
        l.NU = Quantity::FromDouble(nu);
        return l;
    }
    // A voucher of maker 102, reviewed when posted (by 104 unless told).
    void Voucher(const QString &tt, const QString &cer, const CVoucherLineArray &lines, bool posted,
                 int pn = 0, const QString &reviewer = QStringLiteral("104")) {
        CVoucherRecord rec;
        rec.T = QStringLiteral("2026") + tt + QStringLiteral("15");
        rec.TT = tt;
        rec.CER = cer;
        rec.OPP = QStringLiteral("102");
        rec.PN = pn;
        ASSERT_TRUE(CVoucherRecord::InsertVoucher(rec, lines, Db(), false));
        QString message;
        if (posted) {
            ASSERT_TRUE(CVoucherRecord::Review(message, tt, cer, Db(), reviewer, {}))
                << message.toStdString();
        }
    }
    QStringList Rows(platform::Database &db, const QString &sql) {
        QStringList out;
        platform::Recordset rs(&db);
        for (rs.Open(sql); !rs.IsEOF(); rs.MoveNext()) {
            QStringList cells;
            for (int i = 0; i < rs.GetFieldCount(); ++i)
                cells << rs.GetText(i).trimmed();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    QString m_folder;
};

TEST_F(VoucherExchangeTest, PlainCodesAndLevelWidths) {
    QList<int> widths;
    EXPECT_EQ(GetSubjectCodeLevelWidths(widths, Db()), 3);
    EXPECT_EQ(widths, (QList<int>{4, 2, 2}));
    struct Case {
        const char *code;
        QList<int> widths;
        const char *plain;
    };
    const Case toPlain[] = {{"1001-1-2", {4, 2, 2}, "10010102"},
                            {"101-0", {3, 2}, "10100"},
                            {"101-10", {3, 2}, "10110"},
                            {"101-123", {3, 2}, "10123"},
                            {"1001-1-2-3", {4, 2, 2}, "10010102"}};
    for (const Case &c : toPlain)
        EXPECT_EQ(ConvertDashedCodeToPlain(c.code, c.widths), QString::fromUtf8(c.plain)) << c.code;
    const Case toDashed[] = {{"101-1", {3, 2, 2}, "10101"},
                             {"101-1-2", {3, 2, 2}, "1010102"},
                             {"1001-1-2", {4, 2, 2}, "100101029"},
                             {"", {3, 2}, ""}};
    for (const Case &c : toDashed)
        EXPECT_EQ(ConvertPlainCodeToDashed(c.plain, c.widths), QString::fromUtf8(c.code)) << c.plain;
    struct Layout {
        const char *value;
        QList<int> widths;
    };
    const Layout layouts[] = {{"3,2", {3, 2}}, {"4, 2 ,2", {4, 2, 2}}, {"0,2", {}}, {"3,11", {}}, {"", {}}};
    for (const Layout &s : layouts) {
        EXPECT_EQ(ReadSubjectStructureFromFormat(Structure(QString::fromUtf8(s.value)), widths),
                  int(s.widths.size()));
        // Compared as std::vector: two empty QLists compare through memcmp with null pointers.
        EXPECT_EQ(std::vector<int>(widths.cbegin(), widths.cend()),
                  std::vector<int>(s.widths.cbegin(), s.widths.cend()))
            << s.value;
    }
}

TEST_F(VoucherExchangeTest, VoucherFileLines) {
    Voucher("03", "0001",
            {Line("1001-1-2", 100), Line("1002-1", 827.7, 100), Line("1201", 60, 3), Line("4001", -987.7)},
            true, 2);
    Voucher("03", "0002", {Line("1201", 30, 1.5), Line("1201", -30, 1.5)}, false);
    ASSERT_TRUE(ExportVouchersText(Db(), m_folder).bOk);
    const QStringList lines = ReadLines(Path("凭证.txt"));
    const QStringList expected = {"03\t20260315\t\t0001\t摘要\t10010102\t\t0.000000\t0.000000\t100.00\t0."
                                  "00\t0.000000\t0.000000\t102\t104\t104\t2\t1",
                                  "03\t20260315\t\t0001\t摘要\t100201\t0002\t8.277000\t100.000000\t827.70\t0."
                                  "00\t0.000000\t0.000000\t102\t104\t104\t2\t1",
                                  "03\t20260315\t\t0001\t摘要\t1201\t\t0.000000\t0.000000\t60.00\t0.00\t3."
                                  "000000\t20.000000\t102\t104\t104\t2\t1",
                                  "03\t20260315\t\t0001\t摘要\t4001\t\t0.000000\t0.000000\t0.00\t987.70\t0."
                                  "000000\t0.000000\t102\t104\t104\t2\t1",
                                  // Unreviewed vouchers are written too, marked as not posted.
                                  "03\t20260315\t\t0002\t摘要\t1201\t\t0.000000\t0.000000\t30.00\t0.00\t1."
                                  "500000\t20.000000\t102\t\t\t0\t0",
                                  "03\t20260315\t\t0002\t摘要\t1201\t\t0.000000\t0.000000\t0.00\t30.00\t1."
                                  "500000\t20.000000\t102\t\t\t0\t0"};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(ReadBytes(Path("凭证.txt")).right(2), QByteArray("\r\n"));
}

TEST_F(VoucherExchangeTest, BalancesRollOverFromMonthToMonth) {
    ASSERT_TRUE(OpeningStored("1001-1-2", 1, Quantity::FromDouble(0), Amount::FromDouble(100), "102", Db()));
    Voucher("01", "0001", {Line("4001", 150), Line("1001-1-2", -150)}, true);
    // Unreviewed lines do not count.
    Voucher("02", "0001", {Line("1001-1-2", 999), Line("4001", -999)}, false);
    ASSERT_TRUE(ExportBalancesText(Db(), m_folder, 2026).bOk);
    const QStringList lines = ReadLines(Path("余额.txt"));
    ASSERT_EQ(lines.size(), 9 * 12);
    const auto line = [&](const QString &code, int month) {
        for (const QString &l : lines)
            if (l.startsWith(QStringLiteral("2026\t%1\t%2\t").arg(QString::number(month), code)))
                return l.split(QLatin1Char('\t'));
        return QStringList();
    };
    struct Case {
        const char *code;
        int month;
        int field;
        const char *value;
    };
    const Case cases[] = {{"10010102", 1, 17, "100.000000"}, // opening debit
                          {"10010102", 1, 8, "150.000000"},  // period credit
                          {"10010102", 1, 11, "0.000000"},   // closing debit
                          {"10010102", 1, 14, "50.000000"},  // closing credit
                          {"10010102", 2, 17, "0.000000"},
                          {"10010102", 2, 20, "50.000000"}, // month 2 opens on the credit side
                          {"10010102", 2, 5, "0.000000"},
                          {"10010102", 2, 14, "50.000000"},
                          {"1001", 1, 14, "50.000000"}, // a parent sums its descendants
                          {"4001", 12, 11, "150.000000"}};
    for (const Case &c : cases) {
        const QStringList fields = line(QString::fromUtf8(c.code), c.month);
        ASSERT_EQ(fields.size(), 22) << c.code;
        EXPECT_EQ(fields.at(c.field), QString::fromUtf8(c.value))
            << c.code << " month " << c.month << " field " << c.field;
    }
    EXPECT_FALSE(lines.join("\n").contains(QStringLiteral("-0.000000")));
}

// Balances add up every line as it is stored: a few cents on a balance in the trillions show as
// those cents, and a parent holds its children's sums exactly.
TEST_F(VoucherExchangeTest, BalancesAreExactToTheCent) {
    ASSERT_TRUE(OpeningStored("1001-1-2", 1, Quantity::FromDouble(0), Amount::FromDouble(9345678901234.56),
                              "102", Db()));
    Voucher("01", "0001", {Line("1001-1-2", 0.01), Line("4001", -0.01)}, true);
    Voucher("01", "0002", {Line("1001-1-2", 0.1), Line("4001", -0.1)}, true);
    Voucher("02", "0001", {Line("4001", 0.3), Line("1001-1-2", -0.3)}, true);
    ASSERT_TRUE(ExportBalancesText(Db(), m_folder, 2026).bOk);
    const QStringList lines = ReadLines(Path("余额.txt"));
    struct Case {
        const char *code;
        int month, field;
        const char *value;
    } cases[] = {
        {"10010102", 1, 5, "0.110000"},              // period debit
        {"10010102", 1, 11, "9345678901234.670000"}, // closing debit
        {"10010102", 2, 11, "9345678901234.370000"},
        {"1001", 12, 11, "9345678901234.370000"},
        {"4001", 1, 14, "0.110000"}, // closing credit
        {"4001", 2, 11, "0.190000"}, // turned to the debit side
        {"4001", 2, 14, "0.000000"},
    };
    for (const Case &c : cases) {
        QStringList fields;
        for (const QString &l : lines)
            if (l.startsWith(QStringLiteral("2026\t%1\t%2\t").arg(QString::number(c.month), c.code)))
                fields = l.split(QLatin1Char('\t'));
        ASSERT_EQ(fields.size(), 22) << c.code;
        EXPECT_EQ(fields.at(c.field), QString::fromUtf8(c.value)) << c.code << " month " << c.month;
    }
}

TEST_F(VoucherExchangeTest, BalanceImportMapsFieldsByNameAndKeepsVoucherLines) {
    Voucher("02", "0001", {Line("1201", 10, 1), Line("4001", -10)}, true);
    ASSERT_TRUE(OpeningStored("1201", 1, Quantity::FromDouble(7), Amount::FromDouble(70), "102", Db()));
    // A parent's own row (an older file's) goes: its balance is its children's.
    Exec("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
         "Values('20260101','    ',0,'x','1002',1,9,0,'4','01','102','0','0')");
    // A foreign order with a field this importer does not know.
    const QStringList fields = {"其他",         "科目代码",           "本位币期初贷方余额", "会计期间",
                                "期初借方数量", "本位币期初借方余额", "期初贷方数量",       "会计年度"};
    const QString description =
        Structure("4,2,2") + Section(QStringLiteral("余额"), QStringLiteral("年初.txt"), QStringList(fields));
    WriteGbk(Path("年初.txt"), {"x\t1201\t0\t1\t5\t50\t0\t2026", "",
                                "x\t1002\t30\t1\t0\t0\t0\t2026",      // a parent: skipped
                                "x\t10010102\t0\t2\t0\t80\t0\t2026",  // month 2: skipped
                                "x\t10010102\t0\t1\t0\t80\t0\t2025",  // another year: skipped
                                "x\t100201\t50\t01\t0\t0\t0\t2026",   // credit balance
                                "x\t1001\t0\t1\t0\t0\t0\t2026",       // parent
                                "x\t10011011\t0\t1\t4\t0\t0\t2026"}); // quantity only
    ScriptedMessageBoxes boxes;
    const CExchangeResult r = ImportOpeningBalancesText(description, Db(), m_folder, 2026);
    ASSERT_TRUE(r.bOk) << r.strMessage.toStdString();
    EXPECT_EQ(r.nStored, 3);
    EXPECT_EQ(r.nSkipped, 5);
    EXPECT_TRUE(boxes.Texts().isEmpty());
    EXPECT_EQ(
        Rows(Db(), "Select KNO,F,MY,NU,MRY,TT,MK,T,OPNO From P0 Where CER='' Order By KNO"),
        (QStringList{"1001-10-11|1|0|4|年初余额|01|4|20260101|102",
                     "1002-1|-1|50|0|年初余额|01|4|20260101|102", "1201|1|50|5|年初余额|01|4|20260101|102"}));
    // The voucher line of 1201 is still there.
    EXPECT_EQ(Rows(Db(), "Select KNO,MY From P0 Where CER<>'' Order By RN"),
              (QStringList{"1201|10", "4001|10"}));

    // The rows are made by 102: a set that lacks him gets him, and is told so.
    Exec("Delete From OPR Where OPNO='102'");
    ScriptedMessageBoxes again;
    const CExchangeResult added = ImportOpeningBalancesText(description, Db(), m_folder, 2026);
    ASSERT_TRUE(added.bOk) << added.strMessage.toStdString();
    EXPECT_EQ(added.addedOperators, QStringList{"102"});
    EXPECT_EQ(Rows(Db(), "Select NA,PSD From OPR Where OPNO='102'"), QStringList{"制单员|"});
    EXPECT_EQ(again.Texts(), QStringList{"导入时将加入操作员102（制单员），没有口令和权限，"
                                         "需要时请系统管理员为其设置口令和权限。"});
}

TEST_F(VoucherExchangeTest, VoucherImportMapsFieldsNumbersAndKeepsReviewState) {
    const QStringList fields = {"凭证号", "借方金额",   "科目代码", "期间",     "贷方金额",
                                "凭证字", "摘要",       "数量",     "原币金额", "制单人",
                                "审核人", "是否已过账", "附单据数", "凭证日期"};
    const QString description =
        Structure("4,2,2") + Section(QStringLiteral("凭证"), QStringLiteral("凭证.txt"), QStringList(fields));
    WriteGbk(Path("凭证.txt"),
             {"5\t50\t1201\t3\t\t记\t购料\t2\t\t103\t104\t1\t3\t20260305",
              "5\t\t4001\t3\t50\t记\t购料\t2\t\t103\t104\t1\t3\t20260305",
              "12\t20\t100201\t3\t\t记\t收汇\t\t2.5\t999\t999\t1\t0\t20260306", // reviewer = maker
              "", "12\t\t4001\t3\t20\t记\t贷方\t\t\t999\t999\t1\t0\t20260306",
              "12\t0\t4001\t3\t0\t记\t空行\t\t\t999\t999\t1\t0\t20260306", // nothing to store
              "1\t8\t1201\t4\t\t转\t未过账\t\t\t102\t\t0\t0\t20260402",
              "1\t\t4001\t4\t8\t转\t未过账\t\t\t102\t\t0\t0\t20260402",
              "7\t8\t1201\t4\t\t转\t无权复核\t\t\t102\t103\t1\t0\t",
              "7\t\t4001\t4\t8\t转\t无权复核\t\t\t102\t103\t1\t0\t"});
    File().AddOperator("999", "外人", {});
    ScriptedMessageBoxes boxes;
    const CExchangeResult r = ImportVouchersText(description, Db(), m_folder);
    ASSERT_TRUE(r.bOk) << r.strMessage.toStdString();
    EXPECT_EQ(r.nVouchers, 4);
    EXPECT_EQ(r.nStored, 8);
    EXPECT_EQ(r.nSkipped, 2);
    EXPECT_EQ(r.nPosted, 3);
    EXPECT_EQ(boxes.Texts().join('\n').toStdString(),
              "导入的4张凭证均由×××(102)制单；已过账的3张由王五(103)复核，仍为已过账的凭证；"
              "未过账的1张导入后未复核。");
    // 记12 comes before 记5 in text order; month 4 has its own numbers. Posted vouchers stay
    // posted.
    EXPECT_EQ(Rows(Db(), "Select TT,CER,T,OPP,OPN,MK,PN From CerDir Order By TT,CER"),
              (QStringList{"03|0001|20260306|102|103|4|0", "03|0002|20260305|102|103|4|3",
                           "04|0001|20260402|102||0|0", "04|0002|20260401|102|103|4|0"}));
    EXPECT_EQ(Rows(Db(), "Select Distinct OPNO From P0"), QStringList{"102"});
    EXPECT_EQ(Rows(Db(), "Select TT,CER,RN,KNO,F,MY,NU,MK,MRY From P0 Order By TT,CER,RN"),
              (QStringList{"03|0001|1|1002-1|1|20|2.5|4|收汇", "03|0001|2|4001|-1|20|0|4|贷方",
                           "03|0002|1|1201|1|50|2|4|购料", "03|0002|2|4001|-1|50|2|4|购料",
                           "04|0001|1|1201|1|8|0|0|未过账", "04|0001|2|4001|-1|8|0|0|未过账",
                           "04|0002|1|1201|1|8|0|4|无权复核", "04|0002|2|4001|-1|8|0|4|无权复核"}));
    // 103 is an operator of this file already: nobody is added.
    EXPECT_EQ(Count("OPR Where OPNO='103' And NA='复核员'"), 0);
    // The per-month summary holds the imported lines: cents and ten-thousandths of every line,
    // then of the posted ones.
    EXPECT_EQ(Rows(Db(), kSummary),
              (QStringList{"1002-1|03|0|2000|0|2000|25000|0|25000|1|2000|0|2000|25000|0|25000|1",
                           "1201|03|0|5000|0|5000|20000|0|20000|1|5000|0|5000|20000|0|20000|1",
                           "1201|04|0|1600|0|1600|0|0|0|2|800|0|800|0|0|0|1",
                           "4001|03|0|0|7000|-7000|0|20000|-20000|2|0|7000|-7000|0|20000|-20000|2",
                           "4001|04|0|0|1600|-1600|0|0|0|2|0|800|-800|0|0|0|1"}));
    EXPECT_TRUE(CheckLineSummary(Db()).isEmpty());
}

// The file's 制单人 and 审核人 are another program's operator codes and name nobody here, local
// or not: every voucher is made by 102, a posted one (是否已过账 not 0, or the field absent) comes
// in posted and reviewed by 103, so nobody reviews his own voucher, and one not posted comes in
// unreviewed. 102 is added as 制单员 and 103 as 复核员 whenever the file lacks them, posted
// vouchers or not, so that every imported voucher has an operator who may change it.
TEST_F(VoucherExchangeTest, ImportedVouchersAreMadeBy102AndPostedOnesReviewedBy103) {
    struct Case {
        const char *maker, *reviewer; // 104 may review here, 102 and 103 are operators, 999 is not
        const char *posted;           // 是否已过账; nullptr: the file has no such field
        bool with103;                 // 103 (王五, no rights) is an operator of this file
        const char *stored;           // OPP|OPN|MK
        bool with102 = true;          // 102 (×××) is an operator of this file
    };
    const Case cases[] = {
        {"102", "104", "1", true, "102|103|4"},         // a local reviewer with the right
        {"104", "102", "1", false, "102|103|4"},        // a local maker who may review
        {"103", "103", "1", true, "102|103|4"},         // 103 made it in the other software
        {"999", "888", "1", false, "102|103|4"},        // neither is an operator here
        {"999", "", nullptr, true, "102|103|4"},        // posted when the field is absent
        {"104", "", "0", false, "102||0"},              // not posted: unreviewed, 103 added all the same
        {"999", "104", "0", true, "102||0"},            // not posted, though a reviewer is named
        {"103", "999", "abc", false, "102||0"},         // a mark that is no number is not posted
        {"102", "", "0", true, "102||0", false},        // 102 was deleted from this set
        {"102", "103", "1", false, "102|103|4", false}, // both were
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.maker) + "/" + c.reviewer + "/" + (c.posted ? c.posted : "absent") +
                     (c.with102 ? "/with 102" : "") + (c.with103 ? "/with 103" : ""));
        Exec("Delete From P0");
        Exec("Delete From CerDir");
        Exec("Delete From OPR Where OPNO In ('102','103')");
        if (c.with102)
            Exec("Insert Into OPR(OPNO,NA,PSD) Values('102','×××','')");
        if (c.with103)
            Exec("Insert Into OPR(OPNO,NA,PSD) Values('103','王五','')");
        QStringList fields = {"期间", "凭证号", "科目代码", "借方金额", "贷方金额", "制单人", "审核人"};
        QString tail;
        if (c.posted) {
            fields << "是否已过账";
            tail = QStringLiteral("\t") + c.posted;
        }
        const QString people = QString::fromUtf8(c.maker) + '\t' + QString::fromUtf8(c.reviewer) + tail;
        WriteGbk(Path("凭证.txt"), {"01\t1\t1201\t5\t\t" + people, "01\t1\t4001\t\t5\t" + people});
        ScriptedMessageBoxes boxes;
        const CExchangeResult r =
            ImportVouchersText(Structure("4,2,2") + Section("凭证", "凭证.txt", fields), Db(), m_folder);
        ASSERT_TRUE(r.bOk) << r.strMessage.toStdString();
        const QString stored = QString::fromUtf8(c.stored);
        EXPECT_EQ(Rows(Db(), "Select OPP,OPN,MK From CerDir"), QStringList{stored});
        EXPECT_EQ(Rows(Db(), "Select Distinct OPNO,MK From P0"), QStringList{"102|" + stored.right(1)});
        const bool posted = stored.endsWith('4');
        // Each is added without password or rights; one who is there already stays as he was.
        EXPECT_EQ(
            Rows(Db(), "Select OPNO,NA,PSD From OPR Where OPNO In ('102','103') Order By OPNO"),
            (QStringList{c.with102 ? "102|×××|" : "102|制单员|", c.with103 ? "103|王五|" : "103|复核员|"}));
        EXPECT_EQ(Count("PWR Where OPNO='103'"), 0);
        QStringList added;
        if (!c.with102)
            added << "102";
        if (!c.with103)
            added << "103";
        EXPECT_EQ(r.addedOperators, added);
        // The notice says who made and reviewed them, and nothing of the file's own people.
        const QString maker = c.with102 ? "×××(102)" : "制单员(102)";
        const QString reviewer = c.with103 ? "王五(103)" : "复核员(103)";
        QString notice = "导入的1张凭证均由" + maker +
                         (posted ? "制单；已过账的1张由" + reviewer + "复核，仍为已过账的凭证。"
                                 : QString("制单；未过账的1张导入后未复核。"));
        QStringList newcomers;
        if (!c.with102)
            newcomers << "102（制单员）";
        if (!c.with103)
            newcomers << "103（复核员）";
        if (!newcomers.isEmpty())
            notice += "\n导入时将加入操作员" + newcomers.join("和") +
                      "，没有口令和权限，需要时请系统管理员为其设置口令和权限。";
        EXPECT_EQ(boxes.Texts().join('\n').toStdString(), notice.toStdString());
    }
    // A file that brings no voucher still adds them, and says so.
    Exec("Delete From P0");
    Exec("Delete From CerDir");
    Exec("Delete From OPR Where OPNO In ('102','103')");
    WriteGbk(Path("凭证.txt"), {"01\t1\t1201\t0\t0"});
    ScriptedMessageBoxes boxes;
    const CExchangeResult r = ImportVouchersText(
        Structure("4,2,2") +
            Section("凭证", "凭证.txt", {"期间", "凭证号", "科目代码", "借方金额", "贷方金额"}),
        Db(), m_folder);
    ASSERT_TRUE(r.bOk) << r.strMessage.toStdString();
    EXPECT_EQ(r.addedOperators, (QStringList{"102", "103"}));
    EXPECT_EQ(Count("OPR Where OPNO='103' And NA='复核员'"), 1);
    EXPECT_EQ(boxes.Texts().join('\n').toStdString(),
              "凭证.txt中没有可导入的凭证（跳过1行）。\n导入时将加入操作员102（制单员）和103（复核员），"
              "没有口令和权限，需要时请系统管理员为其设置口令和权限。");
}

// The same file read twice gives the same vouchers: the first reading added 103, and the
// second, which finds him, makes and reviews them as the first did.
TEST_F(VoucherExchangeTest, TheSameFileReadTwiceGivesTheSameMakersAndReviewers) {
    Exec("Delete From OPR Where OPNO='103'");
    const QStringList fields = {"期间",     "凭证号", "科目代码", "借方金额",
                                "贷方金额", "制单人", "审核人",   "是否已过账"};
    WriteGbk(Path("凭证.txt"), {"01\t1\t1201\t5\t\t103\t104\t1", "01\t1\t4001\t\t5\t103\t104\t1",
                                "01\t2\t1201\t6\t\t103\t\t0", "01\t2\t4001\t\t6\t103\t\t0",
                                "01\t3\t1201\t7\t\t999\t999\t1", "01\t3\t4001\t\t7\t999\t999\t1"});
    const QString description = Structure("4,2,2") + Section("凭证", "凭证.txt", fields);
    const QString people = "Select CER,OPP,OPN,MK From CerDir Order By CER";
    QList<QStringList> readings;
    for (int i = 0; i < 2; ++i) {
        Exec("Delete From P0");
        Exec("Delete From CerDir");
        ScriptedMessageBoxes boxes;
        ASSERT_TRUE(ImportVouchersText(description, Db(), m_folder).bOk)
            << boxes.Texts().join('\n').toStdString();
        readings << Rows(Db(), people);
    }
    EXPECT_EQ(readings.at(0), (QStringList{"0001|102|103|4", "0002|102||0", "0003|102|103|4"}));
    EXPECT_EQ(readings.at(1), readings.at(0));
}

// The balance file's turnover is held against the posted vouchers, summed up the subject tree as
// the export sums them; the file's own figures and a year, period or field it does not state
// for comparison give nothing to say.
TEST_F(VoucherExchangeTest, BalanceTurnoverIsComparedWithThePostedVouchers) {
    Voucher("01", "0001", {Line("1001-1-2", 100), Line("4001", -100)}, true);
    Voucher("01", "0002", {Line("1001-10-11", 20.5), Line("4001", -20.5)}, true);
    Voucher("02", "0001", {Line("1201", 10, 1), Line("4001", -10)}, false);
    ASSERT_TRUE(ExportBalancesText(Db(), m_folder, 2026).bOk);
    const QStringList exported = ReadLines(Path("余额.txt"));
    const QString description = Structure("4,2,2") + VoucherExchangeSection() + BalanceExchangeSection();
    // Sets one figure of the line of a code and month.
    const auto changed = [&](const QString &code, int month, int field, const QString &value) {
        QStringList lines = exported;
        for (QString &line : lines) {
            QStringList f = line.split('\t');
            if (f.at(1) == QString::number(month) && f.at(2) == code) {
                f[field] = value;
                line = f.join('\t');
            }
        }
        return lines;
    };
    struct Case {
        const char *what;
        QString description;
        QStringList lines;
        QStringList expected; // parts of the paragraph; empty: nothing to say
    };
    const Case cases[] = {
        {"as exported", description, exported, {}},
        {"a leaf's debit",
         description,
         changed("10010102", 1, 5, "150.000000"),
         {"余额.txt中的本期发生额与凭证.txt中已过账凭证的合计不一致：1个科目共1个科目月份不同",
          "  科目1001-1-2，第1月借方：余额.txt为150.00，凭证为100.00"}},
        {"a credit a cent off",
         description,
         changed("4001", 1, 8, "120.490000"),
         {"1个科目共1个科目月份不同", "科目4001，第1月贷方：余额.txt为120.49，凭证为120.50"}},
        // The unposted voucher of February counts on neither side.
        {"a month without posted lines",
         description,
         changed("1001", 2, 5, "20.500000"),
         {"科目1001，第2月借方：余额.txt为20.50，凭证为0.00"}},
        {"another year",
         description,
         QStringList(changed("1001", 2, 5, "1")).replaceInStrings("2026\t", "2025\t"),
         {}},
        {"no turnover fields",
         QString(description).replace("本位币本期借方发生额", "本期借方"),
         changed("1001", 2, 5, "1"),
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WriteGbk(Path("余额.txt"), c.lines);
        ScriptedMessageBoxes boxes;
        const QString text = CompareBalancesWithVouchers(c.description, Db(), m_folder, 2026);
        EXPECT_EQ(text.isEmpty(), c.expected.isEmpty()) << text.toStdString();
        for (const QString &part : c.expected)
            EXPECT_TRUE(text.contains(part)) << text.toStdString();
        EXPECT_TRUE(boxes.Texts().isEmpty());
    }
}

TEST_F(VoucherExchangeTest, ImportsThatFailSayWhyAndWriteNothing) {
    Voucher("01", "0001", {Line("1201", 10, 1), Line("4001", -10)}, true);
    const QString vouchers = Structure("4,2,2") + VoucherExchangeSection();
    const QString good = "01\t20260110\t\t1\t摘要\t1201\t\t0\t0\t5.00\t0.00\t0\t0\t102\t\t\t0\t0";
    const QString other = QString(good).replace("\t1201\t", "\t4001\t").replace("5.00\t0.00", "0.00\t5.00");
    const auto number = [&](const QString &line, const char *n) {
        return QString(line).replace("\t\t1\t摘要", QStringLiteral("\t\t%1\t摘要").arg(n));
    };
    struct Case {
        QString description;
        QStringList lines; // empty: no data file
        const char *message;
    };
    const Case cases[] = {
        {Structure("4,2,2"), {good}, "没有[凭证]段"},
        {vouchers, {}, "数据文件不存在"},
        {VoucherExchangeSection(), {good}, "科目结构"},
        {Structure("4,2,2") + Section("凭证", "凭证.txt", {"期间", "科目代码", "借方金额"}),
         {good},
         "没有字段“凭证号”"},
        {vouchers, {good, good, "01\t20260110"}, "凭证.txt第3行：有2个字段，应为18个"},
        {vouchers,
         {good, QString(good).replace("\t1201\t", "\t9999\t")},
         "会计科目.txt中没有科目9999（凭证.txt第2行用到它）"},
        {vouchers, {QString(good).replace("\t1201\t", "\t1001\t")}, "第1行：科目1001不是最低级科目"},
        {vouchers, {good, QString(good).replace("01\t2026", "13\t2026")}, "第2行：期间“13”不是1至12"},
        {vouchers,
         {QString(good).replace("20260110", "20260231")},
         "第1行：凭证日期“20260231”不是有效的日期"},
        {vouchers,
         {QString(good).replace("20260110", "20260210")},
         "第1行：凭证日期20260210不在第1个业务月内"},
        {vouchers, {QString(good).replace("5.00", "5,00")}, "第1行：借方金额“5,00”不是数字"},
        {vouchers,
         {good, QString(other).replace("5.00", "4.99")},
         "第1行：从本行开始的凭证（期间01，凭证字“”，凭证号“1”）借贷不平，相差0.01"},
        {vouchers, {QString(good).replace("5.00\t0.00", "5.00\t5.00")}, "第1行：借方金额和贷方金额都不为零"},
        {vouchers, {good, number(other, "2"), other}, "第3行：与第1行是同一张凭证"},
        {vouchers,
         {number(good, "12345678901"), number(other, "12345678901")},
         "第1行：凭证号“12345678901”超过10个字节"},
        {vouchers, {QString(good).replace("5.00", "1e300")}, "第1行：借方金额“1e300”超出了能精确保存的范围"},
        {vouchers,
         {QString(good).replace("5.00", "12345678901234567.89"),
          QString(other).replace("5.00", "12345678901234567.89")},
         "第1行：借方金额“12345678901234567.89”超出了能精确保存的范围"},
        {vouchers,
         {QString(good).replace("\t1201\t", "\t120100000\t"), other},
         "第1行：科目代码“120100000”比科目结构的8位长"},
        {vouchers, {good, other}, nullptr}, // taken once January is open
    };
    for (const Case &c : cases) {
        QFile::remove(Path("凭证.txt"));
        if (!c.lines.isEmpty())
            WriteGbk(Path("凭证.txt"), c.lines);
        if (!c.message) {
            Exec("Update SysTab Set MM=1");
            ScriptedMessageBoxes boxes;
            EXPECT_FALSE(ImportVouchersText(c.description, Db(), m_folder).bOk);
            EXPECT_TRUE(boxes.Texts().value(0).contains(QStringLiteral("第1行：第1个业务月已经结账")))
                << boxes.Texts().value(0).toStdString();
            Exec("Update SysTab Set MM=0");
            EXPECT_TRUE(ImportVouchersText(c.description, Db(), m_folder).bOk);
            EXPECT_EQ(Column("Select CER From CerDir Where TT='01' Order By CER"),
                      (QStringList{"0001", "0002"}));
            continue;
        }
        ScriptedMessageBoxes boxes;
        const CExchangeResult r = ImportVouchersText(c.description, Db(), m_folder);
        EXPECT_FALSE(r.bOk) << c.message;
        ASSERT_EQ(boxes.Shown().size(), 1) << c.message;
        EXPECT_TRUE(boxes.Texts()[0].contains(QString::fromUtf8(c.message)))
            << boxes.Texts()[0].toStdString();
        EXPECT_EQ(boxes.Shown()[0].style & platform::MB_ICONMASK, unsigned(platform::MB_ICONERROR));
        EXPECT_EQ(Count("CerDir"), 1) << c.message;
        EXPECT_EQ(Count("P0"), 2) << c.message;
    }
    // The balance import stops the same way, and an export into a folder that is not there says so.
    WriteGbk(Path("余额.txt"),
             {"2026\t1\t1201\t\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t5\t0\t0\t0\t0", "2026\tx\t1201"});
    ScriptedMessageBoxes boxes;
    EXPECT_FALSE(
        ImportOpeningBalancesText(Structure("4,2,2") + BalanceExchangeSection(), Db(), m_folder, 2026).bOk);
    EXPECT_FALSE(ExportVouchersText(Db(), m_folder + QStringLiteral("/missing/folder")).bOk);
    ASSERT_EQ(boxes.Texts().size(), 2);
    EXPECT_TRUE(boxes.Texts()[0].contains(QStringLiteral("余额.txt第2行"))) << boxes.Texts()[0].toStdString();
    EXPECT_TRUE(boxes.Texts()[1].contains(QStringLiteral("无法建立文件"))) << boxes.Texts()[1].toStdString();
    EXPECT_EQ(Count("P0 Where CER=''"), 0);
}

// The exchange files stay GBK for the software that reads them: a text GBK cannot hold refuses
// the export by its record and column, and no file is written.
TEST_F(VoucherExchangeTest, ExportRefusesTextsGbkCannotHoldByRecordAndColumn) {
    const QString outside[] = {QStringLiteral("가"), QStringLiteral("✔"),
                               QString::fromUtf8("\xF0\x9F\x98\x80")};
    for (const QString &c : outside) {
        SCOPED_TRACE(c.toStdString());
        Db().Execute(QStringLiteral("Delete From P0"), platform::dbFailOnError);
        Db().Execute(QStringLiteral("Delete From CerDir"), platform::dbFailOnError);
        CVoucherLineRecord odd = Line("4001", -100);
        odd.MRY = QStringLiteral("收款") + c;
        Voucher("03", "0001", {Line("1001-1-2", 100), odd}, true);
        QFile::remove(Path("凭证.txt"));
        ScriptedMessageBoxes boxes;
        EXPECT_FALSE(ExportVouchersText(Db(), m_folder).bOk);
        EXPECT_EQ(boxes.Texts(),
                  QStringList{QStringLiteral("凭证03_0001第2行的摘要“收款%1”含有GBK编码以外的字符“%1”，"
                                             "交换文件中无法写出，导出已取消。")
                                  .arg(c)});
        EXPECT_FALSE(QFile::exists(Path("凭证.txt")));
    }
    Db().Execute(QStringLiteral("Update SUBT Set NA=? Where KNO='4001'"), {QStringLiteral("收入✔")},
                 platform::dbFailOnError);
    ScriptedMessageBoxes boxes;
    EXPECT_FALSE(ExportSubjectsText(Db(), m_folder));
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("科目4001的科目名称“收入✔”含有GBK编码以外的字符“✔”，"
                                                        "交换文件中无法写出，导出已取消。")});
}

// Opening balances come in only whole: balanced to the cent, every code within the structure,
// every value exact, and never into a year whose first month is closed.
TEST_F(VoucherExchangeTest, BalanceImportRefusesWhatWouldNotBalanceOrFit) {
    const auto line = [](const char *code, const char *debit, const char *credit) {
        return QStringLiteral("2026\t1\t%1\t\t").arg(code) + QStringLiteral("0\t").repeated(13) +
               QStringLiteral("%1\t0\t0\t%2\t0").arg(debit, credit);
    };
    const QString description = Structure("4,2,2") + BalanceExchangeSection();
    struct Case {
        QStringList lines;
        const char *message;
    };
    const Case cases[] = {
        {{line("1201", "5", "0"), line("4001", "0", "4.99")},
         "借贷不平：借方合计5.00，贷方合计4.99，相差0.01"},
        {{line("120100000", "5", "0"), line("4001", "0", "5")},
         "第1行：科目代码“120100000”比科目结构的8位长"},
        {{line("1201", "1e300", "0"), line("4001", "0", "1e300")},
         "第1行：本位币期初借方余额“1e300”超出了能精确保存的范围"},
        {{line("1201", "5", "0"), line("4001", "0", "5")}, nullptr},
    };
    for (const Case &c : cases) {
        WriteGbk(Path("余额.txt"), c.lines);
        if (!c.message)
            Exec("Update SysTab Set MM=1");
        ScriptedMessageBoxes boxes;
        EXPECT_FALSE(ImportOpeningBalancesText(description, Db(), m_folder, 2026).bOk);
        const QString expected =
            c.message ? QString::fromUtf8(c.message) : QStringLiteral("第1个业务月已经结账");
        EXPECT_TRUE(boxes.Texts().value(0).contains(expected)) << boxes.Texts().value(0).toStdString();
        EXPECT_EQ(Count("P0"), 0) << expected.toStdString();
    }
    Exec("Update SysTab Set MM=0");
    EXPECT_TRUE(ImportOpeningBalancesText(description, Db(), m_folder, 2026).bOk);
    EXPECT_EQ(Count("P0 Where CER=''"), 2);
}

// An amount with more decimals than it is stored with is refused, never rounded: 1.005 would be
// stored as 1.01 and balance a credit of 1.01 that the file never stated. A quantity or foreign
// amount may have four.
TEST_F(VoucherExchangeTest, BalanceImportRefusesAmountsWithMoreDecimalsThanStored) {
    const auto line = [](const char *code, const char *debit, const char *credit) {
        return QStringLiteral("2026\t1\t%1\t\t").arg(code) + QStringLiteral("0\t").repeated(13) +
               QStringLiteral("%1\t0\t0\t%2\t0").arg(debit, credit);
    };
    WriteGbk(Path("余额.txt"), {line("1201", "1.005", "0"), line("4001", "0", "1.01")});
    ScriptedMessageBoxes boxes;
    const QString description = Structure("4,2,2") + BalanceExchangeSection();
    const CExchangeResult r = ImportOpeningBalancesText(description, Db(), m_folder, 2026);
    EXPECT_FALSE(r.bOk);
    EXPECT_TRUE(r.strMessage.contains("余额.txt第1行：本位币期初借方余额“1.005”的小数超过2位"))
        << r.strMessage.toStdString();
    EXPECT_EQ(Count("P0"), 0);
    // Trailing zeros state no decimals: 1.0100 is 1.01.
    WriteGbk(Path("余额.txt"), {line("1201", "1.0100", "0"), line("4001", "0", "1.01")});
    ASSERT_TRUE(ImportOpeningBalancesText(description, Db(), m_folder, 2026).bOk);
    EXPECT_EQ(Rows(Db(), "Select KNO,F,MY From P0 Where CER='' Order By KNO"),
              (QStringList{"1201|1|1.01", "4001|-1|1.01"}));
}

// Imported vouchers are numbered in this file's classes: the class the voucher word names, or
// without a word the class the number begins with (else the first); a word that is no class
// stops the import.
TEST_F(VoucherExchangeTest, VoucherImportNumbersInThisFilesClasses) {
    AddClasses({{"A", "现金"}, {"B", "银行"}});
    const QString description = Structure("4,2,2") + VoucherExchangeSection();
    const auto voucher = [](const char *word, const char *number) {
        const QString head = QStringLiteral("03\t20260310\t%1\t%2\t摘要\t").arg(word, number);
        return QStringList{head + "1201\t\t0\t0\t5.00\t0.00\t0\t0\t102\t\t\t0\t0",
                           head + "4001\t\t0\t0\t0.00\t5.00\t0\t0\t102\t\t\t0\t0"};
    };
    WriteGbk(Path("凭证.txt"), voucher("b", "1") + voucher("", "A5") + voucher("", "12") + voucher("", "B7"));
    ScriptedMessageBoxes boxes;
    ASSERT_TRUE(ImportVouchersText(description, Db(), m_folder).bOk)
        << boxes.Texts().join('\n').toStdString();
    EXPECT_EQ(Column("Select CER From CerDir Order By CER"), (QStringList{"A001", "A002", "B001", "B002"}));
    EXPECT_EQ(Count("P0 Where CER='A001' Or CER='A002' Or CER='B001' Or CER='B002'"), 8);

    WriteGbk(Path("凭证.txt"), voucher("B", "2") + voucher("记", "1"));
    EXPECT_FALSE(ImportVouchersText(description, Db(), m_folder).bOk);
    EXPECT_TRUE(
        boxes.Texts().last().contains(QStringLiteral("第3行：凭证字“记”不是本账套的凭证类别（A、B）")))
        << boxes.Texts().last().toStdString();
    EXPECT_EQ(Count("CerDir"), 4);
}

TEST_F(VoucherExchangeTest, RoundTripIntoANewYearFileGivesTheSameBooks) {
    ASSERT_TRUE(OpeningStored("1001-1-2", 1, Quantity::FromDouble(0), Amount::FromDouble(100), "102", Db()));
    ASSERT_TRUE(OpeningStored("1201", 1, Quantity::FromDouble(7.5), Amount::FromDouble(75), "102", Db()));
    ASSERT_TRUE(
        OpeningStored("1002-1", -1, Quantity::FromDouble(10), Amount::FromDouble(82.77), "102", Db()));
    ASSERT_TRUE(OpeningStored("4001", -1, Quantity::FromDouble(0), Amount::FromDouble(92.23), "102", Db()));
    // Made by 102 and reviewed by 103, as imported vouchers are.
    Voucher("01", "0001", {Line("1001-1-2", 100), Line("1201", 30, 3), Line("4001", -130)}, true, 1, "103");
    Voucher("01", "0002",
            {Line("1201", -20, 2), Line("1002-1", 20, 2.4166), Line("4001", 0.01), Line("4001", -0.01)}, true,
            0, "103");
    Voucher("02", "0001", {Line("1001-10-11", 5), Line("4001", -5)}, false, 4);
    Voucher("12", "0001", {Line("1001-1-2", -42.5), Line("4001", 42.5)}, true, 0, "103");
    ASSERT_TRUE(ExportVouchersText(Db(), m_folder).bOk);
    ASSERT_TRUE(ExportBalancesText(Db(), m_folder, 2026).bOk);
    QList<int> widths;
    GetSubjectCodeLevelWidths(widths, Db());
    QStringList w;
    for (int x : widths)
        w << QString::number(x);
    const QString description = Structure(w.join(',')) + VoucherExchangeSection() + BalanceExchangeSection();

    std::unique_ptr<platform::Database> copy =
        File().CreateSibling(QStringLiteral("copy.hsd"), 2026, {&m_zw});
    platform::Database &target = *copy;
    target.Execute("Insert Into OPR(OPNO,NA,PSD) Values('104','复核甲','')", platform::dbFailOnError);
    target.Execute("Insert Into PWR(OPNO,PWR) Values('104','0117')", platform::dbFailOnError);
    for (const QString &row : Rows(Db(), "Select KNO,NA,CLAS,FZ,FZN From SUBT")) {
        const QStringList c = row.split('|');
        target.Execute(QStringLiteral("Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                                      "Values(?,?,%1,'0',?,?,'0',0,0,'','','')")
                           .arg(c[2]),
                       {c[0], c[1], c[3], c[4]}, platform::dbFailOnError);
    }
    ScriptedMessageBoxes boxes;
    ASSERT_TRUE(ImportOpeningBalancesText(description, target, m_folder, 2026).bOk);
    ASSERT_TRUE(ImportVouchersText(description, target, m_folder).bOk);
    // Only the notice of who made and reviewed them.
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_TRUE(boxes.Texts().at(0).startsWith("导入的4张凭证均由")) << boxes.Texts().at(0).toStdString();

    const QString headers = "Select T,TT,CER,OPP,OPN,PN,MK,LY,bz From CerDir Order By TT,CER";
    const QString lines =
        "Select T,TT,CER,RN,MRY,KNO,F,MY,NU,MK,OPNO From P0 Where CER<>'' Order By TT,CER,RN";
    const QString opening = "Select T,TT,KNO,F,MY,NU,MK From P0 Where CER='' Order By KNO";
    EXPECT_EQ(Rows(target, headers), Rows(Db(), headers));
    EXPECT_EQ(Rows(target, lines), Rows(Db(), lines));
    EXPECT_EQ(Rows(target, opening), Rows(Db(), opening));
    EXPECT_EQ(Rows(target, opening).size(), 4);
    // Imported openings and vouchers give the summary the books were kept in.
    EXPECT_EQ(Rows(target, kSummary), Rows(Db(), kSummary));
    EXPECT_TRUE(CheckLineSummary(target).isEmpty());

    const QString again = m_folder + QStringLiteral("/again");
    QDir().mkpath(again);
    ASSERT_TRUE(ExportVouchersText(target, again).bOk);
    ASSERT_TRUE(ExportBalancesText(target, again, 2026).bOk);
    for (const char *name : {"凭证.txt", "余额.txt"}) {
        const QByteArray first = ReadBytes(Path(QString::fromUtf8(name)));
        EXPECT_FALSE(first.isEmpty()) << name;
        EXPECT_EQ(ReadBytes(again + QLatin1Char('/') + QString::fromUtf8(name)), first) << name;
    }
}

} // namespace
