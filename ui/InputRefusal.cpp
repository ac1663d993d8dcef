/*
 * Builds the Chinese sentences shown when a field refuses input, and turns a caption into the
 * field name those sentences quote. The length, character, integer-digit and held-text checks
 * return an empty string when they have nothing to refuse, so the result is both verdict and
 * message. The sign, paste and offered-value functions always return a sentence, so the decision
 * to refuse must come before the call. Paste and offered values try the more exact length messages
 * first and fall back to a general one. Nothing is kept between calls.
 */
#include "ui/InputRefusal.h"

#include "app/InputPattern.h"
#include "app/TextChecks.h"

#include "platform/text/GbkText.h"

#include <QStringList>

namespace {

// An empty name yields no quotes at all; sentences that need a noun in that place put 此栏 there
// instead.
QString Quoted(const QString &field) {
    return field.isEmpty() ? QString() : QStringLiteral("“") + field + QStringLiteral("”");
}

// A long pasted value is shown by its start only: the message box must stay readable.
QString Shortened(const QString &value) {
    // A value of exactly 40 units is shown whole; 41 become the first 40 and an ellipsis. Tabs and
    // line breaks turn into blanks one for one, so the length is unchanged.
    constexpr int kShown = 40;
    QString shown = value;
    shown.replace(QLatin1Char('\t'), QLatin1Char(' '));
    shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return shown.size() > kShown ? shown.left(kShown) + QStringLiteral("…") : shown;
}

// A character outside the basic plane is two QChars; skipping the low surrogate counts the pair
// once.
int CharacterCount(const QString &text) {
    int characters = 0;
    for (const QChar c : text)
        if (!c.isLowSurrogate())
            ++characters;
    return characters;
}

// The limits text passes, as the words in brackets after a refusal ("（最多13位整数）"): the
// characters, the bytes of the pattern, a number's integer digits and decimals; empty when it
// breaks the pattern for another reason (a character it does not take, a misplaced sign).
QString LimitsPassed(const QString &text, const QString &pattern, int limit1, int limit2, int maxCharacters) {
    QStringList passed;
    if (maxCharacters > 0 && CharacterCount(text) > maxCharacters)
        passed << QStringLiteral("最多%1个字符").arg(maxCharacters);
    const int bytes = InputPatternByteLimit(pattern, limit1, limit2);
    if (bytes > 0 && platform::GbkLength(text) > bytes)
        passed << QStringLiteral("最多%1个字节，一个汉字占两个字节").arg(bytes);
    const QString kind = pattern.trimmed();
    // The two limits are tested one at a time, with 0 in place of the other, so a number that
    // breaks both gets both phrases. Text that is not a number at all gets neither.
    if (kind == QLatin1String("NUMBER") && IsNumericText(text, 0, 0)) {
        if (limit1 > 0 && !IsNumericText(text, limit1, 0))
            passed << QStringLiteral("最多%1位整数").arg(limit1);
        if (limit2 > 0 && !IsNumericText(text, 0, limit2))
            passed << QStringLiteral("最多%1位小数").arg(limit2);
    }
    return passed.isEmpty() ? QString()
                            : QStringLiteral("（") + passed.join(QStringLiteral("，")) + QStringLiteral("）");
}

} // namespace

QString InputLengthRefusal(const QString &field, const QString &proposed, const QString &pattern, int limit1,
                           int limit2) {
    const int limit = InputPatternByteLimit(pattern, limit1, limit2);
    const int length = platform::GbkLength(proposed);
    // A limit of 0 or less means no byte limit. With a limit of 10, six Chinese characters make 12
    // bytes and are refused, while five just fit.
    if (limit <= 0 || length <= limit)
        return QString();
    return QStringLiteral("输入的内容太长：%1最多%2个字节（一个汉字占两个字节），现有%3个字节，未能输入！")
        .arg(Quoted(field), QString::number(limit), QString::number(length));
}

QString InputCharacterRefusal(const QString &field, const QString &proposed, int maxCharacters) {
    const int characters = CharacterCount(proposed);
    if (maxCharacters <= 0 || characters <= maxCharacters)
        return QString();
    return QStringLiteral("输入的内容太长：%1最多%2个字符，现有%3个字符，未能输入！")
        .arg(Quoted(field), QString::number(maxCharacters), QString::number(characters));
}

QString IntegerDigitsRefusal(const QString &field, const QString &proposed, const QString &pattern,
                             int limit1, int limit2, const QString &reason) {
    // Checking twice isolates the cause: the text must fail with limit1 and pass once limit1 is 0.
    // With limit1 = 3, 1234 is refused here, but a text that also has too many decimals fails both
    // checks and gives an empty result.
    if (limit1 <= 0 || !pattern.trimmed().startsWith(QLatin1String("NUMBER")) ||
        CheckInputPatternWhileTyping(proposed, QString(), 0, pattern, limit1, limit2) ||
        !CheckInputPatternWhileTyping(proposed, QString(), 0, pattern, 0, limit2))
        return QString();
    QString text =
        QStringLiteral("输入的数字太大：%1最多%2位整数").arg(Quoted(field), QString::number(limit1));
    if (!reason.isEmpty())
        text += QStringLiteral("（") + reason + QStringLiteral("）");
    return text + QStringLiteral("，未能输入！");
}

QString SignRefusal(const QString &field) {
    return QStringLiteral("负号只能输在%1的最前面，且只能有一个，未能输入！")
        .arg(field.isEmpty() ? QStringLiteral("此栏") : Quoted(field));
}

QString PasteRefusal(const QString &field, const QString &value, const QString &proposed,
                     const QString &pattern, int limit1, int limit2) {
    // The length is measured on proposed, while the general sentence below quotes only value.
    const QString tooLong = InputLengthRefusal(field, proposed, pattern, limit1, limit2);
    if (!tooLong.isEmpty())
        return tooLong;
    // Both texts go into one arg call, which substitutes in a single pass, so a "%2" inside the
    // pasted value stays as it is.
    return QStringLiteral("粘贴的内容“%1”不符合%2的输入要求，未能粘贴！")
        .arg(Shortened(value), field.isEmpty() ? QStringLiteral("此栏") : Quoted(field));
}

QString OfferedValueRefusal(const QString &field, const QString &value, const QString &pattern, int limit1,
                            int limit2, int maxCharacters) {
    QString refusal = InputLengthRefusal(field, value, pattern, limit1, limit2);
    if (refusal.isEmpty())
        refusal = InputCharacterRefusal(field, value, maxCharacters);
    if (!refusal.isEmpty())
        return refusal;
    // Byte and character excess have already returned above, so the bracketed words can only name
    // integer digits or decimals here.
    return QStringLiteral("“%1”不符合%2的输入要求%3，未能输入！")
        .arg(Shortened(value), field.isEmpty() ? QStringLiteral("此栏") : Quoted(field),
             LimitsPassed(value, pattern, limit1, limit2, maxCharacters));
}

QString HeldTextRefusal(const QString &field, const QString &text, bool showText, const QString &pattern,
                        int limit1, int limit2, int maxCharacters) {
    // A maxCharacters of 0 or less sets no maximum, and an empty pattern skips the pattern check.
    const bool fits = CharacterCount(text) <= maxCharacters || maxCharacters <= 0;
    if (fits &&
        (pattern.isEmpty() || CheckInputPatternWhileTyping(text, QString(), 0, pattern, limit1, limit2)))
        return QString();
    const QString where = field.isEmpty() ? QStringLiteral("此栏") : Quoted(field);
    // Each half is filled in before they are joined, so a "%1" in the held text cannot take the
    // place of the limits.
    return (showText ? QStringLiteral("%1中的“%2”").arg(where, Shortened(text))
                     : where + QStringLiteral("中的内容")) +
           QStringLiteral("不符合此栏的输入要求%1，请先改正此栏！")
               .arg(LimitsPassed(text, pattern, limit1, limit2, maxCharacters));
}

QString FieldNameFromCaption(const QString &caption) {
    QString name = caption;
    // Only the first ampersand is handled: "&S.确认" gives 确认, while "&确认" loses just the ampersand.
    const int amp = int(name.indexOf(QLatin1Char('&')));
    if (amp >= 0) {
        // "&S.确认" style: the letter and its point go with the ampersand.
        if (amp + 2 < name.size() && name.at(amp + 2) == QLatin1Char('.'))
            name.remove(amp, 3);
        else
            name.remove(amp, 1);
    }
    // "(&N)" style accelerators after the caption.
    const int paren = int(name.lastIndexOf(QLatin1Char('(')));
    // The ampersand is already gone, so "(&N)" arrives as "(N)", three long. A closing bracket
    // group of more than four characters, brackets included, is kept as part of the name.
    if (paren >= 0 && name.endsWith(QLatin1Char(')')) && name.size() - paren <= 4)
        name.truncate(paren);
    QString plain;
    for (const QChar c : name)
        if (!c.isSpace() && c != QChar(0x3000))
            plain.append(c);
    // Blanks went first, so a colon followed by blanks is now last and is still removed.
    while (plain.endsWith(QChar(0xFF1A)) || plain.endsWith(QLatin1Char(':')))
        plain.chop(1);
    return plain;
}
