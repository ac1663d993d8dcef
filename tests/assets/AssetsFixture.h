// A year file of 2026 with the subjects the fixed-asset tests book on, cards written straight
// into AST, and posted vouchers of given lines.
#pragma once

#include "assets/AssetCardRecord.h"
#include "tests/accounting/AccountingFixture.h"

class AssetsFixture : public AccountingFixture {
protected:
    void SetUp() override {
        AccountingFixture::SetUp();
        AddSubjects({{"1001", "现金"},
                     {"1501", "固定资产"},
                     {"1501-1", "房屋"},
                     {"1501-2", "设备"},
                     {"1501-3", "车辆"},
                     {"1502", "累计折旧"},
                     {"1502-1", "房屋折旧"},
                     {"1502-2", "设备折旧"},
                     {"5001", "管理费用"},
                     {"5001-1", "折旧费"}});
        AddClasses({{"A", "记账凭证"}});
    }
    // A card of the method with life (or workload) uy, residual zy, run zt, bought in bt.
    CAssetCardRecord Card(const char *kno, int method, double uy, double zy, double zt, const char *bt,
                          const char *mo = "1502-1", const char *zo = "5001-1") {
        CAssetCardRecord c;
        c.KNO = QString::fromUtf8(kno);
        c.method = method;
        c.uy = CardMeasure::FromDouble(uy);
        c.zy = Amount::FromDouble(zy);
        c.zt = CardMeasure::FromDouble(zt);
        c.nu = CardMeasure::FromDouble(1);
        c.dw = QStringLiteral("台");
        c.BT = QString::fromUtf8(bt);
        c.MO = QString::fromUtf8(mo);
        c.ZO = QString::fromUtf8(zo);
        if (method == kWorkload)
            c.gb = QStringLiteral("小时");
        return c;
    }
    void AddCard(const CAssetCardRecord &c) { c.Insert(Db()); }
    // A voucher of month tt whose lines are posted at once.
    void AddPosted(const QString &tt, const QString &cer,
                   std::initializer_list<std::pair<const char *, double>> lines) {
        AddVoucher(tt, cer, lines);
        Db().Execute(QStringLiteral("Update P0 Set MK='4' Where TT=? And CER=?"), {tt, cer},
                     platform::dbFailOnError);
    }
};
