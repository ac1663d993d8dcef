// Base of the modules whose documents are grid forms (accounting, single-entry books, unified
// management, payroll). The report module derives from CTqDataType directly.
#pragma once

#include "app/TqDataType.h"

class CFormDataType : public CTqDataType {
public:
    CFormDataType() = default;
    ~CFormDataType() override;

    void Initialize() override;
    // Shows the operation-log query form; true once it opened, so that the command reaches one
    // module only. False while the form is not built.
    bool OpenLogView() override;
    void NewSelected() override;
    void OpenSelected() override;
    // The template list's view style, remembered per module in the parameter database.
    void RestoreListStyle() override;
    void SaveListStyle() override;

    // 30. The template list's "文档属性(&B)..." command.
    virtual void ShowSelectedProperties();

    // Opens the form selected in the template list (open mode 0 new, 1 open). Returns the number
    // of selected rows when it is not exactly one, else the selected row.
    int OpenSelectedForm(int nOpenMode, int nPropertiesOnly);

    // Row (1201, module number) of the parameter database: the list view style in its two
    // lowest bits (0 icons, 1 details, 2 small icons, 3 list). False when there is no row.
    static bool ReadListStyle(platform::Database *db, int nModuleNo, int &nStyle);
    // Replaces the row, in one transaction.
    static void WriteListStyle(platform::Database *db, int nModuleNo, int nStyle);

protected:
    // The template list's style bits; the template list of the form documents overrides these.
    virtual int GetTemplateListStyle() const { return 0; }
    virtual void SetTemplateListStyle(int /*nStyle*/) {}

    // Registers the operation-log query form once for all form modules.
    void RegisterLogQueryForm();
};
