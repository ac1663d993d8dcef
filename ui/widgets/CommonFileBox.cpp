// The look-only file box.
#include "ui/widgets/CommonFileBox.h"

#include <QDialogButtonBox>
#include <QPushButton>

CCommonFileBox::CCommonFileBox(QWidget *parent) : QFileDialog(parent) {
    // Our own widgets, so the OK button can be reached and kept disabled.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
}

void CCommonFileBox::showEvent(QShowEvent *event) {
    QFileDialog::showEvent(event);
    if (auto *box = findChild<QDialogButtonBox *>()) {
        for (QAbstractButton *button : box->buttons())
            if (box->buttonRole(button) == QDialogButtonBox::AcceptRole)
                button->hide(); // the file dialog re-enables it on every selection
    }
}
