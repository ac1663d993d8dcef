// The sub-ledger units offered in a combo box.
#include "unified/widgets/UnitCombo.h"

#include "app/SysCsRecord.h"

#include <QComboBox>

void AddUnitItems(QComboBox *combo, const QList<CSysCsRecord> &units) {
    for (const CSysCsRecord &unit : units)
        combo->addItem(QString::number(unit.CsN) + QStringLiteral("  ") + unit.CsNa);
}

QString ShownUnitName(const QComboBox *combo) {
    // The section runs from the first double space to the end, so "12  A  B" gives "A  B".
    return combo->currentText().section(QStringLiteral("  "), 1);
}

int ShownUnitNumber(const QComboBox *combo) {
    // "12  A" gives 12; an empty text converts to 0.
    return combo->currentText().section(u' ', 0, 0).toInt();
}
