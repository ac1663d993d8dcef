// The single-entry module's descriptor.
#include "books/XmDataType.h"

#include "app/DataAccess.h"
#include "app/DatabaseCopy.h"
#include "app/Money.h"
#include "app/PxLineStore.h"
#include "app/YearCarryForward.h"
#include "books/MarkyDoc.h"
#include "books/TqxmDoc1.h"
#include "books/TqxmDoc2.h"
#include "books/TqxmDoc3.h"
#include "books/TqxmDoc4.h"
#include "books/ZwFaShengEDoc.h"
#include "books/ZwSanLDoc.h"
#include "books/ZwSubtPrnDoc.h"
#include "forms/FormModuleParts.h"
#include "forms/FormPageSettings.h"
#include "forms/TqDocTemplate.h"
#include "platform/db/Database.h"
#include "platform/message/MessageService.h"

#include <QHash>

using platform::Database;
using platform::dbFailOnError;

namespace {

// Describes the single-entry module to the program: its forms and their documents, its tables,
// rights, page defaults and the data taken over from another year file. Accounts are kept in XM
// and entry lines in PX. InitTemplates registers the forms; CreateOrUpgradeXmSchema prepares the
// tables that the copying and the business-month methods work on. The latter find the year
// database through YearDb and do nothing while it or PX is absent. Schema statements go through
// Run, which passes dbFailOnError, inside a transaction that has to be committed at the end.
void Run(Database &db, const QString &sql, const QVariantList &values = {}) {
    db.Execute(sql, values, dbFailOnError);
}

using formmodule::AddTextColumn;

} // namespace

void CXmDataType::InitTemplates() {
    // CTqxmDoc3 serves two modules and takes number 1 for accounting, so any other number makes it
    // read XM and PX.
    m_nModuleNo = 2;
    m_nResourceId = 310;
    m_strTabLabel = QStringLiteral("单式账");
    // The module's forms; each form kind's own document comes with its part of the module.
    AddPlainForms(310, {
                           {120, 0, u"按户录入数据", u"按户录入数据", u"0213", 635, 1},
                           {121, 0, u"按日期录入数据", u"按日期录入数据", u"0213", 609, 1},
                           {122, 0, u"会计账簿", u"", u"0201", 633, 1},
                           {127, 1, u"账簿记录搜索", u"", u"0207", 634, 1},
                           {126, 0, u"账簿余额及发生额表", u"账簿余额及发生额表", u"0206", 630, 1},
                           {128, 1, u"利息计算表", u"浏览或打印利息计算表", u"0208", 632, 1},
                           {129, 1, u"余额调节表", u"浏览或打印余额调节表", u"0214", 623, 1},
                           {130, 1, u"账户表", u"浏览或打印账户表", u"0209", 608, 1},
                       });
    // Ties a form number of the list above to its document class; CTqxmDoc2 takes 121, CTqxmDoc3
    // 128 and CTqxmDoc4 129, so a number changed there has to change in the class as well.
    formmodule::UseDocument<CTqxmDoc1>(*this, {CTqxmDoc1::kFlag});
    formmodule::UseDocument<CTqxmDoc2>(*this, {CTqxmDoc2::kFlag});
    formmodule::UseDocument<CZwSanLDoc>(*this, {CZwSanLDoc::kSingleEntryFlag});
    formmodule::UseDocument<CZwFaShengEDoc>(*this, {CZwFaShengEDoc::kSingleEntryFlag});
    formmodule::UseDocument<CMarkyDoc>(*this, {CMarkyDoc::kSingleEntryFlag});
    formmodule::UseDocument<CZwSubtPrnDoc>(*this, {CZwSubtPrnDoc::kSingleEntryFlag});
    formmodule::UseDocument<CTqxmDoc3>(*this, {CTqxmDoc3::kSingleEntryFlag});
    formmodule::UseDocument<CTqxmDoc4>(*this, {CTqxmDoc4::kSingleEntryFlag});
    // Last, so that a label the user gave the tab wins.
    CFormDataType::InitTemplates();
}

Database *CXmDataType::YearDb() const {
    return m_pYearDb ? m_pYearDb : GetYearDb();
}

// XM decides the path: present, the file is brought up to date and the method returns early;
// absent, the tables are created. Each path commits for itself.
void CXmDataType::CreateOrUpgradeXmSchema(Database &db) {
    ScopedTransaction transaction(&db);
    if (TableExists(&db, QStringLiteral("XM"))) {
        // An older file: lines get their makers, lines and accounts the later columns. Each
        // column on its own, so that a file left half upgraded is completed.
        if (AddTextColumn(db, "PX", "Opno", 3)) {
            // The lowest operator number other than 101 becomes the maker of lines without one:
            // with 101, 103 and 102 stored it is 102. With no such operator the text is empty and
            // the lines are left alone.
            const QString lowest =
                QueryStringValue(db, QStringLiteral("Select iif(Count(*)>0,Min(RTrim(OPNO)),'') From OPR "
                                                    "Where OPNO<>'101'"))
                    .trimmed();
            if (!lowest.isEmpty())
                Run(db, QStringLiteral("Update PX Set OPNO=? Where OPNO='' Or OPNO Is Null"), {lowest});
        }
        // Both results are taken first; inside the condition, || would skip adding bz once LY was
        // added.
        const bool lyAdded = AddTextColumn(db, "PX", "LY", 1);
        const bool bzAdded = AddTextColumn(db, "PX", "bz", 1);
        if (lyAdded || bzAdded)
            Run(db, QStringLiteral("Update PX Set LY='0',bz='0'"));
        bool accountsAdded = false;
        // The call stands before ||, so it runs for all three fields; the other way round K1 and
        // DW would be skipped after K0 was added.
        for (const char *field : {"K0", "K1", "DW"})
            accountsAdded = AddTextColumn(db, "XM", field, 1) || accountsAdded;
        if (accountsAdded)
            Run(db, QStringLiteral("Update XM Set K0='',K1='',DW=''"));
        transaction.Commit();
        return;
    }
    // A new file gets at once the columns the upgrade above adds, so a column added in one place
    // belongs in the other too.
    Run(db, QStringLiteral(
                "CREATE TABLE XM(KNO CHAR(25),NA CHAR(30),CLAS LONG,OP CHAR(1),FZ CHAR(1),FZN CHAR(10),"
                "DL CHAR(1),DLF LONG,DLW LONG,K0 CHAR(1),K1 CHAR(1),DW CHAR(1))"));
    Run(db, QStringLiteral("CREATE INDEX XM ON XM(KNO)"));
    Run(db, QStringLiteral("CREATE INDEX XM1 ON XM(CLAS,KNO)"));
    Run(db, QStringLiteral("CREATE TABLE PX(T CHAR(8),CER CHAR(4),RN LONG,MRY CHAR(40),KNO CHAR(25),F LONG,"
                           "MY DOUBLE,NU DOUBLE,MK CHAR(1),TT CHAR(2),OPNO CHAR(3),LY CHAR(1),bz CHAR(1))"));
    Run(db, QStringLiteral("CREATE INDEX PX ON PX(T,RN)"));
    Run(db, QStringLiteral("CREATE INDEX PX1 ON PX(KNO,T)"));
    Run(db, QStringLiteral("CREATE INDEX PX2 ON PX(KNO,TT)"));
    // The currency tables, the same as the accounting module's, for a file it has not set up.
    if (!TableExists(&db, QStringLiteral("WBT")))
        Run(db, QStringLiteral("CREATE TABLE WBT(WNO CHAR(4),NA CHAR(10),HO CHAR(25))"));
    if (!TableExists(&db, QStringLiteral("WBR"))) {
        Run(db, QStringLiteral("CREATE TABLE WBR(WNO CHAR(4),T CHAR(8),MY1 DOUBLE,MY2 DOUBLE)"));
        Run(db, QStringLiteral("CREATE INDEX WBR ON WBR(WNO,T)"));
    }
    transaction.Commit();
}

void CXmDataType::CreateOrUpgradeSchema(Database &yearDb) {
    CreateOrUpgradeXmSchema(yearDb);
}

// Both saves share one transaction, so the variables are not stored without the page settings.
void CXmDataType::WriteDefaultRows(Database &yearDb, int) {
    ScopedTransaction transaction(&yearDb);
    // The module's formula-variable set: it has no variables of its own.
    formmodule::SaveFormulaVariables(*this, yearDb, 2);
    formmodule::SaveDefaultPageSettings(*this, yearDb,
                                        {120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130});
    transaction.Commit();
}

void CXmDataType::GetRights(QStringList &codes, QStringList &names) {
    // The forms in InitTemplates name these codes with 02 in front: "0213" is data entry, 13,
    // shared by the forms 120 and 121. Codes 11 and 12 have no form there.
    formmodule::AppendRights({{"01", "会计账簿"},
                              {"06", "账簿余额及发生额表"},
                              {"07", "账簿记录搜索"},
                              {"08", "计算利息"},
                              {"09", "账户查询、打印"},
                              {"11", "账户设置"},
                              {"12", "年初账户余额"},
                              {"13", "数据录入"},
                              {"14", "余额调节"}},
                             codes, names);
}

void CXmDataType::AddSystemRights(QStringList &codes, QStringList &names) {
    codes << QStringLiteral("0002");
    names << QStringLiteral("外币账户设置");
}

void CXmDataType::GetReferencingFields(QString strKey, QStringList &tables, QStringList &columns) {
    if (strKey != QLatin1String("OPR"))
        return;
    tables << QStringLiteral("PX");
    columns << QStringLiteral("opno");
}

void CXmDataType::GetDefaultPageSettings(int nFlag, QString strFieldMode, CFormPageSettings *pSettings) {
    if (!pSettings)
        return;
    const int n = strFieldMode.trimmed().toInt();
    // Lays out a book page: eight columns when narrow, fourteen when wide. A negative lfHeight is
    // a character height, so the wide table's -10 is smaller type than the narrow one's -14.
    const auto book = [pSettings](bool narrow) {
        pSettings->PageCopies = 0;
        pSettings->PageWidth = 2970;
        pSettings->PageLength = 2100;
        pSettings->PageBottom = 150;
        pSettings->PageRow = 22;
        // Fonts: 1 the head lines, 2 the table, 3 the foot lines.
        if (narrow) {
            pSettings->m_fonts[2].lfHeight = -14;
            pSettings->SetColumnWidths({3, 3, 4, 40, 12, 12, 2, 12});
        } else {
            pSettings->m_fonts[1].lfHeight = -12;
            pSettings->m_fonts[2].lfHeight = -10;
            pSettings->m_fonts[3].lfHeight = -12;
            pSettings->SetColumnWidths({3, 3, 4, 36, 12, 12, 12, 12, 12, 12, 2, 12, 12, 12});
        }
    };
    switch (nFlag) {
    case 120:
        pSettings->SetColumnWidths({3, 50, 12, 12, 4});
        break;
    case 121:
        pSettings->SetColumnWidths({30, 40, 12, 12, 4});
        break;
    case 122:
        // Modes 0 and 9 to 12 are narrow, and so is a blank mode, which reads as 0; 3, for one, is
        // wide.
        book(n == 0 || (n >= 9 && n <= 12));
        break;
    case 126:
        // Integer division: 0 to 3 give 0 and are narrow, 4 gives 1 and is wide.
        book(n / 4 == 0);
        break;
    case 127:
        pSettings->SetColumnWidths({3, 3, 4, 30, 35, 2, 12});
        break;
    case 130:
        pSettings->SetColumnWidths({14, 42, 4, 4, 8, 10});
        break;
    default:
        break;
    }
}

void CXmDataType::GetCopyableItems(QList<int> &codes, QStringList &names, QStringList &tables) {
    // The codes are group times 100 plus item, as CopyItemFrom puts them together again: 101 is
    // group 1, item 1, the exchange rates. The three lists go by position.
    codes << 100 << 101 << 0 << 1;
    names << QStringLiteral("外币科目") << QStringLiteral("外币汇率") << QStringLiteral("单式账科目")
          << QStringLiteral("单式账账簿余额");
    tables << QStringLiteral("Wbt") << QStringLiteral("Wbr") << QStringLiteral("XM") << QStringLiteral("PX");
}

void CXmDataType::CopyItemFrom(int nGroup, int nItem, Database &srcDb, Database &newDb,
                               const std::function<void(const QString &)> &status) {
    switch (nGroup * 100 + nItem) {
    case 0:
        CopyTableRows(&srcDb, &newDb, QStringLiteral("XM"), {}, {QStringLiteral("KNO")});
        break;
    case 1:
        CarryForwardBalances(kSingleEntryCarryTables, srcDb, newDb, status);
        break;
    case 100:
        CopyTableRows(&srcDb, &newDb, QStringLiteral("Wbt"), {}, {QStringLiteral("WNo")});
        break;
    case 101:
        CarryForwardExchangeRates(srcDb, newDb, status);
        break;
    default:
        break;
    }
}

QString CXmDataType::BusinessMonthsRefusal(int, QString strNew, QString strOld) {
    Database *db = YearDb();
    if (!db || !db->IsOpen() || !TableExists(db, QStringLiteral("PX")))
        return QString();
    // The boundary may move either way, so both orders are asked, ends included. From 20260201 to
    // 20260126 the first range finds the lines dated between and the second is empty. Lines with a
    // blank Cer do not count, and an empty answer lets the change through.
    const int count = QueryIntValue(
        *db, QStringLiteral("Select Count(*) From PX Where Cer<>'' And ((T>=? And T<=?) Or (T>=? And T<=?))"),
        {strNew, strOld, strOld, strNew});
    return count > 0 ? QStringLiteral("在修改的范围内已有单式账账簿记录，修改失败!") : QString();
}

void CXmDataType::OnBusinessMonthsChanged(int nMonth, QString strNew, QString) {
    Database *db = YearDb();
    // Only a new start of month 1 moves the opening rows; for other months nothing is redated.
    if (nMonth != 1 || !db || !db->IsOpen() || !TableExists(db, QStringLiteral("PX")))
        return;
    RedatePxOpeningRows(strNew, *db);
}

void CXmDataType::AddSharedOperationNames(QList<int> &ids, QStringList &names) {
    ids << 20;
    names << QStringLiteral("外币账户设置");
}

void CXmDataType::GetOperationNames(QList<int> &ids, QStringList &names) {
    // Ids and names are paired by position, so an operation is added to both.
    ids << 0 << 1 << 2;
    names << QStringLiteral("账户设置") << QStringLiteral("账户年初余额") << QStringLiteral("数据操纵");
}
