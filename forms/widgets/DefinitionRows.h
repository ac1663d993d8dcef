// Row helpers shared by the lists of the document properties sheet: finding a popup command,
// marking a run of rows, copying and pasting definition rows (header blocks, head/foot fields)
// through a private clipboard format, and the list those pages share.
#pragma once

#include "forms/FormMessages.h"
#include "ui/widgets/ClipboardText.h"
#include "ui/widgets/TqListCtrl.h"

#include <QList>
#include <QString>

class CFormDefinition;
class CTqDoc;
class QAction;
class QMenu;
class QTreeWidget;

namespace defrows {

// The popup's action for command id, or none.
QAction *FindAction(QMenu *menu, int id);
// Selects the rows first..last of the list (rows past its end are skipped).
void SelectListRows(QTreeWidget *list, int first, int last);

// Puts the list's selected rows of items on the clipboard in format, as build writes them.
template <class Item>
void CopySelected(CTqListCtrl &list, const QList<Item> &items, QString (*build)(const QList<Item> &),
                  unsigned format) {
    QList<int> rows;
    list.GetSelectedIndices(rows);
    QList<Item> chosen;
    for (int row : rows)
        if (row < items.size())
            chosen.append(items[row]);
    if (!chosen.isEmpty())
        SetClipboardText(build(chosen), format, &list);
}

// Appends the rows the clipboard holds in format to items, read by parse; a text that parse
// refuses is reported as "剪贴板中的<what>数据不合适（reason），不能粘贴！" and adds nothing.
// Returns the index of the first appended row, or -1 when nothing was pasted.
template <class Item>
int PasteAppended(CTqListCtrl &list, QList<Item> &items,
                  bool (*parse)(const QString &, QList<Item> &, QString &), unsigned format,
                  const QString &what) {
    QString text;
    if (!GetClipboardText(text, format, &list))
        return -1;
    QList<Item> pasted;
    QString error;
    if (!parse(text, pasted, error)) {
        forms::Message(QStringLiteral("剪贴板中的") + what + QStringLiteral("数据不合适（") + error +
                           QStringLiteral("），不能粘贴！"),
                       forms::kIconWarning);
        return -1;
    }
    const int first = int(items.size());
    items.append(pasted);
    return first;
}

} // namespace defrows

// A list of one kind of row of the working definition (header blocks or head/foot fields): its
// popup without open and cut, with "取默认值"; modify and delete of one row; new and modify
// through the row's dialog, after which the list is filled again and the row selected.
class CDefinitionRowList : public CTqListCtrl {
    Q_OBJECT
public:
    enum { ID_DEFAULTS = 43406 };
    // The derived list calls InitList() in its own constructor, where its clipboard format is
    // the one asked for.
    CDefinitionRowList(CTqDoc *doc, CFormDefinition *def, int listId, unsigned icon, QWidget *parent);

    virtual void Fill() = 0;

    void CustomizePopup(QMenu *popup) override;
    bool IsCommandAllowed(int id) override;
    void GetIconIds(QList<unsigned> &ids) override;
    void OnOpenItem() override { OnModifyItem(); }
    void OnModifyItem() override;
    void OnDeleteItems() override;

    CTqDoc *m_pDoc;
    CFormDefinition *m_pDef;

protected:
    virtual int RowCount() const = 0;
    virtual bool CanDeleteRow(int row) const { return row < RowCount(); }
    virtual void RemoveRow(int row) = 0;
    // Runs the row's dialog (index = RowCount() for a new row); true when it was accepted.
    virtual bool ExecRowDialog(int index, bool newRow) = 0;
    void RunDialog(int index, bool newRow);
    // Fills the list again with the rows from first on (just appended) selected.
    void ShowAppended(int first);

private:
    unsigned m_nIcon;
};
