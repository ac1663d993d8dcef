// Rounding a double to a count of decimal units, half away from zero: halves, values a hair
// below a half as binary stores them, values just under and over a half, at every place count a
// caller uses, and decimal texts of up to 15 digits against the same rounding done on their digits.
#include "platform/text/DecimalRounding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

TEST(DecimalRounding, HalvesAndNearHalves) {
    struct Case {
        double value;
        int decimals;
        std::int64_t units;
    } cases[] = {
        // Exact binary halves (half-to-even would go down on some) and decimal halves stored a
        // hair below (1.005, 2.675, 0.285) or above (0.015) in binary.
        {0.5, 0, 1},
        {2.5, 0, 3},
        {-2.5, 0, -3},
        {0.125, 2, 13},
        {-0.125, 2, -13},
        {1.005, 2, 101},
        {-1.005, 2, -101},
        {2.675, 2, 268},
        {0.285, 2, 29},
        {0.015, 2, 2},
        {1.23455, 4, 12346},
        {0.0000005, 6, 1},
        {8.0000005, 6, 8000001},
        {0.00000005, 7, 1},
        // Just under and over a half stay on their side.
        {0.0049999, 2, 0},
        {0.0050001, 2, 1},
        {1.0049999, 2, 100},
        {-1.0049999, 2, -100},
        {0.994999, 2, 99},
        {2.4999999, 0, 2},
        {1.2345499, 4, 12345},
        {0.000000499, 6, 0},
        // Products that land on a half exactly (0.35 × 10 is 3.5 in doubles, though 0.35 lies
        // below it), and large values, where a double's steps are coarse.
        {0.35, 1, 4},
        {4.35, 1, 44},
        {1234567.885, 2, 123456789},
        {1234567890.125, 2, 123456789013},
        {1e13 + 0.125, 2, 1000000000000013},
        {-(1e13 + 0.125), 2, -1000000000000013},
        {4503599627370495.5, 0, 4503599627370496},
        {123456789012.345, 4, 1234567890123450},
        {0.0, 2, 0},
        {-0.0, 2, 0},
    };
    for (const Case &c : cases) {
        std::int64_t units = -7;
        EXPECT_TRUE(RoundToUnits(c.value, c.decimals, units)) << c.value;
        EXPECT_EQ(units, c.units) << c.value << " to " << c.decimals << " places";
    }
    std::int64_t units = 0;
    EXPECT_FALSE(RoundToUnits(1e19, 2, units));
    EXPECT_FALSE(RoundToUnits(1e17, 4, units));
}

// Decimal texts with up to three more places than rounded to, many of them halves or one step of
// their last place either side of one: each rounds as its digits do.
TEST(DecimalRounding, DecimalTextsRoundAsTheirDigits) {
    std::mt19937_64 random(20261215);
    for (int decimals = 0; decimals <= 7; ++decimals) {
        // A value may move by 1e-10 before rounding (the hair a binary half lies below): the
        // texts keep a greater distance from a half.
        for (int extra = 1; extra <= 3 && decimals + extra < 10; ++extra) {
            const int places = decimals + extra;
            std::int64_t scale = 1;
            for (int i = 0; i < extra; ++i)
                scale *= 10;
            const std::int64_t half = scale / 2;
            for (int i = 0; i < 4000; ++i) {
                // At most 15 significant digits, so that the text comes back from its double.
                std::int64_t limit = 1;
                for (int d = 0; d < 15 - places; ++d)
                    limit *= 10;
                const std::int64_t whole = std::int64_t(random() % std::uint64_t(limit));
                const std::int64_t tail = i % 4 == 0   ? half
                                          : i % 4 == 1 ? half - 1
                                          : i % 4 == 2 ? half + 1
                                                       : std::int64_t(random() % std::uint64_t(scale));
                std::int64_t digits = whole * scale + tail;
                if (i % 8 >= 4)
                    digits = -digits;
                std::string text = std::to_string(digits < 0 ? -digits : digits);
                if (int(text.size()) <= places)
                    text.insert(0, std::string(places + 1 - text.size(), '0'));
                text.insert(text.size() - places, ".");
                if (digits < 0)
                    text.insert(0, "-");
                const std::int64_t magnitude = (digits < 0 ? -digits : digits);
                const std::int64_t rounded = magnitude / scale + (magnitude % scale >= half ? 1 : 0);
                const std::int64_t want = digits < 0 ? -rounded : rounded;
                std::int64_t units = 0;
                ASSERT_TRUE(RoundToUnits(std::strtod(text.c_str(), nullptr), decimals, units)) << text;
                ASSERT_EQ(units, want) << text << " to " << decimals << " places";
            }
        }
    }
}
