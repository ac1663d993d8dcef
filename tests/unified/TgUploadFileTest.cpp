// Upload files: a round trip between two central account sets with scale factors, the file
// checks, the unit proposed by the sender's identification code, and failures that leave no
// partial file and no half-received month.
#include "tests/unified/UnifiedFixture.h"

#include "platform/message/ActionReport.h"
#include "tests/support/RecordedLog.h"
#include "unified/TgUploadFile.h"

#include <QDir>
#include <QFile>

namespace {

using platform::ScriptedMessageBoxes;

class TgUploadFileTest : public UnifiedFixture {
protected:
    void SetUp() override {
        UnifiedFixture::SetUp();
        // The sender: units 1 to 3 in May, one row in June.
        AddP1(*m_central, 1, "05", 1, "010101", "", -1, 12000.67);
        AddP1(*m_central, 2, "05", 1, "010101", "", -1, 345);
        AddP1(*m_central, 3, "05", 1, "010101", "", -1, 99999);
        AddP1(*m_central, 1, "05", 2, "010102", "0101", 1, 0.4);
        AddP1(*m_central, 2, "05", 2, "010102", "0102", 1, 77.77);
        AddP1(*m_central, 1, "05", 2, "010199", "", 1, 5);
        AddP1(*m_central, 2, "05", 9, "010102", "", 1, 6);
        AddP1(*m_central, 1, "06", 1, "010101", "", -1, 1);
        Exec(*m_central, "Update SYSTAB Set AN='A77'");
        // The receiver: its budget codes, items 1 and 2, unit 12 with the sender's code.
        m_receiver = Create(QStringLiteral("receiver"));
        AddSubjects(*m_receiver, "Lkx", {"01", "0101", "010101", "010102"});
        AddSubjects(*m_receiver, "Mujie", {"01", "0101"});
        for (int item : {1, 2})
            Exec(*m_receiver, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,?,'项目','00')", {item});
        Exec(*m_receiver, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9101,12,'十二号单位','')");
        Exec(*m_receiver, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9109,12,'','A77')");
        m_path = m_dir.path() + QStringLiteral("/单位_5月.szh");
    }
    QString Rows(platform::Database &db, const char *where) {
        QStringList rows;
        platform::Recordset rs(&db);
        for (rs.Open(QStringLiteral("Select Dw,TT,PNO,KNO1,KNO2,F,Round(My*100,0) From P1 Where ") +
                     QLatin1String(where) + QStringLiteral(" Order By PNO,KNO1,KNO2"));
             !rs.IsEOF(); rs.MoveNext()) {
            QStringList cells;
            for (int i = 0; i < 7; ++i)
                cells << rs.GetText(i).trimmed();
            rows << cells.join(u' ');
        }
        return rows.join(u'|');
    }
    std::unique_ptr<platform::Database> m_receiver;
    QString m_path;
};

TEST_F(TgUploadFileTest, RoundTripWithScaleFactors) {
    CRecordedLog log;
    platform::ScopedActionReports reports;
    ASSERT_TRUE(CTgUploadFile(*m_central, &log).Write(m_path, QStringLiteral("05"), {1, 2}, 3)); // 千分之一
    EXPECT_EQ(reports.Texts(),
              QStringList(QStringLiteral("上报表文件已生成：05月 → ") + QDir::toNativeSeparators(m_path)));
    platform::Database file;
    file.Open(m_path, true);
    // Units 1 and 2 summed per item and codes, a thousandth each, rounded half away from zero;
    // 0.4 / 1000 is no cent and is left out.
    EXPECT_EQ(Rows(file, "1=1"),
              "0 05 1 010101  -1 1235|0 05 2 010102 0102 1 8|0 05 2 010199  1 1|0 05 9 010102  1 1");
    QString month;
    EXPECT_EQ(CTgUploadFile::Check(file, month), QString());
    EXPECT_EQ(month, QStringLiteral("05"));

    CTgUploadFile receiver(*m_receiver, &log);
    EXPECT_EQ(receiver.ProposedUnit(file), 12);
    AddP1(*m_receiver, 12, "05", 1, "010101", "", -1, 1); // an earlier delivery
    AddP1(*m_receiver, 12, "04", 1, "010101", "", -1, 2); // another month
    for (int run = 0; run < 2; ++run) {
        ScriptedMessageBoxes boxes;
        // A row left out is said while no lock is held: other copies save meanwhile.
        boxes.OnShown([&](const platform::ShownMessage &) { EXPECT_FALSE(m_receiver->InTransaction()); });
        EXPECT_EQ(receiver.Receive(file, 12, QStringLiteral("十二号单位"), 9), 1); // 千倍
        EXPECT_EQ(boxes.Texts(), QStringList({QStringLiteral("上报表中目节科目：0102不存在！"),
                                              QStringLiteral("上报表中类款项科目：010199不存在！"),
                                              QStringLiteral("上报表中收支项目9：不存在！")}));
        EXPECT_EQ(Rows(*m_receiver, "Dw=12 And TT='05'"), "12 05 1 010101  -1 1235000");
        EXPECT_EQ(Rows(*m_receiver, "Dw=12 And TT='04'"), "12 04 1 010101  -1 200");
    }
    EXPECT_EQ(receiver.ExistingRows(12, QStringLiteral("05")), 1);
    ASSERT_EQ(log.rows.size(), 3);
    EXPECT_EQ(log.rows[0].nOpId, 410);
    EXPECT_EQ(log.rows[2], (CRecordedLog::Row{411, QStringLiteral("单位 12，05月，1行")}));
    // Each finished run says so once.
    EXPECT_EQ(reports.Texts().size(), 3);
    // The closing line says how many rows were left out.
    EXPECT_EQ(reports.Last(), QStringLiteral("上报数据接受完毕：单位 12，05月，1行，3行未接受"));
}

// While a left-out row is said, another copy of the program writes the central file; a budget
// code it made unfit since the check stops the receipt, with nothing written, and says so.
TEST_F(TgUploadFileTest, ACodeChangedWhileARowIsSaidStopsTheReceipt) {
    ASSERT_TRUE(CTgUploadFile(*m_central, nullptr).Write(m_path, QStringLiteral("05"), {1, 2}, 6));
    platform::Database file;
    file.Open(m_path, true);
    AddP1(*m_receiver, 12, "05", 1, "010101", "", -1, 1); // an earlier delivery
    platform::Database otherCopy;
    otherCopy.Open(m_receiver->GetName());
    ScriptedMessageBoxes boxes;
    boxes.OnShown([&](const platform::ShownMessage &) {
        if (boxes.Shown().size() == 1) // 010101 gets a level below it
            otherCopy.Execute(QStringLiteral("Insert Into Lkx(KNO,NA) Values('01010101','下级')"), {},
                              platform::dbFailOnError);
    });
    platform::ScopedActionReports reports;
    EXPECT_EQ(CTgUploadFile(*m_receiver, nullptr).Receive(file, 12, QStringLiteral("十二号单位"), 6), -1);
    ASSERT_EQ(boxes.Texts().size(), 4);
    EXPECT_EQ(boxes.Texts().last(), QStringLiteral("上报表中类款项科目：010101非最低级！\n"
                                                   "预算科目或收支项目已被其他窗口或其他程序修改，"
                                                   "没有接受任何数据！请重新接受。"));
    EXPECT_EQ(Rows(*m_receiver, "Dw=12"), "12 05 1 010101  -1 100");
    // The refusal's line, then what the receipt did not do.
    EXPECT_EQ(reports.Texts(), (QStringList{platform::RefusalLine(boxes.Texts().last()),
                                            QStringLiteral("上报数据未接受：单位 12，05月")}));
}

TEST_F(TgUploadFileTest, ScaleRoundsHalfAwayFromZero) {
    struct Case {
        qint64 cents;
        int scale;
        qint64 expected;
    };
    const Case cases[] = {{1234567, 3, 1235}, {-1234567, 3, -1235}, {150, 4, 2},        {-149, 4, -1},
                          {40, 0, 0},         {12, 6, 12},          {12, 12, 12000000}, {7, 7, 70}};
    for (const Case &c : cases)
        EXPECT_EQ(CTgUploadFile::Scale(Amount::FromCents(c.cents), c.scale).Cents(), c.expected)
            << c.cents << " " << c.scale;
}

TEST_F(TgUploadFileTest, FilesThatAreRefused) {
    struct Case {
        const char *setup;
        const char *message;
    };
    const Case cases[] = {
        {"Drop Table P1", "无有效数据库表！"},
        {"Delete From P1", "上报表文件中无记录！"},
        {"Update P1 Set Dw=1 Where PNO=2", "上报表文件中有多个核算单位的记录！"},
        {"Update P1 Set TT='04' Where PNO=2", "上报表文件中有多个月的记录！"},
    };
    for (const Case &c : cases) {
        QFile::remove(m_path);
        ASSERT_TRUE(CTgUploadFile(*m_central, nullptr).Write(m_path, QStringLiteral("05"), {}, 6));
        platform::Database file;
        file.Open(m_path);
        file.Execute(QLatin1String(c.setup), platform::dbFailOnError);
        QString month;
        EXPECT_EQ(CTgUploadFile::Check(file, month), QString::fromUtf8(c.message));
        EXPECT_EQ(CTgUploadFile(*m_receiver, nullptr).Receive(file, 12, QStringLiteral("十二号单位"), 6), 0);
    }
    EXPECT_EQ(Count(*m_receiver, "Select Count(*) From P1"), 0);
}

// An upload file whose writing stops at a row that cannot be written.
class FailingUploadFile : public CTgUploadFile {
public:
    using CTgUploadFile::CTgUploadFile;
    int rows = 0;

protected:
    void WriteUploadRow(platform::Database &file, const QString &tt, int pno, const QString &kno1,
                        const QString &kno2, int f, Amount amount) override {
        if (++rows == 2)
            throw platform::DbError(QStringLiteral("disk full"));
        CTgUploadFile::WriteUploadRow(file, tt, pno, kno1, kno2, f, amount);
    }
};

TEST_F(TgUploadFileTest, FailuresLeaveNoPartialFileAndNoHalfMonth) {
    // A file in a folder that is not there: the folder named in the box and in its line, nothing
    // at its place, nothing logged.
    CRecordedLog log;
    {
        ScriptedMessageBoxes boxes;
        platform::ScopedActionReports actions;
        const QString bad = m_dir.path() + QStringLiteral("/gone/x.szh");
        EXPECT_FALSE(CTgUploadFile(*m_central, &log).Write(bad, QStringLiteral("05"), {}, 6));
        const QString text =
            QStringLiteral("创建数据文件：%1失败！\n文件夹“%2/gone”不存在！").arg(bad, m_dir.path());
        EXPECT_EQ(boxes.Texts(), QStringList{text});
        EXPECT_EQ(actions.Texts(), QStringList{platform::RefusalLine(text)});
        EXPECT_FALSE(QFile::exists(bad));
    }
    EXPECT_TRUE(log.rows.isEmpty());
    // A row that cannot be written: said as such, no more rows, nothing at the path.
    {
        ScriptedMessageBoxes boxes;
        platform::ScopedActionReports actions;
        FailingUploadFile failing(*m_central, &log);
        EXPECT_FALSE(failing.Write(m_path, QStringLiteral("05"), {}, 6));
        EXPECT_EQ(boxes.Texts(), QStringList({QStringLiteral("写数据失败！\n数据库操作出错：disk full")}));
        EXPECT_EQ(actions.Texts(), QStringList{QStringLiteral("写数据失败！ 数据库操作出错：disk full")});
        EXPECT_EQ(failing.rows, 2);
        EXPECT_FALSE(QFile::exists(m_path));
    }
    EXPECT_TRUE(log.rows.isEmpty());
    // A receive that fails half-way keeps the unit's month as it was.
    ASSERT_TRUE(CTgUploadFile(*m_central, nullptr).Write(m_path, QStringLiteral("05"), {}, 6));
    AddP1(*m_receiver, 12, "05", 1, "010101", "", -1, 1);
    Exec(*m_receiver, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,9,'项目','00')");
    m_receiver->ExecuteNativeSchema(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON P1 WHEN NEW.PNO=9 BEGIN SELECT RAISE(ABORT,'full'); END"));
    platform::Database file;
    file.Open(m_path, true);
    EXPECT_THROW(CTgUploadFile(*m_receiver, &log).Receive(file, 12, QStringLiteral("十二号单位"), 6),
                 platform::DbError);
    EXPECT_EQ(Rows(*m_receiver, "1=1"), "12 05 1 010101  -1 100");
    EXPECT_TRUE(log.rows.isEmpty());
}

} // namespace
