// The descriptor of the accounting module: module number 1, menu 309, tab "复式账".
#pragma once

#include "forms/FormDataType.h"

class CZwDataType : public CFormDataType {
public:
    CZwDataType() = default;
    void InitTemplates() override;
};
