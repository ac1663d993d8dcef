// A bill picker that is never asked: for builds from documents already picked
// (CBillVoucherBuilder::BuildFromResult) in the generator's tests and benchmark.
#pragma once

#include "generator/BillVoucherBuilder.h"

namespace testsupport {

class NoBillPicker : public IBillPicker {
public:
    bool PickGoodsBills(int, int, const QHash<QString, QString> &, QStringList &, QString &,
                        platform::Database &) override {
        return false;
    }
    bool PickSettlements(int, int, const QHash<QString, QString> &, QStringList &, QString &,
                         platform::Database &) override {
        return false;
    }
    bool PickCostMonth(int, const QHash<QString, QString> &, int &, platform::Database &) override {
        return false;
    }
};

} // namespace testsupport
