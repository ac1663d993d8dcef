// Lengths, checks and names of the form page setup; see the header.
#include "forms/PageSetupRules.h"

#include "app/ProductInfo.h"
#include "forms/FormPageSettings.h"
#include "platform/text/CFormat.h"

#include <cmath>

namespace pagesetup {

namespace {
// Lengths nearer to zero than this count as zero in CanStep, because repeated steps of 0.1 rarely
// land on exactly 0 in binary.
constexpr double kTiny = 0.00001;

QString Invalid(const char *what) {
    return QString::fromUtf8(what) + QStringLiteral("，\r\r输入另一个数。");
}
} // namespace

bool ReadMillimetres(const QString &text, double &value) {
    if (text.isEmpty()) {
        value = 0;
        return false;
    }
    // A sign, blank or exponent is refused here ("-5" gives -1 and false), so a text that passes
    // is never negative. CheckTexts relies on this and tests the margins only against upper
    // limits.
    for (QChar c : text) {
        if (!(c.unicode() >= '0' && c.unicode() <= '9') && c != QLatin1Char('.')) {
            value = -1;
            return false;
        }
    }
    value = platform::CStrToDouble(text.toLatin1().constData());
    return true;
}

QString FormatMillimetres(double value) {
    return platform::CFormat("%.1lf", value);
}

int ToTenths(double millimetres) {
    // 2.3 * 10 is 22.999999999999996 in binary; a tiny nudge keeps typed tenths whole.
    const double tenths = millimetres * 10.0;
    // The nudge is far smaller than a hundredth of a millimetre, so 210.07 (2100.7 tenths) is
    // still cut to 2100. Negative values are cut towards zero in the same way.
    return int(tenths >= 0 ? std::floor(tenths + 1e-7) : std::ceil(tenths - 1e-7));
}

Values ShownValues(const CFormPageSettings &s) {
    int width = s.PageWidth, length = s.PageLength;
    // PageCopies holds the orientation, 0 meaning landscape. A stored 2970 x 2100 is shown as
    // 210.0 x 297.0.
    if (s.PageCopies == 0)
        std::swap(width, length);
    // The order must follow enum Field, which indexes the array.
    return {width * 0.1,        length * 0.1,     s.PageRow * 0.1,  s.PageTop * 0.1,
            s.PageBottom * 0.1, s.PageLeft * 0.1, s.PageRight * 0.1};
}

Texts ShownTexts(const CFormPageSettings &settings) {
    const Values v = ShownValues(settings);
    Texts texts;
    for (int i = 0; i < FieldCount; ++i)
        texts[i] = FormatMillimetres(v[i]);
    return texts;
}

bool CanStep(Field field, int delta, const Values &v) {
    const bool up = delta < 0;
    // Both remainders come from the values before the step, so a step is judged by where it
    // starts; the result is judged by CheckTexts.
    const double widthLeft = v[Width] - v[Left] - v[Right];
    const double lengthLeft = v[Length] - v[Top] - v[Bottom] - v[RowSpacing];
    switch (field) {
    case Width:
        return up ? v[Width] <= 9999 : widthLeft >= 0;
    case Length:
        return up ? v[Length] <= 9999 : lengthLeft >= 0;
    case RowSpacing:
        return up ? lengthLeft >= 0 : std::fabs(v[RowSpacing]) >= kTiny;
    case Top:
        return up ? lengthLeft >= 0 : std::fabs(v[Top]) >= kTiny;
    case Bottom:
        return up ? lengthLeft >= 0 : std::fabs(v[Bottom]) >= kTiny;
    case Left:
        return up ? widthLeft >= 0 : std::fabs(v[Left]) >= kTiny;
    case Right:
        return up ? widthLeft >= 0 : std::fabs(v[Right]) >= kTiny;
    default:
        return false;
    }
}

// Does not test the limits itself; CanStep decides that. Binary residue in the sum disappears from
// the text when FormatMillimetres rounds to one decimal.
double Stepped(Field field, int delta, const Values &values) {
    return values[field] + (delta < 0 ? 0.1 : -0.1);
}

Check CheckTexts(const Texts &texts, Values &v) {
    bool ok[FieldCount];
    // All fields are read before the first check, since later checks combine several of them.
    // After a failure the array therefore holds every reading, with 0 or -1 for unreadable texts.
    for (int i = 0; i < FieldCount; ++i)
        ok[i] = ReadMillimetres(texts[i], v[i]);
    auto fail = [](int field, QString message) { return Check{field, std::move(message)}; };
    if (!ok[Width] || v[Width] < 10 || v[Width] > 999)
        return fail(Width, Invalid("无效的页面宽度"));
    if (!ok[Length] || v[Length] < 10 || v[Length] > 999)
        return fail(Length, Invalid("无效的页面长度"));
    if (!ok[RowSpacing] || std::fabs(v[RowSpacing]) < 0.0001 || v[RowSpacing] > 999)
        return fail(RowSpacing, QStringLiteral("打印行间距无效，\r\r输入另一个数。"));
    if (!ok[Top] || v[Top] >= v[Length])
        return fail(Top, Invalid("无效的页头长度"));
    // At least 10 mm must remain between header and footer: length 297 with top 20 passes with
    // bottom 267 and fails with 268.
    if (!ok[Bottom] || v[Length] - (v[Top] + v[Bottom]) < 10)
        return fail(Bottom, QStringLiteral("所给页面除去页头和页脚长度已没有打印区域，\r\r"
                                           "请重新调整页长、页头和页脚之间的长度。"));
    if (!ok[Left] || v[Left] > v[Width])
        return fail(Left, Invalid("无效的页左边距"));
    if (!ok[Right] || v[Right] > v[Width])
        return fail(Right, Invalid("无效的页右边距"));
    // At least 50 mm must remain across: width 210 passes with margins adding up to 160 and fails
    // with 161. A width under 50 thus fails here even with zero margins, though it passed the
    // first check.
    if (v[Width] - 50 < v[Left] + v[Right])
        return fail(Width, QStringLiteral("所给页面除去左右边距外，已没有打印区域，\r\r"
                                          "请重新调整页宽、页左边距和页右边距之间的长度。"));
    return Check{};
}

void Apply(CFormPageSettings &s, const Values &v, bool portrait) {
    s.PageWidth = ToTenths(v[Width]);
    s.PageLength = ToTenths(v[Length]);
    s.PageRow = ToTenths(v[RowSpacing]);
    s.PageTop = ToTenths(v[Top]);
    s.PageBottom = ToTenths(v[Bottom]);
    s.PageLeft = ToTenths(v[Left]);
    s.PageRight = ToTenths(v[Right]);
    // Must change together with the swap below, since ShownValues reads it to undo that swap.
    s.PageCopies = portrait ? 1 : 0;
    if (!portrait)
        std::swap(s.PageWidth, s.PageLength);
}

QString FontStyleName(const CLogFont &font) {
    // Any weight other than 400 is named as bold, lighter ones included.
    const bool regular = font.lfWeight == 400;
    if (font.lfItalic)
        return regular ? QStringLiteral("斜体") : QStringLiteral("粗斜");
    return regular ? QStringLiteral("常规") : QStringLiteral("粗体");
}

QString ColourName(int colour) {
    struct Named {
        int r, g, b;
        const char *name;
    };
    static const Named names[] = {
        {0, 0, 0, "黑色"},       {128, 0, 0, "深红色"},   {255, 0, 0, "红色"},     {0, 128, 0, "绿色"},
        {128, 128, 0, "橄榄色"}, {0, 255, 0, "浅绿色"},   {255, 255, 0, "黄色"},   {0, 0, 128, "藏青色"},
        {128, 0, 128, "紫色"},   {0, 128, 128, "深青色"}, {128, 128, 128, "灰色"}, {192, 192, 192, "银色"},
        {0, 0, 255, "蓝色"},     {255, 0, 255, "紫红色"}, {0, 255, 255, "浅青色"}, {255, 255, 255, "白色"},
    };
    // Only exact matches get a name. Red is the low byte, so 255 is 红色 and 255 << 16 is 蓝色; a
    // value with bits above the low 24 falls through to the custom name.
    for (const Named &n : names)
        if (colour == (n.r | (n.g << 8) | (n.b << 16)))
            return QString::fromUtf8(n.name);
    return QStringLiteral("自定义色");
}

QString CheckCaption() {
    return ProductTitle() + QStringLiteral("-页面设置");
}

} // namespace pagesetup
