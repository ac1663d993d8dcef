// What the list control's tests and the tree and list view's tests share: the application the
// widgets need, the registry and services each test starts with, and the scripted answer of the
// find dialog.
#pragma once

#include "platform/settings/Registry.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/ListFindDlg.h"
#include "ui/widgets/ListServices.h"
#include "ui/widgets/WidgetServices.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace list_test {

inline void EnsureApp() {
    static int argc = 1;
    static char name[] = "ui_widgets_tests";
    static char *argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

// The find dialog's scripted answer: notes the column the dialog offered in columns, then
// finds text.
inline platform::ScriptedDialogs::Step FindText(QList<int> &columns, const QString &text) {
    return [&columns, text](QDialog &d) {
        auto &find = static_cast<CListFindDlg &>(d);
        columns << find.m_nColumn;
        find.FindCombo()->setEditText(text);
        d.accept();
    };
}

// The find dialog keeps its history in the registry: a file of each test's own. The list
// services and the menu handler start empty.
class ListFixture : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApp();
        ASSERT_TRUE(m_dir.isValid());
        platform::SetRegistryFile(m_dir.filePath("registry.ini"));
        ResetListServices();
        uiw::SetMenuHandler({});
    }
    void TearDown() override {
        platform::SetRegistryFile(QString());
        uiw::SetMenuHandler({});
    }

    QTemporaryDir m_dir;
};

} // namespace list_test
