// Small pieces the payroll set-up dialogs share: the OK and cancel buttons of the edit dialogs,
// a refusal that puts the focus back on its field, texts cut of trailing blanks, the combo-box
// entry of a code and a selection of rows by their keys.
#pragma once

#include <QString>
#include <QStringList>

class CFilterEdit;
class CPlacementDlg;
class CTqListCtrl;
class QComboBox;
class QFormLayout;
class QWidget;

// "&S.确定" (control 1, the dialog's OK) and "&X.取消" as the last row of form.
void GzAddOkCancel(CPlacementDlg *dlg, QFormLayout *form);
// An edit field of control id that takes only what pattern allows, at most maxLength characters.
CFilterEdit *GzPatternEdit(QWidget *parent, const QString &id, const QString &pattern, int maxLength);
// Shows message (error icon), puts the focus on field and answers false, so OK stays refused.
bool GzRefuseAt(const QString &message, QWidget *field);
// A text longer than the column it is saved in (size characters) is refused at its field with
// the field-length message; true when it was.
bool GzRefuseTooLong(const QString &label, const QString &text, int size, QWidget *field);
QString GzTrimmedRight(const QString &text);
// The first entry of box that starts with code; -1 for none or an empty code.
int GzEntryStartingWith(const QComboBox *box, const QString &code);
// Only the rows of keys stay selected; the first of them becomes current.
void GzSelectKeysOnly(CTqListCtrl *list, const QStringList &keys);
// Reports what a paste of the codes asked did: "已粘贴：工资项目 01、02", "已粘贴：工资项目 01；未粘贴：02"
// or "未粘贴：工资项目 01、02"; where names the place pasted into (" 到工资表格式 02"), or is empty.
void GzReportPaste(const QString &what, const QString &where, const QStringList &asked,
                   const QStringList &pasted);
