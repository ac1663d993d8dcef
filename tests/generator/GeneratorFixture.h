// An accounting year file (2026) with a related inventory file beside it (2026.CHD), a small
// chart of accounts and the relations the builder and the link tests use.
#pragma once

#include "app/SysCsRecord.h"
#include "generator/PzMakerSettings.h"
#include "tests/accounting/AccountingFixture.h"
#include "tests/support/InventoryFile.h"

#include <memory>

class GeneratorFixture : public AccountingFixture {
protected:
    void SetUp() override {
        AccountingFixture::SetUp();
        m_inv = std::make_unique<TestInventoryFile>(File().Folder(), 2026);
        // The test's own connection to the inventory file plays the inventory program: a lock it
        // takes is another program's.
        platform::MarkAsAnotherCopy(m_inv->Db());
        m_inv->AddCalendar(2026);
        AddSubjects({{"1001", "现金"},
                     {"1211", "库存商品"},
                     {"1212", "零售库存"},
                     {"1213", "进销差价"},
                     {"2121", "应付账款"},
                     {"1131", "应收账款"},
                     {"2171", "应交税金"},
                     {"5101", "销售收入"},
                     {"5401", "销售成本"}});
    }
    void TearDown() override {
        m_codeInv.Close();
        m_inv.reset();
        AccountingFixture::TearDown();
    }
    // Settings of an operator who holds the generator's rights.
    CPzMakerSettings &Settings() {
        m_settings.Load(Db());
        m_settings.SetOperatorRights(kAllRights);
        return m_settings;
    }
    void Relate(int category, const QString &subject, const QString &k1, const QString &k2 = QString()) {
        CPzMakerSettings s;
        s.Load(Db());
        s.SetOperatorRights(kAllRights);
        ASSERT_TRUE(s.InsertDataRelation(0, category, {subject, k1, k2}));
    }
    void UseGenerator(int g) {
        CPzMakerSettings s;
        s.Load(Db());
        s.WriteGeneratorInUse(g);
    }
    QString InvText(const QString &sql, const QVariantList &values = {}) { return m_inv->Text(sql, values); }
    // The inventory file as the code under test opens it: a connection of its own, not marked, so
    // that a box shown while it holds the write lock fails the test as it would the program.
    platform::Database &CodeInv() {
        if (!m_codeInv.IsOpen())
            m_codeInv.OpenForeign(m_inv->Path());
        return m_codeInv;
    }

    static inline const QString kAllRights = QStringLiteral("0126 0127 0128 ");
    std::unique_ptr<TestInventoryFile> m_inv;
    platform::Database m_codeInv;
    CPzMakerSettings m_settings;
};
