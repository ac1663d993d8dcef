// The payroll set-up dialogs driven as the operator drives them: formats, items, departments and
// employees entered in series (the edit dialog again after each OK until cancelled), employees
// copied between months through the clipboard, the copy-month dialog, and the module menu's
// commands enabled by their rights.
#include "frame/widgets/TqhsWinApp.h"
#include "payroll/GzShownDelete.h"
#include "payroll/widgets/GzCommands.h"
#include "payroll/widgets/GzCopyMonthDlg.h"
#include "payroll/widgets/GzDialogParts.h"
#include "payroll/widgets/GzDwEditDlg.h"
#include "payroll/widgets/GzDwMenDlg.h"
#include "payroll/widgets/GzFmtColDlg.h"
#include "payroll/widgets/GzFmtEditDlg.h"
#include "platform/message/ActionReport.h"
#include "platform/shell/ModalDialog.h"
#include "tests/payroll/PayrollFixture.h"
#include "tests/support/AnotherCopy.h"
#include "tests/support/RecordedLog.h"
#include "tests/support/StubMainFrame.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/ListServices.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

using platform::IDNO;
using platform::IDOK;
using platform::IDYES;
using platform::ScriptedDialogs;
using platform::ScriptedMessageBoxes;

class GzSetupDlgTest : public PayrollFixture {
protected:
    void SetUp() override {
        PayrollFixture::SetUp();
        AddFormat("1", "干部");
        AddFormat("2", "工人");
        AddDepartment("01", "办公室");
        AddDepartment("02", "车间");
        AddItem("1", "01", "基本工资");
        AddItem("1", "02", "扣款", 0, "", "0");
        AddEmployee("03", "01", "02", "1", "张三", "6222");
        AddEmployee("03", "02", "02", "1", "李四");
        AddValue("03", "01", "02", "1", "01", 1000);
        AddValue("03", "01", "02", "1", "02", 30);
    }
    static QStringList Rows(const CTqListCtrl &list, int column = 0) {
        QStringList rows;
        for (int row = 0; row < list.GetItemCount(); ++row)
            rows << list.GetItemText(row, column);
        return rows;
    }
    CRecordedLog m_log;
};

TEST_F(GzSetupDlgTest, FormatsAndItemsAreEnteredInSeries) {
    CGzFmtColDlg dlg(&Db(), Login(), &m_log);
    dlg.show();
    ASSERT_EQ(Rows(dlg.m_fmtList), (QStringList{"1", "2"}));
    EXPECT_EQ(Rows(dlg.m_colList), (QStringList{"01", "02"}));
    EXPECT_EQ(Rows(dlg.m_colList, 4), (QStringList{"复制", "不复制"}));
    {
        ScriptedDialogs dialogs;
        ScriptedMessageBoxes boxes({IDOK});
        dialogs
            .Then([](QDialog &d) {
                auto &edit = static_cast<CGzFmtEditDlg &>(d);
                EXPECT_EQ(edit.m_editCode->text(), QStringLiteral("3"));
                edit.m_editName->setText(QStringLiteral("临时工"));
                d.accept();
            })
            .Then([](QDialog &d) {
                auto &edit = static_cast<CGzFmtEditDlg &>(d);
                // The number is proposed afresh, the name typed last is kept.
                EXPECT_EQ(edit.m_editCode->text(), QStringLiteral("4"));
                EXPECT_EQ(edit.m_editName->text(), QStringLiteral("临时工"));
                edit.m_editName->clear();
                d.accept(); // refused: the dialog stays with the focus on the name
                EXPECT_TRUE(d.isVisible());
                edit.m_editName->setText(QStringLiteral("外聘"));
                d.accept();
            })
            .Reject();
        dlg.m_fmtList.OnCommand(ListCmd::New);
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("格式名不能为空!")});
        EXPECT_EQ(dialogs.Runs().size(), 3);
    }
    EXPECT_EQ(Rows(dlg.m_fmtList), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(Rows(dlg.m_fmtList, 1).last(), QStringLiteral("外聘"));
    // The new format is selected and its (empty) item list shown; items go into it in series.
    EXPECT_EQ(dlg.m_colList.m_strFormat, QStringLiteral("4"));
    {
        ScriptedDialogs dialogs;
        dialogs
            .Then([](QDialog &d) {
                auto &edit = static_cast<CGzColEditDlg &>(d);
                EXPECT_EQ(edit.m_editCode->text(), QStringLiteral("1"));
                edit.m_editCode->setText(QStringLiteral("5"));
                edit.m_editName->setText(QStringLiteral("岗位津贴"));
                d.accept();
            })
            .Then([](QDialog &d) {
                auto &edit = static_cast<CGzColEditDlg &>(d);
                EXPECT_EQ(edit.m_editCode->text(), QStringLiteral("6"));
                edit.m_editName->setText(QStringLiteral("备注"));
                edit.m_radioText->setChecked(true);
                d.accept();
            })
            .Reject();
        dlg.m_colList.OnCommand(ListCmd::New);
    }
    EXPECT_EQ(Rows(dlg.m_colList), (QStringList{"05", "06"}));
    EXPECT_EQ(Rows(dlg.m_colList, 3), (QStringList{"数值", "文字"}));
    EXPECT_EQ(m_log.rows, (QList<CRecordedLog::Row>{{600, QStringLiteral("新增工资表格式：3 4 ")},
                                                    {600, QStringLiteral("新增工资表项目：05 06 ")}}));

    // Two formats selected: no items, and no new item.
    dlg.m_fmtList.SelectAll();
    EXPECT_TRUE(Rows(dlg.m_colList).isEmpty());
    EXPECT_FALSE(dlg.m_colList.IsCommandEnabled(ListCmd::New));
}

TEST_F(GzSetupDlgTest, FormatsAndItemsPasteIntoAnotherYearFileNotBackIntoTheirOwn) {
    auto other = File().CreateSibling(QStringLiteral("2027.hsd"), 2027, {&m_gz});
    // Each paste, done or refused, says which it pasted and which not.
    platform::ScopedActionReports reports;
    CGzFmtColDlg here(&Db(), Login(), &m_log);
    here.show();
    here.m_fmtList.clearSelection();
    here.m_fmtList.SelectKeys({"1"});
    here.m_fmtList.OnCommand(ListCmd::Copy);
    ASSERT_TRUE(here.m_fmtList.IsCommandEnabled(ListCmd::Paste));
    {
        ScriptedMessageBoxes boxes({IDOK});
        here.m_fmtList.OnCommand(ListCmd::Paste);
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("不能就地粘贴！")});
    }
    CGzFmtColDlg there(other.get(), Login(), &m_log);
    there.show();
    there.m_fmtList.OnCommand(ListCmd::Paste);
    EXPECT_EQ(Rows(there.m_fmtList), QStringList{"1"});
    EXPECT_EQ(Rows(there.m_colList), (QStringList{"01", "02"}));

    // Items copied from format 1 go into format 2 of the same file, but not back into format 1.
    here.m_colList.SelectAll();
    here.m_colList.OnCommand(ListCmd::Copy);
    {
        ScriptedMessageBoxes boxes({IDOK});
        here.m_colList.OnCommand(ListCmd::Paste);
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("不能就地粘贴！")});
    }
    here.m_fmtList.clearSelection();
    here.m_fmtList.SelectKeys({"2"});
    here.m_colList.OnCommand(ListCmd::Paste);
    EXPECT_EQ(Rows(here.m_colList), (QStringList{"01", "02"}));
    EXPECT_EQ(m_log.rows,
              (QList<CRecordedLog::Row>{{600, QStringLiteral("复制工资表格式：1 ")},
                                        {600, QStringLiteral("在“2”格式中粘贴下列项目：01 02 ")}}));
    EXPECT_EQ(reports.Texts(),
              (QStringList{QStringLiteral("未粘贴：工资表格式 1"), QStringLiteral("已粘贴：工资表格式 1"),
                           QStringLiteral("未粘贴：工资项目 01、02 到工资表格式 1"),
                           QStringLiteral("已粘贴：工资项目 01、02 到工资表格式 2")}));
}

// Another copy renames department 02 while its dialog is open: the OK is refused, the refusal is
// the command's line, and once the dialog is closed the list shows the department as stored.
TEST_F(GzSetupDlgTest, ARefusedDepartmentChangeLeavesItsLineAndTheListShowsTheDepartmentAsStored) {
    CGzDwMenDlg departments(&Db(), Login(), &m_log);
    departments.show();
    GzSelectKeysOnly(&departments.m_dwList, {"02"});
    ASSERT_EQ(Rows(departments.m_dwList, 1), (QStringList{QStringLiteral("办公室"), QStringLiteral("车间")}));
    testsupport::AnotherCopy other(Db().GetName(), [](platform::Database &db) {
        db.Execute(QStringLiteral("Update GzDw Set NA='后勤科' Where KNO='02'"), platform::dbFailOnError);
    });
    other.WaitOn(Db());
    platform::ScopedActionReports reports;
    ScriptedMessageBoxes boxes({IDOK});
    ScriptedDialogs dialogs;
    dialogs.Then([](QDialog &d) {
        auto &edit = static_cast<CGzDwEditDlg &>(d);
        edit.m_editName->setText(QStringLiteral("财务科"));
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("1")), Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
    });
    departments.m_dwList.OnCommand(ListCmd::Modify);
    EXPECT_TRUE(other.Committed());
    ASSERT_EQ(boxes.Texts().size(), 1);
    ASSERT_FALSE(reports.Texts().isEmpty());
    EXPECT_EQ(reports.Texts().first(), platform::RefusalLine(boxes.Texts()[0]));
    EXPECT_EQ(Rows(departments.m_dwList, 1),
              (QStringList{QStringLiteral("办公室"), QStringLiteral("后勤科")}));
    QStringList selected;
    departments.m_dwList.GetSelectedKeys(selected);
    EXPECT_EQ(selected, QStringList{"02"});
    EXPECT_EQ(Text(QStringLiteral("Select NA From GzDw Where KNO='02'")), QStringLiteral("后勤科"));
}

// An item's formula makes amounts: its dialog opens on the item as stored (the list may show an
// older copy), and its OK does not put back a formula another copy of the program stored while
// it was open. Refused, the dialog stays with what was typed; opened again it shows the stored
// item and stores what is typed into it.
TEST_F(GzSetupDlgTest, AnItemChangedElsewhereIsNotWrittenOver) {
    Exec(QStringLiteral("Update GzCol Set FLA='#c02*0.10' Where FMT='1' And KNO='01'"));
    CGzFmtColDlg dlg(&Db(), Login(), &m_log);
    dlg.show();
    platform::Database otherCopy;
    otherCopy.Open(Db().GetName());
    const auto storeElsewhere = [&](const char *formula) {
        otherCopy.Execute(QStringLiteral("Update GzCol Set FLA=? Where FMT='1' And KNO='01'"),
                          {QString::fromUtf8(formula)}, platform::dbFailOnError);
    };
    const auto stored = [&] {
        return Text(QStringLiteral("Select FLA & '|' & NA From GzCol Where FMT='1' And KNO='01'"));
    };
    storeElsewhere("#c02*0.12"); // after the list was filled
    dlg.m_colList.clearSelection();
    dlg.m_colList.SelectKeys({"01"});
    {
        ScriptedDialogs dialogs;
        ScriptedMessageBoxes boxes({IDOK});
        dialogs
            .Then([&](QDialog &d) {
                auto &edit = static_cast<CGzColEditDlg &>(d);
                EXPECT_EQ(edit.m_editFormula->text(), QStringLiteral("#c02*0.12"));
                storeElsewhere("#c02*0.15");
                // Only the name is changed; the formula shown is the one loaded.
                edit.m_editName->setFocus();
                QTest::keyClick(edit.m_editName, Qt::Key_End);
                QTest::keyClicks(edit.m_editName, QStringLiteral("A"));
                QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("1")), Qt::LeftButton);
                EXPECT_TRUE(d.isVisible());
                EXPECT_EQ(edit.m_editName->text(), QStringLiteral("基本工资A"));
                EXPECT_EQ(edit.m_editFormula->text(), QStringLiteral("#c02*0.12"));
                EXPECT_FALSE(Db().InTransaction());
            })
            .Reject();
        dlg.m_colList.OnCommand(ListCmd::Modify);
        EXPECT_EQ(boxes.Texts(),
                  QStringList{QStringLiteral("工资项目1-01已被其他窗口或其他程序修改或删除，未存盘！"
                                             "请关闭本窗口，重新打开后再修改。")});
    }
    EXPECT_EQ(stored(), QStringLiteral("#c02*0.15|基本工资"));
    EXPECT_TRUE(m_log.rows.isEmpty());
    {
        ScriptedDialogs dialogs;
        dialogs.Then([&](QDialog &d) {
            auto &edit = static_cast<CGzColEditDlg &>(d);
            EXPECT_EQ(edit.m_editFormula->text(), QStringLiteral("#c02*0.15"));
            edit.m_editFormula->setFocus();
            QTest::keyClick(edit.m_editFormula, Qt::Key_End);
            QTest::keyClick(edit.m_editFormula, Qt::Key_Backspace);
            QTest::keyClicks(edit.m_editFormula, QStringLiteral("8"));
            QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("1")), Qt::LeftButton);
        });
        ScriptedMessageBoxes boxes;
        dlg.m_colList.OnCommand(ListCmd::Modify);
        EXPECT_TRUE(boxes.Texts().isEmpty());
    }
    EXPECT_EQ(stored(), QStringLiteral("#c02*0.18|基本工资"));
    EXPECT_EQ(Rows(dlg.m_colList, 2).first(), QStringLiteral("#c02*0.18"));
}

// An OK that changed nothing in a set-up dialog writes nothing, logs nothing, and says so where an
// earlier save's "已存盘" line would stand. The format was named 临时工 by another copy after the
// list was filled: the unchanged OK leaves that name.
TEST_F(GzSetupDlgTest, AnOkThatChangedNothingWritesNothingAndSaysSo) {
    CGzFmtColDlg formats(&Db(), Login(), &m_log);
    CGzDwMenDlg departments(&Db(), Login(), &m_log);
    formats.show();
    departments.show();
    Exec(QStringLiteral("Update GzFmt Set NA='临时工' Where KNO='2'"));
    struct Case {
        const char *what;
        CTqListCtrl *list;
        const char *key;
        QString report;
    } cases[] = {
        {"format", &formats.m_fmtList, "2", QStringLiteral("未存盘：工资表格式 2 工人（未修改）")},
        {"item", &formats.m_colList, "01", QStringLiteral("未存盘：工资项目 1-01 基本工资（未修改）")},
        {"department", &departments.m_dwList, "02", QStringLiteral("未存盘：部门 02 车间（未修改）")},
        {"employee", &departments.m_menList, "01", QStringLiteral("未存盘：员工 01 张三（03月）（未修改）")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.list == &formats.m_colList)
            GzSelectKeysOnly(&formats.m_fmtList, {"1"});
        GzSelectKeysOnly(c.list, {QString::fromLatin1(c.key)});
        platform::ScopedActionReports reports;
        ScriptedDialogs dialogs;
        dialogs.Then([](QDialog &d) {
            QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("1")), Qt::LeftButton);
            EXPECT_FALSE(d.isVisible());
        });
        c.list->OnCommand(ListCmd::Modify);
        EXPECT_EQ(dialogs.Runs().size(), 1);
        EXPECT_EQ(reports.Texts(), QStringList{c.report});
    }
    EXPECT_EQ(Text(QStringLiteral("Select NA From GzFmt Where KNO='2'")), QStringLiteral("临时工"));
    EXPECT_TRUE(m_log.rows.isEmpty());
}

// Two employee lists of one program open employee 01 of March: the second moves the employee
// (and the month's pay values) to department 01; the first, opened before, changes only the bank
// account and is refused: it stays open with what was typed and moves nothing back. Each save says
// what it stored, the refused one that it stored nothing, so the earlier "已存盘" does not stand.
TEST_F(GzSetupDlgTest, AnEmployeeDialogOpenedBeforeAnotherSaveMovesNoValuesBack) {
    CGzDwMenDlg first(&Db(), Login(), &m_log), second(&Db(), Login(), &m_log);
    for (CGzDwMenDlg *list : {&first, &second}) {
        list->show();
        list->m_menList.SelectKeys({"01"});
    }
    platform::ScopedActionReports reports;
    ScriptedDialogs dialogs;
    ScriptedMessageBoxes boxes;
    boxes.OnShown([&](const platform::ShownMessage &) { EXPECT_FALSE(Db().InTransaction()); });
    dialogs
        .Then([&](QDialog &d) {
            auto &edit = static_cast<CGzMenEditDlg &>(d);
            edit.m_editBank->setText(QStringLiteral("7777"));
            second.m_menList.OnCommand(ListCmd::Modify);
            d.accept();
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(edit.m_editBank->text(), QStringLiteral("7777"));
            EXPECT_EQ(edit.m_comboDw->currentText(), QStringLiteral("02车间"));
        })
        .Then([](QDialog &d) {
            auto &edit = static_cast<CGzMenEditDlg &>(d);
            edit.m_comboDw->setCurrentIndex(0);
            d.accept();
        });
    first.m_menList.OnCommand(ListCmd::Modify);
    EXPECT_EQ(dialogs.LeftOpen(), 1);
    EXPECT_EQ(boxes.Texts(),
              QStringList{QStringLiteral("03月份员工01已被其他窗口或其他程序修改或删除，未存盘！"
                                         "请关闭后重新打开该员工，再录入修改。")});
    EXPECT_EQ(Text(QStringLiteral("Select DW&'|'&BANK From GzMen Where TT='03' And KNO='01'")),
              QStringLiteral("01|6222"));
    EXPECT_EQ(Count(QStringLiteral("Select Count(*) From GzVal Where KNO='01' And DW='01'")), 2);
    // The refusal is a line of its own, before what the save did not store.
    EXPECT_EQ(reports.Texts(),
              (QStringList{QStringLiteral("已存盘：员工 01 张三（03月）"),
                           QStringLiteral("03月份员工01已被其他窗口或其他程序修改或删除，未存盘！"
                                          "请关闭后重新打开该员工，再录入修改。"),
                           QStringLiteral("未存盘：员工 01 张三（03月）")}));
    // A refusal of the dialog's own says so too.
    ScriptedDialogs again;
    again
        .Then([](QDialog &d) {
            auto &edit = static_cast<CGzMenEditDlg &>(d);
            edit.m_editName->setText(QString());
            d.accept();
            EXPECT_TRUE(d.isVisible());
        })
        .Reject();
    ScriptedMessageBoxes refused({IDOK});
    second.m_menList.OnCommand(ListCmd::Modify);
    EXPECT_EQ(refused.Texts(), QStringList{QStringLiteral("姓名不能为空!")});
    EXPECT_EQ(reports.Texts().value(3), QStringLiteral("未存盘：员工 01 （03月）"));
}

// A new item goes under the format its list showed, a new employee under the department its dialog's
// box showed: another copy that deletes either while the dialog is open and makes another under its
// code gets nothing stored under the new one, and the dialog stays with what was typed.
TEST_F(GzSetupDlgTest, ANewRowGoesOnlyUnderTheFormatOrDepartmentItsWindowShowed) {
    CGzFmtColDlg items(&Db(), Login(), &m_log);
    items.show();
    ASSERT_EQ(items.m_colList.m_strFormat, QStringLiteral("1"));
    CGzDwMenDlg employees(&Db(), Login(), &m_log);
    employees.show();
    platform::ScopedActionReports reports;
    ScriptedDialogs dialogs;
    ScriptedMessageBoxes boxes({IDOK, IDOK});
    dialogs
        .Then([&](QDialog &d) {
            // A dialog of another kind (the one before closed and the next opened) fails the case
            // and is left open, so that it ends cancelled.
            auto *item = qobject_cast<CGzColEditDlg *>(&d);
            ASSERT_NE(item, nullptr) << d.metaObject()->className();
            item->m_editName->setText(QStringLiteral("岗位津贴"));
            Exec(QStringLiteral("Delete From GzFmt Where KNO='1'"));
            Exec(QStringLiteral("Insert Into GzFmt(KNO,NA) Values('1','退休人员')"));
            d.accept();
            EXPECT_TRUE(d.isVisible());
        })
        .Then([&](QDialog &d) {
            auto *employee = qobject_cast<CGzMenEditDlg *>(&d);
            ASSERT_NE(employee, nullptr) << d.metaObject()->className();
            auto &edit = *employee;
            EXPECT_EQ(edit.m_comboDw->currentText(), QStringLiteral("02车间"));
            edit.m_editName->setText(QStringLiteral("王五"));
            Exec(QStringLiteral("Update GzMen Set DW='09' Where DW='02'"));
            Exec(QStringLiteral("Delete From GzDw Where KNO='02'"));
            Exec(QStringLiteral("Insert Into GzDw(KNO,NA) Values('02','仓库')"));
            d.accept();
            EXPECT_TRUE(d.isVisible());
        });
    items.m_colList.OnCommand(ListCmd::New);
    employees.m_menList.OnCommand(ListCmd::New);
    EXPECT_EQ(dialogs.LeftOpen(), 2);
    EXPECT_EQ(boxes.Texts(),
              (QStringList{QStringLiteral("工资表格式1已被其他窗口或其他程序修改或删除，未存盘！"),
                           QStringLiteral("部门02已被其他窗口或其他程序修改或删除，未存盘！")}));
    EXPECT_EQ(reports.Texts(),
              (QStringList{QStringLiteral("工资表格式1已被其他窗口或其他程序修改或删除，未存盘！"),
                           QStringLiteral("未存盘：工资项目 1-03 岗位津贴"),
                           QStringLiteral("部门02已被其他窗口或其他程序修改或删除，未存盘！"),
                           QStringLiteral("未存盘：员工 03 王五（03月）")}));
    EXPECT_EQ(Count(QStringLiteral("Select Count(*) From GzCol Where NA='岗位津贴'")), 0);
    EXPECT_EQ(Count(QStringLiteral("Select Count(*) From GzMen Where NA='王五'")), 0);
}

TEST_F(GzSetupDlgTest, EmployeesAreEnteredAndCopiedBetweenMonths) {
    CGzDwMenDlg dlg(&Db(), Login(), &m_log);
    dlg.show();
    // The latest data: month 03, its lowest department 02 and format 1.
    EXPECT_EQ(dlg.m_comboMonth->currentText(), QStringLiteral("03"));
    EXPECT_EQ(dlg.m_comboFormat->currentText(), QStringLiteral("1 干部"));
    ASSERT_EQ(Rows(dlg.m_menList), (QStringList{"01", "02"}));
    {
        ScriptedDialogs dialogs;
        ScriptedMessageBoxes boxes({IDOK});
        dialogs
            .Then([](QDialog &d) {
                auto &edit = static_cast<CGzMenEditDlg &>(d);
                EXPECT_EQ(edit.m_editCode->text(), QStringLiteral("03"));
                edit.m_editCode->setText(QStringLiteral("0"));
                edit.m_editName->setText(QStringLiteral("王五"));
                d.accept();
                edit.m_editCode->setText(QStringLiteral("7"));
                d.accept();
            })
            .Reject();
        dlg.m_menList.OnCommand(ListCmd::New);
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("代码不能为空或小于1!")});
    }
    EXPECT_EQ(Rows(dlg.m_menList), (QStringList{"01", "02", "07"}));

    // Copied to month 04 they take the department and format chosen there.
    dlg.m_menList.SelectAll();
    dlg.m_menList.OnCommand(ListCmd::Copy);
    {
        ScriptedMessageBoxes boxes({IDOK});
        dlg.m_menList.OnCommand(ListCmd::Paste);
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("不能执行同月同库复制！")});
    }
    dlg.m_comboMonth->setCurrentIndex(3);
    dlg.OnCloseupMonth();
    dlg.m_comboFormat->setCurrentIndex(1);
    dlg.OnCloseupFormat();
    EXPECT_TRUE(Rows(dlg.m_menList).isEmpty());
    ASSERT_TRUE(dlg.m_menList.IsCommandEnabled(ListCmd::Paste));
    dlg.m_menList.OnCommand(ListCmd::Paste);
    EXPECT_EQ(Rows(dlg.m_menList), (QStringList{"01", "02", "07"}));
    EXPECT_EQ(Count(QStringLiteral("Select Count(*) From GzMen Where TT='04' And DW='02' And Fmt='2'")), 3);

    // A delete is logged with the codes that went.
    dlg.m_menList.clearSelection();
    dlg.m_menList.SelectKeys({"02"});
    dlg.m_menList.OnCommand(ListCmd::Delete);
    EXPECT_EQ(Rows(dlg.m_menList), (QStringList{"01", "07"}));
    EXPECT_EQ(m_log.rows, (QList<CRecordedLog::Row>{{601, QStringLiteral("新增03月份员工：07;")},
                                                    {601, QStringLiteral("粘贴员工到04月份：01 02 07 ")},
                                                    {601, QStringLiteral("删除04月份员工：02 ")}}));
}

TEST_F(GzSetupDlgTest, CopyMonthProposesTheNextMonthAndReplacesItAfterAsking) {
    AddEmployee("04", "09", "01", "1", "周九");
    AddValue("04", "09", "01", "1", "01", 500);
    CGzCopyMonthDlg dlg(&Db(), Login());
    dlg.show();
    EXPECT_EQ(dlg.m_comboSource->currentText(), QStringLiteral("04"));
    EXPECT_EQ(dlg.m_comboTarget->currentText(), QStringLiteral("05"));
    dlg.m_comboSource->setCurrentIndex(0); // 03
    dlg.m_comboTarget->setCurrentIndex(3); // 04 has employees: asked first
    {
        ScriptedMessageBoxes boxes({IDNO});
        platform::ScopedActionReports reports;
        QTest::mouseClick(dlg.m_btnCopy, Qt::LeftButton);
        ASSERT_EQ(boxes.Texts().size(), 1);
        EXPECT_TRUE(boxes.Texts()[0].contains(QStringLiteral("目标月份 04 已有工资信息")));
        // Declined, the copy says so in place of the line of the command before.
        EXPECT_EQ(reports.Texts(), QStringList{QStringLiteral("未存盘：从03月复制到04月的工资信息")});
    }
    EXPECT_EQ(Count(QStringLiteral("Select Count(*) From GzMen Where TT='04' And KNO='09'")), 1);
    {
        ScriptedMessageBoxes boxes({IDYES, IDOK});
        QTest::mouseClick(dlg.m_btnCopy, Qt::LeftButton);
        EXPECT_EQ(boxes.Texts().last(), QStringLiteral("复制完毕！"));
    }
    EXPECT_EQ(Count(QStringLiteral("Select Count(*) From GzMen Where TT='04'")), 2);
    EXPECT_EQ(Count(QStringLiteral("Select Count(*) From GzVal Where TT='04'")), 1);
    // Into month 06, which then becomes a month to copy from.
    dlg.m_comboTarget->setCurrentIndex(5);
    {
        ScriptedMessageBoxes boxes({IDOK});
        platform::ScopedActionReports reports;
        QTest::mouseClick(dlg.m_btnCopy, Qt::LeftButton);
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("复制完毕！")});
        // The information box keeps what was copied, once.
        EXPECT_EQ(reports.Texts(), QStringList{QStringLiteral("复制完毕：03月的工资数据已复制到06月")});
    }
    EXPECT_GE(dlg.m_comboSource->findText(QStringLiteral("06")), 0);
    dlg.m_comboTarget->setCurrentIndex(2);
    ScriptedMessageBoxes boxes({IDOK});
    platform::ScopedActionReports reports;
    QTest::mouseClick(dlg.m_btnCopy, Qt::LeftButton);
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("同月数据无需复制！")});
    EXPECT_EQ(reports.Texts(), QStringList{QStringLiteral("同月数据无需复制！")});
}

// Month 04 is empty when the copy looks, so it asks nothing; another copy pays employee 09 in month
// 04 before the copy takes the write lock. The copy writes nothing, asks about month 04 now, and
// replaces it only after 是.
TEST_F(GzSetupDlgTest, CopyMonthAsksAgainWhenTheTargetMonthFilledMeanwhile) {
    CGzCopyMonthDlg dlg(&Db(), Login());
    dlg.show();
    ASSERT_EQ(dlg.m_comboSource->currentText(), QStringLiteral("03"));
    ASSERT_EQ(dlg.m_comboTarget->currentText(), QStringLiteral("04"));
    testsupport::AnotherCopy other(Db().GetName(), [](platform::Database &db) {
        db.Execute(
            QStringLiteral("Insert Into GzMen(TT,KNO,DW,Fmt,NA,BANK) Values('04','09','01','1','周九','')"),
            platform::dbFailOnError);
        db.Execute(QStringLiteral(
                       "Insert Into GzVal(TT,KNO,DW,FMT,COL,My,SY) Values('04','09','01','1','01',500,'')"),
                   platform::dbFailOnError);
    });
    other.WaitOn(Db());
    ScriptedMessageBoxes boxes({IDYES, IDOK});
    QTest::mouseClick(dlg.m_btnCopy, Qt::LeftButton);
    EXPECT_TRUE(other.Committed());
    EXPECT_EQ(boxes.Texts(),
              (QStringList{
                  QStringLiteral(
                      "    目标月份 04 已有工资信息，若坚持复制，\n则系统自动删除这些信息。\n\n坚持复制吗？"),
                  QStringLiteral("复制完毕！")}));
    EXPECT_EQ(Count(QStringLiteral("Select Count(*) From GzMen Where TT='04' And KNO='09'")), 0);
    EXPECT_EQ(Count(QStringLiteral("Select Count(*) From GzMen Where TT='04'")), 2);
}

TEST_F(GzSetupDlgTest, CodeLengthPadsEveryCodeOrIsRefused) {
    {
        CGzCodeLenDlg dlg(&Db(), Login());
        dlg.show();
        EXPECT_EQ(dlg.m_comboLength->currentText(), QStringLiteral("2"));
        dlg.m_comboLength->setCurrentIndex(3);
        dlg.accept();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    EXPECT_EQ(Count(QStringLiteral("Select Count(*) From GzMen Where KNO In ('0001','0002')")), 2);
    EXPECT_EQ(Count(QStringLiteral("Select Count(*) From GzVal Where KNO='0001'")), 2);
    AddEmployee("05", "12345", "01", "1", "郑一");
    CGzCodeLenDlg dlg(&Db(), Login());
    dlg.show();
    EXPECT_EQ(dlg.m_comboLength->currentText(), QStringLiteral("4"));
    dlg.m_comboLength->setCurrentIndex(2);
    ScriptedMessageBoxes boxes({IDOK});
    dlg.accept();
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("员工代码不能少于5位！")});
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(Count(QStringLiteral("Select Count(*) From GzMen Where KNO='0001'")), 1);
}

TEST_F(GzSetupDlgTest, MenuCommandsFollowTheirRightsWhileNoDocumentIsOpen) {
    // The administrator 101 holds no payroll right here: no operator passes without the right.
    File().AddOperator(QStringLiteral("103"), QStringLiteral("出纳"), {QStringLiteral("0601")});
    File().AddOperator(
        QStringLiteral("104"), QStringLiteral("会计"),
        {QStringLiteral("0601"), QStringLiteral("0602"), QStringLiteral("0603"), QStringLiteral("0607")});
    const QString path = Db().GetName();
    Db().Close();
    testsupport::StubMainFrame frame{{1024, 768}, 5, 4}; // outlives the application that points to it
    CTqhsWinApp app;
    app.SetMainFrame(&frame);
    InstallPayrollCommands(app);
    const int commands[] = {ID_GZ_FORMATS_ITEMS, ID_GZ_DEPARTMENTS_EMPLOYEES, ID_GZ_CODE_LENGTH,
                            ID_GZ_COPY_MONTH};
    const struct {
        const char *opno;
        bool document;
        bool enabled[4];
    } cases[] = {{"104", false, {true, true, true, true}},
                 {"103", false, {true, false, false, false}},
                 {"101", false, {false, false, false, false}},
                 {"104", true, {false, false, false, false}}};
    for (const auto &c : cases) {
        ASSERT_TRUE(app.GetLoginSession().Open(path, QLatin1String(c.opno), false, QStringLiteral("hsd")));
        app.GetLoginSession().LoadRights();
        frame.m_bDocument = c.document;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(app.QueryCommandState(commands[i]).IsEnabled(), c.enabled[i])
                << c.opno << " " << commands[i];
        app.GetLoginSession().CloseDatabase();
    }
    ASSERT_TRUE(app.GetLoginSession().Open(path, QStringLiteral("103"), false, QStringLiteral("hsd")));
    app.GetLoginSession().LoadRights();
    frame.m_bDocument = false;
    {
        ScriptedDialogs dialogs;
        dialogs.Reject();
        app.ExecuteCommand(ID_GZ_FORMATS_ITEMS);
        app.ExecuteCommand(ID_GZ_COPY_MONTH); // without the right nothing opens
        ASSERT_EQ(dialogs.Runs().size(), 1);
        EXPECT_EQ(dialogs.Runs()[0].title, QStringLiteral("工资表格式和工资项目"));
    }
    app.GetLoginSession().CloseDatabase();
    app.SetMainFrame(nullptr);
}

} // namespace

namespace {

// With departments 01 to 99 all in use the new-department dialog offers no code and says that
// none is left; with a gap after 99 it offers the free code.
TEST_F(GzSetupDlgTest, ANewDepartmentIsOfferedAFreeCodeOrNone) {
    for (int code = 3; code <= 99; ++code)
        if (code != 42)
            AddDepartment(QStringLiteral("%1").arg(code, 2, 10, QLatin1Char('0')).toLatin1().constData(),
                          "部");
    struct Case {
        bool fillGap;
        QString offered;
        QStringList messages;
    } cases[] = {
        {false, QStringLiteral("42"), {}},
        {true, QString(), {QStringLiteral("部门代码01～99都已使用，没有可用的部门代码！")}},
    };
    for (const Case &c : cases) {
        if (c.fillGap)
            AddDepartment("42", "部");
        ScriptedMessageBoxes boxes(QList<int>(c.messages.size(), IDOK));
        CGzDwRecord record;
        CGzDwEditDlg dlg(&Db(), Login(), record, true);
        dlg.show();
        EXPECT_EQ(dlg.m_editCode->text(), c.offered);
        EXPECT_EQ(boxes.Texts(), c.messages);
        // Nothing offered is nothing written: OK stays refused.
        if (c.offered.isEmpty()) {
            ScriptedMessageBoxes refusal({IDOK});
            dlg.m_editName->setText(QStringLiteral("新部门"));
            EXPECT_FALSE(dlg.CommitData());
            EXPECT_EQ(Count(QStringLiteral("Select Count(*) From GzDw")), 99);
        }
    }
}

} // namespace

namespace {

QString SelectedCodes(const CTqListCtrl &list) {
    QList<int> rows;
    list.GetSelectedIndices(rows);
    QStringList codes;
    for (const int row : rows)
        codes << list.GetItemText(row, 0);
    return codes.join(u',');
}

// The payroll lists hear every write's outcome on their rows (a save another copy beat, here or in
// another window) and show what is stored: a row another copy added appears; the selected row
// stays selected while stored under the same code and name, and is left unselected once renamed.
TEST_F(GzSetupDlgTest, ThePayrollListsShowWhatIsStoredAfterAnOutcome) {
    CGzFmtColDlg formats(&Db(), Login(), &m_log);
    formats.show();
    CGzDwMenDlg employees(&Db(), Login(), &m_log);
    employees.show();
    struct Case {
        const char *name;
        CTqListCtrl *list;
        const platform::RowKind *rows;
        std::function<void()> add, renameSecond;
        QStringList after;
    };
    const QList<Case> cases = {
        {"工资项目",
         &formats.m_colList,
         &GzItemRows(),
         [this] { AddItem("1", "03", "津贴"); },
         [this] {
             Db().Execute("Update GzCol Set NA='扣除' Where FMT='1' And KNO='02'", platform::dbFailOnError);
         },
         {"01", "02", "03"}},
        {"工资表格式",
         &formats.m_fmtList,
         &GzFormatRows(),
         [this] { AddFormat("3", "临时工"); },
         [this] { Db().Execute("Update GzFmt Set NA='工人甲' Where KNO='2'", platform::dbFailOnError); },
         {"1", "2", "3"}},
        {"工资部门",
         &employees.m_dwList,
         &GzDepartmentRows(),
         [this] { AddDepartment("03", "仓库"); },
         [this] { Db().Execute("Update GzDw Set NA='一车间' Where KNO='02'", platform::dbFailOnError); },
         {"01", "02", "03"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTest::mouseClick(c.list->viewport(), Qt::LeftButton, {},
                          c.list->visualItemRect(c.list->topLevelItem(1)).center());
        const QString second = c.list->GetItemText(1, 0);
        ASSERT_EQ(SelectedCodes(*c.list), second);
        c.add();
        platform::ReportWriteOutcome({c.rows, {}, QString()});
        EXPECT_EQ(Rows(*c.list), c.after);
        EXPECT_EQ(SelectedCodes(*c.list), second);
        c.renameSecond();
        platform::ReportWriteOutcome({c.rows, {second}, QString()});
        EXPECT_EQ(SelectedCodes(*c.list), "");
    }
}

// An outcome naming rows reads those rows alone: every other row keeps its item, a row deleted
// goes, a row renamed shows its new name and a row added stands where its code places it.
TEST_F(GzSetupDlgTest, AnOutcomeNamingRowsReadsThoseRowsAlone) {
    CGzFmtColDlg formats(&Db(), Login(), &m_log);
    formats.show();
    CGzDwMenDlg employees(&Db(), Login(), &m_log);
    employees.show();
    const auto run = [this](const char *sql) {
        Db().Execute(QString::fromUtf8(sql), platform::dbFailOnError);
    };
    struct Case {
        const char *name;
        CTqListCtrl *list;
        const platform::RowKind *rows;
        std::function<void()> grow;   // adds the fourth and fifth codes to the first two
        std::function<void()> change; // renames the second, deletes the fourth, adds the third
        QStringList codes;            // the five codes in the list's order
    };
    const QList<Case> cases = {
        {"工资表格式",
         &formats.m_fmtList,
         &GzFormatRows(),
         [this] {
             AddFormat("4", "临时工");
             AddFormat("5", "退休");
         },
         [&] {
             run("Update GzFmt Set NA='工人甲' Where KNO='2'");
             run("Delete From GzFmt Where KNO='4'");
             AddFormat("3", "学徒");
         },
         {"1", "2", "3", "4", "5"}},
        {"工资项目",
         &formats.m_colList,
         &GzItemRows(),
         [this] {
             AddItem("1", "04", "津贴");
             AddItem("1", "05", "奖金");
         },
         [&] {
             run("Update GzCol Set NA='扣除' Where FMT='1' And KNO='02'");
             run("Delete From GzCol Where FMT='1' And KNO='04'");
             AddItem("1", "03", "补贴");
         },
         {"01", "02", "03", "04", "05"}},
        {"职工",
         &employees.m_menList,
         &GzEmployeeRows(),
         [this] {
             AddEmployee("03", "04", "02", "1", "王五");
             AddEmployee("03", "05", "02", "1", "赵六");
         },
         [&] {
             run("Update GzMen Set NA='李思' Where TT='03' And KNO='02'");
             run("Delete From GzMen Where TT='03' And KNO='04'");
             AddEmployee("03", "03", "02", "1", "钱七");
         },
         {"01", "02", "03", "04", "05"}},
        {"工资部门",
         &employees.m_dwList,
         &GzDepartmentRows(),
         [this] {
             AddDepartment("04", "仓库");
             AddDepartment("05", "食堂");
         },
         [&] {
             run("Update GzDw Set NA='一车间' Where KNO='02'");
             run("Delete From GzDw Where KNO='04'");
             AddDepartment("03", "门卫");
         },
         {"01", "02", "03", "04", "05"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.grow();
        platform::ReportWriteOutcome({c.rows, {}, QString()});
        ASSERT_EQ(Rows(*c.list), (QStringList{c.codes[0], c.codes[1], c.codes[3], c.codes[4]}));
        QTreeWidgetItem *first = c.list->topLevelItem(0), *last = c.list->topLevelItem(3);
        const QString oldName = c.list->GetItemText(1, 1);
        c.change();
        platform::ReportWriteOutcome({c.rows, {c.codes[1], c.codes[2], c.codes[3]}, QString()});
        EXPECT_EQ(Rows(*c.list), (QStringList{c.codes[0], c.codes[1], c.codes[2], c.codes[4]}));
        EXPECT_EQ(c.list->topLevelItem(0), first);
        EXPECT_EQ(c.list->topLevelItem(3), last);
        EXPECT_NE(c.list->GetItemText(1, 1), oldName);
    }
}

} // namespace
