// The accounting module's descriptor.
#include "accounting/ZwDataType.h"

#include "accounting/AccountingMessages.h"
#include "accounting/AccountingSchema.h"
#include "accounting/TqzwpzAllDoc.h"
#include "accounting/VoucherDoc.h"
#include "app/ChartStore.h"
#include "app/DataAccess.h"
#include "app/DatabaseCopy.h"
#include "app/FrameworkApp.h"
#include "app/VoucherLineStore.h"
#include "app/YearCarryForward.h"
#include "forms/FormModuleParts.h"
#include "forms/FormPageSettings.h"
#include "forms/TqDoc.h"
#include "forms/TqDocTemplate.h"
#include "platform/db/SqlText.h"
#include "ui/VarSet.h"

#include <QHash>

using platform::Database;

// One row per form kind; InitTemplates turns each into a template. The right in a row ends in a
// code that GetRights lists: "0114" for kind 100 matches "14", and kinds 106 and 110 both use
// "0106". A code changed in one place has to change in the other. The list is built on the first
// call and lives until the program ends, so the returned reference stays valid.
const QList<CZwTemplateForm> &CZwDataType::TemplateForms() {
    static const QList<CZwTemplateForm> forms = {
        {100, false, QStringLiteral("记账凭证"), QStringLiteral("记账凭证"), QStringLiteral("0114"), 636,
         false},
        {101, true, QStringLiteral("记账凭证汇总表"), QStringLiteral("记账凭证汇总表"),
         QStringLiteral("0115"), 637, true},
        {102, false, QStringLiteral("会计账簿"), QStringLiteral("会计账簿"), QStringLiteral("0101"), 633,
         true},
        {107, true, QStringLiteral("分类账记录搜索"), QStringLiteral("搜索分类账记录"),
         QStringLiteral("0107"), 634, true},
        {106, false, QStringLiteral("账簿余额及发生额表"), QStringLiteral("账簿余额及发生额表"),
         QStringLiteral("0106"), 630, true},
        {108, true, QStringLiteral("利息计算表"), QStringLiteral("浏览或打印利息计算表"),
         QStringLiteral("0108"), 632, true},
        {110, true, QStringLiteral("会计账簿与相关账簿余额对照表"),
         QStringLiteral("会计账簿与相关账簿余额对照表"), QStringLiteral("0106"), 623, true},
        {109, true, QStringLiteral("账户表"), QStringLiteral("浏览或打印账户表"), QStringLiteral("0109"), 608,
         true},
        {111, true, QStringLiteral("固定资产卡片"), QStringLiteral("固定资产卡片"), QStringLiteral("0129"),
         674, true},
    };
    return forms;
}

// Module number, resource and tab label are set here as well as in InitTemplates, so that the
// descriptor can be identified before its templates are built.
CZwDataType::CZwDataType() {
    AddFetchFunctions(m_fetchFunctions);
    m_nModuleNo = 1;
    m_nResourceId = 309;
    m_strTabLabel = QStringLiteral("复式账");
}

void CZwDataType::InitTemplates() {
    m_nModuleNo = 1;
    m_nResourceId = 309;
    m_strTabLabel = QStringLiteral("复式账");
    // One template per form kind, each offering its built-in form 0. The voucher form and the
    // voucher summary sheet have their documents; until the part of the module that shows another kind brings
    // its document class (CTqDocTemplate::SetDocumentFactory), that form opens as a plain grid document.
    for (const CZwTemplateForm &f : TemplateForms()) {
        // The plain grid document is the fallback; the two kinds with their own document class
        // replace it below. Each factory makes a new document per call, so documents opened from
        // one template share no object.
        CTqDocTemplate::DocumentFactory factory = [] { return std::make_unique<CTqDoc>(); };
        if (f.nFlag == CTqzwpzDoc::kFlag)
            factory = [] { return std::make_unique<CTqzwpzDoc>(); };
        else if (f.nFlag == CTqzwpzAllDoc::kFlag)
            factory = [] { return std::make_unique<CTqzwpzAllDoc>(); };
        // The factory is moved into the template, so it must not be used again in this pass of the
        // loop; the next pass builds its own.
        auto tpl = std::make_unique<CTqDocTemplate>(m_nResourceId, std::move(factory), f.nFlag,
                                                    f.bUserForms ? 1 : 0);
        tpl->m_nModuleNo = m_nModuleNo;
        tpl->AddForm(0, f.strName, f.strCaption, f.bOpenOnly ? 1 : 0, f.strRight, f.nImage, 0);
        // Ownership passes to the base class here, so number and built-in form have to be set on
        // the template before this call.
        AddFormTemplate(std::move(tpl));
    }
    // Last, so that a label the user gave the tab wins.
    CFormDataType::InitTemplates();
}

// A database set in m_pYearDb takes precedence over the one GetYearDb finds. The result can be
// null, which is why both business month methods test it before use.
Database *CZwDataType::YearDb() const {
    return m_pYearDb ? m_pYearDb : GetYearDb();
}

void CZwDataType::CreateOrUpgradeSchema(Database &yearDb) {
    CreateOrUpgradeAccountingSchema(yearDb);
}

// Variables and print settings are written in one transaction, so a new year file does not end up
// with only one of the two. The int argument is not used.
void CZwDataType::WriteDefaultRows(Database &yearDb, int) {
    ScopedTransaction transaction(&yearDb);
    // The list of kinds differs from TemplateForms: 103, 104 and 105 are here without a template
    // there, while 110 and 111 have a template but are not listed. A new form kind therefore has
    // to be considered in both places.
    formmodule::SaveFormulaVariables(*this, yearDb, 1);
    // The print settings of the module's forms, stored with the new file under field mode "0".
    formmodule::SaveDefaultPageSettings(*this, yearDb, {100, 101, 102, 103, 104, 105, 106, 107, 108, 109},
                                        GetModules());
    transaction.Commit();
}

// The two-digit code identifies a right, not its position: "32" stands between "20" and "21". A
// row can be moved freely, but a changed code no longer matches the rights named in TemplateForms.
void CZwDataType::GetRights(QStringList &codes, QStringList &names) {
    formmodule::AppendRights({{"01", "会计账簿"},
                              {"06", "账簿余额及发生额表"},
                              {"07", "分类账记录搜索"},
                              {"08", "利息表计算"},
                              {"09", "会计科目查询、打印"},
                              {"11", "会计科目设置"},
                              {"12", "年初会计科目余额"},
                              {"14", "凭证查询"},
                              {"15", "凭证汇总"},
                              {"16", "凭证制作"},
                              {"17", "凭证复核登账"},
                              {"18", "取消凭证复核"},
                              {"19", "结账"},
                              {"20", "凭证分类设置"},
                              {"32", "分录类型"},
                              {"21", "凭证分录模板引用"},
                              {"22", "凭证分录模板设置"},
                              {"23", "分录模板变量表"},
                              {"24", "结转汇兑损益"},
                              {"25", "用凭证生成器生成凭证"},
                              {"26", "设置凭证生成器的数据源文件"},
                              {"27", "设置凭证生成器的数据关联"},
                              {"28", "选择在使用凭证生成器"},
                              {"29", "固定资产卡片查询"},
                              {"30", "固定资产卡片编辑"},
                              {"31", "计提固定资产折旧"}},
                             codes, names);
}

// The code is given in full with four digits, unlike the two-digit codes handed to AppendRights.
void CZwDataType::AddSystemRights(QStringList &codes, QStringList &names) {
    codes << QStringLiteral("0002");
    names << QStringLiteral("外币账户设置");
}

// Answers only for the key "OPR", with the columns that hold an operator: maker and reviewer in
// the voucher header, and opno in the lines. Tables and columns are parallel lists, so cerdir
// appears twice, once for each column. Other keys add nothing.
void CZwDataType::GetReferencingFields(QString strKey, QStringList &tables, QStringList &columns) {
    if (strKey != QLatin1String("OPR"))
        return;
    tables << QStringLiteral("cerdir") << QStringLiteral("cerdir") << QStringLiteral("P0");
    columns << QStringLiteral("opp") << QStringLiteral("opn") << QStringLiteral("opno");
}

// Computes the defaults without touching any settings; GetDefaultPageSettings applies them.
// bChanged is set only when a case matched, and each of those cases also fills widths, which the
// caller passes on without a check.
CZwPageDefaults CZwDataType::PageDefaults(int nFlag, const QString &strFieldMode) {
    CZwPageDefaults d;
    // An empty or non-numeric field mode gives 0, which selects the narrow layout for the ledger
    // kinds below.
    const int m = strFieldMode.trimmed().toInt();
    // Eight columns in the larger font. The wide layout has fourteen, their widths adding up to
    // 156 instead of 88, and so takes smaller fonts, for head and foot lines too.
    const auto narrow = [&d] {
        d.nBodyFont = -14;
        d.widths = {3, 3, 4, 40, 12, 12, 2, 12};
    };
    const auto wide = [&d] {
        d.nHeadFont = -12;
        d.nBodyFont = -10;
        d.nFootFont = -12;
        d.widths = {3, 3, 4, 36, 12, 12, 12, 12, 12, 12, 2, 12, 12, 12};
    };
    switch (nFlag) {
    case 100:
        d.bLandscape = true;
        d.nLeft = 600, d.nTop = 500, d.nRight = 200, d.nBottom = 450;
        d.nRowsPerPage = 22;
        d.nBodyFont = -14;
        d.widths = {30, 40, 12, 12};
        break;
    case 101:
        d.bLandscape = true;
        d.widths = {20, 40, 12, 12};
        break;
    case 102:
    case 105:
    case 106:
    // The braces are needed: without them the jump to a later case would cross the initialization
    // of isNarrow, which C++ does not allow.
    case 260: {
        d.bLandscape = true;
        d.nBottom = 150;
        d.nRowsPerPage = 22;
        // The same mode can mean different layouts. For 105 and 106 the integer division makes
        // modes 0 to 3 narrow; for 102 and 260 it is 0 and 9 to 12. Mode "2" is thus narrow for
        // 106 but wide for 102, and mode "10" is the reverse, since 10 / 4 is 2.
        const bool isNarrow = (nFlag == 105 || nFlag == 106) ? m / 4 == 0 : (m == 0 || (m >= 9 && m <= 12));
        if (isNarrow)
            narrow();
        else
            wide();
        break;
    }
    case 107:
        d.widths = {3, 3, 4, 30, 35, 2, 12};
        break;
    case 109:
        d.widths = {14, 42, 4, 4, 8, 10};
        break;
    default:
        // Leaves before bChanged is set, so the caller's settings stay as they are for kinds
        // without defaults, such as 103, 104 and 108.
        return d;
    }
    d.bChanged = true;
    return d;
}

// Overwrites only what PageDefaults decided and leaves the other settings as the caller filled
// them. Null settings are ignored.
void CZwDataType::GetDefaultPageSettings(int nFlag, QString strFieldMode, CFormPageSettings *pSettings) {
    if (!pSettings)
        return;
    const CZwPageDefaults d = PageDefaults(nFlag, strFieldMode);
    if (!d.bChanged)
        return;
    // The paper size is set for landscape kinds only; 107 and 109 keep the size already in the
    // settings.
    if (d.bLandscape) {
        pSettings->PageWidth = 2970;
        pSettings->PageLength = 2100;
        pSettings->PageCopies = 0;
    }
    // The order of the pointers has to match the order of values below, as the loop pairs them by
    // index. A negative value keeps the present margin, while 0 is applied as a real margin.
    int *const margins[] = {&pSettings->PageLeft, &pSettings->PageTop, &pSettings->PageRight,
                            &pSettings->PageBottom};
    const int values[] = {d.nLeft, d.nTop, d.nRight, d.nBottom};
    for (int i = 0; i < 4; ++i)
        if (values[i] >= 0)
            *margins[i] = values[i];
    if (d.nRowsPerPage > 0)
        pSettings->PageRow = d.nRowsPerPage;
    // Fonts: 1 the head lines, 2 the table, 3 the foot lines.
    const int fonts[] = {d.nHeadFont, d.nBodyFont, d.nFootFont};
    // Height 0 means no default for that font. The index is shifted by one because the settings
    // count these fonts from 1: nBodyFont at i = 1 goes to m_fonts[2].
    for (int i = 0; i < 3; ++i)
        if (fonts[i] != 0)
            pSettings->m_fonts[i + 1].lfHeight = fonts[i];
    pSettings->SetColumnWidths(d.widths);
}

// Three parallel lists of nine entries. A code is group * 100 + item, as CopyItemFrom computes it,
// so 101 is item 1 of group 1. One entry may name several tables separated by a space, as the
// entry templates do. A new item needs an entry in each list and a case in CopyItemFrom.
void CZwDataType::GetCopyableItems(QList<int> &codes, QStringList &names, QStringList &tables) {
    codes << 100 << 101 << 0 << 1 << 2 << 3 << 4 << 5 << 6;
    names << QStringLiteral("外币科目") << QStringLiteral("外币汇率") << QStringLiteral("会计科目")
          << QStringLiteral("会计凭证类别") << QStringLiteral("分录类型") << QStringLiteral("会计分录模板")
          << QStringLiteral("会计账余额") << QStringLiteral("凭证生成器") << QStringLiteral("固定资产");
    tables << QStringLiteral("Wbt") << QStringLiteral("Wbr") << QStringLiteral("Subt")
           << QStringLiteral("CerCls") << QStringLiteral("Flxz") << QStringLiteral("AutDir AutCer")
           << QStringLiteral("P0") << QStringLiteral("PzMakerKno") << QStringLiteral("Ast");
}

// Copies one item from another data file. Only the two carry-forward cases, 4 and 101, pass status
// on; the others report no progress. An unknown code copies nothing and raises no error.
void CZwDataType::CopyItemFrom(int nGroup, int nItem, Database &srcDb, Database &newDb,
                               const std::function<void(const QString &)> &status) {
    const auto copy = [&](const char *table, QStringList keys) {
        CopyTableRows(&srcDb, &newDb, QString::fromLatin1(table), {}, keys);
    };
    switch (nGroup * 100 + nItem) {
    case 0:
        CopyChartSubjects(srcDb, newDb);
        break;
    case 1:
        copy("CerCls", {QStringLiteral("CNo")});
        break;
    case 2:
        copy("Flxz", {QStringLiteral("KNO")});
        break;
    case 3: {
        // Entry templates are spread over two tables. One transaction around both copies keeps the
        // new file from holding one table's rows without the other's.
        ScopedTransaction transaction(&newDb);
        copy("AUTDIR", {QStringLiteral("N")});
        copy("AUTCER", {QStringLiteral("N"), QStringLiteral("RN")});
        transaction.Commit();
        break;
    }
    case 4:
        CarryForwardBalances(kAccountingCarryTables, srcDb, newDb, status);
        break;
    case 5:
        copy("PzMakerKno",
             {QStringLiteral("Fn"), QStringLiteral("Rn"), QStringLiteral("FNO1"), QStringLiteral("FNO2"),
              QStringLiteral("FNO3"), QStringLiteral("FNO4"), QStringLiteral("FNO5")});
        break;
    case kFixedAssetsItem:
        copy("Ast", {QStringLiteral("KNO")});
        break;
    case 100:
        copy("Wbt", {QStringLiteral("WNo")});
        break;
    case 101:
        CarryForwardExchangeRates(srcDb, newDb, status);
        break;
    default:
        break;
    }
}

// Returns the text that refuses the change, or an empty string when it may go ahead, which is also
// the answer when no year file is open.
QString CZwDataType::BusinessMonthsRefusal(int nMonth, QString strNew, QString strOld) {
    Database *db = YearDb();
    if (!db || !db->IsOpen())
        return QString();
    // Dates are compared as text, which gives calendar order for the YYYYMMDD form that T holds.
    if (nMonth == 13 && strOld < strNew)
        return QString(); // the year's end moves later
    // The boundary may move either way, so the range is asked for in both orders and only the
    // ascending one matches. Moving from 20240126 to 20240121 finds vouchers dated 20240121 to
    // 20240126 through the first half; the second would need T to be at least 20240126 and at most
    // 20240121. Both end days count.
    const int count = QueryIntValue(
        *db, QStringLiteral("Select Count(*) From CerDir Where (T>=? And T<=?) Or (T>=? And T<=?)"),
        {strNew, strOld, strOld, strNew});
    return count > 0 ? QStringLiteral("在修改的范围内已有会计记录，修改失败!") : QString();
}

// Only a moved start of month 1 matters here, as opening rows carry that date. They and the PM
// rows are dated in one transaction, so the two cannot end up with different dates.
void CZwDataType::OnBusinessMonthsChanged(int nMonth, QString strNew, QString) {
    Database *db = YearDb();
    if (nMonth != 1 || !db || !db->IsOpen())
        return;
    ScopedTransaction transaction(db);
    DateOpeningRows(*db, strNew);
    db->Execute(QStringLiteral("Update PM Set T=? Where Cer=''"), {strNew}, platform::dbFailOnError);
    transaction.Commit();
}

// Each variable pairs a name with the expression that yields it. Year and month of the voucher
// come from the same function, pzt, told apart by its argument 0 or 1.
void CZwDataType::GetFormulaVariables(CVarSet *pVarSet) {
    if (!pVarSet)
        return;
    pVarSet->m_vars.Add(
        CVarItem(QStringLiteral("#z"), QStringLiteral("zw()"), 5, QStringLiteral("当前账务数据文件名")));
    pVarSet->m_vars.Add(
        CVarItem(QStringLiteral("#n"), QStringLiteral("pzt(0)"), 4, QStringLiteral("凭证年")));
    pVarSet->m_vars.Add(
        CVarItem(QStringLiteral("#y"), QStringLiteral("pzt(1)"), 4, QStringLiteral("凭证月")));
}

// Ids 20 and 21 lie above the 0 to 12 that GetOperationNames gives out, so the two sets do not
// collide. That list can grow by seven names before they would.
void CZwDataType::AddSharedOperationNames(QList<int> &ids, QStringList &names) {
    ids << 20 << 21;
    names << QStringLiteral("外币账户设置") << QStringLiteral("变量表");
}

// The id is the position in the array: "结账" is 4. New names belong at the end, since inserting one
// earlier would shift the ids of those after it.
void CZwDataType::GetOperationNames(QList<int> &ids, QStringList &names) {
    static const char *const ops[] = {"会计科目设置",
                                      "会计科目年初余额",
                                      "凭证分类设置",
                                      "分录模板",
                                      "结账",
                                      "记账凭证操作",
                                      "结转汇兑损益",
                                      "分录模板变量表",
                                      "用凭证生成器生成凭证",
                                      "设置凭证生成器的数据源文件",
                                      "设置凭证生成器的数据关联",
                                      "选择在使用凭证生成器",
                                      "固定资产卡片"};
    for (int i = 0; i < int(std::size(ops)); ++i) {
        ids << i;
        names << QString::fromUtf8(ops[i]);
    }
}
