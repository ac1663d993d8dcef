// The fixed-asset card form in the running program: the cards of the group in the list, a card
// shown, edited, checked and stored, stored under a new code, a figure that is no number refused,
// the question before leaving a changed card, deletion, two windows that never overwrite each
// other's cards, the card printed with its values, and a reader without the right to change cards.
#include "assets/widgets/AstCardFrmView.h"
#include "app/AppContext.h"
#include "app/DataAccess.h"
#include "assets/widgets/AstCardListView.h"
#include "forms/FormDataType.h"
#include "forms/widgets/FormChildFrm.h"
#include "forms/widgets/FormView.h"
#include "forms/widgets/FormWindows.h"
#include "frame/widgets/OutBox.h"
#include "platform/message/ActionReport.h"
#include "platform/print/FakePrinter.h"
#include "platform/print/PrinterSelection.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/ModalDialog.h"
#include "platform/shell/StatusBar.h"
#include "tests/frame/widgets/MainFrameFixture.h"
#include "tests/support/RecordedLog.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/ListFindDlg.h"
#include "ui/widgets/ListServices.h"
#include "ui/widgets/PhraseComboBox.h"
#include "ui/widgets/WidgetServices.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace platform;

namespace {

class AstCardFrmViewTest : public MainFrameFixture {
protected:
    void SetUp() override {
        MainFrameFixture::SetUp();
        m_installWidgets = [](CFrameworkApp &app) {
            InstallFormWidgets(app);
            InstallAssetWidgets(app);
            app.GetWindowServices().SetHook<CAstCardDoc::GroupPicker>(
                [](platform::Database &, QString &code) {
                    code = QStringLiteral("1501");
                    return true;
                });
        };
        m_fake->SetPapers({{DMPAPER_A4, "A4", 2100, 2970}});
    }
    void TearDown() override {
        uiw::SetMenuHandler({});
        {
            platform::ScriptedMessageBoxes no({platform::IDNO, platform::IDNO});
            MainFrameFixture::TearDown();
        }
        ApplicationPrinter().Clear();
        RegisterFormView(CAstCardDoc::kFlag, nullptr);
    }
    platform::Database &YearDb() { return m_app->GetLoginSession().m_database; }
    void Exec(const QString &sql) { YearDb().Execute(sql, platform::dbFailOnError); }
    // Starts the program for opno on a chart with two cards, and opens the card form.
    CAstCardFrmView *Open(const QString &opno) {
        File().AddOperator(QStringLiteral("107"), QStringLiteral("查询"), {QStringLiteral("0129")});
        File().AddOperator(QStringLiteral("108"), QStringLiteral("资产管理"),
                           {QStringLiteral("0129"), QStringLiteral("0130")});
        StartApp(opno);
        for (const auto &[code, name] : {std::pair{"1501", "固定资产"},
                                         {"1501-1", "房屋"},
                                         {"1501-2", "设备"},
                                         {"1501-3", "车辆"},
                                         {"1502", "累计折旧"},
                                         {"1502-1", "房屋折旧"},
                                         {"5001", "管理费用"}})
            YearDb().Execute(QStringLiteral("Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                                            "Values(?,?,?,'0','0','','0',0,0,'','','')"),
                             {QString::fromUtf8(code), QString::fromUtf8(name), code[4] ? 2 : 1},
                             platform::dbFailOnError);
        Exec("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
             "Values('20260101','',0,'期初余额','1501-1',1,12000,0,'4','01','101','0','0')");
        for (const char *code : {"1501-1", "1501-2"}) {
            CAssetCardRecord c;
            c.KNO = code;
            c.method = 2;
            c.uy = CardMeasure::FromDouble(5);
            c.zt = CardMeasure::FromDouble(1);
            c.nu = CardMeasure::FromDouble(1);
            c.dw = "台";
            c.BT = "202512";
            c.MO = "1502-1";
            c.ZO = "5001";
            c.mmy = Amount::FromDouble(11500);
            c.Insert(YearDb());
        }
        auto *type = dynamic_cast<CFormDataType *>(FindDataTypeByTab(*m_app, 1));
        if (!type || !type->OpenFormWithParameters(CAstCardDoc::kFlag, 0, {}))
            return nullptr;
        QApplication::processEvents();
        auto *child = qobject_cast<CFormChildFrm *>(Frame().MDIGetActive());
        return child ? qobject_cast<CAstCardFrmView *>(child->GetActiveView()) : nullptr;
    }
    void Select(CAstCardFrmView *view, int row) {
        view->m_list->setCurrentItem(view->m_list->topLevelItem(row));
    }
    // A right click at x on a row of the card list, as its viewport receives it.
    static void RightClickRow(CAstCardFrmView *view, int x, int row) {
        const QPoint pos(x, view->m_list->visualItemRect(view->m_list->topLevelItem(row)).center().y());
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, view->m_list->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(view->m_list->viewport(), &event);
    }
    // The menu's commands and whether each is enabled, as a right click shows them; choose
    // picks the command run (0 none).
    void ScriptMenu(QList<QPair<int, bool>> &shown, int choose) {
        uiw::SetMenuHandler([&shown, choose](QMenu *menu, const QPoint &) {
            shown.clear();
            for (QAction *action : menu->actions())
                if (!action->isSeparator())
                    shown << qMakePair(action->data().toInt(), action->isEnabled());
            return choose;
        });
    }
    int Count(const char *table) {
        return QueryIntValue(YearDb(),
                             QStringLiteral("Select Count(*) From %1").arg(QString::fromLatin1(table)));
    }
    QString Stored(const QString &column, const QString &code) {
        return QueryStringValue(YearDb(), QStringLiteral("Select %1 From AST Where KNO=?").arg(column),
                                {code});
    }

    std::shared_ptr<platform::FakePrinter> m_fake =
        std::make_shared<platform::FakePrinter>(QStringLiteral("柜台打印机"), 300);
    platform::ScopedPrinters m_printers{{m_fake}};
};

TEST_F(AstCardFrmViewTest, ACardIsShownCheckedStoredAndStoredUnderANewCode) {
    CAstCardFrmView *view = Open("108");
    ASSERT_NE(view, nullptr);
    CAstCardDoc *doc = view->Doc();
    CRecordedLog log;
    doc->m_pLog = &log;
    ASSERT_EQ(view->m_list->topLevelItemCount(), 2);
    EXPECT_EQ(view->m_list->topLevelItem(1)->text(1), QStringLiteral("设备"));
    EXPECT_EQ(view->m_editGroupName->text(), QStringLiteral("固定资产"));
    Select(view, 0);
    EXPECT_EQ(view->m_editCode->text(), QStringLiteral("1501-1"));
    EXPECT_EQ(view->m_comboMethod->currentText(), QStringLiteral("年数总和法"));
    EXPECT_FALSE(view->m_comboWorkUnit->isEnabled());
    EXPECT_EQ(doc->m_card.m_cells[3].m_strText, QStringLiteral("固定资产/房屋"));
    EXPECT_EQ(doc->m_card.m_cells[11].m_strText, QStringLiteral("12,000.00"));

    // A month of purchase that is no month is refused, the focus on it, nothing stored.
    view->m_editBT->setText("202513");
    view->m_editLife->setText("8");
    {
        platform::ScriptedMessageBoxes boxes;
        Frame().ExecuteCommand(ID_FILE_SAVE);
        EXPECT_EQ(boxes.Texts(), QStringList{"未录入有效的固定资产购建年月！"});
    }
    EXPECT_EQ(Stored("uy", "1501-1"), QStringLiteral("5"));
    view->m_editBT->setText("202511");
    EXPECT_TRUE(Frame().ExecuteCommand(ID_FILE_SAVE));
    EXPECT_EQ(Stored("uy", "1501-1"), QStringLiteral("8"));
    // The save names the card it stored, last in the information box.
    QListWidget *info = Frame().OutBox()->GetInfoList();
    ASSERT_GT(info->count(), 0);
    EXPECT_TRUE(
        info->item(info->count() - 1)->text().startsWith(QStringLiteral("已存盘：固定资产卡片 1501-1")))
        << info->item(info->count() - 1)->text().toStdString();
    EXPECT_EQ(Stored("BT", "1501-1"), QStringLiteral("202511"));

    // Typed under a new code the card is stored again; the old one stays and the list shows both.
    view->m_editCode->setText("");
    QTest::keyClicks(view->m_editCode, "1501-3");
    EXPECT_EQ(doc->m_card.m_cells[3].m_strText, QStringLiteral("固定资产/车辆"));
    EXPECT_EQ(doc->m_card.m_cells[11].m_strText.trimmed(), QString()); // no posted value yet
    EXPECT_TRUE(Frame().ExecuteCommand(ID_FILE_SAVE));
    EXPECT_EQ(Stored("uy", "1501-3"), QStringLiteral("8"));
    EXPECT_EQ(Stored("uy", "1501-1"), QStringLiteral("8"));
    ASSERT_EQ(view->m_list->topLevelItemCount(), 3);
    EXPECT_EQ(view->m_list->currentItem()->text(0), QStringLiteral("1501-3"));
    // Each save, not the refused one, is a row of the operation log naming the card.
    ASSERT_EQ(log.rows.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(log.rows[i].nOpId, 112);
        EXPECT_TRUE(log.rows[i].note.startsWith(QStringLiteral("存盘：固定资产卡片 ") +
                                                QString::fromLatin1(i ? "1501-3" : "1501-1")))
            << log.rows[i].note.toStdString();
    }
    doc->m_pLog = nullptr;

    // The card printed with its values; method 2 under its printed name.
    ApplicationPrinter().SetPrinter(m_fake);
    EXPECT_TRUE(view->ExecuteCommand(ID_FILE_PRINT_DIRECT));
    ASSERT_EQ(m_fake->Documents().size(), 1);
    const QStringList texts = m_fake->Documents().first().pages[0].Texts();
    for (const char *text : {"固定资产卡片", "1501-3", "年数和法", "11,500.00", "202511", "8", "1502-1"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text << ' ' << texts.join('|').toStdString();
    // On screen the controls stand over the value cells again.
    EXPECT_TRUE(doc->m_card.m_cells[1].m_strText.isEmpty());
}

// A figure that is no number, a lone "-" or "." as the edits let them through, or an amount the
// file would not keep to the cent, is named and the save refused, the focus on it, nothing stored;
// a quantity, life or period takes 14 integer digits, not a 15th, and one the file keeps less
// exactly than typed is shown as stored and saved again without a refusal.
TEST_F(AstCardFrmViewTest, AFigureThatIsNoNumberOrTooLargeIsRefusedNotStored) {
    CAstCardFrmView *view = Open("108");
    ASSERT_NE(view, nullptr);
    Select(view, 0);
    const auto retype = [](CFilterEdit *edit, const QString &text) {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    };
    const auto stored = [this] {
        QStringList figures;
        for (const char *column : {"nu", "mmy", "Amy", "zy", "uy", "zt"})
            figures << Stored(QString::fromLatin1(column), QStringLiteral("1501-1"));
        return figures.join(u'|');
    };
    const QString before = stored();
    EXPECT_EQ(before, QStringLiteral("1|11500|0|0|5|1"));
    struct Case {
        CFilterEdit *CAstCardFrmView::*edit;
        const char *typed, *message;
    } cases[] = {
        {&CAstCardFrmView::m_editQuantity, "-", "数量“-”不是数字！"},
        {&CAstCardFrmView::m_editPrice, ".", "买价“.”不是数字！"},
        {&CAstCardFrmView::m_editResidual, "-.", "残值“-.”不是数字！"},
        {&CAstCardFrmView::m_editLife, ".", "使用年限或总工作量“.”不是数字！"},
        {&CAstCardFrmView::m_editPeriod, "-", "折旧计提期或当期工作量“-”不是数字！"},
        {&CAstCardFrmView::m_editPrice, "10000000000000",
         "买价10,000,000,000,000.00超出了能精确保存的范围（须小于10万亿元），不能存盘！"},
        // Fourteen integer digits, which the file would keep as 10^14 and the card not show again.
        {&CAstCardFrmView::m_editLife, "99999999999999.995",
         "使用年限或总工作量99,999,999,999,999.995存入年度文件后为100000000000000，"
         "超出了卡片能显示的范围（整数部分最多14位），不能存盘！"},
    };
    QListWidget *info = Frame().OutBox()->GetInfoList();
    for (const Case &c : cases) {
        CFilterEdit *edit = view->*c.edit;
        const QString was = edit->text();
        retype(edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.typed));
        view->m_editCode->setFocus();
        platform::ScriptedMessageBoxes boxes;
        Frame().ExecuteCommand(ID_FILE_SAVE);
        EXPECT_EQ(boxes.Texts(), QStringList(QString::fromUtf8(c.message)));
        EXPECT_EQ(view->window()->focusWidget(), edit) << c.typed;
        EXPECT_EQ(stored(), before) << c.typed;
        // The refusal is kept in the information box, not only in the status bar.
        ASSERT_GT(info->count(), 0);
        EXPECT_EQ(info->item(info->count() - 1)->text(), QStringLiteral("未存盘：固定资产卡片 1501-1"))
            << c.typed;
        EXPECT_EQ(Frame().GetStatusBar()->PaneText(0), QStringLiteral("未存盘：固定资产卡片 1501-1"));
        retype(edit, was);
    }
    // Fifteen digits of each: the last one is not taken, and the fourteen are stored as typed.
    for (CFilterEdit *edit : {view->m_editQuantity, view->m_editLife, view->m_editPeriod}) {
        retype(edit, QStringLiteral("123456789012345"));
        EXPECT_EQ(edit->text(), QStringLiteral("12345678901234"));
    }
    EXPECT_TRUE(Frame().ExecuteCommand(ID_FILE_SAVE));
    for (const char *column : {"nu", "uy", "zt"})
        EXPECT_EQ(Stored(QString::fromLatin1(column), QStringLiteral("1501-1")),
                  QStringLiteral("12345678901234"))
            << column;
    EXPECT_EQ(view->m_editLife->text(), QStringLiteral("12345678901234"));
    // Ten integer digits and six decimals of a life: the double column keeps them to about two
    // millionths. The window shows what the file holds, saves the card again and leaves it
    // without a question.
    retype(view->m_editLife, QStringLiteral("9876543210.654321"));
    EXPECT_TRUE(Frame().ExecuteCommand(ID_FILE_SAVE));
    EXPECT_EQ(view->m_editLife->text(), QStringLiteral("9876543210.654322"));
    retype(view->m_editPeriod, QStringLiteral("2"));
    platform::ScriptedMessageBoxes boxes;
    EXPECT_TRUE(Frame().ExecuteCommand(ID_FILE_SAVE));
    EXPECT_EQ(Stored("zt", "1501-1"), QStringLiteral("2"));
    Select(view, 1);
    EXPECT_EQ(view->m_editCode->text(), QStringLiteral("1501-2"));
    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join(u'|').toStdString();
}

// A stored figure more than its edit takes (put there by another program): the card names it when
// shown, never shows the figure of the card before in its place, and stores nothing over it while
// it is left so; a figure typed in its place is stored.
TEST_F(AstCardFrmViewTest, AStoredFigureTheCardCannotShowIsNamedAndNotStoredOver) {
    CAstCardFrmView *view = Open("108");
    ASSERT_NE(view, nullptr);
    const QString unshown = QStringLiteral("超出了卡片能显示的范围（整数部分最多14位），卡片上显示为0。"
                                           "在该栏录入一个卡片能显示的、不为0的数字后，卡片才能存盘！");
    const struct {
        const char *column;
        CFilterEdit *CAstCardFrmView::*edit;
        const char *stored, *message, *typed;
    } cases[] = {
        {"mmy", &CAstCardFrmView::m_editPrice, "100000000000000", "固定资产卡片1501-2的买价100000000000000",
         "12000"},
        {"uy", &CAstCardFrmView::m_editLife, "1000000000000000",
         "固定资产卡片1501-2的使用年限或总工作量1000000000000000", "7"},
    };
    for (const auto &c : cases) {
        const QString column = QString::fromLatin1(c.column);
        const QString message = QString::fromUtf8(c.message) + unshown;
        Exec(QStringLiteral("Update AST Set uy=5,mmy=11500,bz=''"));
        Exec(QStringLiteral("Update AST Set %1=%2 Where KNO='1501-2'")
                 .arg(column, QString::fromLatin1(c.stored)));
        Select(view, 0);
        EXPECT_EQ(Stored(column, QStringLiteral("1501-1")), (view->*c.edit)->text().remove(".00"))
            << c.column;
        platform::ScriptedMessageBoxes boxes;
        Select(view, 1);
        EXPECT_EQ(boxes.Texts(), QStringList(message));
        EXPECT_EQ(view->m_editCode->text(), QStringLiteral("1501-2"));
        EXPECT_TRUE(Amount::FromText((view->*c.edit)->text()).IsZero())
            << (view->*c.edit)->text().toStdString();
        QTest::keyClicks(view->m_editRemark, "new");
        Frame().ExecuteCommand(ID_FILE_SAVE);
        EXPECT_EQ(boxes.Texts(), QStringList(message) << message);
        EXPECT_EQ(view->window()->focusWidget(), view->*c.edit);
        EXPECT_EQ(
            QueryDoubleValue(YearDb(), QStringLiteral("Select %1 From AST Where KNO='1501-2'").arg(column)),
            QString::fromLatin1(c.stored).toDouble());
        EXPECT_TRUE(Stored("bz", QStringLiteral("1501-2")).trimmed().isEmpty());
        // Typed over, the figure and the rest of the card are stored.
        (view->*c.edit)->selectAll();
        QTest::keyClicks(view->*c.edit, QString::fromLatin1(c.typed));
        EXPECT_TRUE(Frame().ExecuteCommand(ID_FILE_SAVE));
        EXPECT_EQ(boxes.Texts().size(), 2);
        EXPECT_EQ(Stored(column, QStringLiteral("1501-2")), QString::fromLatin1(c.typed));
        EXPECT_EQ(Stored("bz", QStringLiteral("1501-2")).trimmed(), QStringLiteral("new"));
        view->m_editRemark->clear();
        Frame().ExecuteCommand(ID_FILE_SAVE);
    }
}

TEST_F(AstCardFrmViewTest, LeavingAChangedCardAsksAndDeletingSelectsTheNextRow) {
    CAstCardFrmView *view = Open("108");
    ASSERT_NE(view, nullptr);
    Select(view, 0);
    view->m_editLife->setText("9");
    {
        // Cancel stays on the changed card.
        platform::ScriptedMessageBoxes boxes({platform::IDCANCEL});
        Select(view, 1);
        EXPECT_EQ(boxes.Texts(), QStringList{"固定资产卡片 1501-1 已修改，保存吗？"});
        EXPECT_EQ(view->m_editCode->text(), QStringLiteral("1501-1"));
        EXPECT_EQ(view->m_editLife->text(), QStringLiteral("9"));
    }
    {
        // Yes stores it and moves on.
        platform::ScriptedMessageBoxes boxes({platform::IDYES});
        Select(view, 1);
        EXPECT_EQ(view->m_editCode->text(), QStringLiteral("1501-2"));
    }
    EXPECT_EQ(Stored("uy", "1501-1"), QStringLiteral("9"));
    {
        // Typed under a new code and stored on leaving: the list gains the new card and the
        // card chosen is shown with its row selected.
        view->m_editCode->setText("1501-3");
        platform::ScriptedMessageBoxes boxes({platform::IDYES});
        Select(view, 0);
        EXPECT_EQ(Stored("uy", "1501-3"), QStringLiteral("5"));
        EXPECT_EQ(view->m_list->topLevelItemCount(), 3);
        EXPECT_EQ(view->m_editCode->text(), QStringLiteral("1501-1"));
        ASSERT_EQ(view->m_list->selectedItems().size(), 1);
        EXPECT_EQ(view->m_list->selectedItems().first()->text(0), QStringLiteral("1501-1"));
        Exec("Delete From AST Where KNO='1501-3'");
        view->Doc()->FillList();
        view->FillListRows("1501-1");
    }
    Select(view, 1);

    platform::ScriptedMessageBoxes boxes({platform::IDYES});
    view->m_list->setFocus();
    QTest::keyClick(view->m_list, Qt::Key_Delete);
    EXPECT_EQ(boxes.Texts(), QStringList{"真的要删除被选择固定资产卡片吗？"});
    EXPECT_TRUE(Stored("KNO", "1501-2").isEmpty());
    ASSERT_EQ(view->m_list->topLevelItemCount(), 1);
    EXPECT_EQ(view->m_editCode->text(), QStringLiteral("1501-1"));

    // The workload method takes a workload unit, which the other methods clear and disable.
    view->m_comboMethod->setCurrentIndex(kWorkload);
    emit view->m_comboMethod->activated(kWorkload);
    EXPECT_TRUE(view->m_comboWorkUnit->isEnabled());
    {
        platform::ScriptedMessageBoxes refused;
        Frame().ExecuteCommand(ID_FILE_SAVE);
        EXPECT_EQ(refused.Texts(), QStringList{"未给出固定资产工作量的计量单位！"});
        QWidget *focus = view->window()->focusWidget();
        EXPECT_TRUE(focus == view->m_comboWorkUnit || view->m_comboWorkUnit->isAncestorOf(focus));
    }
    view->m_comboWorkUnit->setEditText("小时");
    view->m_comboMethod->setCurrentIndex(kStraightLine);
    emit view->m_comboMethod->activated(kStraightLine);
    EXPECT_FALSE(view->m_comboWorkUnit->isEnabled());
    EXPECT_TRUE(view->m_comboWorkUnit->currentText().isEmpty());
}

// Two card windows on one year file. A card typed under the code of another card is refused
// instead of overwriting it; a card another window stored since this one loaded it is not
// written over; in both the window keeps what was typed.
TEST_F(AstCardFrmViewTest, ASaveNeverOverwritesACardTheWindowDidNotLoad) {
    CAstCardFrmView *first = Open("108");
    ASSERT_NE(first, nullptr);
    auto *type = dynamic_cast<CFormDataType *>(FindDataTypeByTab(*m_app, 1));
    ASSERT_TRUE(type && type->OpenFormWithParameters(CAstCardDoc::kFlag, 0, {}));
    QApplication::processEvents();
    auto *child = qobject_cast<CFormChildFrm *>(Frame().MDIGetActive());
    ASSERT_NE(child, nullptr);
    auto *second = qobject_cast<CAstCardFrmView *>(child->GetActiveView());
    ASSERT_TRUE(second && second != first);
    const auto activate = [this](CAstCardFrmView *view) {
        Frame().MdiArea()->setActiveSubWindow(
            qobject_cast<QMdiSubWindow *>(view->GetParentFrame()->parentWidget()));
        QApplication::processEvents();
    };
    Exec("Update AST Set cfdd='二号仓库',BT='202303',mmy=50000 Where KNO='1501-2'");
    activate(first);
    Select(first, 0);
    Select(second, 0);

    // 1501-1's card typed under 1501-2, which has a card of its own.
    first->m_editCode->setText("");
    QTest::keyClicks(first->m_editCode, "1501-2");
    first->m_editLife->setText("7");
    {
        platform::ScriptedMessageBoxes boxes;
        Frame().ExecuteCommand(ID_FILE_SAVE);
        EXPECT_EQ(boxes.Texts(), QStringList{"卡片编号1501-2已存在，不能存盘！"});
    }
    EXPECT_EQ(Stored("cfdd", "1501-2"), QStringLiteral("二号仓库"));
    EXPECT_EQ(Stored("BT", "1501-2"), QStringLiteral("202303"));
    EXPECT_EQ(Stored("uy", "1501-2"), QStringLiteral("5"));
    EXPECT_EQ(first->m_editCode->text(), QStringLiteral("1501-2"));
    EXPECT_EQ(first->m_editLife->text(), QStringLiteral("7"));

    // The second window stores 1501-1; the first, which loaded it before, does not write over it.
    activate(second);
    second->m_editLife->setText("8");
    EXPECT_TRUE(Frame().ExecuteCommand(ID_FILE_SAVE));
    activate(first);
    first->m_editCode->setText("1501-1");
    {
        platform::ScriptedMessageBoxes boxes;
        Frame().ExecuteCommand(ID_FILE_SAVE);
        ASSERT_EQ(boxes.Texts().size(), 1);
        EXPECT_TRUE(boxes.Texts()[0].startsWith(
            QStringLiteral("固定资产卡片1501-1已被其他窗口或其他程序修改或删除，未存盘！")));
    }
    EXPECT_EQ(Stored("uy", "1501-1"), QStringLiteral("8"));
    EXPECT_EQ(first->m_editLife->text(), QStringLiteral("7"));
    // Chosen again without its changes, the card shows what the other window stored.
    {
        platform::ScriptedMessageBoxes boxes({platform::IDNO});
        Select(first, 1);
        Select(first, 0);
    }
    EXPECT_EQ(first->m_editLife->text(), QStringLiteral("8"));
}

// The list's delete removes a card only as the window showed it: a card another copy made anew under
// the code since stays, the operator is told, and the list shows the cards as stored. Chosen again,
// the new card is the one shown, and its delete goes through.
TEST_F(AstCardFrmViewTest, ADeleteRemovesOnlyTheCardTheWindowShowed) {
    CAstCardFrmView *view = Open("108");
    ASSERT_NE(view, nullptr);
    // Every list of cards hears each delete's outcome, refused and done, by the cards' codes.
    QList<QStringList> heard;
    const platform::RowsListener cards(CAstCardDoc::CardRows(),
                                       [&heard](const QStringList &codes) { heard << codes; });
    Select(view, 1);
    EXPECT_EQ(view->m_editCode->text(), QStringLiteral("1501-2"));
    Exec("Delete From AST Where KNO='1501-2'");
    Exec("Insert Into AST(uy,nu,mmy,Amy,zy,zt,my,K,KNO,ggtz,cfdd,sybm,dw,MO,ZO,BT,gb,bz) "
         "Values(8,1,200000,0,0,1,0,'0','1501-2','汽车','','','辆','1502-1','5001','202601','','')");
    {
        platform::ScriptedMessageBoxes boxes({platform::IDYES});
        view->m_list->setFocus();
        QTest::keyClick(view->m_list, Qt::Key_Delete);
        EXPECT_EQ(boxes.Texts(),
                  (QStringList{"真的要删除被选择固定资产卡片吗？",
                               "固定资产卡片1501-2已被其他窗口或其他程序修改或删除，未删除！"}));
    }
    EXPECT_EQ(Stored("ggtz", "1501-2"), QStringLiteral("汽车"));
    EXPECT_EQ(view->m_list->topLevelItemCount(), 2);
    EXPECT_EQ(heard, QList<QStringList>{{"1501-2"}});
    {
        platform::ScriptedMessageBoxes boxes({platform::IDNO});
        Select(view, 0);
        Select(view, 1);
    }
    {
        platform::ScriptedMessageBoxes boxes({platform::IDYES});
        view->m_list->setFocus();
        QTest::keyClick(view->m_list, Qt::Key_Delete);
        EXPECT_EQ(boxes.Texts(), QStringList{"真的要删除被选择固定资产卡片吗？"});
    }
    EXPECT_TRUE(Stored("KNO", "1501-2").isEmpty());
    EXPECT_EQ(Stored("KNO", "1501-1"), QStringLiteral("1501-1"));
    EXPECT_EQ(heard, (QList<QStringList>{{"1501-2"}, {"1501-2"}}));
}

// A card whose row is gone. Deleted by another window or copy, a save asks whether to store it
// anew: 否 stores nothing and says 未存盘, 是 stores it. Deleted by this window, a save stores it
// anew. A save that finds the card stored as shown writes nothing and says 未存盘 too.
TEST_F(AstCardFrmViewTest, ACardNoLongerStoredIsStoredAnewOnlyWhenAskedAndASaveSaysWhatItDid) {
    CAstCardFrmView *view = Open("108");
    ASSERT_NE(view, nullptr);
    Select(view, 0);
    const auto statusLine = [this] { return Frame().GetStatusBar()->PaneText(0); };
    const auto selectedCode = [view] {
        const QList<QTreeWidgetItem *> rows = view->m_list->selectedItems();
        return rows.size() == 1 ? rows.first()->text(0) : QString();
    };
    Exec("Delete From AST Where KNO='1501-1'");
    {
        platform::ScriptedMessageBoxes boxes({platform::IDNO});
        Frame().ExecuteCommand(ID_FILE_SAVE);
        EXPECT_EQ(
            boxes.Texts(),
            QStringList{"固定资产卡片1501-1已被其他窗口或其他程序删除。要把本窗口中的该卡片存为新卡片吗？"});
        EXPECT_EQ(statusLine(), QStringLiteral("未存盘：固定资产卡片 1501-1"));
        EXPECT_TRUE(Stored("KNO", "1501-1").isEmpty());
    }
    {
        platform::ScriptedMessageBoxes boxes({platform::IDYES});
        Frame().ExecuteCommand(ID_FILE_SAVE);
        EXPECT_EQ(boxes.Texts().size(), 1);
        EXPECT_EQ(statusLine(), QStringLiteral("已存盘：固定资产卡片 1501-1 固定资产/房屋"));
        EXPECT_EQ(Stored("uy", "1501-1"), QStringLiteral("5"));
        EXPECT_EQ(view->m_list->topLevelItemCount(), 2);
        EXPECT_EQ(selectedCode(), QStringLiteral("1501-1"));
    }
    // Both cards deleted here: the card view keeps 1501-1, and saving it makes it again.
    {
        platform::ScriptedMessageBoxes boxes({platform::IDYES});
        view->m_list->setFocus();
        QTest::keyClick(view->m_list, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(view->m_list, Qt::Key_Delete);
        EXPECT_EQ(boxes.Texts(), QStringList{"真的要删除被选择固定资产卡片吗？"});
    }
    EXPECT_EQ(Count("AST"), 0);
    EXPECT_EQ(view->m_list->topLevelItemCount(), 0);
    EXPECT_EQ(view->m_editCode->text(), QStringLiteral("1501-1"));
    {
        platform::ScriptedMessageBoxes boxes;
        Frame().ExecuteCommand(ID_FILE_SAVE);
        EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join(u'|').toStdString();
        EXPECT_EQ(statusLine(), QStringLiteral("已存盘：固定资产卡片 1501-1 固定资产/房屋"));
        EXPECT_EQ(Stored("uy", "1501-1"), QStringLiteral("5"));
        EXPECT_EQ(view->m_list->topLevelItemCount(), 1);
        EXPECT_EQ(selectedCode(), QStringLiteral("1501-1"));
        // Saved again as it is: nothing to store, and said so.
        Frame().ExecuteCommand(ID_FILE_SAVE);
        EXPECT_TRUE(boxes.Texts().isEmpty());
        EXPECT_EQ(statusLine(), QStringLiteral("未存盘：固定资产卡片 1501-1 固定资产/房屋（未修改）"));
    }
}

// A card refused as changed elsewhere: the list shows the cards as stored now (one another copy
// added too) with no row selected, and choosing the card again, after 否 to keeping the changes,
// shows it as stored.
TEST_F(AstCardFrmViewTest, ACardRefusedAsChangedElsewhereIsShownAsStoredWhenChosenAgain) {
    CAstCardFrmView *view = Open("108");
    ASSERT_NE(view, nullptr);
    Select(view, 0);
    Exec("Update AST Set uy=8 Where KNO='1501-1'");
    Exec("Insert Into AST(uy,nu,mmy,Amy,zy,zt,my,K,KNO,ggtz,cfdd,sybm,dw,MO,ZO,BT,gb,bz) "
         "Values(6,1,900,0,0,1,0,'0','1501-3','','','','辆','1502-1','5001','202501','','')");
    view->m_editLife->setFocus();
    view->m_editLife->selectAll();
    QTest::keyClicks(view->m_editLife, "7");
    {
        platform::ScriptedMessageBoxes boxes;
        Frame().ExecuteCommand(ID_FILE_SAVE);
        ASSERT_EQ(boxes.Texts().size(), 1);
        EXPECT_TRUE(boxes.Texts()[0].startsWith(
            QStringLiteral("固定资产卡片1501-1已被其他窗口或其他程序修改或删除，未存盘！请重新选择该卡片")));
    }
    EXPECT_EQ(view->m_editLife->text(), QStringLiteral("7"));
    EXPECT_EQ(Stored("uy", "1501-1"), QStringLiteral("8"));
    ASSERT_EQ(view->m_list->topLevelItemCount(), 3);
    EXPECT_EQ(view->m_list->topLevelItem(2)->text(0), QStringLiteral("1501-3"));
    EXPECT_TRUE(view->m_list->selectedItems().isEmpty());

    platform::ScriptedMessageBoxes boxes({platform::IDNO});
    QTreeWidgetItem *row = view->m_list->topLevelItem(0);
    QTest::mouseClick(view->m_list->viewport(), Qt::LeftButton, {},
                      view->m_list->visualItemRect(row).center());
    EXPECT_EQ(boxes.Texts(), QStringList{"固定资产卡片 1501-1 已修改，保存吗？"});
    EXPECT_EQ(view->m_editLife->text(), QStringLiteral("8"));
    ASSERT_EQ(view->m_list->selectedItems().size(), 1);
    EXPECT_EQ(view->m_list->selectedItems().first()->text(0), QStringLiteral("1501-1"));
    QString question;
    EXPECT_FALSE(view->Doc()->GetSaveQuestion(question));
}

TEST_F(AstCardFrmViewTest, OpenedAgainTheRememberedCardIsShownWithoutAQuestion) {
    CAstCardFrmView *view = Open("108");
    ASSERT_NE(view, nullptr);
    Select(view, 1);
    {
        platform::ScriptedMessageBoxes boxes;
        Frame().MDIGetActive()->close();
        QApplication::processEvents();
        EXPECT_TRUE(boxes.Shown().isEmpty());
    }
    platform::ScriptedMessageBoxes boxes;
    auto *type = dynamic_cast<CFormDataType *>(FindDataTypeByTab(*m_app, 1));
    ASSERT_TRUE(type && type->OpenFormWithParameters(CAstCardDoc::kFlag, 0, {}));
    QApplication::processEvents();
    EXPECT_TRUE(boxes.Shown().isEmpty()) << boxes.Texts().join('|').toStdString();
    auto *child = qobject_cast<CFormChildFrm *>(Frame().MDIGetActive());
    ASSERT_NE(child, nullptr);
    view = qobject_cast<CAstCardFrmView *>(child->GetActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->m_editCode->text(), QStringLiteral("1501-2"));
    ASSERT_EQ(view->m_list->selectedItems().size(), 1);
    EXPECT_EQ(view->m_list->selectedItems().first()->text(0), QStringLiteral("1501-2"));
    QString question;
    EXPECT_FALSE(view->Doc()->GetSaveQuestion(question));
}

TEST_F(AstCardFrmViewTest, WithoutTheRightToChangeCardsTheCardIsOnlyShown) {
    CAstCardFrmView *view = Open("107");
    ASSERT_NE(view, nullptr);
    Select(view, 0);
    EXPECT_FALSE(view->m_editCode->isEnabled());
    EXPECT_FALSE(view->m_comboMethod->isEnabled());
    EXPECT_FALSE(Frame().QueryCommandState(ID_FILE_SAVE).IsEnabled());
    platform::ScriptedMessageBoxes boxes;
    QTest::keyClick(view->m_list, Qt::Key_Delete);
    EXPECT_TRUE(boxes.Shown().isEmpty());
    EXPECT_EQ(view->m_list->topLevelItemCount(), 2);
}

TEST_F(AstCardFrmViewTest, TheListsContextMenuDeletesAndFindsCardsAndTheCardOffersItToo) {
    CAstCardFrmView *view = Open("108");
    ASSERT_NE(view, nullptr);
    platform::Document *shown = view->GetDocument();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(FindView(*shown, 0), view->m_listView);
    EXPECT_EQ(FindView(*shown, 1), view);
    Select(view, 0);

    // Nothing that makes, opens, changes or moves items through the clipboard is offered.
    QList<QPair<int, bool>> menu;
    ScriptMenu(menu, 0);
    RightClickRow(view, 10, 0);
    const QList<QPair<int, bool>> expected = {
        {ListCmd::Delete, true},        {ListCmd::SelectAll, true},  {ListCmd::Invert, true},
        {ListCmd::Find, true},          {ListCmd::PrintSetup, true}, {ListCmd::ViewLargeIcon, true},
        {ListCmd::ViewSmallIcon, true}, {ListCmd::ViewList, true},   {ListCmd::ViewReport, true}};
    EXPECT_EQ(menu, expected);
    // A right click on the card shows the same menu.
    menu.clear();
    QContextMenuEvent onCard(QContextMenuEvent::Mouse, QPoint(5, 5), view->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(view, &onCard);
    EXPECT_EQ(menu, expected);

    // Find by the column under the point: a name in the second column shows that card.
    platform::ScriptedDialogs dialogs;
    QList<int> columns;
    const auto typeAndConfirm = [&columns](const char *text) {
        return [&columns, text](QDialog &d) {
            auto &find = static_cast<CListFindDlg &>(d);
            columns << find.m_nColumn;
            find.FindCombo()->setEditText(QString::fromUtf8(text));
            for (QPushButton *b : d.findChildren<QPushButton *>())
                if (b->text() == QStringLiteral("确认(&S)"))
                    QTest::mouseClick(b, Qt::LeftButton);
        };
    };
    dialogs.Then(typeAndConfirm("设备")).Then(typeAndConfirm("9999"));
    ScriptMenu(menu, ListCmd::Find);
    RightClickRow(view, 150, 0);
    EXPECT_EQ(view->m_editCode->text(), QStringLiteral("1501-2"));
    EXPECT_EQ(view->m_comboMethod->currentText(), QStringLiteral("年数总和法"));
    {
        platform::ScriptedMessageBoxes boxes;
        RightClickRow(view, 10, 1);
        EXPECT_EQ(boxes.Texts().size(), 1); // not found: said, and the card stays
    }
    EXPECT_EQ(columns, (QList<int>{1, 0}));
    EXPECT_EQ(view->m_editCode->text(), QStringLiteral("1501-2"));

    // The frame's find (Ctrl+F) and find next (F3) find cards too; select all (Ctrl+A) selects
    // the rows while the list has the focus.
    dialogs.Then(typeAndConfirm("1501-1"));
    view->m_list->setFocus();
    EXPECT_TRUE(Frame().ExecuteCommand(ID_EDIT_FIND));
    EXPECT_EQ(view->m_editCode->text(), QStringLiteral("1501-1"));
    EXPECT_EQ(columns.last(), 0);
    {
        platform::ScriptedMessageBoxes boxes;
        EXPECT_TRUE(Frame().ExecuteCommand(ID_EDIT_REPEAT));
        EXPECT_TRUE(boxes.Texts().isEmpty());
        EXPECT_EQ(view->m_editCode->text(), QStringLiteral("1501-1"));
    }
    EXPECT_TRUE(Frame().ExecuteCommand(ID_EDIT_SELECT_ALL));
    EXPECT_EQ(view->m_list->selectedItems().size(), 2);
    view->m_editCode->setFocus();
    EXPECT_FALSE(Frame().QueryCommandState(ID_EDIT_SELECT_ALL).IsEnabled());
    Select(view, 1);

    // The printer set-up is the program's.
    int setups = 0;
    const auto printSetup = GetListServices().printSetup;
    GetListServices().printSetup = [&setups](QWidget *) { ++setups; };
    ScriptMenu(menu, ListCmd::PrintSetup);
    RightClickRow(view, 10, 1);
    GetListServices().printSetup = printSetup;
    EXPECT_EQ(setups, 1);

    // Delete from the menu asks, deletes the selected card and shows the row before it.
    {
        platform::ScriptedMessageBoxes boxes({platform::IDYES});
        ScriptMenu(menu, ListCmd::Delete);
        RightClickRow(view, 10, 1);
        EXPECT_EQ(boxes.Texts(), QStringList{"真的要删除被选择固定资产卡片吗？"});
    }
    EXPECT_TRUE(Stored("KNO", "1501-2").isEmpty());
    ASSERT_EQ(view->m_list->topLevelItemCount(), 1);
    EXPECT_EQ(view->m_editCode->text(), QStringLiteral("1501-1"));
}

TEST_F(AstCardFrmViewTest, WithoutTheRightToChangeCardsTheMenuCannotDelete) {
    CAstCardFrmView *view = Open("107");
    ASSERT_NE(view, nullptr);
    Select(view, 0);
    QList<QPair<int, bool>> menu;
    ScriptMenu(menu, ListCmd::Delete);
    platform::ScriptedMessageBoxes boxes;
    RightClickRow(view, 10, 0);
    ASSERT_FALSE(menu.isEmpty());
    EXPECT_EQ(menu.first(), qMakePair(int(ListCmd::Delete), false));
    EXPECT_TRUE(boxes.Shown().isEmpty());
    EXPECT_EQ(view->m_list->topLevelItemCount(), 2);
}

} // namespace
