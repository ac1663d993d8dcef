// The row of the OK button ("&S.确认" unless given) and "&X.取消" at the bottom right of a dialog
// laid out in a box.
#pragma once

#include <QString>

class CTqDlg;
class QBoxLayout;
class QPushButton;

// Adds the row to layout: the first button becomes dlg's OK button, 取消 rejects dlg; ok and
// cancel receive the buttons.
void AddConfirmCancelRow(CTqDlg &dlg, QBoxLayout *layout, QPushButton *&ok, QPushButton *&cancel,
                         const QString &okText = QStringLiteral("&S.确认"));
