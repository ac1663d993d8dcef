// Currencies and rates: the rate valid at a date, unique codes and dates, renames that carry
// the references, deletes that respect them, and the currency text file.
#include "accounting/Currencies.h"
#include "platform/message/MessageService.h"
#include "platform/text/GbkText.h"
#include "tests/accounting/AccountingFixture.h"

#include <QDir>
#include <QFile>

namespace {

// Checks the currencies in WBT and their rates in WBR through the store functions. SetUp stores
// one currency, 0002, with two rates, and three subjects around it; the tests then look up,
// rename, replace, delete and import, and check both the result and what the tables hold
// afterwards. Replacing a rate takes two steps, loading it and then saving over what was loaded.
// The helper runs the two back to back, while the last test puts a delete between them to get the
// save refused.
class CurrenciesTest : public AccountingFixture {
protected:
    // The base SetUp has to come first, because the rows below are written through Db(). Subject
    // 1003 gets the code 0003 although no such currency is added, which gives the tests a subject
    // whose currency does not exist.
    void SetUp() override {
        AccountingFixture::SetUp();
        AddSubject("1002", "银行");
        AddSubject("1002-1", "美元户", "2", "0002");
        AddSubject("1003", "港币户", "2", "0003");
        ASSERT_TRUE(AddCurrency({"0002", "美元", ""}, Db()));
        // The two amounts form a ratio: 827.70 for 100 units reads back as 827.70 / 100 = 8.277
        // for one.
        ASSERT_TRUE(AddRate("0002", {"20260105", Amount::FromDouble(100), Amount::FromDouble(827.70)}, Db()));
        ASSERT_TRUE(AddRate("0002", {"20260301", Amount::FromDouble(100), Amount::FromDouble(827.90)}, Db()));
    }
    // Replaces the rate over what is stored now, as its dialog does.
    RateSave CurrenciesReplaceRate(const QString &code, const QString &oldDate, const CRateRecord &rate) {
        // Loaded right before the save, so nothing can change in between. The refusal text is
        // dropped; callers look at the result code only.
        CLoadedRate loaded = LoadRateForSave(code, oldDate, Db());
        QString refusal;
        return ReplaceRate(code, oldDate, rate, loaded, Db(), refusal);
    }
};

TEST_F(CurrenciesTest, RateOfASubjectAtADate) {
    struct Case {
        const char *date;
        const char *subject;
        double rate;
    };
    // The latest rate dated on or before the day counts: 20260228 still takes the one of 20260105,
    // and 20260301 already takes its own. The rest read 0: a day before the first rate, a subject
    // without a currency, an unknown subject, an empty one, and 1003 with its missing currency.
    const Case cases[] = {{"20260228", "1002-1", 8.277}, {"20260301", "1002-1", 8.279},
                          {"20260104", "1002-1", 0},     {"20260228", "1002", 0},
                          {"20260228", "9999", 0},       {"20260228", "", 0},
                          {"20260228", "1003", 0}};
    for (const Case &c : cases)
        EXPECT_NEAR(GetSubjectExchangeRate(c.date, c.subject, Db()), c.rate, 1e-9)
            << c.date << " " << c.subject;
    // A rate of MY1 0 reads 0 until the next rate.
    ASSERT_TRUE(AddRate("0002", {"20260201", Amount::FromDouble(0), Amount::FromDouble(5)}, Db()));
    // The rate of 20260201 is the latest one by this day, so its zero MY1 decides: no division by
    // it, and no falling back to 8.277 from January.
    EXPECT_EQ(GetSubjectExchangeRate("20260215", "1002-1", Db()), 0.0);
}

TEST_F(CurrenciesTest, CodesAndDatesStayUnique) {
    // The next code is the highest one plus 1, so gaps are not filled: after 0002 comes 3, and
    // once 0007 is stored comes 8, though 3 to 6 are free.
    EXPECT_EQ(NextCurrencyCode(Db()), 3);
    ASSERT_TRUE(AddCurrency({"0007", "欧元", ""}, Db()));
    EXPECT_EQ(NextCurrencyCode(Db()), 8);
    EXPECT_FALSE(AddCurrency({"0007", "又一个", ""}, Db()));
    EXPECT_EQ(Count("WBT Where WNO='0007'"), 1);
    QString refusal;
    // Renaming onto a code in use is refused as a whole: both rates still stand under 0002
    // afterwards.
    EXPECT_EQ(ModifyCurrency({"0002", "美元", ""}, {"0007", "美元", ""}, Db(), refusal),
              CurrencySave::Refused);
    EXPECT_EQ(refusal, QStringLiteral("代码为0007的外币已存在，重新指定代码！"));
    EXPECT_EQ(Count("WBR Where WNO='0002'"), 2);
    EXPECT_FALSE(AddRate("0002", {"20260105", Amount::FromDouble(1), Amount::FromDouble(1)}, Db()));
    // Moving the January rate onto the date of the March one would leave two rates for one day. It
    // is refused, and both old dates stay.
    EXPECT_EQ(
        CurrenciesReplaceRate("0002", "20260105", {"20260301", Amount::FromDouble(1), Amount::FromDouble(1)}),
        RateSave::DateTaken);
    EXPECT_EQ(Column("Select T From WBR Where WNO='0002' Order By T"), (QStringList{"20260105", "20260301"}));
    EXPECT_EQ(CurrenciesReplaceRate("0002", "20260105",
                                    {"20260110", Amount::FromDouble(100), Amount::FromDouble(828)}),
              RateSave::Saved);
    CRateArray rates;
    EXPECT_EQ(LoadRates("0002", rates, Db()), 2);
    // Index 1 of two shows that the rates are loaded in date order, with the moved one of 20260110
    // in front.
    EXPECT_EQ(FindRateIndex("20260301", rates), 1);
}

TEST_F(CurrenciesTest, RenameCarriesReferencesAndDeleteRespectsThem) {
    QString refusal;
    // The code is the key that WBR and the subjects' FZN refer to, so both have to change with it;
    // otherwise the two rates and subject 1002-1 would point to a currency that is gone.
    ASSERT_EQ(ModifyCurrency({"0002", "美元", ""}, {"0005", "美元", "1003"}, Db(), refusal),
              CurrencySave::Saved)
        << refusal.toStdString();
    EXPECT_EQ(Count("WBR Where WNO='0005'"), 2);
    EXPECT_EQ(Column("Select FZN From SUBT Where KNO='1002-1'"), QStringList{"0005"});
    // Refused while 1002-1 still holds 0005 in FZN. The delete is handed the currency together
    // with its rates as read just now, and once the reference is cleared it takes the rates along.
    EXPECT_FALSE(DeleteCurrency({{"0005", "美元", "1003"}, CurrencyRatesBelow("0005", Db())}, Db()));
    EXPECT_EQ(Count("WBT"), 1);
    Exec("Update SUBT Set FZN='' Where FZN='0005'");
    EXPECT_TRUE(DeleteCurrency({{"0005", "美元", "1003"}, CurrencyRatesBelow("0005", Db())}, Db()));
    EXPECT_EQ(Count("WBR"), 0);
}

TEST_F(CurrenciesTest, CurrencyFileRoundTripAndRefusals) {
    QTemporaryDir dir;
    ASSERT_TRUE(ExportCurrencies(Db(), dir.path()));
    QFile out(QDir(dir.path()).filePath("货币.txt"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(platform::FromGbk(out.readAll()), QStringLiteral("0002\t美元\t0\r\n"));
    out.close();
    QFile in(QDir(dir.path()).filePath("cur.txt"));
    ASSERT_TRUE(in.open(QIODevice::WriteOnly));
    // Three of these eight lines are added: 12, 12345 and 0020. The others are passed over without
    // refusing the file: a code already stored, a line flagged 1 in the last field, and codes that
    // are empty, not a number or zero. Line ends with and without \r are both accepted.
    in.write(platform::ToGbk(QStringLiteral("12\t日元\t0\r\n"
                                            "12345\t英镑\t0\n"
                                            "0002\t重复\t0\n"
                                            "0009\t人民币\t1\n"
                                            "\t无代码\t0\n"
                                            "abc\t坏代码\t0\n"
                                            "0\t零\t0\n"
                                            "0020\t一二三四五六\t0\n")));
    in.close();
    const QString description = QStringLiteral("[货币]\n文件名=cur.txt\n字段数=3\n字段=货币代码,0,2\n"
                                               "字段=货币名称,1,2\n字段=是否本位币,2,2\n[其他]\n");
    EXPECT_EQ(ImportCurrencies(description, Db(), dir.path()), 3);
    CCurrencyArray all;
    LoadCurrencies(all, Db());
    QStringList codes;
    for (const CCurrencyRecord &c : all)
        codes << c.WNO + QLatin1Char(':') + c.NA;
    // Codes are brought to four characters, 12 filled up to 0012 and 12345 cut to 1234, and the
    // name of six characters is cut to five.
    EXPECT_EQ(codes, (QStringList{"0002:美元", "0012:日元", "0020:一二三四五", "1234:英镑"}));

    // A line with another number of fields, bytes that are no GBK text or a file cut inside its
    // last line refuse the whole file with its line: nothing of it is added.
    struct Case {
        QByteArray bytes;
        const char *expected;
    };
    // The last case also has too few fields in its second line, but as the file stops without a
    // line end it is reported as incomplete and not by its field count.
    const Case cases[] = {
        {platform::ToGbk(QStringLiteral("0030\t甲\t0\r\n0031\t两段\r\n")),
         "cur.txt第2行：有2个字段，应为3个"},
        {"0030\t" + platform::ToGbk(QStringLiteral("现")) + "\xFF\xFF\t0\r\n", "cur.txt第1行第2个字段"},
        {platform::ToGbk(QStringLiteral("0030\t甲\t0\r\n0031\t乙")), "cur.txt不完整"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(in.open(QIODevice::WriteOnly | QIODevice::Truncate));
        in.write(c.bytes);
        in.close();
        platform::ScriptedMessageBoxes boxes;
        EXPECT_EQ(ImportCurrencies(description, Db(), dir.path()), -1) << c.expected;
        EXPECT_TRUE(boxes.Texts().join('\n').contains(QString::fromUtf8(c.expected)))
            << boxes.Texts().join('\n').toStdString();
        EXPECT_EQ(QueryIntValue(Db(), "Select Count(*) From WBT Where WNO Like '003*'"), 0);
    }
}

// A rate deleted by another window since its dialog loaded it is not stored again under a new date.
TEST_F(CurrenciesTest, ARateDeletedSinceItWasLoadedIsNotStoredAgain) {
    // The rate must be loaded before the delete, as this copy is what the save later compares with
    // the table.
    CLoadedRate loaded = LoadRateForSave("0002", "20260105", Db());
    QString refusal;
    ASSERT_TRUE(DeleteRate("0002", loaded.Get().first(), Db(), refusal));
    // The new date 20260110 is free, so the refusal can only come from the missing old rate.
    // Without that comparison the deleted rate could come back under the new date.
    EXPECT_EQ(ReplaceRate("0002", "20260105", {"20260110", Amount::FromDouble(100), Amount::FromDouble(828)},
                          loaded, Db(), refusal),
              RateSave::ChangedElsewhere);
    EXPECT_TRUE(
        refusal.startsWith(QStringLiteral("外币0002在2026年01月05日的汇率已被其他窗口或其他程序修改或删除")));
    EXPECT_EQ(Column("Select T From WBR Where WNO='0002'"), QStringList{"20260301"});
}

} // namespace
