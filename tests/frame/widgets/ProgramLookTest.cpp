// The program's look on the desktop: Qt's own dialogs and buttons speak Chinese whatever the
// system's language, and every window, dialogs too, shows the program's icon.
#include "frame/widgets/ProgramLook.h"
#include "platform/shell/ResourceRegistry.h"
#include "ui/widgets/TqDlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QImage>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

TEST(ProgramLookTest, QtsOwnButtonsAreChineseOnAnySystem) {
    for (const QLocale &system :
         {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::Chinese, QLocale::China)}) {
        QTranslator *translator = InstallQtTranslations(*qApp, system);
        ASSERT_NE(translator, nullptr) << "Qt's translations are not installed";
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
        EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("打印"));
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

TEST(ProgramLookTest, DialogsShowTheProgramsIcon) {
    const QIcon saved = QApplication::windowIcon();
    QApplication::setWindowIcon(ProgramIcon());
    // The tool bar's picture strip is registered under the same number as the program's icon.
    QImage strip(160, 16, QImage::Format_ARGB32);
    strip.fill(Qt::red);
    resources::ResourceRegistry::Instance().AddBitmap(128, strip);
    CTqDlg dlg(815);
    EXPECT_EQ(dlg.windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
    EXPECT_FALSE(ProgramIcon().pixmap(32, 32).isNull());
    QApplication::setWindowIcon(saved);
}

} // namespace
