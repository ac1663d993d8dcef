#include "ui/InputRefusal.h"

#include "app/InputPattern.h"

#include "platform/text/GbkText.h"

namespace {

QString Quoted(const QString &field) {
    return field.isEmpty() ? QString() : QStringLiteral("“") + field + QStringLiteral("”");
}

// A long pasted value is shown by its start only: the message box must stay readable.
QString Shortened(const QString &value) {
    constexpr int kShown = 40;
    QString shown = value;
    shown.replace(QLatin1Char('\t'), QLatin1Char(' '));
    shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return shown.size() > kShown ? shown.left(kShown) + QStringLiteral("…") : shown;
}

} // namespace

QString InputLengthRefusal(const QString &field, const QString &proposed, const QString &pattern, int limit1,
                           int limit2) {
    const int limit = InputPatternByteLimit(pattern, limit1, limit2);
    const int length = platform::GbkLength(proposed);
    if (limit <= 0 || length <= limit)
        return QString();
    return QStringLiteral("输入的内容太长：%1最多%2个字节（一个汉字占两个字节），现有%3个字节，未能输入！")
        .arg(Quoted(field), QString::number(limit), QString::number(length));
}

QString InputCharacterRefusal(const QString &field, const QString &proposed, int maxCharacters) {
    int characters = 0;
    for (const QChar c : proposed)
        if (!c.isLowSurrogate())
            ++characters;
    if (maxCharacters <= 0 || characters <= maxCharacters)
        return QString();
    return QStringLiteral("输入的内容太长：%1最多%2个字符，现有%3个字符，未能输入！")
        .arg(Quoted(field), QString::number(maxCharacters), QString::number(characters));
}

QString IntegerDigitsRefusal(const QString &field, const QString &proposed, const QString &pattern,
                             int limit1, int limit2, const QString &reason) {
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
    const QString tooLong = InputLengthRefusal(field, proposed, pattern, limit1, limit2);
    if (!tooLong.isEmpty())
        return tooLong;
    return QStringLiteral("粘贴的内容“%1”不符合%2的输入要求，未能粘贴！")
        .arg(Shortened(value), field.isEmpty() ? QStringLiteral("此栏") : Quoted(field));
}

QString FieldNameFromCaption(const QString &caption) {
    QString name = caption;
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
    if (paren >= 0 && name.endsWith(QLatin1Char(')')) && name.size() - paren <= 4)
        name.truncate(paren);
    QString plain;
    for (const QChar c : name)
        if (!c.isSpace() && c != QChar(0x3000))
            plain.append(c);
    while (plain.endsWith(QChar(0xFF1A)) || plain.endsWith(QLatin1Char(':')))
        plain.chop(1);
    return plain;
}
