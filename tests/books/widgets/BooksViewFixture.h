// The running program with the accounting module's commands and the account books installed on a
// year file holding a small chart of accounts and posted vouchers added by each test suite.
#pragma once

#include "accounting/VoucherRecord.h"
#include "accounting/widgets/AccountingCommands.h"
#include "forms/FormDataType.h"
#include "forms/widgets/FormChildFrm.h"
#include "forms/widgets/FormWindows.h"
#include "forms/widgets/TqTemplateList.h"
#include "frame/widgets/TqTemplateBox.h"
#include "program/AccountBooks.h"
#include "tests/frame/widgets/MainFrameFixture.h"

#include <QStringList>
#include <QTest>
#include <initializer_list>
#include <utility>

class BooksViewFixture : public MainFrameFixture {
protected:
    void SetUp() override {
        MainFrameFixture::SetUp();
        m_installWidgets = InstallFormWidgets;
    }
    // Closes the program answering no to every question, then undoes the suite's and the form
    // windows' installed hooks.
    void TearDown() override {
        {
            platform::ScriptedMessageBoxes boxes({platform::IDNO, platform::IDNO, platform::IDNO});
            MainFrameFixture::TearDown();
        }
        ResetHooks();
    }
    virtual void ResetHooks() {}

    void StartBooks(const QString &opno) {
        StartApp(opno);
        InstallAccountingCommands(*m_app);
        InstallAccountBooks(*m_app);
    }
    platform::Database &YearDb() { return m_app->GetLoginSession().m_database; }
    void Exec(const QString &sql) { YearDb().Execute(sql, platform::dbFailOnError); }
    // The voucher class A, cash, the bank with two sub-accounts and income; the subjects in
    // multiColumn keep their books in several columns.
    void AddSubjects(const QStringList &multiColumn = {}) {
        Exec("Insert Into CERCLS(CNO,NA) Values('A','记账')");
        for (const auto &[code, name] : {std::pair{"1001", "现金"},
                                         {"1002", "银行存款"},
                                         {"1002-1", "工行"},
                                         {"1002-2", "农行"},
                                         {"5001", "收入"}}) {
            const QString kno = QString::fromUtf8(code);
            Exec(QStringLiteral("Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                                "Values('%1','%2',%3,'0','0','','%4',0,0,'','','')")
                     .arg(kno, QString::fromUtf8(name), QString::number(kno.count('-') + 1),
                          multiColumn.contains(kno) ? QStringLiteral("1") : QStringLiteral("0")));
        }
    }
    // The view of the active window, when it is one.
    template <class View> View *ActiveView() {
        QApplication::processEvents();
        auto *child = qobject_cast<CFormChildFrm *>(Frame().MDIGetActive());
        return child ? qobject_cast<View *>(child->GetActiveView()) : nullptr;
    }
    // Opens the template box's row of the form with Ctrl+O.
    void OpenFromTemplateBox(const QString &name) {
        auto *list = qobject_cast<CTqTemplateList *>(Frame().TemplateBox()->ModuleWindow(0));
        ASSERT_NE(list, nullptr);
        QTreeWidgetItem *item = nullptr;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == name)
                item = list->topLevelItem(i);
        ASSERT_NE(item, nullptr) << name.toStdString();
        const QRect rect = list->visualItemRect(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(60, rect.center().y()));
        QTest::keyClick(list, Qt::Key_O, Qt::ControlModifier);
    }
    // A voucher of operator 103; each line's summary names its subject.
    void Voucher(const QString &tt, const QString &cer, const QString &date,
                 std::initializer_list<std::pair<const char *, double>> lines) {
        CVoucherRecord rec;
        rec.T = date;
        rec.TT = tt;
        rec.CER = cer;
        rec.OPP = QStringLiteral("103");
        CVoucherLineArray array;
        for (const auto &[code, amount] : lines) {
            CVoucherLineRecord line;
            line.MRY = QStringLiteral("摘要") + QString::fromUtf8(code);
            line.KNO = QString::fromUtf8(code);
            line.F = amount >= 0 ? 1 : -1;
            line.MY = Amount::FromDouble(amount >= 0 ? amount : -amount);
            array << line;
        }
        ASSERT_TRUE(CVoucherRecord::InsertVoucher(rec, array, YearDb(), false));
    }
};
