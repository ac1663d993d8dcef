#include "program/ModuleList.h"

#include "accounting/ZwDataType.h"
#include "books/XmDataType.h"
#include "payroll/GzDataType.h"
#include "reports/BbDataType.h"
#include "unified/TgDataType.h"

std::vector<CTqhsApp::DataTypeFactory> ProductModules() {
    return {
        [] { return std::make_unique<CZwDataType>(); }, [] { return std::make_unique<CTgDataType>(); },
        [] { return std::make_unique<CBbDataType>(); }, [] { return std::make_unique<CXmDataType>(); },
        [] { return std::make_unique<CGzDataType>(); },
    };
}
