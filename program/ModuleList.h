// The product's module list: the one place that names the business modules, in tab order
// (accounting, unified management, reports, single-entry books, payroll). The program and the
// tests that run the whole product take their modules from here.
#pragma once

#include "app/FrameworkApp.h"

#include <vector>

std::vector<CTqhsApp::DataTypeFactory> ProductModules();
