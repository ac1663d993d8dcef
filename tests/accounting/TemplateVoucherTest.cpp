// Vouchers from entry templates: expansion of patterns to lowest-level subjects, the passes
// of labelled amount formulas with running totals, pause mode, rounding, the lines that are
// dropped, and the hand-over of the lines.
#include "accounting/TemplateVoucher.h"
#include "accounting/GeneratedLines.h"

#include "platform/message/MessageService.h"
#include "tests/accounting/VoucherContextFixture.h"

namespace {

// One template line in short form. Trailing fields may be left out, so {"1001", 1, "100"} is a
// debit of 100 to 1001 with no quantity formula and the default summary.
struct LineSpec {
    const char *kno;
    int direction;
    const char *fml;
    const char *fmlnu = "";
    // The inner quotes belong to the value: a summary is itself a formula, so plain text has to be
    // a quoted literal. A summary that fails to evaluate drops the whole line.
    const char *mry = "\"摘要\"";
};

class TemplateVoucherTest : public VoucherContextFixture {
protected:
    // The base set-up must come first, since it makes the year file and the logged-in application.
    // 1002 is given three children, so a pattern naming it has leaves to expand to.
    void SetUp() override {
        VoucherContextFixture::SetUp();
        AddSubjects({{"1001", "现金"},
                     {"1002", "银行存款"},
                     {"1002-1", "工行"},
                     {"1002-2", "农行"},
                     {"1002-3", "建行"},
                     {"5001", "收入"}});
        AddClasses({{"A", "记账"}});
    }
    // Stores a template under the fixed number 1, its lines numbered from 1 in list order. A
    // second call in one test therefore needs AutDir and AutCer emptied first. A failing ASSERT
    // here leaves only this helper; the calling test runs on.
    void MakeTemplate(std::initializer_list<LineSpec> lines, int bz = 0) {
        CEntryTemplateRecord rec;
        rec.N = "1";
        rec.NA = "月末";
        rec.bz = bz;
        ASSERT_TRUE(AddEntryTemplate(rec, Db()));
        int rn = 1;
        for (const LineSpec &s : lines) {
            CEntryLineRecord line;
            line.RN = QString::number(rn++);
            line.MRY = QString::fromUtf8(s.mry);
            line.KNO = s.kno;
            line.nDirection = s.direction;
            line.FML = s.fml;
            line.FMLNU = s.fmlnu;
            ASSERT_TRUE(AddEntryLine("1", line, Db()));
        }
    }
    // Runs the generation without pausing; the lines made, as "KNO F MY NU".
    QStringList Generate(CTemplateVoucherGenerator &gen) {
        // Opens the generator itself, so the caller must have set the evaluator's context before.
        // One press without pausing runs through every pass yet returns Stay; confirming the
        // result takes a further press.
        EXPECT_TRUE(gen.Open());
        EXPECT_EQ(gen.Press(false), CTemplateVoucherGenerator::Step::Stay);
        return Lines(gen.ResultLines());
    }
    static QStringList Lines(const CVoucherLineArray &lines) {
        QStringList out;
        // Twelve significant digits in 'g' format drop trailing zeros, so 69.50 reads "69.5" and
        // 100.00 reads "100".
        for (const CVoucherLineRecord &l : lines)
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(l.KNO, QString::number(l.F), QString::number(l.MY.ToDouble(), 'g', 12),
                            QString::number(l.NU.ToDouble(), 'g', 12));
        return out;
    }
};

TEST_F(TemplateVoucherTest, ParentPatternExpandsToItsLeavesEachWithItsOwnSubject) {
    // pk() is evaluated anew for each leaf: for 1002-2 the last character is "2", which gives 2*10
    // = 20. The second pattern is a list, where ";" separates the parts and "?" stands for one
    // character.
    MakeTemplate({{"1002", 1, "val(right(pk(),1))*10", "", "\"存入\"+pk()"},
                  {"1001;1002-?", -1, "1"},
                  {"9*", 1, "1"},    // matches no subject: no line
                  {"1+(", 1, "1"}}); // not a pattern
    platform::ScriptedMessageBoxes boxes;
    CTemplateVoucherGenerator gen("1", 2026, 3, 31, Db(), Log());
    gen.Evaluator().SetContext(&m_app->GetLoginSession(), &m_app->GetDataTypes());
    EXPECT_EQ(Generate(gen), QStringList({"1002-1 1 10 0", "1002-2 1 20 0", "1002-3 1 30 0", "1001 -1 1 0",
                                          "1002-1 -1 1 0", "1002-2 -1 1 0", "1002-3 -1 1 0"}));
    EXPECT_EQ(gen.ResultLines().at(1).MRY, "存入1002-2");
    // A single box is expected for the four lines: a pattern that matches nothing passes silently,
    // while a malformed one is reported and the other lines are still made.
    EXPECT_EQ(boxes.Texts(), QStringList({"科目“1+(”出错！"}));
    EXPECT_EQ(gen.OkCaption(), "确认(&S)");
}

TEST_F(TemplateVoucherTest, LabelledAmountsRunInLaterPassesWithTheTotalsBeforeThem) {
    // The number before the colon names the pass, and an amount without one belongs to pass 0. The
    // last line shows that the label is still found behind a leading comment and that the text in
    // braces leaves the amount alone.
    MakeTemplate({{"1001", 1, "100"},
                  {"5001", -1, "1:pj()-pd()"},
                  {"1002-1", 1, "2:pj()+pd()"},
                  {"1002-2", -1, "30.5"},
                  {"1002-3", -1, "/* balance */ 2:pj()-pd() {check}"}});
    CTemplateVoucherGenerator gen("1", 2026, 3, 31, Db(), Log());
    gen.Evaluator().SetContext(&m_app->GetLoginSession(), &m_app->GetDataTypes());
    // Pass 0: 1001 100 debit, 1002-2 30.5 credit. Pass 1: 5001 = 100 - 30.5. Pass 2: 1002-1
    // = 100 + 100, then 1002-3 = 300 - 100 with the line before it counted.
    EXPECT_EQ(Generate(gen), QStringList({"1001 1 100 0", "1002-2 -1 30.5 0", "5001 -1 69.5 0",
                                          "1002-1 1 200 0", "1002-3 -1 200 0"}));
    // Debits are 100 + 200 = 300 and credits 30.5 + 69.5 + 200 = 300, so the totals also include
    // the last line made.
    EXPECT_EQ(gen.Evaluator().m_voucher.debitTotal, Amount::FromCents(30000));
    EXPECT_EQ(gen.Evaluator().m_voucher.creditTotal, Amount::FromCents(30000));
}

TEST_F(TemplateVoucherTest, PauseMakesOneLinePerPress) {
    MakeTemplate({{"1001", 1, "100"}, {"5001", -1, "1:pj()"}, {"1002-1", -1, "0", "0"}, {"1002-2", 1, "5"}});
    CTemplateVoucherGenerator gen("1", 2026, 3, 31, Db(), Log());
    gen.Evaluator().SetContext(&m_app->GetLoginSession(), &m_app->GetDataTypes());
    ASSERT_TRUE(gen.Open());
    EXPECT_EQ(gen.OkCaption(), "开始(&S)");
    // The state expected after each press: the lines made so far and the caption for the next
    // press.
    struct Press {
        int made;
        const char *caption;
    } presses[] = {
        {1, "继续(&S)"}, // 1001
        {1, "继续(&S)"}, // 5001 is of pass 1 and skipped; 1002-1 gives nothing and is dropped
        {2, "继续(&S)"}, // 1002-2
        {3, "确认(&S)"}, // pass 1: 5001
    };
    for (const Press &p : presses) {
        EXPECT_EQ(gen.Press(true), CTemplateVoucherGenerator::Step::Stay);
        EXPECT_EQ(gen.MadeCount(), p.made);
        EXPECT_EQ(gen.OkCaption(), p.caption);
    }
    // pj() runs in pass 1, after 1002-2 has been debited, although 5001 stands before it in the
    // template: 100 + 5 = 105.
    EXPECT_EQ(gen.ResultLines().last().MY, Amount::FromCents(10500));
    EXPECT_EQ(gen.Display().amount, "105");
    EXPECT_EQ(gen.Display().direction, "贷");
    // The press that makes the last line only changes the caption; this fifth one confirms, and
    // the log is then expected to hold exactly one note of the template's use.
    EXPECT_EQ(gen.Press(true), CTemplateVoucherGenerator::Step::Confirmed);
    EXPECT_EQ(LogNotes(105), QStringList({"使用分录模板“月末”生成记账凭证"}));
}

// 1.005 and 2.675 are the telling cases: as doubles both lie slightly below the half, so plain
// binary rounding could give 1.00 and 2.67 instead of 1.01 and 2.68. A figure that rounds to zero
// is displayed as empty text.
TEST_F(TemplateVoucherTest, AmountsRoundToTwoAndQuantitiesToFourDecimalsHalfAwayFromZero) {
    struct Case {
        const char *fml, *fmlnu;
        double my, nu;
        const char *shownMy, *shownNu;
    } cases[] = {
        {"12.345", "1.23456", 12.35, 1.2346, "12.35", "1.2346"},
        {"-12.345", "-1.23455", -12.35, -1.2346, "-12.35", "-1.2346"},
        {"1.005", "0.00005", 1.01, 0.0001, "1.01", "0.0001"},
        {"2.675", "", 2.68, 0, "2.68", ""},
        {"0.004", "5", 0, 5, "", "5"},
    };
    for (const Case &c : cases) {
        // MakeTemplate reuses number 1, so the previous case's template and lines must go first.
        Exec("Delete From AutDir");
        Exec("Delete From AutCer");
        MakeTemplate({{"1001", 1, c.fml, c.fmlnu}});
        CTemplateVoucherGenerator gen("1", 2026, 3, 31, Db(), Log());
        gen.Evaluator().SetContext(&m_app->GetLoginSession(), &m_app->GetDataTypes());
        ASSERT_TRUE(gen.Open());
        gen.Press(false);
        // Has to be an ASSERT: at(0) below is not valid on an empty list.
        ASSERT_EQ(gen.ResultLines().size(), 1) << c.fml;
        EXPECT_EQ(gen.ResultLines().at(0).MY, Amount::FromDouble(c.my)) << c.fml;
        EXPECT_EQ(gen.ResultLines().at(0).NU, Quantity::FromDouble(c.nu)) << c.fmlnu;
        EXPECT_EQ(gen.Display().amount, c.shownMy) << c.fml;
        EXPECT_EQ(gen.Display().quantity, c.shownNu) << c.fmlnu;
    }
}

TEST_F(TemplateVoucherTest, LinesWhoseFormulasFailOrGiveNothingAreNotMade) {
    struct Case {
        LineSpec line;
        bool made;
        // What the display shows even if the line is dropped: the error text when the amount
        // fails, or the amount itself when only the quantity or summary fails. The display alone
        // thus does not tell whether a line was made.
        const char *shownAmount;
    } cases[] = {
        {{"1001", 1, "0", "5"}, true, ""},              // quantity alone makes a line
        {{"1001", -1, "0", "0"}, false, ""},            // nothing at all
        {{"1001", 1, "1/0", "5"}, false, "除数为零！"}, // a failed amount is never a line of 0
        {{"1001", 1, "nofunc()", ""}, false, "函数名出错！"},
        {{"1001", 1, "10", "\"x\""}, false, "10"},   // quantity of the wrong type
        {{"1001", 1, "10", "", "1+("}, false, "10"}, // summary fails
        {{"1001", 1, "10", "", "\"好\""}, true, "10"},
    };
    for (const Case &c : cases) {
        Exec("Delete From AutDir");
        Exec("Delete From AutCer");
        MakeTemplate({c.line});
        CTemplateVoucherGenerator gen("1", 2026, 3, 31, Db(), Log());
        gen.Evaluator().SetContext(&m_app->GetLoginSession(), &m_app->GetDataTypes());
        ASSERT_TRUE(gen.Open());
        gen.Press(false);
        EXPECT_EQ(gen.ResultLines().size(), c.made ? 1 : 0) << c.line.fml << " " << c.line.fmlnu;
        EXPECT_EQ(gen.Display().amount, QString::fromUtf8(c.shownAmount)) << c.line.fml;
        // Generation reaches its end in every case, so the caption asks for confirmation even with
        // no line made.
        EXPECT_EQ(gen.OkCaption(), "确认(&S)");
    }
}

TEST_F(TemplateVoucherTest, MissingTemplateOrLines) {
    platform::ScriptedMessageBoxes boxes;
    // Number 4 is not stored yet, so Open itself fails. Once the header exists without lines, Open
    // succeeds and the first press cancels instead.
    CTemplateVoucherGenerator none("4", 2026, 3, 31, Db(), Log());
    none.Evaluator().SetContext(&m_app->GetLoginSession(), &m_app->GetDataTypes());
    EXPECT_FALSE(none.Open());
    CEntryTemplateRecord rec;
    rec.N = "4";
    rec.NA = "空";
    ASSERT_TRUE(AddEntryTemplate(rec, Db()));
    CTemplateVoucherGenerator empty("4", 2026, 3, 31, Db(), Log());
    empty.Evaluator().SetContext(&m_app->GetLoginSession(), &m_app->GetDataTypes());
    ASSERT_TRUE(empty.Open());
    EXPECT_EQ(empty.Caption(), "利用分录模板--(4)空：自动生成凭证");
    EXPECT_EQ(empty.Press(false), CTemplateVoucherGenerator::Step::Cancelled);
    // The same recorder lives through both generators, so this also checks the order of the two
    // messages.
    EXPECT_EQ(boxes.Texts(), QStringList({"无此凭证分录模板！", "此模板未定义凭证分录行！"}));
}

// Stands in for the entry view. It keeps copies of what it was handed for comparison after the
// call, and counts the calls to show that the lines arrive just once.
class TemplateCapturingSink : public IGeneratedLinesSink {
public:
    void InsertGeneratedLines(const CVoucherLineArray &l, const QString &flag) override {
        lines = l;
        bz = flag;
        ++calls;
    }
    CVoucherLineArray lines;
    QString bz;
    int calls = 0;
};

TEST_F(TemplateVoucherTest, LinesGoToTheEntryViewOrBecomeAVoucher) {
    // With a voucher date in March, pzt(1) gives 3 and the summary becomes "月3". 5001 waits for
    // pass 1, where pj() is 100, so the voucher balances.
    MakeTemplate({{"1001", 1, "100", "", "\"月\"+str(pzt(1))"}, {"5001", -1, "1:pj()"}}, 7);
    CTemplateVoucherGenerator gen("1", 2026, 3, 31, Db(), Log());
    gen.Evaluator().SetContext(&m_app->GetLoginSession(), &m_app->GetDataTypes());
    Generate(gen);
    ASSERT_EQ(gen.Press(false), CTemplateVoucherGenerator::Step::Confirmed);
    {
        TemplateCapturingSink sink;
        // With a sink the lines are only handed over: the returned key is empty and CerDir stays
        // empty.
        EXPECT_TRUE(DeliverGeneratedLines(gen.ResultLines(), QString::number(gen.Template().bz), gen.Date(),
                                          Db(), "101", &sink)
                        .isEmpty());
        EXPECT_EQ(sink.calls, 1);
        EXPECT_EQ(sink.bz, "7");
        EXPECT_EQ(Lines(sink.lines), QStringList({"1001 1 100 0", "5001 -1 100 0"}));
        EXPECT_EQ(Count("CerDir"), 0);
    }
    platform::ScriptedMessageBoxes boxes;
    // Without a sink the same lines are stored as a voucher. The key joins the month of the date
    // and the number: 03 from 31 March, and A001 as the file holds no voucher yet.
    const QString key =
        DeliverGeneratedLines(gen.ResultLines(), QString::number(gen.Template().bz), gen.Date(), Db(), "101");
    EXPECT_EQ(key, "03_A001");
    CVoucherRecord header;
    ASSERT_TRUE(CVoucherRecord::Load("03", "A001", header, Db()));
    EXPECT_EQ(header.bz, "7");
    EXPECT_EQ(header.OPP, "101");
    EXPECT_EQ(header.T, "20260331");
    CVoucherLineArray stored;
    // Read back from the file, so the check covers what was stored and not the generator's own
    // list.
    LoadVoucherLines("03", "A001", stored, Db());
    EXPECT_EQ(Lines(stored), QStringList({"1001 1 100 0", "5001 -1 100 0"}));
    EXPECT_EQ(stored.at(0).MRY, "月3");
}

} // namespace
