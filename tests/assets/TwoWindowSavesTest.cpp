// Every save that replaces stored rows, seen from two windows over one year file, in one program
// and from two copies: the fixed-asset card, the pay sheet, the last-year balance table and a goods
// item's opening stock in the related inventory file. Both
// windows load one stored amount; one of them stores it twice, each save replacing what it stored
// before; the other, which loaded the first amount, then saves over it and is refused, its typed
// amount kept and nothing written; a window opened afresh shows the stored amount and stores its
// own.
//
// A further save joins the table as one row: a window class that loads the amount, takes a typed
// one and saves, and the row naming how the file is prepared, how the window opens, how the stored
// amount is read and how its refusal begins.
#include "accounting/EntryTemplateVariables.h"
#include "accounting/ZwDataType.h"
#include "app/DataAccess.h"
#include "app/LoginSession.h"
#include "assets/AstCardDoc.h"
#include "inventory/InventoryRights.h"
#include "inventory/Warehouse.h"
#include "payroll/GzDataType.h"
#include "payroll/GzEditDoc.h"
#include "payroll/GzSetupActions.h"
#include "platform/db/Database.h"
#include "platform/message/MessageService.h"
#include "tests/support/InventoryFile.h"
#include "tests/support/YearFileFixture.h"
#include "unified/TgDataType.h"
#include "unified/TgRestDoc.h"

#include <QFileInfo>

#include <functional>
#include <memory>

namespace {

// The operator of both windows, with the rights to change cards (0130), pay sheets (0604) and the
// last-year balances (0420); in the inventory file, the right to enter opening stock (0705).
const QString kSaver = QStringLiteral("108");

// One window over the stored amount a case watches.
class SaveWindow {
public:
    virtual ~SaveWindow() = default;
    // The amount the window shows, as an exact amount's text.
    virtual QString Shown() = 0;
    virtual void Type(const QString &amount) = 0;
    // The save as the window's Ctrl+S runs it; false when refused.
    virtual bool Save() = 0;
};

// The card of 1501-1; its purchase price.
class CardWindow : public SaveWindow {
public:
    explicit CardWindow(CLoginSession &login) {
        m_doc.m_pDatabase = &login.m_database;
        m_doc.m_pLogin = &login;
        m_doc.InitParameters();
        m_doc.SelectCard(QStringLiteral("1501-1"));
    }
    QString Shown() override { return m_doc.m_current.mmy.Text(); }
    void Type(const QString &amount) override { m_doc.m_current.mmy = Amount::FromText(amount); }
    bool Save() override { return m_doc.SaveData(false); }

private:
    CAstCardDoc m_doc;
};

// A grid document's first row: the amount in column col.
class GridWindow : public SaveWindow {
public:
    QString Shown() override { return Amount::FromText(Doc().m_rows.value(0).value(m_col)).Text(); }
    void Type(const QString &amount) override {
        Doc().m_rows[0][m_col] = amount;
        Doc().NoteContentChanged();
    }
    bool Save() override { return Doc().SaveData(false); }

protected:
    explicit GridWindow(int col) : m_col(col) {}
    virtual CTqDoc &Doc() = 0;

private:
    int m_col;
};

// The pay sheet 工资表编辑(一) of March, format 1, department 01; employee 0001's item 01.
class PaySheetWindow : public GridWindow {
public:
    explicit PaySheetWindow(CLoginSession &login) : GridWindow(1) {
        m_doc.m_pDatabase = &login.m_database;
        m_doc.m_pLogin = &login;
        m_doc.m_nFlag = 145;
        EXPECT_TRUE(m_doc.TakeParameters({"03", "1", "01"}));
        m_doc.LoadFormDefinition();
        m_doc.LoadRows();
    }

private:
    CTqDoc &Doc() override { return m_doc; }
    CGzEditDoc m_doc;
};

// The last-year balance table of unit 1 and item 3; the balance of 010101.
class RestTableWindow : public GridWindow {
public:
    explicit RestTableWindow(CLoginSession &login) : GridWindow(2) {
        m_doc.m_nFlag = CTgRestDoc::kFlag;
        m_doc.m_pDatabase = &login.m_database;
        m_doc.m_pLogin = &login;
        m_doc.InitParameters();
        m_doc.m_nUnit = 1;
        m_doc.m_nItem = 3;
        m_doc.LoadFormDefinition();
        m_doc.LoadRows();
    }

private:
    CTqDoc &Doc() override { return m_doc; }
    CTgRestDoc m_doc;
};

// The related inventory file beside the year file (the year's "<year>.CHD").
QString InventoryPathBeside(platform::Database &yearFile) {
    return QFileInfo(yearFile.GetName()).absolutePath() + QStringLiteral("/2026.CHD");
}

// The goods edit dialog's opening stock of 1-1 in warehouse 01, over a connection of its own to the
// inventory file (as each copy of the program has); its amount. A refusal is shown as the dialog
// shows the reason its save gives.
class GoodsStockWindow : public SaveWindow {
public:
    explicit GoodsStockWindow(CLoginSession &login) {
        m_inventory.OpenForeign(InventoryPathBeside(login.m_database));
        EXPECT_TRUE(LoadGoodsOpeningBalance(kWarehouse, kGoods, m_loaded, m_inventory));
        m_typed = m_loaded.amount;
    }
    QString Shown() override { return m_typed.Text(); }
    void Type(const QString &amount) override { m_typed = Amount::FromText(amount); }
    bool Save() override {
        QString reason;
        const COpeningRowContext row{kWarehouse, QStringLiteral("20260101"), QString(), false};
        if (!SaveGoodsOpeningBalance(row, kGoods, m_loaded.quantity, m_typed,
                                     CInvOperator{kSaver, QStringLiteral("0705 ")}, reason, m_inventory,
                                     m_loaded)) {
            platform::ReportError(reason);
            return false;
        }
        m_loaded.amount = m_typed;
        return true;
    }

private:
    static inline const QString kWarehouse = QStringLiteral("01");
    static inline const QString kGoods = QStringLiteral("1-1");
    platform::Database m_inventory;
    CStockBalance m_loaded;
    Amount m_typed;
};

// Variable tables, data-check subjects, item links and employees.

// The entry templates' variable table as its dialog edits it; the expression of #rate.
class EntryVariablesWindow : public SaveWindow {
public:
    explicit EntryVariablesWindow(CLoginSession &login)
        : m_db(login.m_database), m_loaded(LoadEntryTemplateVariables(m_db)), m_edited(m_loaded.Get()) {}
    QString Shown() override {
        CVarItem rate;
        m_edited.Lookup(QStringLiteral("#rate"), &rate);
        return Amount::FromText(rate.m_strExp).Text();
    }
    void Type(const QString &amount) override {
        for (int i = 0; i < m_edited.m_vars.GetSize(); ++i)
            if (m_edited.m_vars[i].m_strVar == QStringLiteral("#rate"))
                m_edited.m_vars.ElementAt(i).m_strExp = amount;
    }
    bool Save() override { return SaveEntryTemplateVariables(m_edited, m_loaded, m_db); }

private:
    platform::Database &m_db;
    CLoadedRows<CVarSet> m_loaded;
    CVarSet m_edited;
};

// Employee 0001 of March as its dialog loads and saves it. Departments are named by the amounts,
// so the department shown and chosen is a number: the department the employee's pay values are
// summed under.
class EmployeeDepartmentWindow : public SaveWindow {
public:
    explicit EmployeeDepartmentWindow(CLoginSession &login)
        : m_login(login),
          m_loaded(CGzMenRecord::LoadStored(QStringLiteral("03"), QStringLiteral("0001"), &login.m_database)),
          m_edited(m_loaded.Get()) {}
    QString Shown() override { return Amount::FromText(DepartmentName(m_edited.m_strDw)).Text(); }
    void Type(const QString &amount) override {
        m_edited.m_strDw =
            QueryStringValue(m_login.m_database, QStringLiteral("Select KNO From GzDw Where NA=?"), {amount});
    }
    bool Save() override { return GzSaveEmployee(m_edited, m_loaded, m_login.m_database, &m_login); }

private:
    QString DepartmentName(const QString &code) {
        return QueryStringValue(m_login.m_database, QStringLiteral("Select NA From GzDw Where KNO=?"),
                                {code});
    }
    CLoginSession &m_login;
    CLoadedRows<CGzMenRecord> m_loaded;
    CGzMenRecord m_edited;
};

using Prepare = std::function<void(platform::Database &db)>;

// Runs the statements on the year file.
Prepare Statements(std::vector<const char *> sql) {
    return [sql](platform::Database &db) {
        for (const char *statement : sql)
            db.Execute(QString::fromUtf8(statement), platform::dbFailOnError);
    };
}

// Reads the watched amount, in cents, from the year file by sql.
std::function<QString(platform::Database &db)> StoredCents(const char *sql) {
    return [sql](platform::Database &db) {
        return Amount::FromCents(QueryIntValue(db, QString::fromUtf8(sql))).Text();
    };
}

template <class Window> std::unique_ptr<SaveWindow> OpenWindow(CLoginSession &login) {
    return std::make_unique<Window>(login);
}

struct SaveCase {
    const char *name;
    // What both windows load: the watched amount stored as 100.
    Prepare prepare;
    std::unique_ptr<SaveWindow> (*open)(CLoginSession &login);
    // The watched amount as stored, read from the year file (or a file it names).
    std::function<QString(platform::Database &db)> stored;
    const char *refusal; // how the refusal begins
};

const SaveCase kSaveCases[] = {
    {"固定资产卡片",
     Statements({"Insert Into SUBT(KNO,NA,CLAS) Values('1501','固定资产',1)",
                 "Insert Into SUBT(KNO,NA,CLAS) Values('1501-1','房屋',2)",
                 "Insert Into SUBT(KNO,NA,CLAS) Values('1502','累计折旧',1)",
                 "Insert Into SUBT(KNO,NA,CLAS) Values('5001','折旧费',1)",
                 "Insert Into AST(uy,nu,mmy,Amy,zy,zt,my,K,KNO,ggtz,cfdd,sybm,dw,MO,ZO,BT,gb,bz) "
                 "Values(10,1,100,0,0,1,0,'0','1501-1','','','','栋','1502','5001','202401','','')"}),
     OpenWindow<CardWindow>, StoredCents("Select Money_Cents(mmy) From AST Where KNO='1501-1'"),
     "固定资产卡片1501-1已被其他窗口或其他程序修改或删除，未存盘！"},
    {"工资表",
     Statements({"Insert Into GzFmt(KNO,NA) Values('1','干部')",
                 "Insert Into GzCol(FMT,KNO,NA,COPY,bSTR,FLA) Values('1','01','基本工资','1','0','')",
                 "Insert Into GzDw(KNO,NA) Values('01','办公室')",
                 "Insert Into GzMen(TT,KNO,DW,Fmt,NA,BANK) Values('03','0001','01','1','张三','')",
                 "Insert Into GzVal(TT,KNO,DW,FMT,COL,My,SY) Values('03','0001','01','1','01',100,'')"}),
     OpenWindow<PaySheetWindow>,
     StoredCents("Select Money_Cents(My) From GzVal Where KNO='0001' And COL='01'"),
     "2026年03月的工资表已被其他窗口或其他程序修改，未存盘！"},
    {"上年结余表",
     Statements({"Insert Into Lkx(KNO,NA) Values('01','类')", "Insert Into Lkx(KNO,NA) Values('0101','款')",
                 "Insert Into Lkx(KNO,NA) Values('010101','项')",
                 "Insert Into P1(Dw,TT,PNO,KNO1,KNO2,F,My) Values(1,'01',3,'010101','',-1,100)"}),
     OpenWindow<RestTableWindow>,
     StoredCents("Select Sum(-F*Money_Cents(My)) From P1 Where Dw=1 And PNO=3 And KNO1='010101'"),
     "上年结余表（1，3）的结余数已被其他窗口或其他程序修改，未存盘！"},
    {"存货期初余额",
     [](platform::Database &db) {
         TestInventoryFile inventory(QFileInfo(db.GetName()).absolutePath(), 2026);
         inventory.AddWarehouse(QStringLiteral("01"), QStringLiteral("原料库"));
         inventory.AddGoodsGroup(QStringLiteral("1"), QStringLiteral("原料"));
         inventory.AddGoods(QStringLiteral("1-1"), QStringLiteral("圆钢"));
         inventory.AddOpeningStock(QStringLiteral("01"), QStringLiteral("1-1"), 4, 100);
     },
     OpenWindow<GoodsStockWindow>,
     [](platform::Database &db) {
         platform::Database inventory;
         inventory.OpenForeign(InventoryPathBeside(db));
         return Amount::FromCents(
                    QueryIntValue(inventory, QStringLiteral("Select Money_Cents(Sum(MY)) From P3 "
                                                            "Where KNO='1-1' And CNO='01'")))
             .Text();
     },
     "存货1-1在仓库01的期初余额已被其他窗口或其他程序修改或删除，未存盘！"},
    {"分录模板变量表",
     Statements({"Insert Into TQVAR(nSoft,nNo,SVAR,SEXP,SNOTE,NTYPE) Values(1,0,'#rate','100','',4)"}),
     OpenWindow<EntryVariablesWindow>,
     [](platform::Database &db) {
         return Amount::FromText(
                    QueryStringValue(db, QStringLiteral("Select SEXP From TQVAR Where nSoft=1 And "
                                                        "nNo=0 And SVAR='#rate'")))
             .Text();
     },
     "分录模板变量表已被其他窗口或其他程序修改，未存盘！"},
    {"员工的部门",
     Statements({"Insert Into GzFmt(KNO,NA) Values('1','干部')",
                 "Insert Into GzCol(FMT,KNO,NA,COPY,bSTR,FLA) Values('1','01','基本工资','1','0','')",
                 "Insert Into GzDw(KNO,NA) Values('01','100')", "Insert Into GzDw(KNO,NA) Values('02','200')",
                 "Insert Into GzDw(KNO,NA) Values('03','250')", "Insert Into GzDw(KNO,NA) Values('04','300')",
                 "Insert Into GzDw(KNO,NA) Values('05','400')",
                 "Insert Into GzMen(TT,KNO,DW,Fmt,NA,BANK) Values('03','0001','01','1','张三','')",
                 "Insert Into GzVal(TT,KNO,DW,FMT,COL,My,SY) Values('03','0001','01','1','01',100,'')"}),
     OpenWindow<EmployeeDepartmentWindow>,
     [](platform::Database &db) {
         return Amount::FromText(
                    QueryStringValue(db, QStringLiteral("Select NA From GzDw Where KNO=(Select DW From GzVal "
                                                        "Where TT='03' And KNO='0001' And COL='01')")))
             .Text();
     },
     "03月份员工0001已被其他窗口或其他程序修改或删除，未存盘！"},
};

class TwoWindowSavesTest : public YearFileFixture {
protected:
    broadcast::ModuleList Modules() override { return {&m_zw, &m_gz, &m_tg}; }

    std::unique_ptr<CLoginSession> Login() {
        auto login = std::make_unique<CLoginSession>();
        EXPECT_TRUE(login->Open(File().Path(), kSaver, false, QStringLiteral("hsd")));
        login->LoadRights();
        return login;
    }

    CZwDataType m_zw;
    CGzDataType m_gz;
    CTgDataType m_tg;
};

TEST_F(TwoWindowSavesTest, AWindowReplacesOnlyWhatItLoadedOrStoredLast) {
    for (const SaveCase &c : kSaveCases)
        for (const bool otherCopy : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (otherCopy ? " (two copies)" : " (one program)"));
            m_file = std::make_unique<TestYearFile>(Year(), Modules());
            File().AddOperator(kSaver, QStringLiteral("保存员"),
                               {QStringLiteral("0130"), QStringLiteral("0604"), QStringLiteral("0420"),
                                QStringLiteral("0602")});
            c.prepare(Db());
            const std::unique_ptr<CLoginSession> login = Login();
            const std::unique_ptr<CLoginSession> otherLogin = otherCopy ? Login() : nullptr;
            CLoginSession &loginB = otherCopy ? *otherLogin : *login;
            {
                const std::unique_ptr<SaveWindow> a = c.open(*login), b = c.open(loginB);
                EXPECT_EQ(a->Shown(), QStringLiteral("100.00"));
                EXPECT_EQ(b->Shown(), QStringLiteral("100.00"));
                platform::ScriptedMessageBoxes boxes;
                // What a window stored is what its next save replaces.
                b->Type(QStringLiteral("200"));
                EXPECT_TRUE(b->Save());
                b->Type(QStringLiteral("250"));
                EXPECT_TRUE(b->Save());
                EXPECT_EQ(c.stored(Db()), QStringLiteral("250.00"));
                EXPECT_TRUE(boxes.Texts().isEmpty());
                // The window that loaded 100 does not write over 250.
                a->Type(QStringLiteral("300"));
                EXPECT_FALSE(a->Save());
                EXPECT_EQ(boxes.Texts().size(), 1);
                EXPECT_TRUE(boxes.Texts().value(0).startsWith(QString::fromUtf8(c.refusal)))
                    << boxes.Texts().value(0).toStdString();
                EXPECT_EQ(c.stored(Db()), QStringLiteral("250.00"));
                EXPECT_EQ(a->Shown(), QStringLiteral("300.00"));
                EXPECT_FALSE(login->m_database.InTransaction());
                // Opened again, it shows what is stored and stores what is typed.
                const std::unique_ptr<SaveWindow> again = c.open(*login);
                EXPECT_EQ(again->Shown(), QStringLiteral("250.00"));
                again->Type(QStringLiteral("400"));
                EXPECT_TRUE(again->Save());
                EXPECT_EQ(c.stored(Db()), QStringLiteral("400.00"));
                EXPECT_EQ(boxes.Texts().size(), 1);
            }
            if (otherLogin)
                otherLogin->CloseDatabase();
            login->CloseDatabase();
        }
}

} // namespace
