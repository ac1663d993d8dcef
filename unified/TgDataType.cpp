// The unified management module's descriptor.
#include "unified/TgDataType.h"

#include "app/DatabaseCopy.h"
#include "forms/FormModuleParts.h"
#include "forms/FormPageSettings.h"
#include "forms/TqDocTemplate.h"
#include "platform/db/Database.h"
#include "platform/db/ScopedTransaction.h"
#include "unified/TgLedgerTools.h"
#include "unified/TgRestDoc.h"
#include "unified/Tqsx.h"
#include "unified/YsSheet1Doc.h"

#include <algorithm>
#include <array>

using platform::Database;
using platform::dbFailOnError;

namespace {

void Run(Database &db, const QString &sql) {
    db.Execute(sql, dbFailOnError);
}

// The module's tables and their layouts; P2 only where a file has it.
struct TableLayout {
    const char *name;
    const char *columns;
};
const TableLayout kTables[] = {
    {"Lkx", "(KNO CHAR(10),NA CHAR(40))"},
    {"Mujie", "(KNO CHAR(10),NA CHAR(40))"},
    {"P1", "(Dw LONG,TT CHAR(2),PNO LONG,KNO1 CHAR(10),KNO2 CHAR(10),F LONG,My DOUBLE)"},
    {"P2", "(T CHAR(8),TT CHAR(2),DN CHAR(6),CTT CHAR(2),CER CHAR(4),PNO LONG,Rn LONG,Mry CHAR(40),"
           "KNO1 CHAR(10),KNO2 CHAR(10),My DOUBLE,Mk CHAR(1))"},
};

void CreateTable(Database &db, const TableLayout &table, const QString &suffix) {
    Run(db,
        QStringLiteral("CREATE TABLE ") + QLatin1String(table.name) + suffix + QLatin1String(table.columns));
}

// The income and expenditure table reads every column it sums from P1Sums alone, and sums each
// unit's lines over the months in the order of P1Groups, without sorting them.
const QLatin1String kCreateP1Sums("CREATE Index P1Sums On P1(TT,Dw,PNO,KNO1,KNO2,F,My)");
const QLatin1String kCreateP1Groups("CREATE Index P1Groups On P1(Dw,PNO,KNO1,KNO2,F,TT,My)");
// The columns of both.
const std::array<const char *, 7> kP1IndexColumns{"TT", "DW", "PNO", "KNO1", "KNO2", "F", "MY"};

void CreateIndexes(Database &db, bool withP2) {
    Run(db, QStringLiteral("CREATE Index Lkx On Lkx(KNO)"));
    Run(db, QStringLiteral("CREATE Index Mujie On Mujie(KNO)"));
    Run(db, kCreateP1Sums);
    Run(db, kCreateP1Groups);
    if (withP2) {
        Run(db, QStringLiteral("CREATE Index P2 On P2(TT,Dn,Rn)"));
        Run(db, QStringLiteral("CREATE Index P21 On P2(TT,Pno,KNO1,KNO2)"));
    }
}

// Copies the rows of from into to, column by column of the names both tables have.
void CopyRows(Database &db, const QString &from, const QString &to) {
    QStringList target;
    for (const platform::FieldDef &f : db.GetTableDef(to).fields)
        target << f.name.toUpper();
    QStringList common;
    for (const platform::FieldDef &f : db.GetTableDef(from).fields)
        if (target.contains(f.name.toUpper()))
            common << f.name;
    if (common.isEmpty())
        return;
    const QString columns = common.join(u',');
    Run(db, QStringLiteral("Insert Into %1(%2) Select %2 From %3").arg(to, columns, from));
}

} // namespace

void CTgDataType::InitTemplates() {
    m_nModuleNo = kModuleNo;
    m_nResourceId = 311;
    m_strTabLabel = QStringLiteral("收支表");
    // The module's forms; each form kind's own document comes with its part of the module.
    AddPlainForms(311, {
                           {kBalanceFlag, 0, u"上年结余表", u"", u"0421", 674, 1},
                           {kSheetFlag, 1, u"收支表", u"收支表", u"0401", 633, 1},
                       });
    formmodule::UseDocument<CYsSheet1Doc>(*this, {CYsSheet1Doc::kFlag});
    formmodule::UseDocument<CTgRestDoc>(*this, {CTgRestDoc::kFlag});
    // Last, so that a label the user gave the tab wins.
    CFormDataType::InitTemplates();
}

void CTgDataType::CreateOrUpgradeTgSchema(Database &db) {
    platform::ScopedTransaction transaction(&db);
    if (!TableExists(&db, QStringLiteral("Lkx"))) {
        for (int i = 0; i < 3; ++i)
            CreateTable(db, kTables[i], QString());
        CreateIndexes(db, false);
        transaction.Commit();
        return;
    }
    // Lkx stands for the three tables. Only a P1 whose budget code columns are narrower than
    // ten characters is rebuilt; anything else is left as it is.
    if (!TableExists(&db, QStringLiteral("P1")))
        return;
    int kno1Size = -1;
    QStringList columns;
    for (const platform::FieldDef &field : db.GetTableDef(QStringLiteral("P1")).fields) {
        columns << field.name.toUpper();
        if (field.name.compare(QLatin1String("KNO1"), Qt::CaseInsensitive) == 0)
            kno1Size = field.size;
    }
    if (kno1Size < 0)
        return;
    if (kno1Size >= CBudgetCodeWidths::kMaxCodeLength) {
        // Older files index P1 without the sign and the amount: the two covering indexes take its place.
        const bool complete = std::all_of(kP1IndexColumns.begin(), kP1IndexColumns.end(),
                                          [&](const char *c) { return columns.contains(QLatin1String(c)); });
        const bool sums = db.HasIndex(QStringLiteral("P1"), QStringLiteral("P1Sums"));
        const bool groups = db.HasIndex(QStringLiteral("P1"), QStringLiteral("P1Groups"));
        if (complete && !(sums && groups)) {
            if (db.HasIndex(QStringLiteral("P1"), QStringLiteral("P1")))
                Run(db, QStringLiteral("DROP Index P1 On P1"));
            if (!sums)
                Run(db, kCreateP1Sums);
            if (!groups)
                Run(db, kCreateP1Groups);
            transaction.Commit();
        }
        return;
    }
    RebuildTgTables(db, false);
    transaction.Commit();
}

void CTgDataType::RebuildTgTables(Database &db, bool withP2) {
    platform::ScopedTransaction transaction(&db);
    const int count = withP2 && TableExists(&db, QStringLiteral("P2")) ? 4 : 3;
    // Work tables an earlier, interrupted rebuild may have left beside the intact originals.
    for (int i = 0; i < count; ++i) {
        const QString work = QLatin1String(kTables[i].name) + u'1';
        if (TableExists(&db, work))
            Run(db, QStringLiteral("DROP TABLE ") + work);
    }
    for (int i = 0; i < count; ++i) {
        const QString name = QLatin1String(kTables[i].name);
        CreateTable(db, kTables[i], QStringLiteral("1"));
        if (TableExists(&db, name)) {
            CopyRows(db, name, name + u'1');
            Run(db, QStringLiteral("DROP TABLE ") + name);
        }
    }
    for (int i = 0; i < count; ++i) {
        const QString name = QLatin1String(kTables[i].name);
        CreateTable(db, kTables[i], QString());
        CopyRows(db, name + u'1', name);
        Run(db, QStringLiteral("DROP TABLE ") + name + u'1');
    }
    CreateIndexes(db, count == 4);
    transaction.Commit();
}

void CTgDataType::CreateOrUpgradeSchema(Database &yearDb) {
    const bool existed = TableExists(&yearDb, QStringLiteral("Lkx"));
    CreateOrUpgradeTgSchema(yearDb);
    AddAmountColumnsToDeliveredForms(yearDb);
    if (existed && !yearDb.InTransaction())
        LoadCodeWidths(yearDb);
}

void CTgDataType::LoadCodeWidths(Database &openYearDb) {
    try {
        Database central;
        if (!OpenCentralDatabase(openYearDb, central))
            return;
        CBudgetCodeWidths widths = m_widths;
        widths.LoadCodeWidths(central);
        m_widths = widths;
    } catch (const platform::DbError &) {
        // A central file that cannot be read leaves the widths as they were.
    }
}

void CTgDataType::WriteDefaultRows(Database &yearDb, int) {
    platform::ScopedTransaction transaction(&yearDb);
    // The module's formula-variable set: it has no variables of its own.
    formmodule::SaveFormulaVariables(*this, yearDb, kModuleNo);
    formmodule::SaveDefaultPageSettings(*this, yearDb, {kSheetFlag});
    transaction.Commit();
}

void CTgDataType::GetRights(QStringList &codes, QStringList &names) {
    formmodule::AppendRights({{"01", "收支表"},
                              {"02", "设置会计科目关联"},
                              {"03", "从分户账中拷贝账"},
                              {"04", "指定被统管账套"},
                              {"05", "收支项目"},
                              {"06", "收支项目关联"},
                              {"16", "设置预算科目代码长度"},
                              {"07", "设置类款项科目"},
                              {"08", "设置目节科目"},
                              {"09", "检测收支项目关联"},
                              {"10", "设置收支表行栏类型"},
                              {"11", "从分户账中汇总收支表"},
                              {"12", "生成收支表上报文件"},
                              {"13", "接受收支表上报数据"},
                              {"14", "检测汇总表中的分户表"},
                              {"15", "刷新收支表表结构"},
                              {"17", "导出统管账务环境"},
                              {"18", "导入统管账务环境"},
                              {"19", "备份所有账套"},
                              {"21", "上年结余表"},
                              {"20", "操作结余数"}},
                             codes, names);
}

void CTgDataType::GetDefaultPageSettings(int nFlag, QString, CFormPageSettings *pSettings) {
    if (!pSettings || nFlag != kSheetFlag)
        return;
    pSettings->PageRow = 22;
    pSettings->PageWidth = 3600;
    pSettings->PageLength = 2600;
    pSettings->PageBottom = 150;
    // Fonts: 0 the title (left as built in), 1 the head lines, 2 the table, 3 the foot lines.
    pSettings->m_fonts[1].lfHeight = -12;
    pSettings->m_fonts[2].lfHeight = -10;
    pSettings->m_fonts[3].lfHeight = -12;
}

void CTgDataType::GetCopyableItems(QList<int> &codes, QStringList &names, QStringList &tables) {
    codes << 0 << 1;
    names << QStringLiteral("类款项科目") << QStringLiteral("目节科目");
    tables << QStringLiteral("LKX") << QStringLiteral("MUJIE");
}

void CTgDataType::CopyItemFrom(int nGroup, int nItem, Database &srcDb, Database &newDb,
                               const std::function<void(const QString &)> &) {
    if (nGroup != 0 || (nItem != 0 && nItem != 1))
        return;
    CTqsx::CopyNewSubjectsFrom(newDb, srcDb, nItem);
}

void CTgDataType::GetOperationNames(QList<int> &ids, QStringList &names) {
    static const char16_t *const operations[] = {
        u"设置会计科目关联",    u"从分户账中拷贝账",     u"指定被统管账套",     u"收支项目",
        u"收支项目关联",        u"类款项科目",           u"目节科目",           u"检测收支项目关联",
        u"设置收支表行栏类型",  u"从分户账中汇总收支表", u"生成收支表上报文件", u"接受收支表上报数据",
        u"检测汇总表中的分户表"};
    int number = 0;
    for (const char16_t *name : operations) {
        ids << number++;
        names << QString::fromUtf16(name);
    }
}
