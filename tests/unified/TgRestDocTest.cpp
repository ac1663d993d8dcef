// The last-year balance table over the central account set: stored balances shown to the cent,
// changes noticed, a save that replaces the unit's and item's rows in one go, codes that are not
// lowest-level 类款项 codes and balances that are no numbers refused by name with nothing stored,
// balances another table stored since this one loaded left as they are, and a read-only table that
// refuses saving instead of reporting it done.
#include "tests/unified/UnifiedFixture.h"

#include "app/LoginSession.h"
#include "unified/TgRestDoc.h"

namespace {

class TgRestDocTest : public UnifiedFixture {
protected:
    void SetUp() override {
        UnifiedFixture::SetUp();
        AddSubjects(*m_central, "Lkx", {"01", "0101", "010101", "010102"});
        // The balance item the table is of: a save stores under an item the file lists.
        Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,3,'上年结余','20')");
        for (const char *right : {"0420", "0421"})
            Exec(*m_central, "Insert Into PWR(OPNO,PWR) Values('103',?)", {QLatin1String(right)});
        Exec(*m_central, "Insert Into OPR(OPNO,NA,PSD) Values('103','张三','')");
        Exec(*m_central, "Insert Into OPR(OPNO,NA,PSD) Values('104','李四','')");
        AddP1(*m_central, 1, "01", 3, "010101", "", -1, 1500.5);
        AddP1(*m_central, 1, "01", 3, "010102", "", -1, 0.1);
        AddP1(*m_central, 1, "01", 3, "010102", "", -1, 0.2);
        AddP1(*m_central, 2, "01", 3, "010101", "", -1, 77); // another unit's
    }
    void TearDown() override { m_login.CloseDatabase(); }
    std::unique_ptr<CTgRestDoc> Table(const char *opno) {
        m_login.CloseDatabase();
        EXPECT_TRUE(m_login.Open(m_central->GetName(), QLatin1String(opno), false, QStringLiteral("hsd")));
        m_login.LoadRights();
        auto doc = std::make_unique<CTgRestDoc>();
        doc->m_nFlag = CTgRestDoc::kFlag;
        doc->m_pDatabase = m_central.get();
        doc->m_pLogin = &m_login;
        doc->InitParameters();
        doc->m_nUnit = 1;
        doc->m_nItem = 3;
        doc->LoadFormDefinition();
        doc->LoadRows();
        return doc;
    }
    static std::string Rows(const CTgRestDoc &doc) {
        QStringList out;
        for (const QStringList &row : doc.m_rows)
            out << row.join(u'|');
        return out.join(u'\n').toStdString();
    }
    QString Stored() {
        QStringList out;
        platform::Recordset rs(m_central.get());
        for (rs.Open(QStringLiteral("Select KNO1,F,My From P1 Order By Dw,KNO1,My")); !rs.IsEOF();
             rs.MoveNext())
            out << rs.GetText(0).trimmed() + u' ' + QString::number(rs.GetLong(1)) + u' ' +
                       Amount::FromDouble(rs.GetDouble(2)).Text();
        return out.join(u' ');
    }
    CLoginSession m_login;
};

TEST_F(TgRestDocTest, BalancesAreShownToTheCentAndChangesNoticed) {
    auto doc = Table("103");
    EXPECT_EQ(Rows(*doc), "010101|科目010101|1500.5\n010102|科目010102|0.3");
    EXPECT_FALSE(doc->IsDataChanged());
    doc->m_rows[1][2] = QStringLiteral("0.31");
    EXPECT_TRUE(doc->IsDataChanged());
    doc->m_rows[1][2] = QStringLiteral("0.3");
    doc->m_rows.removeLast(); // a stored code no longer in the grid
    EXPECT_TRUE(doc->IsDataChanged());
}

TEST_F(TgRestDocTest, StoredCodesThatAreNoLowestCodesShowMarked) {
    AddP1(*m_central, 1, "01", 3, "0101", "", -1, 5);
    auto doc = Table("103");
    EXPECT_EQ(Rows(*doc), "0101|科目0101|5\n010101|科目010101|1500.5\n010102|科目010102|0.3");
    EXPECT_TRUE(doc->IsMarked(0, 0));
    EXPECT_FALSE(doc->IsMarked(1, 0));
    // Typing a code judges it the same way and names the row.
    EXPECT_TRUE(doc->TakeCode(0, QStringLiteral("010102")));
    EXPECT_FALSE(doc->IsMarked(0, 0));
    EXPECT_FALSE(doc->TakeCode(1, QStringLiteral("0199")));
    EXPECT_EQ(Rows(*doc), "0101|科目010102|5\n010101||1500.5\n010102|科目010102|0.3");
}

TEST_F(TgRestDocTest, SavingReplacesTheRowsOrRefusesByName) {
    auto doc = Table("103");
    doc->m_rows[1][2] = QStringLiteral("-200");
    doc->m_rows.append({QStringLiteral("010101"), QString(), QStringLiteral("10")}); // a twin: stored too
    doc->m_rows.append({QStringLiteral("010102"), QString(), QStringLiteral("0.00005")}); // nil: left out
    ASSERT_TRUE(doc->SaveData(false));
    EXPECT_EQ(Stored(),
              QStringLiteral("010101 -1 10.00 010101 -1 1500.50 010102 -1 -200.00 010101 -1 77.00"));
    doc->LoadRows(); // the two rows of a code show as one balance
    EXPECT_EQ(Rows(*doc), "010101|科目010101|1510.5\n010102|科目010102|-200");
    EXPECT_FALSE(doc->IsDataChanged());

    // A 类 code with 款 codes below it cannot hold a balance: named, nothing stored.
    doc->m_rows.append({QStringLiteral("01"), QString(), QStringLiteral("5")});
    doc->m_rows.append({QStringLiteral("0109"), QString(), QStringLiteral("6")});
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    EXPECT_FALSE(doc->SaveData(false));
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_TRUE(boxes.Texts()[0].endsWith(QStringLiteral("01、0109"))) << boxes.Texts()[0].toStdString();
    EXPECT_EQ(Stored(),
              QStringLiteral("010101 -1 10.00 010101 -1 1500.50 010102 -1 -200.00 010101 -1 77.00"));
}

// Two tables of one unit and item: what one stores, the other, opened before, neither counts as
// its own change nor writes over; it refuses, keeping what was typed.
TEST_F(TgRestDocTest, ASaveReplacesOnlyTheBalancesItLoaded) {
    auto a = Table("103");
    auto b = Table("103");
    b->m_rows[0][2] = QStringLiteral("1600");
    ASSERT_TRUE(b->SaveData(false));
    const QString stored = Stored();
    EXPECT_FALSE(a->IsDataChanged());
    a->m_rows[1][2] = QStringLiteral("0.5");
    EXPECT_TRUE(a->IsDataChanged());
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    EXPECT_FALSE(a->SaveData(false));
    EXPECT_EQ(boxes.Texts(), QStringList{"上年结余表（1，3）的结余数已被其他窗口或其他程序修改，未存盘！"
                                         "请关闭后重新打开该表，再录入修改。"});
    EXPECT_EQ(Stored(), stored);
    EXPECT_EQ(a->m_rows[1][2], QStringLiteral("0.5"));
}

TEST_F(TgRestDocTest, ABalanceThatIsNoNumberIsRefusedNotStoredAsNone) {
    // What the amount cell lets through short of a number, over the stored 1500.50.
    for (const char *typed : {"-", ".", "-."}) {
        auto doc = Table("103");
        doc->m_rows[0][2] = QString::fromUtf8(typed);
        EXPECT_TRUE(doc->IsDataChanged()) << typed;
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        EXPECT_FALSE(doc->SaveData(false)) << typed;
        EXPECT_EQ(boxes.Texts(), QStringList(QStringLiteral("第1行：上年结余数“%1”不是数字，结余数不能存盘！")
                                                 .arg(QString::fromUtf8(typed))));
        EXPECT_EQ(Stored(), QStringLiteral("010101 -1 1500.50 010102 -1 0.10 010102 -1 0.20 010101 -1 77.00"))
            << typed;
    }
}

TEST_F(TgRestDocTest, AReadOnlyTableIsNotSaved) {
    auto doc = Table("104");
    EXPECT_TRUE(doc->IsReadOnly());
    doc->m_rows[0][2] = QStringLiteral("1");
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    EXPECT_FALSE(doc->SaveData(false));
    EXPECT_EQ(boxes.Texts(), QStringList({"该文档是只读的，不能存盘！"}));
    EXPECT_EQ(Count(*m_central, "Select Count(*) From P1 Where Dw=1 And My=1500.5"), 1);
}

} // namespace
