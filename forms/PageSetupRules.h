// The rules of the form page setup: the seven lengths the operator types in millimetres (paper
// width and length, row spacing, the four margins), how each is read from its edit, when its
// spin may step, the checks of OK with their messages, and how the lengths go into the page
// settings (tenths of a millimetre, landscape swapped). Also the names the region list shows
// for a font's style and a colour.
//
// The settings keep width and length as printed (swapped for landscape); the operator always
// sees and types the paper's portrait dimensions.
#pragma once

#include <QString>

#include <array>

class CFormPageSettings;
struct CLogFont;

namespace pagesetup {

enum Field { Width, Length, RowSpacing, Top, Bottom, Left, Right, FieldCount };
using Values = std::array<double, FieldCount>;
using Texts = std::array<QString, FieldCount>;

// One length as typed: an empty text reads 0 and a text with any character other than a digit
// or "." reads -1, both invalid; otherwise the text's number.
bool ReadMillimetres(const QString &text, double &value);
// "%.1lf" in the C locale.
QString FormatMillimetres(double value);
// Millimetres to tenths, the hundredths cut (210.07 gives 2100); a value that is a whole number
// of tenths in decimal stays one, whatever binary rounding did to it.
int ToTenths(double millimetres);

// The lengths of the settings as the operator sees them: millimetres, portrait.
Values ShownValues(const CFormPageSettings &settings);
// The seven edit texts of those values.
Texts ShownTexts(const CFormPageSettings &settings);

// A spin's step: delta < 0 steps up by 0.1, otherwise down. The other fields hold their last
// read values. False: the step is refused (the dialog beeps).
bool CanStep(Field field, int delta, const Values &values);
// The stepped value (the field's own value changed by 0.1).
double Stepped(Field field, int delta, const Values &values);

// The checks of OK in their order; the first failure names its field and message.
struct Check {
    int field = -1; // -1: passed
    QString message;
    bool Passed() const { return field < 0; }
};
Check CheckTexts(const Texts &texts, Values &values);

// Writes checked values into the settings: every length in tenths, PageCopies 1 for portrait
// and 0 for landscape, width and length swapped back for landscape.
void Apply(CFormPageSettings &settings, const Values &values, bool portrait);

// The style column of the region list: 斜体, 粗斜, 常规 or 粗体.
QString FontStyleName(const CLogFont &font);
// One of the sixteen named colours (0x00BBGGRR), else 自定义色.
QString ColourName(int colour);

// Message caption of the checks.
QString CheckCaption();

} // namespace pagesetup
