// Picking a subject in a chart of accounts (a unit's or the central one) from the unified
// management windows. The chart-of-accounts window belongs to the accounting module, which this
// module does not reach; the program installs it here. Without one the browse buttons that need
// it stay disabled.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace platform {
class Database;
}

// Picks a subject of db's chart starting at code (only a lowest-level one when leafOnly); true
// with the picked code in code.
using UnitSubjectPicker =
    std::function<bool(QWidget *parent, platform::Database *db, bool leafOnly, QString &code)>;

void SetUnitSubjectPicker(UnitSubjectPicker picker);
bool HasUnitSubjectPicker();
// false without a picker or when the operator cancels.
bool PickUnitSubject(QWidget *parent, platform::Database *db, bool leafOnly, QString &code);
