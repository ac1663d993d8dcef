// The list of one module's forms in the template box: one row per form of the module's document
// templates (name, form kind, form number, caption), checked when the operator holds the form's
// right. New, Open and the properties open the selected form through the module; the list also
// adds copies of a form, deletes the operator's own forms and pastes forms from this or another
// year data file.
#pragma once

#include "forms/FormDataType.h"
#include "ui/widgets/TqListCtrl.h"

class CTqTemplateList : public CTqListCtrl, public ITemplateList {
    Q_OBJECT
public:
    enum { IDC_TEMPLATE_LIST = 1301, kClipboardFormat = 519 };
    enum {
        ID_ADD_TEMPLATE_COPY = 43407,
        ID_PROPERTIES = 43405,
        ID_EXPORT_STRUCTURE = 43410,
        ID_IMPORT_STRUCTURE = 43411,
        ID_RENAME_MODULE = 43122,
        ID_TOGGLE_TEMPLATE_BOX = 43101,
    };

    explicit CTqTemplateList(QWidget *parent = nullptr);

    bool Create(CFormDataType *module);

    // ITemplateList.
    QWidget *Window() override { return this; }
    QObject *WindowObject() override { return this; }
    void Fill() override;
    int GetSelectedCount() const override;
    int GetFirstSelected() const override { return GetFirstSelectedItem(); }
    void SelectRow(int row) override;
    int GetStyle() const override;
    void SetStyle(int style) override;

    // The list's hooks.
    int GetSelectedKeys(QStringList &keys) override;
    void CustomizePopup(QMenu *popup) override;
    bool IsCommandAllowed(int id) override;
    unsigned GetClipboardFormat() override { return kClipboardFormat; }
    QString GetDatabasePath() override;
    void GetIconIds(QList<unsigned> &ids) override;
    void OnNewItem() override;
    void OnOpenItem() override;
    void OnDeleteItems() override;
    void PasteItems() override;

    // The list's own commands and the shared ones, as the context menu sends them.
    void RunCommand(int id);
    void OnAddTemplateCopy();
    // Document structure files: the selected forms out, forms of a file in.
    void OnExportStructure();
    void OnImportStructure();

    int m_nModuleNo = -1;
    QList<int> m_rowKinds;
    QList<int> m_rowNumbers;

protected:
    // The description column takes the width the box has left, so the list ends inside it.
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FitDescriptionColumn();
    bool m_bRefilling = true;
    CFormDataType *m_pModule = nullptr;
    QList<CTemplateRow> m_rows;
};
