// What a generated voucher books, as its waiting link keeps it: the digest text of each generator's
// lines for fixed documents, relations and options. The text is stored in the year file and compared
// by later runs and builds, so it is pinned here to the digit: a change of what goes into it, or of
// the order it goes in, would leave every waiting link's documents held as changed.
#include "generator/BookedLines.h"
#include "tests/generator/GeneratorFixture.h"

namespace {

class BookedLinesTest : public GeneratorFixture {};

TEST_F(BookedLinesTest, TheStoredDigestTextIsPinned) {
    Relate(0, "1211", "", "");
    Relate(0, "1212", "2", "");
    Relate(1, "5101", "");
    Relate(2, "5401", "");
    Relate(4, "2171", "");
    Relate(5, "2171", "");
    Relate(6, "2121", "");
    Relate(7, "1131", "");
    Relate(8, "1001", "");
    const auto money = [](qint64 cents) { return Amount::FromCents(cents); };
    // goods, warehouse, customer, F, my, mys, tax
    const QList<CBookedLine> bill = {
        {"01", "1", "01", 1, money(10000), money(15000), money(1700), "line 1"},
        {"02", "2", "01", 1, money(2550), money(3000), money(434), "line 2"},
    };
    const QList<CBookedLine> sheet = {{"", "", "01", 1, money(4000), Amount(), Amount(), "line 1"}};
    CVoucherBooking::Options plain{}, taxed{};
    plain.fill(1);
    taxed.fill(0);
    taxed[6] = taxed[7] = 1;
    const struct {
        const char *what;
        int generator;
        const CVoucherBooking::Options &options;
        QList<CBookedLine> items;
        const char *digest;
    } cases[] = {
        {"a purchase, no tax line", 0, plain, bill, "4b78a53bf26c52969273c81a767bf3f3"},
        {"a purchase, tax lines taken by the payable", 0, taxed, bill, "5e657f4d1d5801a4c858e662932c79d2"},
        {"a sale's revenue, tax lines", 6, taxed, bill, "d747762be2df4c563c6935785482c187"},
        {"a month's sales cost", 1, plain, bill, "c029d4641f205a305105d624c79e0e0b"},
        {"a payable settlement sheet", 7, plain, sheet, "74c90b51c0b98e0dbde307e1e7b92e07"},
        {"a usage cost no relation covers", 3, plain, bill, "d52a5075093fafe8ff2c27e15761c0a2"},
        {"a month with no line", 2, plain, {}, "d0c69f6eb2c4c6abe23cd7c76f2c2c90"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CVoucherBooking booking(c.generator, Settings(), c.options);
        EXPECT_EQ(BookedDigestText(booking.Digest(c.items)), QLatin1String(c.digest));
    }
    // A document's entry: its number, then its digest.
    CVoucherBooking purchase(0, Settings(), plain);
    EXPECT_EQ(CPzMakerSettings::SourceReadEntry("000001", purchase.Digest(bill)),
              QStringLiteral("000001") + QLatin1String(cases[0].digest));
}

} // namespace
