// Shared pieces of the inventory master-data dialogs.
#include "inventory/widgets/ListDialogParts.h"

#include "platform/shell/MessageBox.h"
#include "ui/widgets/TqDlg.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

// An empty refusal shows no box, so callers can hand on a reason without testing it first. The
// list layout connects Cancel itself and leaves OK to the dialog.
void WarnRefusal(const QString &text, QWidget *parent) {
    if (!text.isEmpty())
        platform::MessageBox(text, QString(), platform::MB_OK | platform::MB_ICONEXCLAMATION, parent);
}

void LayOutListDialog(CTqDlg *dlg, QWidget *list, int width, int height) {
    dlg->m_bEnterMovesFocus = false;
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dlg);
    dlg->SetOkButton(buttons->button(QDialogButtonBox::Ok));
    QObject::connect(buttons, &QDialogButtonBox::rejected, dlg, &CTqDlg::reject);
    auto *layout = new QVBoxLayout(dlg);
    // Stretch 1 against the button row's 0 gives the list the extra height when the dialog grows.
    layout->addWidget(list, 1);
    layout->addWidget(buttons);
    dlg->resize(width, height);
}
