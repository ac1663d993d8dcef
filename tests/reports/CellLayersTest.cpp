// Cell layers of the report document: reading a layer with and without the main text's codes,
// setting a layer with the rule that a cell showing a main text holds no sub-table value, the
// display of numbers in the cell's format, and whole layers.
#include "reports/TqbbDoc.h"

#include <gtest/gtest.h>

namespace {

// "|" stands for the layer separator (character 1), "^" for ESC and "~" for FS (character 28).
QString LayerText(const char *text) {
    QString out = QString::fromUtf8(text);
    out.replace(QLatin1Char('|'), QChar(1));
    out.replace(QLatin1Char('^'), QChar(27));
    out.replace(QLatin1Char('~'), QChar(28));
    return out;
}

} // namespace

TEST(CellLayersTest, ReadsALayer) {
    struct Case {
        const char *cell;
        int layer;
        const char *plain, *withCodes;
    };
    const Case cases[] = {
        {"abc", 2, "abc", "abc"},              // an empty layer falls back to the main text
        {"^Gabc|f(1)|g", 1, "f(1)", "^Gf(1)"}, // other layers behind the leading codes
        {"^Gabc|f(1)|g", 0, "abc", "^Gabc"},
        {"^P20~^Ga^Hb|||9", 3, "9", "^P20~^G9"}, // value codes count as leading codes
        {"^O宋体~x||a", 2, "a", "^O宋体~a"},     // a face name in GBK
        {"x|y", 5, "x", "x"},                    // a missing layer
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CTqbbDoc::GetLayerText(LayerText(c.cell), c.layer, false), LayerText(c.plain))
            << c.cell << " " << c.layer;
        EXPECT_EQ(CTqbbDoc::GetLayerText(LayerText(c.cell), c.layer, true), LayerText(c.withCodes))
            << c.cell << " " << c.layer;
    }
    EXPECT_EQ(CTqbbDoc::GetLayerPlainText(LayerText("^Ga|^Gb"), 1), LayerText("b"));
    EXPECT_EQ(CTqbbDoc::GetLayerPlainText(LayerText("a|b"), 2), QString());
}

TEST(CellLayersTest, SetsALayer) {
    struct Case {
        const char *cell;
        const char *text;
        int layer;
        const char *result;
    };
    const Case cases[] = {
        {"abc", "x", 2, "abc||x"},
        {"1,234", "5", 3, "1,234|||"},   // a main text refuses a sub-table value
        {"^G,,|f", "5", 3, "^G,,|f||5"}, // codes and commas alone show nothing
        {"  |f", "5", 3, "  |f||"},      // blanks are a main text
        {"a|f|g|v", "b", 0, "b|f|g"},    // a new main text drops the sub-table value
        {"|f|g|v", "b", 0, "b|f|g|v"},
        {"a|f|g", "^Gh", 1, "a|h|g"}, // codes never reach the other layers
        {"a|f|g", "^Gh", 0, "^Gh|f|g"},
        {"", "v", 3, "|||v"},
        {"a|f|g|v|w", "b", 0, "b|f|g|v"}, // only the last field goes
    };
    for (const Case &c : cases) {
        QString cell = LayerText(c.cell);
        CTqbbDoc::SetLayer(cell, LayerText(c.text), c.layer);
        EXPECT_EQ(cell, LayerText(c.result)) << c.cell << " <- " << c.text << " in " << c.layer;
    }
}

TEST(CellLayersTest, CellsThroughTheEditState) {
    CTqbbDoc doc(nullptr, nullptr);
    doc.m_data.nRowNum = 1;
    doc.m_data.nColNum = 4;
    doc.m_data.ResetFormats();
    doc.m_data.arCellText = {LayerText("1234.5"), LayerText("abc"), LayerText("^G-12.345|s()"),
                             LayerText("7")};
    doc.m_data.arNumFormat[3] = CBbPair{-1, 0};

    EXPECT_EQ(doc.GetCellDisplayText(0, 0, true, true), LayerText("1,234.50"));
    EXPECT_EQ(doc.GetCellDisplayText(1, 0, true, true), LayerText("abc"));
    EXPECT_EQ(doc.GetCellDisplayText(2, 0, true, true), LayerText("^G-12.35"));
    EXPECT_EQ(doc.GetCellDisplayText(2, 0, false, true), LayerText("-12.35"));
    EXPECT_EQ(doc.GetCellDisplayText(3, 0, true, true), LayerText("7"));
    EXPECT_EQ(doc.GetCellLayerText(2, 0, 1), LayerText("^Gs()"));
    EXPECT_EQ(doc.GetCellLayerText(1, 0, 1), LayerText(""));

    doc.m_nEditState = CTqbbDoc::EditFetch;
    EXPECT_EQ(doc.GetCellDisplayText(2, 0, true, false), LayerText("^Gs()"));
    doc.SetCellText(1, 0, LayerText("^Gq(2)"));
    EXPECT_EQ(doc.m_data.GetCellText(1, 0), LayerText("abc|q(2)"));

    QStringList fetch;
    doc.GetLayerTexts(fetch, 1);
    EXPECT_EQ(fetch, (QStringList{"", "q(2)", "s()", ""}));
    doc.SetLayerTexts({"a", "b"}, 3); // wrong size: nothing happens
    EXPECT_EQ(doc.m_data.GetCellText(0, 0), LayerText("1234.5"));
    doc.SetLayerTexts({"x", "y", "z", "w"}, 0);
    EXPECT_EQ(doc.m_data.arCellText,
              (QStringList{LayerText("x"), LayerText("y|q(2)"), LayerText("^Gz|s()"), LayerText("w")}));
}
