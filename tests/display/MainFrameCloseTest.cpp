// Closing the program's main window on a real display, from the window manager (Alt+F4), with a
// report whose cell the user changed: the close asks about the report, as closing the report's
// own window does, and a cancel keeps everything open.
#include "platform/message/MessageService.h"
#include "reports/BbDataType.h"
#include "reports/widgets/ReportWindows.h"
#include "tests/display/XTestInput.h"
#include "tests/frame/widgets/MainFrameFixture.h"
#include "tests/reports/ReportsFixture.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

class MainFrameCloseTest : public MainFrameFixture {
protected:
    // The year file holds the report tables from the start.
    broadcast::ModuleList Modules() override { return {&m_bb}; }
    void SetUp() override {
        MainFrameFixture::SetUp();
        m_installWidgets = [](CFrameworkApp &app) {
            InstallReportWidgets(app.GetWindowServices());
            InstallReportWindows(app);
        };
    }
    CBbDataType m_bb;
};

TEST_F(MainFrameCloseTest, AltF4WithAChangedReportAsksAboutIt) {
    SaveTestReport(Db(), 1, QStringLiteral("资产负债表"));
    StartApp("101");
    CBbDataType *bb = nullptr;
    for (CTqDataType *type : m_app->GetDataTypes())
        if (auto *found = dynamic_cast<CBbDataType *>(type))
            bb = found;
    ASSERT_NE(bb, nullptr);
    Frame().show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame(), 10000));
    CTqbbDoc *doc = bb->OpenReportDocument(&m_app->GetLoginSession().m_database, QString(),
                                           CTqbbDoc::StorageDatabase, 1, QString(), false);
    ASSERT_NE(doc, nullptr);
    // Text typed into a cell, committed with Down.
    XTestInput input;
    QTest::qWait(200);
    input.Type("12");
    input.Press(XTestInput::Down);
    input.Release(XTestInput::Down);
    ASSERT_TRUE(QTest::qWaitFor([&] { return doc->IsModified(); }, 5000));

    platform::ScriptedMessageBoxes boxes({platform::IDCANCEL});
    input.Press(XTestInput::Alt);
    input.Press(XTestInput::F4);
    input.Release(XTestInput::F4);
    input.Release(XTestInput::Alt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes.Texts().isEmpty(); }, 5000));
    EXPECT_TRUE(boxes.Texts().join('\n').contains(QStringLiteral("已被改变，存盘吗")))
        << boxes.Texts().join(u'\n').toStdString();
    EXPECT_TRUE(Frame().isVisible());
    EXPECT_EQ(m_app->m_nQuit, -1);

    // The end of the test closes without saving.
    platform::ScriptedMessageBoxes no({platform::IDNO, platform::IDNO});
    StopApp();
}

} // namespace
