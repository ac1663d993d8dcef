// Which figure of a balance entry follows from which; see the header.
#include "ui/QuantityPriceAmount.h"

CQuantityPriceAmount::Work CQuantityPriceAmount::Leave(Field field, const QString &text,
                                                       bool productRefused) {
    const bool changed = text != m_shown[field];
    m_shown[field] = text;
    if (!changed)
        return Work::Nothing;
    switch (field) {
    case Quantity:
        return productRefused ? Work::Amount : Work::Price;
    case Price:
        return Work::Amount;
    case Amount:
        return productRefused ? Work::Nothing : Work::Price;
    }
    return Work::Nothing;
}
