// Every OK of the set-up dialogs that save at once says what it stored ("已存盘：…"), or that it
// stored nothing ("未存盘：…"), in the status bar and the information box: a refused save must not
// leave an earlier "已存盘" line (of another subject, say) standing as if it were its own.
#include "accounting/Currencies.h"
#include "accounting/EntryTemplates.h"
#include "accounting/widgets/AccountingCommands.h"
#include "accounting/widgets/EntryLineEditDlg.h"
#include "accounting/widgets/RateEditDlg.h"
#include "accounting/widgets/SubjectEditDlg.h"
#include "accounting/widgets/SubjectPropDlg.h"
#include "platform/message/ActionReport.h"
#include "tests/accounting/widgets/AccountingWidgetFixture.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/VarTableDlg.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

class DialogSaveLinesTest : public AccountingWidgetFixture {
protected:
    void SetUp() override {
        AccountingWidgetFixture::SetUp();
        InstallAccountingCommands(*m_app);
        AddSubjects({{"1001", "现金"}, {"1002", "银行存款"}});
        ASSERT_TRUE(AddCurrency({"0002", "美元", ""}, Db()));
        ASSERT_TRUE(AddRate("0002", {"20260105", Amount::FromCents(10000), Amount::FromCents(68275)}, Db()));
        CEntryTemplateRecord entryTemplate;
        entryTemplate.N = QStringLiteral("1");
        entryTemplate.NA = QStringLiteral("工资");
        ASSERT_TRUE(AddEntryTemplate(entryTemplate, Db()));
        CEntryLineRecord line;
        line.RN = QStringLiteral("1");
        line.MRY = QStringLiteral("\"摘要\"");
        line.KNO = QStringLiteral("1001");
        line.FML = QStringLiteral("100");
        ASSERT_TRUE(AddEntryLine(QStringLiteral("1"), line, Db()));
    }
    // Shows the dialog as the program does (its fields are filled at showing).
    void SaveLinesShow(QDialog &dlg) {
        SetWindowApp(&dlg, m_app.get());
        dlg.show();
    }
    static void SaveLinesOk(QDialog &dlg) {
        for (QPushButton *button : dlg.findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("&S.确认"))
                QTest::mouseClick(button, Qt::LeftButton);
    }
};

TEST_F(DialogSaveLinesTest, EachOkSaysWhatItStoredOrThatItStoredNothing) {
    struct Row {
        const char *dialog;
        // Opens the dialog, fills it in and presses OK; the dialog is closed after.
        std::function<void()> save;
        const char *line;
        bool stored; // no refusal is told
    };
    const auto subject = [this](const char *code, const char *name) {
        return [this, code, name] {
            CSubjectEditDlg dlg(1, &Db(), QString(), "1002", false);
            SaveLinesShow(dlg);
            dlg.m_editCode->setText(QString::fromUtf8(code));
            dlg.m_editName->setText(QString::fromUtf8(name));
            SaveLinesOk(dlg);
        };
    };
    const auto properties = [this](const char *unit) {
        return [this, unit] {
            CSubjectPropDlg dlg(1, &Db(), QString(), {"1001"});
            SaveLinesShow(dlg);
            dlg.m_checkQuantity->setChecked(true);
            dlg.m_editUnit->setText(QString::fromUtf8(unit));
            SaveLinesOk(dlg);
        };
    };
    const auto rate = [this](const char *day) {
        return [this, day] {
            CRateEditDlg dlg(&Db(), "0002", true, CRateRecord(), 2026);
            SaveLinesShow(dlg);
            dlg.m_editMonth->setText("1");
            dlg.m_editDay->setText(QString::fromUtf8(day));
            dlg.m_editBase->setText("683");
            SaveLinesOk(dlg);
        };
    };
    const auto entryLine = [this](const char *summary) {
        return [this, summary] {
            CEntryLineEditDlg dlg(Db(), "1", true, CEntryLineRecord());
            SaveLinesShow(dlg);
            dlg.m_editSummary->setText(QString::fromUtf8(summary));
            dlg.m_editSubject->setText("1002");
            dlg.m_editAmount->setPlainText("200");
            SaveLinesOk(dlg);
        };
    };
    // The variable set of the entry templates, with one variable added; otherCopy: another copy
    // stores the set while the dialog is open.
    const auto variables = [this](const char *name, bool otherCopy) {
        return [this, name, otherCopy] {
            platform::ScriptedDialogs dialogs;
            dialogs
                .Then([&](QDialog &d) {
                    auto &table = static_cast<CVarTableDlg &>(d);
                    if (otherCopy)
                        Exec("Update TQVAR Set SEXP='pzt(0)*2' Where nSoft=1 And nNo=0 And SVAR='#n'");
                    table.m_btnNew->click();
                    d.accept();
                })
                .Then([name](QDialog &d) {
                    auto &edit = static_cast<CVarEditDlg &>(d);
                    edit.m_editName->setText(QString::fromUtf8(name));
                    edit.m_editFormula->setPlainText("6.5");
                    d.accept();
                });
            m_app->ExecuteCommand(43119);
        };
    };
    const Row rows[] = {
        {"设置修改账户 stored", subject("1002", "银行"), "已存盘：科目 1002 银行", true},
        {"设置修改账户 refused (the code is 1001's)", subject("1001", "银行"), "未存盘：科目 1002 银行",
         false},
        {"设置修改账户 unchanged", subject("1002", "银行"), "未存盘：科目 1002 银行（未修改）", true},
        {"账户属性 stored", properties("件"), "已存盘：科目 1001的属性", true},
        {"账户属性 refused (no unit)", properties(""), "未存盘：科目 1001的属性", false},
        {"汇率 stored", rate("6"), "已存盘：外币0002在2026年01月06日的汇率", true},
        {"汇率 refused (the date has a rate)", rate("5"), "未存盘：外币0002的新汇率", false},
        {"分录模板 line stored", entryLine("\"付款\""), "已存盘：凭证分录模板1的第2号分录", true},
        {"分录模板 line refused (no summary)", entryLine(""), "未存盘：凭证分录模板1的新分录", false},
        {"分录模板变量表 stored", variables("#rate", false), "已存盘：分录模板变量表", true},
        {"分录模板变量表 refused (stored elsewhere)", variables("#fee", true), "未存盘：分录模板变量表",
         false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.dialog);
        platform::ScopedActionReports reports;
        // An earlier save's line stands in the status bar when the dialog opens.
        platform::ReportAction(QStringLiteral("已存盘：科目 1001 现金"));
        platform::ScriptedMessageBoxes boxes;
        row.save();
        EXPECT_EQ(reports.Last(), QString::fromUtf8(row.line)) << reports.Texts().join('\n').toStdString();
        EXPECT_EQ(boxes.Texts().isEmpty(), row.stored) << boxes.Texts().join('\n').toStdString();
    }
    EXPECT_EQ(Column("Select NA From SUBT Where KNO='1002'"), QStringList{QStringLiteral("银行")});
    EXPECT_EQ(Column("Select T From WBR Where WNO='0002' Order By T"), (QStringList{"20260105", "20260106"}));
    EXPECT_EQ(Column("Select RN From AUTCER Where N=1 Order By RN"), (QStringList{"1", "2"}));
}

} // namespace
