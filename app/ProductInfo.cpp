/*
 * Gives the product title as string data built at compile time.
 */
#include "app/ProductInfo.h"

QString ProductTitle() {
    return QStringLiteral("Norvan财务管理");
}
