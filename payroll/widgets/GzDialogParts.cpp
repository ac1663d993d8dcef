/*
 * Builds and serves the controls that the payroll edit dialogs have in common, and reports
 * refusals and paste results. The refusal helpers build on one another: a text that is too long
 * ends in GzRefuseAt, which shows the message before it moves the focus. The functions keep no
 * state of their own and work on the widgets and texts handed to them.
 */
#include "payroll/widgets/GzDialogParts.h"

#include "app/DbErrorText.h"

#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/PlacementDlg.h"
#include "ui/widgets/TqListCtrl.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>

void GzAddOkCancel(CPlacementDlg *dlg, QFormLayout *form) {
    auto *buttons = new QDialogButtonBox(dlg);
    QPushButton *ok = buttons->addButton(QStringLiteral("&S.确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("1"));
    buttons->addButton(QStringLiteral("&X.取消"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("2"));
    form->addRow(buttons);
    // The accepted signal stays unconnected here: OK is left to the dialog, which gets the button.
    dlg->SetOkButton(ok);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dlg, [dlg] { dlg->OnCancel(); });
}

CFilterEdit *GzPatternEdit(QWidget *parent, const QString &id, const QString &pattern, int maxLength) {
    auto *edit = new CFilterEdit(parent);
    edit->setObjectName(id);
    edit->SetPattern(pattern);
    edit->setMaxLength(maxLength);
    return edit;
}

bool GzRefuseAt(const QString &message, QWidget *field) {
    platform::ReportError(message);
    field->setFocus();
    return false;
}

// The answer is the reverse of GzRefuseAt's: true means refused, so a caller can join several
// checks with || and stop at the first message.
bool GzRefuseTooLong(const QString &label, const QString &text, int size, QWidget *field) {
    const QString refusal = FieldLengthRefusal(label, text, size);
    if (refusal.isEmpty())
        return false;
    GzRefuseAt(refusal, field);
    return true;
}

QString GzTrimmedRight(const QString &text) {
    // Counts back from the end, so blanks in front stay: “ ab  ” becomes “ ab”, and a text of
    // blanks only becomes empty.
    qsizetype n = text.size();
    while (n > 0 && text[n - 1].isSpace())
        --n;
    return text.left(n);
}

int GzEntryStartingWith(const QComboBox *box, const QString &code) {
    if (code.isEmpty())
        return -1;
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i).startsWith(code))
            return i;
    return -1;
}

void GzSelectKeysOnly(CTqListCtrl *list, const QStringList &keys) {
    list->clearSelection();
    list->SelectKeys(keys);
}

void GzReportPaste(const QString &what, const QString &where, const QStringList &asked,
                   const QStringList &pasted) {
    // Each code left out is listed once, in the order asked: asked 01, 02, 02 with 01 pasted
    // leaves 02.
    QStringList left;
    for (const QString &code : asked)
        if (!pasted.contains(code) && !left.contains(code))
            left << code;
    const QString separator = QStringLiteral("、");
    QString line = pasted.isEmpty()
                       ? QStringLiteral("未粘贴：") + what + u' ' + left.join(separator) + where
                       : QStringLiteral("已粘贴：") + what + u' ' + pasted.join(separator) + where;
    if (!pasted.isEmpty() && !left.isEmpty())
        line += QStringLiteral("；未粘贴：") + left.join(separator);
    platform::ReportAction(line);
}
