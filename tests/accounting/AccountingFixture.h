// A year data file with the accounting tables, seeded from small tables: subjects (SUBT),
// voucher classes (CERCLS) and the business-month calendar (SysCsTab 4, the calendar months of
// 2026 unless a test changes it). Operators 101 and 102 come with every year file; 103 is added.
#pragma once

#include "accounting/VoucherRecord.h"
#include "accounting/ZwDataType.h"
#include "accounting/ZwSubt.h"
#include "app/DataAccess.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "tests/support/RecordedLog.h"
#include "tests/support/YearFileFixture.h"

#include <initializer_list>
#include <utility>

class AccountingFixture : public YearFileFixture {
protected:
    // The log the logic under test writes to.
    virtual CLogWriter &Log() { return m_log; }
    CRecordedLog m_log;

    broadcast::ModuleList Modules() override { return {&m_zw}; }
    void SetUp() override {
        YearFileFixture::SetUp();
        File().AddOperator(QStringLiteral("103"), QStringLiteral("王五"), {});
        m_zw.SetYearDatabase(&Db());
    }

    using Pairs = std::initializer_list<std::pair<const char *, const char *>>;
    // Subjects as (code, name); FZ "0" unless given through AddSubject.
    void AddSubjects(Pairs subjects) {
        for (const auto &[code, name] : subjects)
            AddSubject(QString::fromUtf8(code), QString::fromUtf8(name));
    }
    void AddSubject(const QString &code, const QString &name, const QString &fz = QStringLiteral("0"),
                    const QString &fzn = QString()) {
        Exec(QStringLiteral("Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                            "Values(?,?,?,'0',?,?,'0',0,0,'','','')"),
             {code, name, CTqData::CodeLevel(code), fz, fzn});
    }
    void AddClasses(Pairs classes) {
        for (const auto &[cno, name] : classes)
            Exec(QStringLiteral("Insert Into CERCLS(CNO,NA) Values(?,?)"),
                 {QString::fromUtf8(cno), QString::fromUtf8(name)});
    }
    void Exec(const QString &sql) { Db().Execute(sql, platform::dbFailOnError); }
    void Exec(const QString &sql, const QVariantList &values) {
        Db().Execute(sql, values, platform::dbFailOnError);
    }
    int Count(const QString &sqlTail, const QVariantList &values = {}) {
        return QueryIntValue(Db(), QStringLiteral("Select Count(*) From ") + sqlTail, values);
    }
    // The first column of every row, as text.
    QStringList Column(const QString &sql) {
        QStringList out;
        platform::Recordset rs(&Db());
        for (rs.Open(sql); !rs.IsEOF(); rs.MoveNext())
            out << rs.GetText(0);
        return out;
    }

    // A voucher of the maker, stored through the store; lines as (code, signed amount).
    CVoucherRecord AddVoucher(const QString &tt, const QString &cer,
                              std::initializer_list<std::pair<const char *, double>> lines,
                              const QString &maker = QStringLiteral("102")) {
        CVoucherRecord rec;
        rec.T = QStringLiteral("2026") + tt + QStringLiteral("10");
        rec.TT = tt;
        rec.CER = cer;
        rec.OPP = maker;
        CVoucherLineArray array;
        for (const auto &[code, amount] : lines) {
            CVoucherLineRecord line;
            line.MRY = QStringLiteral("摘要");
            line.KNO = QString::fromUtf8(code);
            line.F = amount >= 0 ? 1 : -1;
            line.MY = Amount::FromDouble(amount >= 0 ? amount : -amount);
            array << line;
        }
        EXPECT_TRUE(CVoucherRecord::InsertVoucher(rec, array, Db(), false)) << qPrintable(cer);
        return rec;
    }

    CZwDataType m_zw;
    QList<CTqDataType *> m_modules;
};
