// Pieces the inventory master-data dialogs share: a warning box for a refusal text, and the
// layout of a list dialog (the list over OK and Cancel).
#pragma once

#include <QString>

class CTqDlg;
class QWidget;

// Shows text as a warning; nothing for an empty text.
void WarnRefusal(const QString &text, QWidget *parent);
// Puts list above an OK and Cancel row into dlg and sizes it.
void LayOutListDialog(CTqDlg *dlg, QWidget *list, int width, int height);
