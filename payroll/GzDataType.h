// The descriptor of the payroll module: module number 6, menu 313, tab "工资".
#pragma once

#include "forms/FormDataType.h"

class CGzDataType : public CFormDataType {
public:
    CGzDataType() = default;
    void InitTemplates() override;
};
