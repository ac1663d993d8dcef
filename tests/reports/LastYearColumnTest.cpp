// A report column that compares with last year: its formulas read last year's file through the
// default variable #z1 ("<this year's file>\..\<last year>.hsd"), which names that file through
// this year's file name and "..".
#include "accounting/ZwDataType.h"
#include "reports/ReportCalculation.h"
#include "reports/TqbbDoc.h"
#include "tests/reports/ReportsFixture.h"
#include "ui/CaculateChild.h"

#include <QDir>
#include <QFile>

namespace {

class LastYearColumnTest : public ReportsFixture {
protected:
    broadcast::ModuleList Modules() override { return {&m_zw, &m_bb}; }
    static void AddCash(platform::Database &db, const QString &year, double opening, double received) {
        db.Execute(QStringLiteral("Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                                  "Values('1001','现金',1,'0','0','','0',0,0,'','','')"),
                   platform::dbFailOnError);
        const QString line = QStringLiteral("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                                            "Values(?,?,?,'x','1001',1,?,0,'4',?,'101','0','0')");
        db.Execute(line,
                   {year + QStringLiteral("0101"), QStringLiteral("    "), 0, opening, QStringLiteral("01")},
                   platform::dbFailOnError);
        db.Execute(line,
                   {year + QStringLiteral("0610"), QStringLiteral("A001"), 1, received, QStringLiteral("06")},
                   platform::dbFailOnError);
    }

    CZwDataType m_zw;
};

TEST_F(LastYearColumnTest, TheLastYearColumnIsComputedFromLastYearsFile) {
    AddCash(Db(), QStringLiteral("2026"), 450.00, 50.00);
    auto lastYear = File().CreateSibling(QStringLiteral("2025.hsd"), 2025, Modules());
    AddCash(*lastYear, QStringLiteral("2025"), 300.00, 12.34);
    lastYear->Close();

    // One row: the subject, this year's and last year's closing balance, and the change.
    CTqbbDoc doc(nullptr, nullptr);
    CTqbbData &d = doc.m_data;
    d.sNa = QStringLiteral("现金对比表");
    d.nRowNum = 2;
    d.nColNum = 4;
    d.ResetFormats();
    const QStringList heads = {"科目", "本年年末", "上年年末", "增减"};
    const QStringList fetch = {"", "yjm(1001,12)", "yjm(1001,12,#z1)", "1:get(B2)-get(C2)"};
    for (int c = 0; c < 4; ++c) {
        d.SetCellText(c, 0, heads[c]);
        QString cell = c == 0 ? QStringLiteral("现金") : QString();
        CTqbbDoc::SetLayer(cell, fetch[c], CTqbbDoc::EditFetch);
        d.SetCellText(c, 1, cell);
    }
    doc.m_bSubTable = 1;
    m_bb.GetFormulaVariables(&d.varSet); // a new report's variables

    QList<CTqDataType *> modules{&m_zw, &m_bb};
    CCaculateChild eval;
    eval.SetYearDatabase(&Db());
    eval.SetContext(nullptr, &modules);
    CReportCalculation calc(doc, eval);
    calc.Prepare();
    EXPECT_TRUE(calc.Run(true)) << calc.CellLabel().toStdString() << ' ' << calc.Hint().toStdString();
    EXPECT_EQ(calc.Values().mid(5), QStringList({"500.00", "312.34", "187.66"}));

    // For a look at it in the program: the report stored in this year's file beside last year's.
    if (const QString keep = qEnvironmentVariable("TQ_KEEP_LAST_YEAR_FILES"); !keep.isEmpty()) {
        d.arColWidth = QList<qint32>(4, 400);
        d.arRowHeight = QList<qint32>(2, 80);
        d.sTitle = QStringLiteral("12月");
        ASSERT_TRUE(d.SaveToDatabase(1, QString(), false, Db()));
        ASSERT_TRUE(d.SaveToDatabase(1, QStringLiteral("12"), false, Db()));
        Db().Close();
        QDir().mkpath(keep);
        for (const char *name : {"2025.hsd", "2026.hsd"})
            QFile::copy(File().Folder() + QLatin1String(name), QDir(keep).filePath(QLatin1String(name)));
    }
}

} // namespace
