// The fields of the administration that take a folder take this system's paths as typed: folders
// separated by "/", spaces included, and the field holds nothing it would refuse at OK.
#include "admin/widgets/AdminResources.h"
#include "admin/widgets/NewAccountSetDlg.h"
#include "admin/widgets/NewYearFileDlg.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/FolderDlg.h"

#include <QLineEdit>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One typing check runs over three dialogs that hold a folder field. Each table row pairs a
// function that opens a dialog with one that fetches its line edit, so the loop can treat them
// alike: show, clear, type, compare, then ask the field whether it would refuse the text.
TEST(FolderFieldsTest, EachFolderFieldTakesASlashSeparatedPathAsTyped) {
    resources::RegisterAdminResources();
    const struct {
        const char *name;
        std::function<std::unique_ptr<QDialog>()> open;
        std::function<QLineEdit *(QDialog &)> field;
    } fields[] = {
        {"建立新年度数据文件: 路径", [] { return std::make_unique<CNewYearFileDlg>(); },
         [](QDialog &d) { return static_cast<QLineEdit *>(static_cast<CNewYearFileDlg &>(d).m_editFolder); }},
        {"账套: 位置", [] { return std::make_unique<CNewAccountSetDlg>(1); },
         [](QDialog &d) {
             return static_cast<QLineEdit *>(static_cast<CNewAccountSetDlg &>(d).m_editLocation);
         }},
        {"文件夹浏览", [] { return std::make_unique<CFolderDlg>(QString()); },
         [](QDialog &d) { return static_cast<CFolderDlg &>(d).m_pEdit; }},
    };
    // The leading slash, the inner slash and the space inside "set 1" are the characters a key
    // filter might drop; a dropped one makes the text differ from what was typed.
    const QString typed = QStringLiteral("/srv/set 1/2026");
    for (const auto &f : fields) {
        SCOPED_TRACE(f.name);
        std::unique_ptr<QDialog> dlg = f.open();
        dlg->show();
        QLineEdit *edit = f.field(*dlg);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, typed);
        EXPECT_EQ(edit->text(), typed);
        // A plain QLineEdit gives null here and is only checked for its text.
        if (auto *filter = qobject_cast<CFilterEdit *>(edit)) {
            EXPECT_EQ(filter->UnfitRefusal(), QString());
        }
        dlg->reject();
    }
}

} // namespace
