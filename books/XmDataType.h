// The descriptor of the single-entry books module: module number 2, menu 310, tab "单式账".
#pragma once

#include "forms/FormDataType.h"

class CXmDataType : public CFormDataType {
public:
    CXmDataType() = default;
    void InitTemplates() override;
    // Columns that hold operator codes (key "OPR"): the makers of book lines.
    void GetReferencingFields(QString strKey, QStringList &tables, QStringList &columns) override;
};
