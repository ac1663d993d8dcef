// The entry-template store: the direction and child-subject code in F, numbering, refused
// duplicates, lines following their template, deletes and copies between files.
#include "accounting/EntryTemplates.h"

#include "tests/accounting/AccountingFixture.h"

namespace {

// Checks the entry templates in AutDir and their lines in AutCer, which belong together by the
// template number N. The helpers add rows through the store and read them back in the form a list
// would hold, because changes and deletes are given the record as it was last read. Changing a
// line takes two steps, a load and a save against that load; one helper joins them, and the last
// test deletes the line in between. Helpers with a db argument work on the fixture's own year file
// unless another one is passed, which the copy test uses for its second file.
class EntryTemplatesTest : public AccountingFixture {
protected:
    // A failing ASSERT here leaves only this helper, not the calling test, so the number is
    // printed to show which template was missing.
    void AddTemplate(const QString &n, const QString &name, int bz = 0, platform::Database *db = nullptr) {
        CEntryTemplateRecord rec;
        rec.N = n;
        rec.NA = name;
        rec.bz = bz;
        ASSERT_TRUE(AddEntryTemplate(rec, db ? *db : Db())) << qPrintable(n);
    }
    void AddLine(const QString &n, const QString &rn, const QString &kno = QStringLiteral("1001"),
                 int dir = 1, int choice = 0, platform::Database *db = nullptr) {
        CEntryLineRecord line;
        line.RN = rn;
        line.MRY = QStringLiteral("\"摘要") + rn + u'"';
        line.KNO = kno;
        line.nDirection = dir;
        line.nChildChoice = choice;
        line.FML = QStringLiteral("100");
        ASSERT_TRUE(AddEntryLine(n, line, db ? *db : Db()));
    }
    // Changes the line over what is stored now, as its dialog does.
    EntryLineSave TemplatesModifyLine(const QString &n, const QString &oldRn, const CEntryLineRecord &line) {
        // Load and save follow each other directly, so a refusal here comes from the new values
        // and not from a change made elsewhere.
        CLoadedEntryLine loaded = LoadEntryLineForSave(n, oldRn, Db());
        QString refusal;
        return ModifyEntryLine(n, oldRn, line, loaded, Db(), refusal);
    }
    // The template and its line as a list shows them.
    CEntryTemplateRecord Listed(const QString &n) {
        CEntryTemplateRecord rec;
        GetEntryTemplate(rec, n, Db());
        return rec;
    }
    CEntryLineRecord ListedLine(const QString &n, const QString &rn) {
        CEntryLineArray lines;
        LoadEntryLines(n, lines, Db());
        // value() gives a default line when the index is out of range, where at() would not allow
        // one.
        return lines.value(FindEntryLineIndex(rn, lines));
    }
    bool TemplatesDeleteLine(const QString &n, const QString &rn) {
        QString refusal;
        return DeleteEntryLine(n, ListedLine(n, rn), Db(), refusal);
    }
    QStringList LineNumbers(const QString &n, platform::Database *db = nullptr) {
        CEntryLineArray lines;
        LoadEntryLines(n, lines, db ? *db : Db());
        QStringList out;
        for (const CEntryLineRecord &l : lines)
            out << l.RN;
        return out;
    }
};

TEST_F(EntryTemplatesTest, DirectionAndChildChoiceTravelInF) {
    struct Case {
        // F is the direction times the choice plus 1. Credit with children in use is -1 * (1 + 1)
        // = -2, so the sign carries the direction and the size carries the choice.
        int direction, choice, f;
    } cases[] = {{1, 0, 1}, {1, 1, 2}, {-1, 0, -1}, {-1, 1, -2}};
    AddTemplate("1", "F");
    for (const Case &c : cases) {
        CEntryLineRecord line;
        line.nDirection = c.direction;
        line.nChildChoice = c.choice;
        EXPECT_EQ(line.EncodeF(), c.f);
        // Adding 3 turns the values -2, -1, 1, 2 into the line numbers 1, 2, 4, 5: distinct and
        // positive, and the loop below gets the expected F back as the number minus 3.
        AddLine("1", QString::number(c.f + 3), "1001", c.direction, c.choice);
        EXPECT_EQ(QueryIntValue(Db(), QStringLiteral("Select Max(F) From AutCer Where RN=%1").arg(c.f + 3)),
                  c.f);
    }
    CEntryLineArray lines;
    ASSERT_EQ(LoadEntryLines("1", lines, Db()), 4);
    for (const CEntryLineRecord &l : lines) {
        const int f = l.RN.toInt() - 3;
        EXPECT_EQ(l.EncodeF(), f) << f;
        EXPECT_EQ(l.nDirection, f > 0 ? 1 : -1);
        // The way back: the size of F less 1, so 2 and -2 give 1, and 1 and -1 give 0.
        EXPECT_EQ(l.nChildChoice, std::abs(f) - 1);
    }
    // Saving a line read back as credit with children in use writes -2 again.
    CEntryLineRecord credit = lines.at(0);
    // Lines are loaded in the order of their numbers, so the first is number 1, stored with 1 - 3
    // = -2.
    ASSERT_EQ(credit.EncodeF(), -2);
    ASSERT_EQ(TemplatesModifyLine("1", credit.RN, credit), EntryLineSave::Saved);
    EXPECT_EQ(QueryIntValue(Db(), "Select Max(F) From AutCer Where RN=1"), -2);
    // A stored 0 reads as direction 0 and choice -1.
    Exec("Insert Into AutCer(N,RN,MRY,KNO,F,FML,FMLNU) Values(1,9,'','1001',0,'1','')");
    lines.clear();
    LoadEntryLines("1", lines, Db());
    // The same rule applied to 0: there is no sign to read, and 0 - 1 = -1. The value is passed on
    // as it is and not turned into a valid choice.
    EXPECT_EQ(lines.last().nDirection, 0);
    EXPECT_EQ(lines.last().nChildChoice, -1);
}

TEST_F(EntryTemplatesTest, NumbersAndTexts) {
    EXPECT_EQ(NextEntryTemplateNumber(Db()), 1);
    // The apostrophe would end a text literal early if the name were pasted into the SQL as it is.
    AddTemplate("7", "O'Brien的模板", 3);
    EXPECT_EQ(NextEntryTemplateNumber(Db()), 8);
    EXPECT_EQ(NextEntryLineNumber("7", Db()), 1);
    AddLine("7", "4");
    EXPECT_EQ(NextEntryLineNumber("7", Db()), 5);

    CEntryTemplateRecord rec;
    EXPECT_EQ(GetEntryTemplate(rec, "7", Db()), "O'Brien的模板");
    EXPECT_EQ(rec.bz, 3);
    // An empty name is how a missing template is reported.
    EXPECT_TRUE(GetEntryTemplate(rec, "8", Db()).isEmpty());
    CEntryTemplateArray all;
    ASSERT_EQ(LoadEntryTemplates(all, Db()), 1);
    EXPECT_EQ(all.at(0), rec);
    EXPECT_EQ(FindEntryTemplateIndex("7", all), 0);

    // Keys that are not numbers never reach the SQL.
    for (const char *bad : {"1 Or 1=1", "", "1000", "-1", "x"}) {
        // Put into a condition, the first key would match every row. 1000 and -1 are numbers but
        // lie outside the accepted range, so checking for digits alone would not be enough.
        EXPECT_TRUE(GetEntryTemplate(rec, bad, Db()).isEmpty()) << bad;
        CEntryTemplateRecord r;
        r.N = bad;
        r.NA = "x";
        CEntryLineRecord line;
        line.RN = bad;
        QString refusal;
        EXPECT_FALSE(DeleteEntryTemplate({r, {}}, Db(), refusal)) << bad;
        // The template number 7 is valid here, so only the line number can be the cause of the
        // refusal.
        EXPECT_FALSE(DeleteEntryLine("7", line, Db(), refusal)) << bad;
        EXPECT_FALSE(AddEntryTemplate(r, Db())) << bad;
    }
    EXPECT_EQ(Count("AutDir"), 1);
    EXPECT_EQ(Count("AutCer"), 1);
}

TEST_F(EntryTemplatesTest, DuplicatesAreRefusedAndLinesFollowTheirTemplate) {
    AddTemplate("3", "三");
    AddTemplate("5", "五");
    AddLine("3", "1");
    AddLine("3", "2");
    CEntryTemplateRecord rec;
    rec.N = "3";
    rec.NA = "重复";
    EXPECT_FALSE(AddEntryTemplate(rec, Db()));
    EXPECT_EQ(Count("AutDir Where N=3"), 1);

    rec.N = "5";
    QString refusal;
    // Number 5 is taken, so template 3 keeps its number, its name and both lines. Merging the two
    // would mix their lines under one number.
    EXPECT_EQ(ModifyEntryTemplate(Listed("3"), rec, Db(), refusal), EntryTemplateSave::Refused);
    EXPECT_EQ(LineNumbers("3"), QStringList({"1", "2"}));
    EXPECT_EQ(QueryStringValue(Db(), "Select Max(NA) From AutDir Where N=3"), "三");

    rec.N = "4";
    // The same change with a free number: the lines have to move along, or they would stay under 3
    // with no template above them.
    ASSERT_EQ(ModifyEntryTemplate(Listed("3"), rec, Db(), refusal), EntryTemplateSave::Saved);
    EXPECT_EQ(LineNumbers("4"), QStringList({"1", "2"}));
    EXPECT_TRUE(LineNumbers("3").isEmpty());

    // Moving line 2 onto line 1 is refused and changes nothing.
    CEntryLineArray lines;
    LoadEntryLines("4", lines, Db());
    CEntryLineRecord moved = lines.at(1);
    moved.RN = "1";
    moved.MRY = "changed";
    EXPECT_EQ(TemplatesModifyLine("4", "2", moved), EntryLineSave::NumberTaken);
    EXPECT_EQ(QueryStringValue(Db(), "Select Max(MRY) From AutCer Where N=4 And RN=2"), "\"摘要2\"");
    moved.RN = "9";
    ASSERT_EQ(TemplatesModifyLine("4", "2", moved), EntryLineSave::Saved);
    EXPECT_EQ(LineNumbers("4"), QStringList({"1", "9"}));
    EXPECT_FALSE(AddEntryLine("4", lines.at(0), Db()));

    EXPECT_TRUE(TemplatesDeleteLine("4", "1"));
    EXPECT_TRUE(TemplatesDeleteLine("4", "9"));
    EXPECT_EQ(Count("AutDir Where N=4"), 1); // a template may be left without lines
    AddLine("4", "1");
    // The delete gets the template together with its lines as just read, and removes both; a line
    // left in AutCer would turn up under a later template 4.
    EXPECT_TRUE(DeleteEntryTemplate({Listed("4"), EntryLinesBelow("4", Db())}, Db(), refusal));
    EXPECT_EQ(Count("AutDir Where N=4"), 0);
    EXPECT_EQ(Count("AutCer Where N=4"), 0);
    // A template stored without a name (pasted from another file) goes as listed too.
    Db().Execute(QStringLiteral("Insert Into AutDir(N,NA,bz) Values(5,'','0')"), platform::dbFailOnError);
    EXPECT_TRUE(DeleteEntryTemplate({Listed("5"), EntryLinesBelow("5", Db())}, Db(), refusal))
        << refusal.toStdString();
    EXPECT_EQ(Count("AutDir Where N=5"), 0);
}

TEST_F(EntryTemplatesTest, CopiesSkipWhatExists) {
    auto other = File().CreateSibling("other.hsd", 2026, {&m_zw});
    AddTemplate("1", "源一");
    AddLine("1", "1");
    AddLine("1", "2", "1002", -1, 1);
    AddLine("1", "3");
    AddTemplate("2", "源二");
    AddLine("2", "1");
    AddLine("2", "2");
    AddTemplate("2", "目标二", 0, other.get());

    // The header and all three lines go over together, as the number 1 is free in the other file.
    CopyEntryTemplate("1", *other, Db());
    CopyEntryTemplate("2", *other, Db()); // exists there: not even its lines come over
    CopyEntryTemplate("8", *other, Db()); // no such template
    EXPECT_EQ(LineNumbers("1", other.get()), QStringList({"1", "2", "3"}));
    EXPECT_TRUE(LineNumbers("2", other.get()).isEmpty());
    CEntryTemplateRecord rec;
    EXPECT_EQ(GetEntryTemplate(rec, "2", *other), "目标二");
    CEntryLineArray copied, source;
    LoadEntryLines("1", copied, *other);
    LoadEntryLines("1", source, Db());
    EXPECT_EQ(copied, source);

    // Lines into a template of the same file: numbers already used there are skipped.
    for (const char *rn : {"1", "2", "3"})
        CopyEntryLine({"2", "源二", 0}, Db(), "1", rn, Db());
    EXPECT_EQ(LineNumbers("2"), QStringList({"1", "2", "3"}));
    EXPECT_EQ(QueryIntValue(Db(), "Select Max(F) From AutCer Where N=2 And RN=2"),
              1); // kept, not overwritten
    // Copying a line onto itself is the same case of a used number: it is skipped without a
    // refusal, and the empty text says so.
    EXPECT_EQ(CopyEntryLine({"1", "源一", 0}, Db(), "1", "3", Db()), QString());
    EXPECT_EQ(Count("AutCer Where N=1"), 3);
    // A template gone from the target (another copy deleted it) takes no line, and says why.
    EXPECT_EQ(CopyEntryLine({"9", "九", 0}, Db(), "1", "1", Db()),
              QStringLiteral("凭证分录模板9已被其他窗口或其他程序修改或删除，未存盘！"));
    // A line stored here would belong to no template.
    EXPECT_EQ(Count("AutCer Where N=9"), 0);
}

// A line deleted by another window since its dialog loaded it is not saved again, under its own
// number or a new one.
TEST_F(EntryTemplatesTest, ALineDeletedSinceItWasLoadedIsNotSaved) {
    AddTemplate("1", "一");
    AddLine("1", "1");
    CEntryLineArray lines;
    LoadEntryLines("1", lines, Db());
    // The first round saves under the line's own number, the second under the free number 2, where
    // a save that only looked for a taken number would find nothing against it.
    for (const char *rn : {"1", "2"}) {
        CLoadedEntryLine loaded = LoadEntryLineForSave("1", "1", Db());
        ASSERT_TRUE(TemplatesDeleteLine("1", "1"));
        CEntryLineRecord line = lines.at(0);
        line.RN = rn;
        QString refusal;
        EXPECT_EQ(ModifyEntryLine("1", "1", line, loaded, Db(), refusal), EntryLineSave::ChangedElsewhere)
            << rn;
        EXPECT_TRUE(
            refusal.startsWith(QStringLiteral("凭证分录模板1的第1号分录已被其他窗口或其他程序修改或删除")));
        EXPECT_EQ(Count("AutCer"), 0) << rn;
        ASSERT_TRUE(AddEntryLine("1", lines.at(0), Db()));
    }
}

} // namespace
