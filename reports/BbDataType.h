// The descriptor of the report module: module number 3, menu 304, tab "报表".
#pragma once

#include "app/TqDataType.h"

class CBbDataType : public CTqDataType {
public:
    CBbDataType() = default;
    void InitTemplates() override;
};
