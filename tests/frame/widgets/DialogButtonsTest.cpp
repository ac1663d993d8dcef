// The OK buttons of the application's small dialogs, clicked for real: one click is one OK.
#include "frame/widgets/AboutDlg.h"
#include "frame/widgets/RenameModuleDlg.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// Shows each dialog without a modal loop and sends its OK button a real mouse click, so a button
// that accepts twice would count two signals and a dead one none.
TEST(DialogButtonsTest, OneClickOnOkClosesTheDialogOnce) {
    std::unique_ptr<CTqDlg> dialogs[] = {
        std::make_unique<CAboutDlg>(QStringLiteral("Norvan财务管理"), QStringLiteral("(A4.2版)")),
        std::make_unique<CRenameModuleDlg>(),
    };
    for (const auto &dlg : dialogs) {
        SCOPED_TRACE(dlg->metaObject()->className());
        dlg->show();
        // The spy records only what is emitted after its construction, so it must exist before the
        // click.
        QSignalSpy accepted(dlg.get(), &QDialog::accepted);
        ASSERT_NE(dlg->OkButton(), nullptr);
        QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
        EXPECT_EQ(accepted.count(), 1);
        EXPECT_EQ(dlg->result(), int(QDialog::Accepted));
    }
}
