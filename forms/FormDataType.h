// Base of the modules whose documents are grid forms (accounting, single-entry books, unified
// management, payroll). The report module derives from CTqDataType directly.
#pragma once

#include "forms/TqDataType.h"

class CFormDataType : public CTqDataType {
public:
    CFormDataType() = default;
    ~CFormDataType() override;

    void Initialize() override;
    // Shows the operation-log query form; true so that the command reaches one module only.
    bool OpenLogView() override;
    void NewSelected() override;
    void OpenSelected() override;

    // 30. The template list's "文档属性(&B)..." command.
    virtual void ShowSelectedProperties();

    // Opens the form selected in the template list (open mode 0 new, 1 open). Returns the number
    // of selected rows when it is not exactly one, else the selected row.
    int OpenSelectedForm(int nOpenMode, int nPropertiesOnly);

protected:
    // Registers the operation-log query form once for all form modules.
    void RegisterLogQueryForm();
};
