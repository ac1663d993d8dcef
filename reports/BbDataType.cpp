// The report module's descriptor.
#include "reports/BbDataType.h"

#include "app/FrameworkApp.h"
#include "platform/message/MessageService.h"
#include "reports/BbCellTable.h"
#include "reports/ReportSchema.h"
#include "reports/TqbbDoc.h"
#include "reports/TqbbDocTemplate.h"
#include "ui/VarSet.h"

#include <QDate>

using platform::Database;

// The module number is set here as well as in InitTemplates, so it is already right before the
// templates are made.
CBbDataType::CBbDataType() {
    AddFetchFunctions(m_fetchFunctions);
    m_nModuleNo = 3;
}

// Defined here and not in the header, because the unique_ptr member needs the full
// CTqbbDocTemplate type to delete it, and the header only declares that class.
CBbDataType::~CBbDataType() = default;

void CBbDataType::InitTemplates() {
    m_nModuleNo = 3;
    m_nResourceId = 304;
    m_strTabLabel = QStringLiteral("报表");
    // The module is listed once; its report windows come from a template of their own kind,
    // which the module keeps.
    AddDocTemplate(nullptr);
    // A repeated call keeps the existing template, so pointers handed out by GetReportTemplate
    // stay valid.
    if (!m_pTemplate)
        m_pTemplate = std::make_unique<CTqbbDocTemplate>(m_nResourceId, this);
    // Last, so that a label the user gave the tab wins.
    CTqDataType::InitTemplates();
}

ReportCellsPtr CBbDataType::LoadReport(const QString &reference) {
    return CBbReportLoader().LoadReport(reference);
}

// The module keeps ownership; callers must not delete the template.
CTqbbDocTemplate *CBbDataType::GetReportTemplate() const {
    return m_pTemplate.get();
}

CTqbbDoc *CBbDataType::OpenReportDocument(Database *yearDb, const QString &path, int storage, int nNo,
                                          const QString &subNo, bool readOnly) {
    // The template exists only after InitTemplates; until then the operator gets a message and the
    // caller null.
    if (!m_pTemplate) {
        platform::ReportError(QStringLiteral("没有安装报表处理模块！"));
        return nullptr;
    }
    return m_pTemplate->OpenReport(yearDb, path, storage, nNo, subNo, readOnly, true);
}

int CBbDataType::OpenReportFiles(Database *yearDb, const ReportFileChooser &choose) {
    QStringList paths;
    bool readOnly = false;
    // A chooser that was not set is treated like a cancelled dialog.
    if (!choose || !choose(paths, readOnly))
        return 0;
    int opened = 0;
    // For a file the report number and sub-table number carry no choice, so -1 and an empty text
    // are passed. Only files that gave a document are counted.
    for (const QString &path : paths)
        if (OpenReportDocument(yearDb, path, CTqbbDoc::StorageFile, -1, QString(), readOnly))
            ++opened;
    return opened;
}

// The leading :: is needed to reach the free function; without it the name would find this member
// and the call would recurse without end.
void CBbDataType::CreateReportTables(Database &db) {
    ::CreateReportTables(db);
}

void CBbDataType::CreateOrUpgradeSchema(Database &yearDb) {
    CreateOrUpgradeReportSchema(yearDb);
}

void CBbDataType::WriteDefaultRows(Database &yearDb, int) {
    // The group formats carry the year of the computer's clock, not the account set's.
    WriteDefaultReportGroups(yearDb, QDate::currentDate().year());
}

// The two lists are parallel: the code at one position belongs to the name at the same position,
// so add to both in the same order.
void CBbDataType::GetRights(QStringList &codes, QStringList &names) {
    codes << QStringLiteral("01") << QStringLiteral("02") << QStringLiteral("03") << QStringLiteral("04");
    names << QStringLiteral("报表文件组格式设置") << QStringLiteral("报表文件组的格式指定")
          << QStringLiteral("导出报表") << QStringLiteral("载入报表");
}

// Three parallel lists. The codes 0 and 1 are the item numbers that CopyItemFrom switches on, and
// each tables entry holds the table names of one item, separated by spaces.
void CBbDataType::GetCopyableItems(QList<int> &codes, QStringList &names, QStringList &tables) {
    codes << 0 << 1;
    names << QStringLiteral("报表表样") << QStringLiteral("报表文件组");
    tables << QStringLiteral("bbInfo bbInfo1") << QStringLiteral("FMT1 FMT2 FMT3 SheetTab");
}

void CBbDataType::CopyItemFrom(int nGroup, int nItem, Database &srcDb, Database &newDb,
                               const std::function<void(const QString &)> &) {
    // Group and item form one key, so group 0 gives cases 0 and 1, while group 1 with item 0 gives
    // 100 and copies nothing. A new item needs a case here and an entry in GetCopyableItems.
    switch (nGroup * 100 + nItem) {
    case 0:
        CopyReportLayouts(srcDb, newDb);
        break;
    case 1:
        CopyReportGroups(srcDb, newDb);
        break;
    default:
        break;
    }
}

void CBbDataType::GetFormulaVariables(CVarSet *pVarSet) {
    if (!pVarSet)
        return;
    // Name, formula, type (4 number, 5 text, 100 any), note.
    static const struct {
        // Formulas may use other variables: #d1 uses #z1, which uses #n, so a renamed variable
        // must be followed through the table. #n takes the first four of the last eight characters
        // of zw(), so a name ending in "2024.abc" gives 2024. For sub-table 2, #y2 gives "4:6",
        // the months of the second quarter.
        const char *name;
        const char *formula;
        int type;
        const char *note;
    } variables[] = {
        {"#z", "zw()", 5, "当前年度文件名"},
        {"#z1", R"(zw()+"\..\"+str(#n-1)+right(zw(),4))", 5, "上年年度文件名"},
        {"#z2", R"("账套路径"+right(zw(),9))", 5, "某一账套的当前年度文件名"},
        {"#d", "dir()", 5, "当前报表名"},
        {"#d1", "#z1+str(dir(),len(zw()))", 5, "上年此表名(数据库格式的报表用)"},
        {"#c", "col()", 4, "当前表栏"},
        {"#r", "row()", 4, "当前表行"},
        {"#n", "val(left(right(zw(),8),4))", 4, "当前年"},
        {"#y", "dirn()", 4, "当前月(此级表序号为月份数)"},
        {"#h", "dirn(1)", 4, "当前表号(一级子表用)"},
        {"#m", "day(#n,#y)", 4, "当前月的月末日"},
        {"#ymd", R"(str(#n)+"年 "+#y+"月 "+#m+日)", 5, "年、月、月末日，常用于负债表"},
        {"#ym", R"(str(#n)+"年 "+#y+月)", 5, "年、月，常用于月报表的报告期"},
        {"#u", "char(col())+row()", 5, "当前单元格坐标"},
        {"#t", "get(#u)", 100, "当前单元格内容"},
        {"#tc", "get(参照栏号+row())", 100, "取参照栏中对应单元格的内容"},
        {"#tr", "get(char(col())+参照行号)", 100, "取参照行中对应单元格的内容"},
        {"#sr", "sum(char(col())+起始行号+:+char(col())+终止行号)", 4, "起止行固定纵向求和"},
        {"#sc", "sum(起始栏号+row()+:+终止栏号+row())", 4, "起止栏固定横向求和"},
        {"#v", "char(horz())+vert()", 5, "组函数当前单元格坐标"},
        {"#k", "len(trim(get(#v)))=0", 4, "组函数当前单元格内容为空"},
        {"#y1", R"("1:"+dirt())", 5, "第一期至当期(取累计数时常用于作报告期)"},
        {"#y2", R"(str(3*(dirn()-1)+1)+":"+str(3*dirn()))", 5, "季报报告期变量(当前表号为季数)"},
        {"#ty", R"(iif(#y<10,num(#y),iif(#y=10,"十","十"+right(num(#y),2))))", 5, "月份转换变量"},
        {"#jc", "iif(dir(2)=zw(),1,iif(dir(3)=zw(),2,iif(dir(4)=zw(),3,4)))", 4, "子表级次(1、2、3、4)"},
    };
    // The narrow literals hold Chinese text, hence the conversion from UTF-8.
    for (const auto &v : variables)
        pVarSet->m_vars.Add(CVarItem(QString::fromUtf8(v.name), QString::fromUtf8(v.formula), v.type,
                                     QString::fromUtf8(v.note)));
}

// The ids pair with the names by position.
void CBbDataType::GetOperationNames(QList<int> &ids, QStringList &names) {
    ids << 0 << 1;
    names << QStringLiteral("报表文件组格式设置") << QStringLiteral("报表文件组的格式指定");
}

bool CBbDataType::CreateTemplateList(QWidget *pTemplateBox) {
    // The factory comes from the window services, which keeps this module free of any direct
    // dependence on the list's window class.
    const auto *factory = FindWindowHook<ReportListFactory>(GetWindowServices());
    if (!factory)
        return true; // no windows: the module works without its list
    IReportList *list = (*factory)(pTemplateBox, this);
    // An installed factory that yields no list is a failure, unlike a missing factory; the members
    // stay as they were.
    if (!list)
        return false;
    m_pList = list;
    // The QPointer turns null when the template box destroys the window. GetReportList tests it
    // before giving out the raw m_pList, so set both together.
    m_listWindow = list->WindowObject();
    m_pTemplateCtrl = list->Window();
    return true;
}

// Without a list, or after its window is gone, nothing happens.
void CBbDataType::NotifyReportSaved(int nNo, const QString &subNo) {
    if (IReportList *list = GetReportList())
        list->ShowReport(nNo, subNo);
}

// The database may be null before a login; the list then shows no reports.
void CBbDataType::FillTemplateList() {
    if (IReportList *list = GetReportList())
        list->Fill(GetYearDb());
}

// The pointer refers to the login session's own database object and is null while that is closed,
// so ask again for each use instead of storing it.
platform::Database *CBbDataType::GetYearDb() const {
    CFrameworkApp *app = GetApplication();
    return app && app->GetLoginSession().m_database.IsOpen() ? &app->GetLoginSession().m_database : nullptr;
}

void CBbDataType::NewSelected() {
    // The number -1 asks for a new report, and the path is empty because the report belongs to the
    // year file.
    OpenReportDocument(GetYearDb(), QString(), CTqbbDoc::StorageDatabase, -1, QString(), false);
}

void CBbDataType::OpenSelected() {
    int nNo = -1;
    QString subNo;
    IReportList *list = GetReportList();
    // A missing list and an empty selection get the same message. Returning here matters: with nNo
    // still at -1 the call below would open a new report.
    if (!list || !list->GetSelected(nNo, subNo)) {
        platform::Inform(QStringLiteral("请先选择一张报表。"));
        return;
    }
    OpenReportDocument(GetYearDb(), QString(), CTqbbDoc::StorageDatabase, nNo, subNo, false);
}
