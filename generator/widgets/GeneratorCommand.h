// The voucher generator's command of the voucher view (43710) and its pickers: the goods-bill,
// settlement and cost-sheet dialogs of the inventory module. InstallVoucherGenerator hands the
// command to the voucher view and the links of generated vouchers to the voucher store.
#pragma once

#include "accounting/VoucherRecord.h"
#include "generator/BillVoucherBuilder.h"

class CFrameworkApp;
class QWidget;

class CBillPickerDialogs : public IBillPicker {
public:
    explicit CBillPickerDialogs(QWidget *parent) : m_parent(parent) {}
    bool PickGoodsBills(int generator, int kind, const QHash<QString, QString> &taken, QStringList &filters,
                        QString &result, platform::Database &inv) override;
    bool PickSettlements(int generator, int kind, const QHash<QString, QString> &taken, QStringList &filters,
                         QString &result, platform::Database &inv) override;
    bool PickCostMonth(int kind, const QHash<QString, QString> &taken, int &month,
                       platform::Database &inv) override;

private:
    QWidget *m_parent;
};

// Builds the lines of the generator in use for the voucher being edited; false when it ended
// without lines (the settings or the builder said why, or the operator cancelled).
bool RunVoucherGenerator(platform::Database &yearDb, QWidget *parent, IBillPicker &picker, int &generator,
                         QString &sources, QString &sourcesRead, CVoucherLineArray &lines);

// The program's installation: the command, the links, and the completion of recorded links at
// every opening of a year file.
void InstallVoucherGenerator(CFrameworkApp &app);
