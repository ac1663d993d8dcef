// The chart of accounts in the standard-interface file: each subject with the class and side its
// code's first digit gives it, so that software reading the file books liabilities, net assets
// and income on the credit side; a code that tells no class refuses the export.
#include "accounting/SubjectExchange.h"
#include "accounting/SubjectClass.h"

#include "platform/message/MessageService.h"
#include "platform/text/GbkText.h"
#include "tests/accounting/AccountingFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class SubjectExchangeTest : public AccountingFixture {
protected:
    // The lines of 会计科目.txt written into a fresh folder; empty when the export refused.
    QStringList Export(QStringList *shown = nullptr) {
        QTemporaryDir folder;
        platform::ScriptedMessageBoxes boxes;
        const bool written = ExportSubjectsText(Db(), folder.path());
        if (shown)
            *shown = boxes.Texts();
        QFile file(QDir(folder.path()).filePath(QStringLiteral("会计科目.txt")));
        if (!written || !file.open(QIODevice::ReadOnly))
            return {};
        return platform::FromGbk(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
};

TEST_F(SubjectExchangeTest, EachSubjectCarriesItsClassAndSide) {
    AddSubjects({{"1001", "现金"},
                 {"1002-1", "工行"},
                 {"2001", "应缴款项"},
                 {"3001", "事业基金"},
                 {"4001", "财政补助收入"},
                 {"5001", "事业支出"},
                 {"5001-1", "基本支出"}});
    EXPECT_EQ(Export(), (QStringList{
                            "1001\t1\t现金\t资产\t借\t\t",
                            "10021\t2\t工行\t资产\t借\t\t",
                            "2001\t1\t应缴款项\t负债\t贷\t\t",
                            "3001\t1\t事业基金\t净资产\t贷\t\t",
                            "4001\t1\t财政补助收入\t收入\t贷\t\t",
                            "5001\t1\t事业支出\t支出\t借\t\t",
                            "50011\t2\t基本支出\t支出\t借\t\t",
                        }));
}

TEST_F(SubjectExchangeTest, ACodeThatTellsNoClassRefusesTheExport) {
    AddSubjects({{"1001", "现金"}, {"6001", "经营收入"}, {"9", "其他"}});
    QStringList shown;
    EXPECT_EQ(Export(&shown), QStringList());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("首位不是1～5")));
    EXPECT_TRUE(shown[0].endsWith(QStringLiteral("：\n6001\n9")));
}

TEST(SubjectClassTest, FirstDigitOfTheCode) {
    struct Case {
        const char *code;
        const char *name;
        int direction;
    } cases[] = {{"1001", "资产", 1},   {"2", "负债", -1},   {"3001-2", "净资产", -1},
                 {" 4101", "收入", -1}, {"5001", "支出", 1}, {"6001", "", 0},
                 {"0101", "", 0},       {"", "", 0},         {"A01", "", 0}};
    for (const Case &c : cases) {
        const CSubjectClass subjectClass = SubjectClassOf(QString::fromUtf8(c.code));
        EXPECT_EQ(subjectClass.strName, QString::fromUtf8(c.name)) << c.code;
        EXPECT_EQ(subjectClass.nDirection, c.direction) << c.code;
    }
}

} // namespace
