/*
 * Holds one program-wide picker function; until one is installed, or when the database is null, a
 * pick returns false and leaves code untouched.
 */
#include "unified/widgets/UnitSubjectPicker.h"

namespace {

UnitSubjectPicker &Picker() {
    static UnitSubjectPicker picker;
    return picker;
}

} // namespace

void SetUnitSubjectPicker(UnitSubjectPicker picker) {
    Picker() = std::move(picker);
}

bool HasUnitSubjectPicker() {
    return bool(Picker());
}

bool PickUnitSubject(QWidget *parent, platform::Database *db, bool leafOnly, QString &code) {
    return Picker() && db && Picker()(parent, db, leafOnly, code);
}
