// The voucher generator's command; see the header.
#include "generator/widgets/GeneratorCommand.h"

#include "accounting/VoucherSourceLinks.h"
#include "accounting/widgets/VoucherEntryCommands.h"
#include "app/FrameworkApp.h"
#include "frame/widgets/TqhsWinApp.h"
#include "generator/PzMakerLinks.h"
#include "generator/PzMakerSettings.h"
#include "inventory/widgets/GoodsBillDlg.h"
#include "inventory/widgets/SettlementDlg.h"
#include "platform/db/Database.h"
#include "platform/shell/ModalDialog.h"

// Runs the voucher generator in use and supplies the dialogs it picks from. Each picker shows one
// inventory dialog modally and writes its choice back only after OK, so a cancel leaves the
// caller's filters, result and month as they were. The run function loads the settings from the
// year file, opens the related file and lets a builder call the pickers. The installer connects
// that run and the voucher links to the program, and has to be called before either is used.
bool CBillPickerDialogs::PickGoodsBills(int generator, int kind, const QHash<QString, QString> &taken,
                                        QStringList &filters, QString &result, platform::Database &inv) {
    // Only kinds 0 and 5 have captions of their own; every other kind, such as 1, gets the sales
    // caption.
    const QString caption = kind == 0   ? QStringLiteral("购货单")
                            : kind == 5 ? QStringLiteral("存货损溢单")
                                        : QStringLiteral("销货单");
    Q_UNUSED(generator);
    CGoodsBillDlg dlg(kind, filters, caption, inv, m_parent);
    // The bills already taken must reach the list before the dialog runs, since the operator picks
    // from it there.
    dlg.m_list->m_filter.pendingVouchers.bills = taken;
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return false;
    result = dlg.m_strResult;
    filters = dlg.Filters();
    return true;
}

bool CBillPickerDialogs::PickSettlements(int generator, int kind, const QHash<QString, QString> &taken,
                                         QStringList &filters, QString &result, platform::Database &inv) {
    CSettlementDlg dlg(kind, filters,
                       generator == 7 ? QStringLiteral("应付账款结算单") : QStringLiteral("应收账款结算单"),
                       inv, m_parent);
    dlg.m_list->m_pendingVouchers = taken;
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return false;
    result = dlg.m_strResult;
    filters = dlg.Filters();
    return true;
}

bool CBillPickerDialogs::PickCostMonth(int kind, const QHash<QString, QString> &taken, int &month,
                                       platform::Database &inv) {
    CCostSheetDlg dlg(month, QStringLiteral("出库成本计算表"), kind, inv, m_parent);
    // Kinds 1 to 4 map to slots 0 to 3, so kind 3 fills bySlot[2]. For a kind outside that range
    // taken is not used, which keeps the index within the slots.
    if (kind >= 1 && kind <= 4)
        dlg.m_pendingVouchers.bySlot[kind - 1] = taken;
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return false;
    month = dlg.m_nMonth;
    return true;
}

bool RunVoucherGenerator(platform::Database &yearDb, QWidget *parent, IBillPicker &picker, int &generator,
                         QString &sources, QString &sourcesRead, CVoucherLineArray &lines) {
    CPzMakerSettings settings;
    settings.Load(yearDb);
    // Without a parent, or when no program is found for it, the settings work without window
    // services.
    if (const CFrameworkApp *running = parent ? AppOf(parent) : nullptr)
        settings.SetWindowServices(&running->GetWindowServices());
    platform::Database related;
    if (!settings.OpenGeneratorInUse(related))
        return false;
    // Set before the build, so the caller's generator number has changed even when Build then
    // fails; the three other results change only after a successful build.
    generator = settings.m_nGeneratorInUse;
    // Only data source 0 goes through the bill builder. A generator with another source ends here
    // with true, leaving sources, sourcesRead and lines as the caller passed them.
    if (settings.m_generators.at(generator).dataSource != 0)
        return true;
    CBillVoucherBuilder builder(settings, related, picker);
    if (!builder.Build())
        return false;
    sources = builder.m_strResult;
    sourcesRead = builder.m_strSourcesRead;
    lines = builder.VoucherLines();
    return true;
}

void InstallVoucherGenerator(CFrameworkApp &app) {
    // Static because the window services keep its address and the upgrade callback uses it after
    // this function has returned.
    static CPzMakerLinks links;
    links.SetWindowServices(&app.GetWindowServices());
    app.GetWindowServices().Set<IVoucherSourceLinks>(&links);
    // What a failure or a killed process left recorded is carried over when the file opens.
    app.AddYearFileUpgrade([](platform::Database &yearDb) { links.ApplyPendingLinks(yearDb); });
    CVoucherEntryCommands::SetGeneratorRunner([](platform::Database &yearDb, QWidget *parent, int &generator,
                                                 QString &sources, QString &sourcesRead,
                                                 CVoucherLineArray &lines) {
        CBillPickerDialogs picker(parent);
        if (!RunVoucherGenerator(yearDb, parent, picker, generator, sources, sourcesRead, lines))
            return false;
        // The log entry is written only once the run has succeeded; a cancelled or failed run
        // returns earlier.
        if (CFrameworkApp *running = AppOf(parent))
            running->GetLog().Write(1, 8, QString());
        return true;
    });
}
