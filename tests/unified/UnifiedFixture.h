// A central account set and two sub-ledger units, each in a folder of its own under one
// temporary folder: central/2026.hsd lists the units (SysCsTab 9101) and each unit's file names
// the central folder (9100). All files carry the unified management tables.
#pragma once

#include "app/DataAccess.h"
#include "app/SysCsRecord.h"
#include "platform/db/Database.h"
#include "platform/message/MessageService.h"
#include "tests/support/YearFileFixture.h"
#include "unified/TgDataType.h"

#include <QDir>
#include <QTemporaryDir>
#include <memory>

class UnifiedFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_central = Create(QStringLiteral("central"));
        m_unit1 = Create(QStringLiteral("unit1"));
        m_unit2 = Create(QStringLiteral("unit2"));
        Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9101,1,'一号单位',?)",
             {Folder("unit1")});
        Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9101,2,'二号单位',?)",
             {Folder("unit2")});
        for (platform::Database *unit : {m_unit1.get(), m_unit2.get()})
            Exec(*unit, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9100,1,'统管账套路径',?)",
                 {Folder("central")});
    }

    QString Folder(const char *name) const { return m_dir.path() + u'/' + QLatin1String(name); }

    std::unique_ptr<platform::Database> Create(const QString &name) {
        QDir(m_dir.path()).mkpath(name);
        auto db = std::make_unique<platform::Database>();
        CreateYearFileAt(*db, m_dir.path() + u'/' + name + QStringLiteral("/2026.hsd"), 2026, {&m_tg});
        return db;
    }

    static void Exec(platform::Database &db, const char *sql, const QVariantList &values = {}) {
        db.Execute(QString::fromUtf8(sql), values, platform::dbFailOnError);
    }
    static int Count(platform::Database &db, const char *sql, const QVariantList &values = {}) {
        return QueryIntValue(db, QString::fromUtf8(sql), values);
    }
    // The first column of every row, right-trimmed, joined by " ".
    static QString Column(platform::Database &db, const char *sql, const QVariantList &values = {}) {
        QStringList texts;
        platform::Recordset rs(&db);
        for (rs.Open(QString::fromUtf8(sql), values); !rs.IsEOF(); rs.MoveNext())
            texts << rs.GetText(0).trimmed();
        return texts.join(u' ');
    }
    // The unit's 9101 row as stored now: what a window lists and hands on as the unit shown.
    static CSysCsRecord StoredUnit(platform::Database &db, int unit) {
        CSysCsRecord row;
        CSysCsRecord(&db).Find(9101, unit, row);
        return row;
    }
    static void AddSubjects(platform::Database &db, const char *table,
                            std::initializer_list<const char *> codes) {
        for (const char *code : codes)
            db.Execute(QStringLiteral("Insert Into %1(KNO,NA) Values(?,?)").arg(QLatin1String(table)),
                       {QLatin1String(code), QStringLiteral("科目") + QLatin1String(code)},
                       platform::dbFailOnError);
    }
    static void AddP1(platform::Database &db, int dw, const char *tt, int pno, const char *kno1,
                      const char *kno2, int f, double my) {
        db.Execute(QStringLiteral("Insert Into P1(Dw,TT,PNO,KNO1,KNO2,F,My) Values(?,?,?,?,?,?,?)"),
                   {dw, QLatin1String(tt), pno, QLatin1String(kno1), QLatin1String(kno2), f, my},
                   platform::dbFailOnError);
    }

    QTemporaryDir m_dir;
    CTgDataType m_tg;
    std::unique_ptr<platform::Database> m_central, m_unit1, m_unit2;
};
