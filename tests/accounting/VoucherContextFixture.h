// An accounting year file with the application logged in (operation log on) and a module that
// answers the voucher-context functions of entry-template formulas as the accounting fetch
// functions do: pk() the subject of the line being made, pj() the debit and pd() the credit
// total of the lines made so far, pzt(1) the voucher's month.
#pragma once

#include "app/FrameworkApp.h"
#include "app/LogTask.h"
#include "app/TqDataType.h"
#include "tests/accounting/AccountingFixture.h"
#include "ui/CaculateChild.h"

#include <memory>

class VoucherContextModule : public CTqDataType {
public:
    VoucherContextModule() {
        for (const char *name : {"pk", "pj", "pd", "pzt"})
            m_fetchFunctions.Add(QLatin1String(name), [](const CFetchCall &c, QString &result, int *type) {
                return Answer(c.eval, c.name, c.args, result, type);
            });
    }
    static int Answer(CCaculateChild *eval, const QString &name, const QString &args, QString &result,
                      int *type) {
        const CVoucherContext &v = eval->m_voucher;
        if (name == u"pk") {
            result = v.strSubject;
            *type = CCaculate::kText;
        } else if (name == u"pj" || name == u"pd") {
            result =
                CCaculate::CanonicalNumberText((name == u"pj" ? v.debitTotal : v.creditTotal).ToDouble());
            *type = CCaculate::kNumber;
        } else if (name == u"pzt" && args.trimmed() == u"1") {
            result = QString::number(v.nMonth);
            *type = CCaculate::kNumber;
        } else {
            return 0;
        }
        return 1;
    }
};

class VoucherContextFixture : public AccountingFixture {
protected:
    void SetUp() override {
        AccountingFixture::SetUp();
        m_app = std::make_unique<CFrameworkApp>();
        m_app->SetFileExt(QStringLiteral("hsd"));
        m_app->AddDataTypeTemplate(&m_context, nullptr);
        m_app->GetLog().SetOn(true);
        m_app->GetLog().GetDatabase().Create(File().Folder() + QStringLiteral("2026_hsd.qlg"));
        CLogTask::CreateLogTables(m_app->GetLog().GetDatabase());
        m_app->GetLog().GetTask().nTask = 1;
        ASSERT_TRUE(m_app->GetLoginSession().Open(File().Path(), QStringLiteral("101"), false,
                                                  QStringLiteral("hsd")));
    }
    void TearDown() override {
        m_app.reset();
        AccountingFixture::TearDown();
    }
    CLogWriter &Log() override { return m_app->GetLog(); }
    QStringList LogNotes(int nOpId) {
        QStringList notes;
        platform::Recordset rs(&m_app->GetLog().GetDatabase());
        for (rs.Open(QStringLiteral("SELECT sNote FROM TqLog WHERE nTaskID=%1 ORDER BY rowid").arg(nOpId));
             !rs.IsEOF(); rs.MoveNext())
            notes << rs.GetText(0).trimmed();
        return notes;
    }

    VoucherContextModule m_context;
    std::unique_ptr<CFrameworkApp> m_app;
};
