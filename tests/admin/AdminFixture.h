// A year data file with the application logged in as the administrator and the operation log
// switched on in a log file of its own, so that what administration logs can be read back.
#pragma once

#include "app/FrameworkApp.h"
#include "app/LogTask.h"
#include "platform/db/Recordset.h"
#include "tests/support/YearFileFixture.h"

#include <gtest/gtest.h>
#include <memory>

class LoggedInAdminFixture : public YearFileFixture {
protected:
    void SetUp() override {
        YearFileFixture::SetUp();
        m_app = std::make_unique<CFrameworkApp>();
        m_app->SetFileExt(QStringLiteral("hsd"));
        for (CTqDataType *module : AppModules())
            m_app->AddDataTypeTemplate(module, nullptr);
        m_app->GetLog().SetOn(true);
        m_app->GetLog().GetDatabase().Create(File().Folder() + QStringLiteral("2026_hsd.qlg"));
        CLogTask::CreateLogTables(m_app->GetLog().GetDatabase());
        m_app->GetLog().GetTask().nTask = 1;
        Login(QStringLiteral("101"));
    }
    void TearDown() override {
        m_app.reset();
        YearFileFixture::TearDown();
    }
    virtual QList<CTqDataType *> AppModules() { return {}; }
    void Login(const QString &opno) {
        ASSERT_TRUE(m_app->GetLoginSession().Open(File().Path(), opno, false, QStringLiteral("hsd")));
        m_app->GetLoginSession().LoadRights();
    }
    CLoginSession &Session() { return m_app->GetLoginSession(); }
    CLogWriter &Log() { return m_app->GetLog(); }
    platform::Database &LogDb() { return m_app->GetLog().GetDatabase(); }

    // The notes of the log rows with the operation number, in writing order.
    QStringList LogNotes(int nOpId) {
        QStringList notes;
        platform::Recordset rs(&LogDb());
        for (rs.Open(QStringLiteral("SELECT sNote FROM TqLog WHERE nTaskID=%1 ORDER BY rowid").arg(nOpId));
             !rs.IsEOF(); rs.MoveNext())
            notes << rs.GetText(0).trimmed();
        return notes;
    }
    QStringList Column(const QString &sql) {
        QStringList values;
        platform::Recordset rs(&Db());
        for (rs.Open(sql); !rs.IsEOF(); rs.MoveNext())
            values << rs.GetText(0).trimmed();
        return values;
    }

    std::unique_ptr<CFrameworkApp> m_app;
};
