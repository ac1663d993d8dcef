// Every OK of the set-up dialogs that save at once says what it stored ("已存盘：…"), or that it
// stored nothing ("未存盘：…"), in the status bar and the information box: a refused save must not
// leave an earlier "已存盘" line (of another subject, say) standing as if it were its own.
#include "accounting/Currencies.h"
#include "accounting/EntryTemplates.h"
#include "accounting/widgets/AccountingCommands.h"
#include "accounting/widgets/CurrencyDlg.h"
#include "accounting/widgets/CurrencyEditDlg.h"
#include "accounting/widgets/EntryLineEditDlg.h"
#include "accounting/widgets/EntryTemplateEditDlg.h"
#include "accounting/widgets/EntryTypeEditDlg.h"
#include "accounting/widgets/RateEditDlg.h"
#include "accounting/widgets/SubjectEditDlg.h"
#include "accounting/widgets/SubjectPropDlg.h"
#include "accounting/widgets/VoucherClassDlg.h"
#include "platform/message/ActionReport.h"
#include "tests/accounting/widgets/AccountingWidgetFixture.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/ListServices.h"
#include "ui/widgets/ListSupport.h"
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
            if (button->text() == QStringLiteral("&S.确认") || button->text() == QStringLiteral("&S.确定"))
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
            CSubjectPropDlg dlg(1, &Db(), QString(), {"1001"}, {"现金"});
            SaveLinesShow(dlg);
            dlg.m_checkQuantity->setChecked(true);
            dlg.m_editUnit->setText(QString::fromUtf8(unit));
            SaveLinesOk(dlg);
        };
    };
    // The properties of 1001 confirmed as they opened; otherCopy: another copy gives 1001 a
    // multi-column page while the dialog is open, and this copy's user then types the unit 箱.
    const auto propertiesAsLoaded = [this](bool otherCopy) {
        return [this, otherCopy] {
            CSubjectPropDlg dlg(1, &Db(), QString(), {"1001"}, {"现金"});
            SaveLinesShow(dlg);
            if (otherCopy) {
                Exec("Update SUBT Set DL='1' Where KNO='1001'");
                dlg.m_editUnit->setText(QStringLiteral("箱"));
            }
            SaveLinesOk(dlg);
        };
    };
    // Currency 0005 英镑 copied in another year file, on its gain and loss subject 6001 that this
    // file does not hold, and pasted into the currency list.
    const auto pasteCurrency = [this] {
        std::unique_ptr<platform::Database> other = File().CreateSibling("2025.hsd", 2025, {&m_zw});
        ASSERT_TRUE(AddCurrency({"0005", "英镑", "6001"}, *other));
        {
            CCurrencyDlg source(other.get(), 2025);
            SaveLinesShow(source);
            listsupport::SelectRowOnly(source.m_currencyList, 0);
            source.m_currencyList->OnCommand(ListCmd::Copy);
        }
        CCurrencyDlg dlg(&Db(), 2026);
        SaveLinesShow(dlg);
        dlg.m_currencyList->OnCommand(ListCmd::Paste);
    };
    const auto rate = [this](const char *day) {
        return [this, day] {
            CRateEditDlg dlg(&Db(), {"0002", "美元", ""}, true, CRateRecord(), 2026);
            SaveLinesShow(dlg);
            dlg.m_editMonth->setText("1");
            dlg.m_editDay->setText(QString::fromUtf8(day));
            dlg.m_editBase->setText("683");
            SaveLinesOk(dlg);
        };
    };
    // The rate of 2026-01-05 opened for a change and confirmed as it is.
    const auto rateAsLoaded = [this] {
        CRateEditDlg dlg(&Db(), {"0002", "美元", ""}, false, {"20260105", Amount(), Amount()}, 2026);
        SaveLinesShow(dlg);
        SaveLinesOk(dlg);
    };
    const auto entryLine = [this](const char *summary) {
        return [this, summary] {
            CEntryLineEditDlg dlg(Db(), {"1", "工资", 0}, true, CEntryLineRecord());
            SaveLinesShow(dlg);
            dlg.m_editSummary->setText(QString::fromUtf8(summary));
            dlg.m_editSubject->setText("1002");
            dlg.m_editAmount->setPlainText("200");
            SaveLinesOk(dlg);
        };
    };
    // Line 1 of template 1 opened for a change and confirmed as it is.
    const auto entryLineAsLoaded = [this] {
        CEntryLineRecord line;
        line.RN = QStringLiteral("1");
        CEntryLineEditDlg dlg(Db(), {"1", "工资", 0}, false, line);
        SaveLinesShow(dlg);
        SaveLinesOk(dlg);
    };
    // The currency dialog: a new currency (from empty) or a change of the stored one; code and
    // name typed over what it shows unless null.
    const auto currency = [this](const char *from, const char *code, const char *name) {
        return [this, from, code, name] {
            CCurrencyRecord rec;
            if (from) {
                rec.WNO = QString::fromUtf8(from);
                LookupCurrency(rec.WNO, rec.NA, rec.HO, Db());
            }
            CCurrencyEditDlg dlg(&Db(), !from, rec);
            SaveLinesShow(dlg);
            if (code)
                dlg.m_editCode->setText(QString::fromUtf8(code));
            if (name)
                dlg.m_editName->setText(QString::fromUtf8(name));
            SaveLinesOk(dlg);
        };
    };
    // The currency dialog opened on 0003 from the list's older reading (欧元, no subject), after
    // another copy gave 0003 the subject 9999, which the chart does not hold; the name typed
    // unless null.
    const auto staleCurrency = [this](const char *name) {
        return [this, name] {
            Exec("Update WBT Set HO='9999' Where WNO='0003'");
            CCurrencyRecord listed;
            listed.WNO = QStringLiteral("0003");
            listed.NA = QStringLiteral("欧元");
            CCurrencyEditDlg dlg(&Db(), false, listed);
            SaveLinesShow(dlg);
            if (name)
                dlg.m_editName->setText(QString::fromUtf8(name));
            SaveLinesOk(dlg);
        };
    };
    const auto newTemplate = [this] {
        CEntryTemplateEditDlg dlg(Db(), true, CEntryTemplateRecord());
        SaveLinesShow(dlg);
        dlg.m_editName->setText(QStringLiteral("奖金"));
        SaveLinesOk(dlg);
    };
    const auto templateAsLoaded = [this] {
        CEntryTemplateEditDlg dlg(Db(), false, {QStringLiteral("1"), QStringLiteral("工资"), 0});
        SaveLinesShow(dlg);
        SaveLinesOk(dlg);
    };
    // The entry-type dialog: a new type 提现, or type 0001 confirmed as it is.
    const auto entryType = [this](bool add) {
        return [this, add] {
            CEntryTypeEditDlg dlg(add, QStringLiteral("0001"), &Db());
            SaveLinesShow(dlg);
            if (add) {
                dlg.m_editName->setText(QStringLiteral("提现"));
                dlg.m_editDebit->setText("1001");
                dlg.m_editCredit->setText("1002");
            }
            SaveLinesOk(dlg);
        };
    };
    // The currency list's delete of the currency in row, or of the rate in row of 0002.
    const auto deleteFromList = [this](bool rate, int row) {
        return [this, rate, row] {
            CCurrencyDlg dlg(&Db(), 2026);
            SaveLinesShow(dlg);
            listsupport::SelectRowOnly(dlg.m_currencyList, 0);
            CTqListCtrl *list = rate ? static_cast<CTqListCtrl *>(dlg.m_rateList) : dlg.m_currencyList;
            listsupport::SelectRowOnly(list, row);
            list->OnCommand(ListCmd::Delete);
        };
    };
    // The voucher-class list's delete of class Z 转 (the only one, stored just before).
    const auto deleteVoucherClass = [this] {
        AddClasses({{"Z", "转"}});
        CVoucherClassDlg dlg(&Db());
        SaveLinesShow(dlg);
        dlg.m_list->SelectAll();
        dlg.m_btnDelete->click();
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
        {"账户属性 unchanged", propertiesAsLoaded(false), "未存盘：科目 1001的属性（未修改）", true},
        {"账户属性 stored beside another copy's columns", propertiesAsLoaded(true), "已存盘：科目 1001的属性",
         true},
        {"汇率 stored", rate("6"), "已存盘：外币0002在2026年01月06日的汇率", true},
        {"汇率 refused (the date has a rate)", rate("5"), "未存盘：外币0002的新汇率", false},
        {"分录模板 line stored", entryLine("\"付款\""), "已存盘：凭证分录模板1的第2号分录", true},
        {"分录模板 line refused (no summary)", entryLine(""), "未存盘：凭证分录模板1的新分录", false},
        {"汇率 unchanged", rateAsLoaded, "未存盘：外币0002在2026年01月05日的汇率（未修改）", true},
        {"分录模板 line unchanged", entryLineAsLoaded, "未存盘：凭证分录模板1的第1号分录（未修改）", true},
        {"外币 added", currency(nullptr, nullptr, "欧元"), "已存盘：外币 0003 欧元", true},
        {"外币 renamed", currency("0003", nullptr, "欧币"), "已存盘：外币 0003 欧币", true},
        {"外币 unchanged", currency("0003", nullptr, nullptr), "未存盘：外币 0003 欧币（未修改）", true},
        {"外币 refused (the code is 0002's)", currency("0003", "2", nullptr), "未存盘：外币 0003 欧币",
         false},
        // The dialog shows the currency as the file holds it, and a subject left as loaded is not
        // checked: the change does not write it.
        {"外币 opened from an older list, confirmed as shown", staleCurrency(nullptr),
         "未存盘：外币 0003 欧币（未修改）", true},
        {"外币 renamed, its subject left as stored", staleCurrency("欧洲币"), "已存盘：外币 0003 欧洲币",
         true},
        {"外币 renamed back beside its stored subject", currency("0003", nullptr, "欧币"),
         "已存盘：外币 0003 欧币", true},
        {"分录模板 added", newTemplate, "已存盘：凭证分录模板2 奖金", true},
        {"分录模板 unchanged", templateAsLoaded, "未存盘：凭证分录模板1 工资（未修改）", true},
        {"分录类型 added", entryType(true), "已存盘：分录类型 0001 提现", true},
        {"分录类型 unchanged", entryType(false), "未存盘：分录类型 0001 提现（未修改）", true},
        {"外币 pasted (without its gain and loss subject)", pasteCurrency,
         "已粘贴：外币 0005 英镑（未带汇兑损益科目）", false},
        {"汇率 deleted", deleteFromList(true, 1), "已删除：外币0002在2026年01月06日的汇率", true},
        {"外币 deleted", deleteFromList(false, 1), "已删除：外币 0003 欧币", true},
        {"凭证类别 deleted", deleteVoucherClass, "已删除：凭证类别 Z 转", true},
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
    EXPECT_EQ(Column("Select T From WBR Where WNO='0002' Order By T"), QStringList{"20260105"});
    EXPECT_EQ(Column("Select WNO & '/' & HO From WBT Order By WNO"), (QStringList{"0002/", "0005/"}));
    // Only the unit was written: the multi-column page another copy set stays.
    EXPECT_EQ(Column("Select FZ & FZN & '/' & DL From SUBT Where KNO='1001'"),
              QStringList{QStringLiteral("1箱/1")});
    EXPECT_EQ(Count("CERCLS"), 0);
    EXPECT_EQ(Column("Select RN From AUTCER Where N=1 Order By RN"), (QStringList{"1", "2"}));
    EXPECT_EQ(Column("Select N & NA From AUTDIR Order By N"),
              (QStringList{"1工资", QStringLiteral("2奖金")}));
    // An OK that changed nothing logs nothing.
    EXPECT_FALSE(LogNotes().join('\n').contains(QStringLiteral("修改凭证分录模板记录")));
}

} // namespace
