// What the list control's tests and the tree and list view's tests share: the application the
// widgets need, and the scripted answer of the find dialog.
#pragma once

#include "platform/shell/ModalDialog.h"
#include "ui/widgets/ListFindDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QList>
#include <QString>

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

} // namespace list_test
