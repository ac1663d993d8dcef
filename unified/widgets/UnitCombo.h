// The sub-ledger units offered in a combo box: each entry reads "number  name", and the number
// is read back from the shown entry, so that the way an entry is written and read stays one.
#pragma once

#include <QList>
#include <QString>

class CSysCsRecord;
class QComboBox;

void AddUnitItems(QComboBox *combo, const QList<CSysCsRecord> &units);
// The unit number of the entry the combo shows; 0 when it shows none.
int ShownUnitNumber(const QComboBox *combo);
// The unit name of the entry the combo shows, as it was listed.
QString ShownUnitName(const QComboBox *combo);
