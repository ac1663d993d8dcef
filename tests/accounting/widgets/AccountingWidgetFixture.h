// The accounting dialogs on a real year file with the accounting tables: an application object
// with an operator logged in (his rights decide what the dialogs offer) and an operation log of
// its own, so that tests read what was logged.
#pragma once

#include "accounting/TqzwpzAllDoc.h"
#include "app/LogTask.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/db/Recordset.h"
#include "platform/shell/Clipboard.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ModalDialog.h"
#include "tests/accounting/AccountingFixture.h"

#include <QApplication>
#include <memory>

class AccountingWidgetFixture : public AccountingFixture {
protected:
    void SetUp() override {
        AccountingFixture::SetUp();
        platform::EmptyClipboard();
        // 104 may browse the chart only; 105 may maintain it.
        File().AddOperator(QStringLiteral("104"), QStringLiteral("查询员"), {QStringLiteral("0109")});
        File().AddOperator(
            QStringLiteral("105"), QStringLiteral("会计"),
            {QStringLiteral("0111"), QStringLiteral("0112"), QStringLiteral("0120"), QStringLiteral("0123")});
        m_app = std::make_unique<CTqhsWinApp>();
        Login(QStringLiteral("105"));
        const QString logPath = File().Folder() + QStringLiteral("test.qlg");
        m_app->GetLog().GetDatabase().Create(logPath);
        CLogTask::CreateLogTables(m_app->GetLog().GetDatabase());
        m_app->GetLog().GetTask().nTask = 1;
        m_app->GetLog().SetOn(true);
    }
    void TearDown() override {
        // The commands' hooks hold the application that goes now.
        m_app->GetLog().GetDatabase().Close();
        m_app->GetLoginSession().CloseDatabase();
        m_app.reset();
        platform::EmptyClipboard();
        AccountingFixture::TearDown();
    }

    void Login(const QString &opno) {
        if (m_app->GetLoginSession().IsOpen())
            m_app->GetLoginSession().CloseDatabase();
        ASSERT_TRUE(m_app->GetLoginSession().Open(File().Path(), opno, false, QStringLiteral("hsd")));
        m_app->GetLoginSession().LoadRights();
    }

    // The notes logged so far, with their operation codes ("101 删除科目：1001").
    QStringList LogNotes() {
        QStringList notes;
        platform::Recordset rs(&m_app->GetLog().GetDatabase());
        for (rs.Open(QStringLiteral("Select nTaskID,sNote From TqLog Order By rowid")); !rs.IsEOF();
             rs.MoveNext())
            notes << QString::number(rs.GetLong(0)) + QLatin1Char(' ') + rs.GetText(1);
        return notes;
    }

    // Opening rows as (code, F, MY, NU).
    void AddOpening(const QString &code, int f, double my, double nu = 0.0) {
        Exec(QStringLiteral("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                            "Values('20260101','    ',0,'期 初 余 额',?,%1,%2,%3,'4','01','101','0','0')")
                 .arg(QString::number(f), QString::number(my, 'f', 2), QString::number(nu, 'f', 4)),
             {code});
    }

    std::unique_ptr<CTqhsWinApp> m_app;
};
