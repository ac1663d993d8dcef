// The descriptor of the unified management module: module number 4, menu 311, tab "收支表".
#pragma once

#include "forms/FormDataType.h"

class CTgDataType : public CFormDataType {
public:
    CTgDataType() = default;
    void InitTemplates() override;
};
