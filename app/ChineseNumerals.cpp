// Chinese numerals and capital amounts.
#include "app/ChineseNumerals.h"

#include "app/AmountText.h"
#include "app/Money.h"

#include <cmath>

// Works on the decimal text, and whatever is not a digit passes through, so -5 reads -五.
QString DigitsToChinese(int n) {
    static const char16_t *const numerals[] = {u"○",  u"一", u"二", u"三", u"四",
                                               u"五", u"六", u"七", u"八", u"九"};
    const QString digits = QString::number(n);
    QString result;
    for (QChar c : digits) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            result += QString::fromUtf16(numerals[c.unicode() - '0']);
        else
            result += c;
    }
    return result;
}

namespace {

QString UnitOfPosition(int position) {
    switch (position) {
    case -2:
        return QStringLiteral("分");
    case -1:
        return QStringLiteral("角");
    case 0:
        return QStringLiteral("元");
    default:
        break;
    }
    // Without this test a position of -4 would fall through to 亿.
    if (position < -2)
        return QString();
    switch (position % 4) {
    case 1:
        return QStringLiteral("拾");
    case 2:
        return QStringLiteral("佰");
    case 3:
        return QStringLiteral("仟");
    default:
        // 万 at 4, 亿 at 8, then 万 again at 12 (万亿), 亿 at 16 (亿亿), and so on.
        return (position / 4) % 2 == 1 ? QStringLiteral("万") : QStringLiteral("亿");
    }
}

} // namespace

// out is cleared before the checks, so a digit outside 0 to 9, a silent zero or a position without
// a unit leaves it empty instead of holding the previous piece.
void CapitalDigitWithUnit(short digit, short position, QString &out) {
    static const char16_t *const capitals[] = {u"",   u"壹", u"贰", u"叁", u"肆",
                                               u"伍", u"陆", u"柒", u"捌", u"玖"};
    out.clear();
    if (digit < 0 || digit > 9)
        return;
    // The remainder of -1 and -2 is negative in C++, so a zero 角 or 分 is dropped too, while a zero
    // at 0, 4 or 8 still gives 元, 万 or 亿.
    if (digit == 0 && position % 4 != 0)
        return;
    const QString unit = UnitOfPosition(position);
    if (unit.isEmpty())
        return;
    out = QString::fromUtf16(capitals[digit]) + unit;
}

QString AmountToChineseCapital(double amount) {
    if (!std::isfinite(amount))
        return QString();
    // Rounded to the cent as the amount's figures are (FormatAmount), so that 1.005 reads
    // 壹元零壹分 beside 1.01 and not 壹元整, and -0.005 reads 负壹分 beside -0.01. Zero cents
    // read as nothing.
    const Amount cents = Amount::FromDouble(amount);
    if (cents.IsZero())
        return QString();
    const QString sign = cents.Sign() < 0 ? QStringLiteral("负") : QString();
    QString digits = cents.Abs().Text();
    digits.remove(QLatin1Char('.'));
    const int g = digits.size();
    QString text;
    QString piece;
    for (int i = 0; i < g; ++i) {
        const short d = short(digits.at(i).unicode() - '0');
        // Counts on Text giving exactly two decimals: 10.50 becomes 1050, whose digits take
        // positions 1, 0, -1 and -2.
        const int position = g - i - 3;
        // An amount below one yuan starts with 0, which would otherwise yield a lone 元.
        if (i == 0 && d == 0)
            continue;
        // A run of zeros is read once, at the next nonzero digit: 1005.00 gives 壹仟零伍元整. The test
        // on text keeps 0.05 at 伍分.
        if (d != 0 && i > 0 && digits.at(i - 1) == QLatin1Char('0') && !text.isEmpty())
            text += QStringLiteral("零");
        CapitalDigitWithUnit(d, short(position), piece);
        text += piece;
    }
    // Four zeros in the 万 section still leave its unit behind: 100000000.00 reads 壹亿万元 up to here.
    text = ReplaceAll(text, QStringLiteral("亿万"), QStringLiteral("亿"));
    if (digits.endsWith(QLatin1Char('0')))
        text += QStringLiteral("整");
    return sign + text;
}
