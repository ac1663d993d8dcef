// What the customer and goods lists at the top level read, each row by code and name: the listing a
// class group's delete compares the rows below it with, read now.
#pragma once

#include "app/ShownRow.h"
#include "inventory/ChSubt.h"
#include "inventory/Customers.h"
#include "platform/db/Database.h"

namespace testsupport {

inline QList<CRowName> CustomersReadNow(int kind, platform::Database &inv) {
    QList<CRowName> below;
    LoadCustomerChildren(kind, QString(), inv, &below);
    return below;
}

inline QList<CRowName> GoodsReadNow(platform::Database &inv) {
    QList<CRowName> below;
    LoadGoodsChildren(QString(), inv, &below);
    return below;
}

} // namespace testsupport
