// Every save that replaces stored figures, seen from two windows over one year file (or the related
// inventory file), in one program and from two copies: one row per writer. Both
// windows load one stored amount; one of them stores it twice, each save replacing what it stored
// before; the other, which loaded the first amount, then saves over it and is refused, its typed
// amount kept and nothing written; a window opened afresh shows the stored amount and stores its
// own.
//
// A further save joins the table as one row: a window class that loads the amount, takes a typed
// one and saves, and the row naming how the file is prepared, how the window opens, how the stored
// amount is read and how its refusal begins.
#include "accounting/Currencies.h"
#include "accounting/EntryTemplateVariables.h"
#include "accounting/EntryTemplates.h"
#include "accounting/OpeningBalance.h"
#include "accounting/SubjectSetup.h"
#include "accounting/ZwDataType.h"
#include "admin/DataCheck.h"
#include "app/DataAccess.h"
#include "app/LoginSession.h"
#include "assets/AstCardDoc.h"
#include "books/XmDataType.h"
#include "forms/TqPublicSheetModel.h"
#include "generator/PzMakerSettings.h"
#include "inventory/ChSubt.h"
#include "inventory/InventoryRights.h"
#include "inventory/Warehouse.h"
#include "payroll/GzDataType.h"
#include "payroll/GzEditDoc.h"
#include "payroll/GzSetupActions.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/message/MessageService.h"
#include "reports/BbDataType.h"
#include "reports/TqbbDoc.h"
#include "tests/support/InventoryFile.h"
#include "tests/support/RecordedLog.h"
#include "tests/support/YearFileFixture.h"
#include "unified/ItemLinks.h"
#include "unified/TgDataType.h"
#include "unified/TgRestDoc.h"

#include <QFileInfo>

#include <functional>
#include <memory>
#include <optional>

namespace {

// The operator of both windows, with the rights to change cards (0130), pay sheets (0604), the
// last-year balances (0420), pay items (0601) and employees (0602); in the inventory file, the rights to
// enter opening stock (0705) and to change goods (0702).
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
        m_loaded.emplace(LoadOpeningStock(kWarehouse, kGoods, m_inventory));
        m_typed = m_loaded->Get().balance.amount;
    }
    QString Shown() override { return m_typed.Text(); }
    void Type(const QString &amount) override { m_typed = Amount::FromText(amount); }
    bool Save() override {
        QString reason;
        const COpeningRowContext row{QStringLiteral("20260101"), QString(), false};
        if (!SaveGoodsOpeningBalance(row, m_loaded->Get().balance.quantity, m_typed, *m_loaded,
                                     CInvOperator{kSaver, QStringLiteral("0705 ")}, reason, m_inventory)) {
            platform::ReportError(reason);
            return false;
        }
        return true;
    }

private:
    static inline const QString kWarehouse = QStringLiteral("01");
    static inline const QString kGoods = QStringLiteral("1-1");
    platform::Database m_inventory;
    std::optional<CLoadedOpeningStock> m_loaded;
    Amount m_typed;
};

// Payroll set-up.

// A pay formula #c02*<n> as the amount n it multiplies by: the figure the item's rows watch.
QString MultiplierOf(const QString &formula) {
    return Amount::FromText(formula.mid(formula.indexOf(u'*') + 1)).Text();
}

// The edit dialog of pay item 01 of format 1 (工资表格式和工资项目), as its OK writes it; its
// formula "#c02*<n>" shows n.
class PayItemWindow : public SaveWindow {
public:
    explicit PayItemWindow(CLoginSession &login)
        : m_login(login), m_loaded(LoadGzItem(login.m_database, QStringLiteral("1"), QStringLiteral("01"))),
          m_typed(m_loaded.Get().value_or(CGzColRecord())) {}
    QString Shown() override { return MultiplierOf(m_typed.m_strFormula); }
    void Type(const QString &amount) override { m_typed.m_strFormula = QStringLiteral("#c02*") + amount; }
    bool Save() override { return GzSaveItem(m_typed, m_loaded, m_login.m_database, &m_login); }

private:
    CLoginSession &m_login;
    CLoadedGzItem m_loaded;
    CGzColRecord m_typed;
};

// The properties sheet (文档属性) of the pay sheet 工资表编辑(一) of format 1, as its OK stores it;
// the caption of item 01's column.
class PayFormDefinitionWindow : public SaveWindow {
public:
    explicit PayFormDefinitionWindow(CLoginSession &login) {
        m_doc.m_pDatabase = &login.m_database;
        m_doc.m_pLogin = &login;
        m_doc.m_nFlag = 145;
        EXPECT_TRUE(m_doc.TakeParameters({"03", "1", "01"}));
        m_doc.LoadFormDefinition();
        m_sheet = std::make_unique<CTqPublicSheetModel>(&m_doc);
    }
    QString Shown() override { return Amount::FromText(ItemCaption(Column().sFormula)).Text(); }
    void Type(const QString &amount) override {
        CFormColumn &column = Column();
        QString name, pattern, alignment, formula;
        int kind = 0, scale = 0, totals = 0;
        column.ParseDescriptor(name, pattern, alignment, kind, formula, scale, totals);
        column.ComposeDescriptor(amount, pattern, alignment, kind, formula, scale, totals);
    }
    bool Save() override { return m_sheet->Commit() == CTqPublicSheetModel::kClosed && m_sheet->m_bStored; }
    // The caption part of a column's descriptor.
    static QString ItemCaption(const QString &descriptor) { return descriptor.section(u'/', 0, 0); }

private:
    CFormColumn &Column() {
        for (CFormColumn &column : m_sheet->m_working.m_columns)
            if (column.nType % 100 == 1)
                return column;
        ADD_FAILURE() << "no column of item 01";
        return m_sheet->m_working.m_columns[0];
    }
    CGzEditDoc m_doc;
    std::unique_ptr<CTqPublicSheetModel> m_sheet;
};

// Variable tables, data-check subjects, item links and employees.

// A variable table as its dialog edits it (the entry templates', the data checks'); the expression
// of #rate.
template <CLoadedRows<CVarSet> (*Load)(platform::Database &),
          bool (*Store)(const CVarSet &, CLoadedRows<CVarSet> &, platform::Database &)>
class VariablesWindow : public SaveWindow {
public:
    explicit VariablesWindow(CLoginSession &login)
        : m_db(login.m_database), m_loaded(Load(m_db)), m_edited(m_loaded.Get()) {}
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
    bool Save() override { return Store(m_edited, m_loaded, m_db); }

private:
    platform::Database &m_db;
    CLoadedRows<CVarSet> m_loaded;
    CVarSet m_edited;
};
using EntryVariablesWindow = VariablesWindow<LoadEntryTemplateVariables, SaveEntryTemplateVariables>;
using CheckVariablesWindow = VariablesWindow<LoadCheckVariables, SaveCheckVariables>;

// Data-check subject 1 as its dialog (798) loads and saves it; its formula "zw(1001)*<n>" shows n.
class CheckSubjectWindow : public SaveWindow {
public:
    explicit CheckSubjectWindow(CLoginSession &login)
        : m_db(login.m_database), m_loaded(LoadCheckSubject(m_db, 1)), m_typed(m_loaded.Get().value()) {}
    QString Shown() override { return MultiplierOf(m_typed.strFormula); }
    void Type(const QString &amount) override { m_typed.strFormula = QStringLiteral("zw(1001)*") + amount; }
    bool Save() override { return SaveCheckSubject(m_db, m_typed, m_loaded); }

private:
    platform::Database &m_db;
    CLoadedCheckSubject m_loaded;
    CCheckSubject m_typed;
};

// The link of balance item 9 for unit 1 as its dialog (891) loads and saves it. Items are named by
// the amounts, so the item shown and typed is a number: the item whose balance the unit's item 9
// carries.
class ItemLinkWindow : public SaveWindow {
public:
    explicit ItemLinkWindow(CLoginSession &login)
        : m_links(login.m_database, CBudgetCodeWidths(), nullptr), m_loaded(m_links.LoadLinks({9}, 1)),
          m_typed(m_loaded.Get().subjects.value(0)) {}
    QString Shown() override { return Amount::FromText(m_typed).Text(); }
    void Type(const QString &amount) override { m_typed = amount; }
    bool Save() override {
        return m_links.SaveLink(m_loaded, m_typed, m_loaded.Get().budgetCodes.value(0), nullptr);
    }

private:
    CItemLinks m_links;
    CLoadedItemLinks m_loaded;
    QString m_typed;
};

// The generator's data relation of 存货(资产类) for warehouse 01 and goods 01, as its list shows it
// and its dialog changes it. Subjects are named by the amounts, so the subject shown and chosen is
// a number: the account the generated vouchers post to.
class RelationWindow : public SaveWindow {
public:
    explicit RelationWindow(CLoginSession &login) {
        m_settings.Load(login.m_database);
        m_settings.SetOperatorRights(QStringLiteral("0127 "));
        CDataRelationArray shown;
        m_settings.LoadDataRelations(0, 0, shown);
        m_read = shown.value(0);
        m_typed = m_read;
    }
    QString Shown() override { return Amount::FromText(m_typed.value(0)).Text(); }
    void Type(const QString &amount) override { m_typed[0] = amount; }
    bool Save() override {
        if (!m_settings.UpdateDataRelation(0, 0, m_read, m_typed))
            return false;
        m_read = m_typed; // the list is filled again with what was stored
        return true;
    }

private:
    CPzMakerSettings m_settings;
    CDataRelation m_read, m_typed;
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

// ---- The accounting set-up: a subject's or a single-entry account's opening balance, an
// entry-template line's amount formula, an exchange rate.

// The subject edit dialog on 1001 of the chart (table flag 1) or of the single-entry accounts (0):
// the name kept, its opening balance saved as the dialog saves it.
template <int TableFlag> class OpeningBalanceWindow : public SaveWindow {
public:
    explicit OpeningBalanceWindow(CLoginSession &login)
        : m_db(login.m_database), m_loaded(COpeningBalance(TableFlag).LoadOpeningRowsForSave(kCode, m_db)) {
        COpeningBalance balance(TableFlag);
        balance.TakeOpeningBalance(m_loaded.Get());
        m_typed = balance.m_amount;
    }
    QString Shown() override { return m_typed.Text(); }
    void Type(const QString &amount) override { m_typed = Amount::FromText(amount); }
    bool Save() override {
        CSubjectSave save;
        save.nTableFlag = TableFlag;
        save.bAdd = false;
        save.strGivenCode = save.strFullCode = kCode;
        save.strLoadedName = save.strName = QStringLiteral("现金");
        save.bSaveBalance = true;
        save.amount = m_typed;
        save.strOperatorNo = kSaver;
        QString message;
        CRecordedLog log;
        if (SaveSubjectWithBalance(m_db, save, &m_loaded, message, log, {}) == SubjectSaveResult::Saved)
            return true;
        platform::ReportError(message);
        return false;
    }

private:
    static inline const QString kCode = QStringLiteral("1001");
    platform::Database &m_db;
    CLoadedOpeningRows m_loaded;
    Amount m_typed;
};

// The entry-template line dialog on line 1 of template 1; its amount formula "zw(1501)*0.<n>".
class EntryLineWindow : public SaveWindow {
public:
    explicit EntryLineWindow(CLoginSession &login)
        : m_db(login.m_database),
          m_loaded(LoadEntryLineForSave(QStringLiteral("1"), QStringLiteral("1"), m_db)) {
        EXPECT_EQ(m_loaded.Get().size(), 1);
        m_line = m_loaded.Get().value(0);
    }
    QString Shown() override { return AmountOfFormula(m_line.FML); }
    void Type(const QString &amount) override { m_line.FML = kFormula + amount; }
    bool Save() override {
        QString refusal;
        switch (ModifyEntryLine(QStringLiteral("1"), QStringLiteral("1"), m_line, m_loaded, m_db, refusal)) {
        case EntryLineSave::Saved:
            return true;
        case EntryLineSave::NumberTaken:
            ADD_FAILURE() << "line number taken";
            return false;
        case EntryLineSave::ChangedElsewhere:
            platform::ReportError(refusal);
            return false;
        }
        return false;
    }
    // The number a formula "zw(1501)*0.<n>" was typed with, as an amount's text.
    static QString AmountOfFormula(const QString &formula) {
        return formula.startsWith(kFormula) ? Amount::FromText(formula.mid(kFormula.size())).Text() : formula;
    }

private:
    static inline const QString kFormula = QStringLiteral("zw(1501)*0.");
    platform::Database &m_db;
    CLoadedEntryLine m_loaded;
    CEntryLineRecord m_line;
};

// The exchange-rate dialog on the rate of currency 0002 of 5 January 2026; its base amount.
class RateWindow : public SaveWindow {
public:
    explicit RateWindow(CLoginSession &login)
        : m_db(login.m_database), m_loaded(LoadRateForSave(kCurrency, kDate, m_db)) {
        EXPECT_EQ(m_loaded.Get().size(), 1);
        m_rate = m_loaded.Get().value(0);
    }
    QString Shown() override { return m_rate.MY2.Text(); }
    void Type(const QString &amount) override { m_rate.MY2 = Amount::FromText(amount); }
    bool Save() override {
        QString refusal;
        switch (ReplaceRate(kCurrency, kDate, m_rate, m_loaded, m_db, refusal)) {
        case RateSave::Saved:
            return true;
        case RateSave::DateTaken:
            ADD_FAILURE() << "date taken";
            return false;
        case RateSave::ChangedElsewhere:
            platform::ReportError(refusal);
            return false;
        }
        return false;
    }

private:
    static inline const QString kCurrency = QStringLiteral("0002");
    static inline const QString kDate = QStringLiteral("20260105");
    platform::Database &m_db;
    CLoadedRate m_loaded;
    CRateRecord m_rate;
};

// --- Report cells and sub-table values ---

// Report 1 in a report window: the main text of cell (1, 0), or in the window of sub-table 1 the
// value of cell (1, 1), which shows no text.
class ReportWindow : public SaveWindow {
public:
    QString Shown() override { return Amount::FromText(m_doc.GetCellLayerText(1, Row(), Layer())).Text(); }
    void Type(const QString &amount) override {
        m_doc.m_nEditState = Layer();
        m_doc.SetCellText(1, Row(), amount);
        m_doc.NoteChange(0);
    }
    bool Save() override { return m_doc.DoFileSave(); }

protected:
    ReportWindow(CLoginSession &login, const QString &subNo) : m_doc(&login.m_database, nullptr) {
        m_doc.m_nStorage = CTqbbDoc::StorageDatabase;
        m_doc.m_nReportNo = 1;
        m_doc.m_strSubNo = subNo;
        EXPECT_TRUE(m_doc.OnOpenDocument(QString()));
    }

private:
    int Row() const { return m_doc.m_bSubTable ? 1 : 0; }
    int Layer() const { return m_doc.m_bSubTable ? CTqbbDoc::EditSubTable : CTqbbDoc::EditMain; }
    CTqbbDoc m_doc;
};

class ReportCellWindow : public ReportWindow {
public:
    explicit ReportCellWindow(CLoginSession &login) : ReportWindow(login, QString()) {}
};

class SubTableValueWindow : public ReportWindow {
public:
    explicit SubTableValueWindow(CLoginSession &login) : ReportWindow(login, QStringLiteral("1")) {}
};

// Reads the watched text of a report from the year file by sql, as an amount.
std::function<QString(platform::Database &db)> StoredReportAmount(const char *sql) {
    return [sql](platform::Database &db) {
        return Amount::FromText(QueryStringValue(db, QString::fromUtf8(sql))).Text();
    };
}

// Goods of the related inventory file.

// The goods edit dialog of 1-1 over a connection of its own to the inventory file, storing the
// record as its OK does (SaveGoodsEdit); its reference cost.
class GoodsRecordWindow : public SaveWindow {
public:
    explicit GoodsRecordWindow(CLoginSession &login) {
        m_inventory.OpenForeign(InventoryPathBeside(login.m_database));
        m_loaded.emplace(LoadGoodsRecord(QStringLiteral("1-1"), m_inventory));
        m_typed = m_loaded->Get().row.value_or(CChSubt());
    }
    QString Shown() override { return m_typed.Cost().Text(); }
    void Type(const QString &amount) override {
        m_typed.Double(CChSubt::BEN) = Amount::FromText(amount).ToDouble();
    }
    bool Save() override {
        CGoodsEdit edit(m_typed, *m_loaded, true);
        QString reason;
        if (!SaveGoodsEdit(edit, CInvOperator{kSaver, QStringLiteral("0702 ")}, reason, m_inventory)) {
            platform::ReportError(reason);
            return false;
        }
        m_typed = edit.record;
        return true;
    }

private:
    platform::Database m_inventory;
    std::optional<CLoadedGoods> m_loaded;
    CChSubt m_typed;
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
     Statements({"Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9101,1,'一号单位','')",
                 "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,3,'上年结余','20')",
                 "Insert Into Lkx(KNO,NA) Values('01','类')", "Insert Into Lkx(KNO,NA) Values('0101','款')",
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
    {"科目年初余额",
     Statements({"Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                 "Values('1001','现金',1,'0','0','','0',0,0,'','','')",
                 "Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                 "Values('20260101','',0,'期 初 余 额','1001',1,100,0,'4','01','101','0','0')"}),
     OpenWindow<OpeningBalanceWindow<1>>,
     StoredCents("Select Sum(F*Money_Cents(MY)) From P0 Where KNO='1001' And CER=''"),
     "科目1001的年初余额已被其他窗口或其他程序修改，未存盘！"},
    {"单式账户年初余额",
     [](platform::Database &db) {
         CXmDataType::CreateOrUpgradeXmSchema(db);
         Statements({"Insert Into XM(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                     "Values('1001','现金',1,'0','0','','0',0,0,'','','')",
                     "Insert Into PX(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                     "Values('20260101','',0,'期 初 余 额','1001',1,100,0,'4','01','101','0','0')"})(db);
     },
     OpenWindow<OpeningBalanceWindow<0>>,
     StoredCents("Select Sum(F*Money_Cents(MY)) From PX Where KNO='1001' And CER=''"),
     "账户1001的年初余额已被其他窗口或其他程序修改，未存盘！"},
    {"凭证分录模板公式",
     Statements({"Insert Into AutDir(N,NA,bz) Values(1,'计提','0')",
                 "Insert Into AutCer(N,RN,MRY,KNO,F,FML,FMLNU) "
                 "Values(1,1,'\"计提\"','1001',1,'zw(1501)*0.100','')"}),
     OpenWindow<EntryLineWindow>,
     [](platform::Database &db) {
         return EntryLineWindow::AmountOfFormula(
             QueryStringValue(db, QStringLiteral("Select Trim(FML) From AutCer Where N=1 And RN=1")));
     },
     "凭证分录模板1的第1号分录已被其他窗口或其他程序修改或删除，未存盘！"},
    {"外币汇率",
     Statements({"Insert Into Wbt(WNO,NA,HO) Values('0002','美元','')",
                 "Insert Into Wbr(WNO,T,MY1,MY2) Values('0002','20260105',100,100)"}),
     OpenWindow<RateWindow>,
     StoredCents("Select Money_Cents(MY2) From Wbr Where WNO='0002' And T='20260105'"),
     "外币0002在2026年01月05日的汇率已被其他窗口或其他程序修改或删除，未存盘！"},
    {"报表单元格",
     Statements({"Insert Into bbInfo(nNo,sNa,sCopyRight,sWritePsd,sReadPsd,nRowNum,nColNum) "
                 "Values(1,'资产负债表','Tqbb-> 1.0','','',2,2)",
                 "Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(1,'','资产负债表','')",
                 "Insert Into bbInfo5(nNo,sFlg,nx,ny,sValue) Values(1,'0',2,1,'100')"}),
     OpenWindow<ReportCellWindow>,
     StoredReportAmount("Select sValue From bbInfo5 Where nNo=1 And sFlg='0' And nx=2 And ny=1"),
     "报表(1)资产负债表已被其他窗口或其他程序修改，未存盘！"},
    {"报表子表数据",
     Statements({"Insert Into bbInfo(nNo,sNa,sCopyRight,sWritePsd,sReadPsd,nRowNum,nColNum) "
                 "Values(1,'资产负债表','Tqbb-> 1.0','','',2,2)",
                 "Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(1,'','资产负债表','')",
                 "Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(1,'1','一月','')",
                 "Insert Into bbInfo6(nNo,sSubNo,nx,ny,sValue) Values(1,'1',2,2,'100')"}),
     OpenWindow<SubTableValueWindow>,
     StoredReportAmount("Select sValue From bbInfo6 Where nNo=1 And sSubNo='1' And nx=2 And ny=2"),
     "报表(1)资产负债表\\1已被其他窗口或其他程序修改，未存盘！"},
    {"存货",
     [](platform::Database &db) {
         TestInventoryFile inventory(QFileInfo(db.GetName()).absolutePath(), 2026);
         inventory.AddGoodsGroup(QStringLiteral("1"), QStringLiteral("原料"));
         inventory.AddGoods(QStringLiteral("1-1"), QStringLiteral("圆钢"), 0, 100);
     },
     OpenWindow<GoodsRecordWindow>,
     [](platform::Database &db) {
         platform::Database inventory;
         inventory.OpenForeign(InventoryPathBeside(db));
         return Amount::FromCents(
                    QueryIntValue(inventory,
                                  QStringLiteral("Select Money_Cents(BEN) From CH Where KNO='1-1'")))
             .Text();
     },
     "存货1-1已被其他窗口或其他程序修改或删除，未存盘！"},
    {"工资项目公式",
     Statements({"Insert Into GzFmt(KNO,NA) Values('1','干部')",
                 "Insert Into GzCol(FMT,KNO,NA,COPY,bSTR,FLA) Values('1','01','公积金','1','0','#c02*100')",
                 "Insert Into GzCol(FMT,KNO,NA,COPY,bSTR,FLA) Values('1','02','基本工资','1','0','')"}),
     OpenWindow<PayItemWindow>,
     [](platform::Database &db) {
         platform::Recordset rs(&db);
         rs.Open(QStringLiteral("Select FLA From GzCol Where FMT='1' And KNO='01'"));
         return rs.IsEOF() ? QString() : MultiplierOf(rs.GetText(0).trimmed());
     },
     "工资项目1-01已被其他窗口或其他程序修改或删除，未存盘！"},
    {"工资表文档属性",
     Statements({"Insert Into GzFmt(KNO,NA) Values('1','干部')",
                 "Insert Into GzCol(FMT,KNO,NA,COPY,bSTR,FLA) Values('1','01','100','1','0','')"}),
     OpenWindow<PayFormDefinitionWindow>,
     [](platform::Database &db) {
         return Amount::FromText(
                    PayFormDefinitionWindow::ItemCaption(QueryStringValue(
                        db, QStringLiteral("Select sFormula From TqFormFormula Where nFlag=145 And "
                                           "nForm=1 And nType In (1,101)"))))
             .Text();
     },
     "“工资表”的栏属性已被其他窗口或其他程序修改，未存盘！"},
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
    {"数据关系检测变量表",
     Statements({"Delete From TQVAR Where nSoft=0 And nNo=0",
                 "Insert Into TQVAR(nSoft,nNo,SVAR,SEXP,SNOTE,NTYPE) Values(0,0,'#rate','100','',4)"}),
     OpenWindow<CheckVariablesWindow>,
     [](platform::Database &db) {
         return Amount::FromText(
                    QueryStringValue(db, QStringLiteral("Select SEXP From TQVAR Where nSoft=0 And "
                                                        "nNo=0 And SVAR='#rate'")))
             .Text();
     },
     "数据关系检测的变量表已被其他窗口或其他程序修改，未存盘！"},
    {"数据关系检测主题",
     Statements({"Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9005,1,'现金','zw(1001)*100')"}),
     OpenWindow<CheckSubjectWindow>,
     [](platform::Database &db) {
         return MultiplierOf(
             QueryStringValue(db, QStringLiteral("Select CsVal From SysCsTab Where Cs=9005 And CsN=1")));
     },
     "数据关系检测主题1已被其他窗口或其他程序修改或删除，未存盘！"},
    {"凭证生成器数据关联",
     Statements({"Insert Into PzMakerKno(Fn,Rn,ZWNO,FNO1,FNO2,FNO3,FNO4,FNO5) "
                 "Values(0,0,'100','01','01','','','')"}),
     OpenWindow<RelationWindow>,
     [](platform::Database &db) {
         return Amount::FromText(
                    QueryStringValue(db, QStringLiteral("Select Trim(ZWNO) From PzMakerKno Where Fn=0 And "
                                                        "Rn=0 And FNO1='01' And FNO2='01'")))
             .Text();
     },
     "数据关联“存货(资产类) 100 01 01”已被其他窗口或其他程序修改或删除，未存盘！"},
    {"收支项目关联",
     Statements({"Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9101,1,'一号单位','')",
                 "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,9,'结余','20')",
                 "Insert Into Lkx(KNO,NA) Values('01','收入')",
                 "Insert Into Lkx(KNO,NA) Values('0101','税收')",
                 "Insert Into Lkx(KNO,NA) Values('010101','增值税')",
                 "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9103,9,'1','100')",
                 "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9104,9,'1','010101')"}),
     OpenWindow<ItemLinkWindow>,
     [](platform::Database &db) {
         return Amount::FromText(
                    QueryStringValue(db, QStringLiteral("Select CsVal From SysCsTab Where Cs=9103 And CsN=9 "
                                                        "And CsNa='1'")))
             .Text();
     },
     "收支项目9在单位1的关联已被其他窗口或其他程序修改或删除，未存盘！"},
};

class TwoWindowSavesTest : public YearFileFixture {
protected:
    broadcast::ModuleList Modules() override { return {&m_zw, &m_gz, &m_tg, &m_bb}; }

    std::unique_ptr<CLoginSession> Login() {
        auto login = std::make_unique<CLoginSession>();
        EXPECT_TRUE(login->Open(File().Path(), kSaver, false, QStringLiteral("hsd")));
        login->LoadRights();
        return login;
    }

    CZwDataType m_zw;
    CGzDataType m_gz;
    CTgDataType m_tg;
    CBbDataType m_bb;
};

TEST_F(TwoWindowSavesTest, AWindowReplacesOnlyWhatItLoadedOrStoredLast) {
    for (const SaveCase &c : kSaveCases)
        for (const bool otherCopy : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (otherCopy ? " (two copies)" : " (one program)"));
            m_file = std::make_unique<TestYearFile>(Year(), Modules());
            File().AddOperator(kSaver, QStringLiteral("保存员"),
                               {QStringLiteral("0130"), QStringLiteral("0604"), QStringLiteral("0420"),
                                QStringLiteral("0601"), QStringLiteral("0602")});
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

// A list's delete of a stored figure (a rate, an entry-template line): the list read the row, another
// window or copy saved over it, and the delete, compared under its write lock with what the list
// showed, removes nothing; opened again, the list deletes what it now shows.
struct DeleteCase {
    const char *name;
    Prepare prepare;
    std::unique_ptr<SaveWindow> (*open)(CLoginSession &login);
    // Deletes the row as the list, opened on db, read it; what the delete told.
    std::function<std::function<bool(QString &refusal)>(platform::Database &db)> openList;
    const char *rows; // counts the rows of the figure
    const char *refusal;
};

// What both windows load in the save case of that name.
Prepare PreparedAsSaveCase(const char *name) {
    for (const SaveCase &c : kSaveCases)
        if (std::string(c.name) == name)
            return c.prepare;
    ADD_FAILURE() << "no save case " << name;
    return [](platform::Database &) {};
}

const DeleteCase kDeleteCases[] = {
    {"外币汇率", PreparedAsSaveCase("外币汇率"), OpenWindow<RateWindow>,
     [](platform::Database &db) {
         const CRateRecord listed =
             LoadRateForSave(QStringLiteral("0002"), QStringLiteral("20260105"), db).Get().value(0);
         return std::function<bool(QString &)>([&db, listed](QString &refusal) {
             return DeleteRate(QStringLiteral("0002"), listed, db, refusal);
         });
     },
     "Select Count(*) From Wbr Where WNO='0002' And T='20260105'",
     "外币0002在2026年01月05日的汇率已被其他窗口或其他程序修改或删除，未删除！"},
    {"凭证分录模板分录", PreparedAsSaveCase("凭证分录模板公式"), OpenWindow<EntryLineWindow>,
     [](platform::Database &db) {
         const CEntryLineRecord listed =
             LoadEntryLineForSave(QStringLiteral("1"), QStringLiteral("1"), db).Get().value(0);
         return std::function<bool(QString &)>([&db, listed](QString &refusal) {
             return DeleteEntryLine(QStringLiteral("1"), listed, db, refusal);
         });
     },
     "Select Count(*) From AutCer Where N=1 And RN=1",
     "凭证分录模板1的第1号分录已被其他窗口或其他程序修改或删除，未删除！"},
};

TEST_F(TwoWindowSavesTest, AListDeletesAFigureOnlyAsItShowedIt) {
    for (const DeleteCase &c : kDeleteCases)
        for (const bool otherCopy : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (otherCopy ? " (two copies)" : " (one program)"));
            m_file = std::make_unique<TestYearFile>(Year(), Modules());
            File().AddOperator(kSaver, QStringLiteral("保存员"), {QStringLiteral("0130")});
            c.prepare(Db());
            const std::unique_ptr<CLoginSession> login = Login();
            const std::unique_ptr<CLoginSession> otherLogin = otherCopy ? Login() : nullptr;
            CLoginSession &loginB = otherCopy ? *otherLogin : *login;
            {
                const auto deleteListed = c.openList(login->m_database);
                const std::unique_ptr<SaveWindow> b = c.open(loginB);
                b->Type(QStringLiteral("250"));
                EXPECT_TRUE(b->Save());
                QString refusal;
                EXPECT_FALSE(deleteListed(refusal));
                EXPECT_EQ(refusal, QString::fromUtf8(c.refusal));
                EXPECT_EQ(QueryIntValue(Db(), QString::fromUtf8(c.rows)), 1);
                EXPECT_FALSE(login->m_database.InTransaction());
                EXPECT_TRUE(c.openList(login->m_database)(refusal));
                EXPECT_EQ(QueryIntValue(Db(), QString::fromUtf8(c.rows)), 0);
            }
            if (otherLogin)
                otherLogin->CloseDatabase();
            login->CloseDatabase();
        }
}

} // namespace
