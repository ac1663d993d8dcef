// The quantity, unit price and amount of a balance entry (the goods dialog's opening stock, the
// subject dialog's opening balance): which figure is worked out from which when the operator leaves
// one of the three edits.
//
// Only a figure the operator changed works another out. Tabbing through a field leaves its text
// as it was, and then nothing follows: a price worked out to four decimals and passed through
// would otherwise turn the amount into price × quantity, a few cents off the amount typed. A text
// counts as changed when it differs from the one the field showed when it was last left or filled
// by the program (a loaded figure, a worked-out one).
#pragma once

#include <QString>

class CQuantityPriceAmount {
public:
    enum Field { Quantity = 0, Price, Amount };
    enum class Work { Nothing, Price, Amount }; // what is worked out

    // The text field shows now, put there by the program: leaving it so changes nothing.
    void Shown(Field field, const QString &text) { m_shown[field] = text; }

    // The operator leaves field showing text: what is worked out from it. Nothing for a text as it
    // was; from a changed price the amount; from a changed quantity the price, or while a product
    // of price and quantity stays refused (productRefused) the amount from the price typed; from a
    // changed amount the price, unless the amount is one a refused product emptied. The text is
    // then the one shown.
    Work Leave(Field field, const QString &text, bool productRefused);

private:
    QString m_shown[3];
};
