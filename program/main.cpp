// The program's entry point: the application object with its five modules, the main frame, the
// login dialogs and the remembered window placements, then start-up, the event loop and exit.
#include "accounting/VoucherRecord.h"
#include "accounting/widgets/AccountingCommands.h"
#include "accounting/widgets/SetupCommands.h"
#include "accounting/widgets/ZwSubtDlg.h"
#include "admin/widgets/AdminResources.h"
#include "admin/widgets/AdminServices.h"
#include "app/FrameworkApp.h"
#include "app/ProcessMemory.h"
#include "app/ProductInfo.h"
#include "app/TqDataType.h"
#include "assets/widgets/AstCardFrmView.h"
#include "assets/widgets/DepreciationVoucherDlg.h"
#include "forms/widgets/FormWindows.h"
#include "forms/widgets/SpecialPrintDlg.h"
#include "frame/widgets/AppCommandHandlers.h"
#include "frame/widgets/AppResources.h"
#include "frame/widgets/LoginDialogs.h"
#include "frame/widgets/ProgramLook.h"
#include "frame/widgets/TqMainFrm.h"
#include "frame/widgets/TqhsWinApp.h"
#include "generator/widgets/GeneratorCommand.h"
#include "generator/widgets/GeneratorSetupDlg.h"
#include "generator/widgets/InventoryCommands.h"
#include "generator/widgets/PzMakerMyView.h"
#include "payroll/widgets/GzCommands.h"
#include "payroll/widgets/GzEditView.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ModalDialog.h"
#include "platform/shell/ResourceRegistry.h"
#include "platform/shell/ShellResources.h"
#include "program/AccountBooks.h"
#include "program/ModuleList.h"
#include "reports/widgets/ReportWindows.h"
#include "ui/widgets/BusyWaitBox.h"
#include "ui/widgets/CalculatorDlg.h"
#include "ui/widgets/WaitBox.h"
#include "ui/widgets/WindowPosStore.h"
#include "unified/widgets/UnifiedCommands.h"
#include "unified/widgets/UnitSubjectPicker.h"
#include "unified/widgets/YsSheet1View.h"

#include <QApplication>
#include <memory>

int main(int argc, char *argv[]) {
    KeepFreedMemoryForReuse();
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Norvan"));
    resources::RegisterShellResources();
    resources::RegisterAppResources();
    resources::RegisterAdminResources();
    SetUpProgramLook(qapp);
    platform::SetMessageBoxCaption(ProductTitle());
    CCalculatorDlg::Register();

    CTqhsWinApp app;
    // A file another program holds is waited for in a box that says so and can be cancelled.
    CBusyWaitBox::Install(app.GetWindowServices());
    // A year file opening at a login shows the wait box.
    CWaitBox::Install(app.GetWindowServices());
    // Form documents open in form child frames; each form module's tab gets its template list.
    InstallFormWidgets(app);
    // Reports open in report windows; the 报表 tab lists the year file's reports.
    InstallReportWidgets(app.GetWindowServices());
    InstallReportWindows(app);
    app.SetDataTypeFactories(ProductModules());

    CTqMainFrm frame;
    app.SetMainFrame(&frame);
    static_cast<platform::ShellApp &>(app).SetMainFrame(&frame);
    // The windows reach the application through the frame they are in.
    SetWindowApp(&frame, &app);
    InstallAppCommands(app);
    InstallLoginDialogs(app);
    // The administration's commands come after the application's and replace them where both
    // handle a command.
    InstallAdminCommands(app);
    // The special print settings (特殊打印设置) of the file menu.
    InstallSpecialPrintCommand(app);
    InstallAccountingSetupCommands(app);
    // The set-up commands of the accounting and single-entry module menus.
    InstallAccountingCommands(app);
    // The fixed assets: the depreciation voucher behind 43714.
    InstallAssetCommands(app);
    InstallAssetWidgets(app);
    // The budget code commands of the unified management module menu.
    InstallUnifiedCommands(app);
    RegisterIncomeTableView(app);
    RegisterLastYearBalanceTable(app);
    // The pay sheets and the department and month choice they open with.
    RegisterPayrollWindows(app);
    // The payroll set-up commands of the payroll module menu.
    InstallPayrollCommands(app);
    // Its links pick subjects of a unit's or the central chart in the chart-of-accounts window.
    SetUnitSubjectPicker([](QWidget *parent, platform::Database *db, bool leafOnly, QString &code) {
        CZwSubtDlg dlg(1, db, leafOnly ? 1 : 2, code, false, false, false, true, false, false, parent);
        if (platform::RunModalDialog(dlg) != platform::IDOK)
            return false;
        code = dlg.m_strCode;
        return true;
    });
    // The account books: their window, their conditions and the vouchers' ledger jump.
    InstallAccountBooks(app);
    // Vouchers from the bills of the related inventory file, and their links.
    InstallVoucherGenerator(app);
    // The generator's set-up commands of the accounting module menu.
    InstallGeneratorSetupCommands(app);
    // The comparison of the accounting books with the related books and its conditions.
    RegisterBookComparisonView(app);
    // The related inventory file's warehouses, goods, opening stock, cash accounts and bills.
    InstallInventoryCommands(app);
    RegisterAdminServices();

    CWindowPosStore placements;
    CWindowPosStore::SetInstance(&placements);
    app.SetPlacementHooks([&placements](platform::Database *db) { placements.Load(db); },
                          [&placements](platform::Database *db) { placements.Save(db); });

    QStringList args = QApplication::arguments();
    args.removeFirst();
    app.SetCommandLine(args);

    int exitCode = 0;
    if (app.InitInstance())
        exitCode = qapp.exec();
    const int exitInstance = app.ExitInstance();
    CWindowPosStore::SetInstance(nullptr);
    return exitCode != 0 ? exitCode : exitInstance;
}
