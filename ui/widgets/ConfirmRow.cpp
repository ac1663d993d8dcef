// The confirm and cancel row of a dialog; see the header.
#include "ui/widgets/ConfirmRow.h"

#include "ui/widgets/TqDlg.h"

#include <QBoxLayout>
#include <QPushButton>

// Builds the button row, with a leading stretch that pushes both buttons to the right. The dialog
// is their parent and deletes them, so the caller must not. Cancel is connected here; OK goes
// through SetOkButton.
void AddConfirmCancelRow(CTqDlg &dlg, QBoxLayout *layout, QPushButton *&ok, QPushButton *&cancel,
                         const QString &okText) {
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    ok = new QPushButton(okText, &dlg);
    cancel = new QPushButton(QStringLiteral("&X.取消"), &dlg);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    dlg.SetOkButton(ok);
    QObject::connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);
}
