// Readers of the standard-interface description text and data files, and their writer.
#include "app/ExchangeText.h"

#include "app/TextChecks.h"
#include "platform/message/MessageService.h"
#include "platform/text/GbkText.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

// Cuts sections and values out of the description by plain text search, and moves data files
// between GBK bytes and numbered lines. ExtractIniValue expects the text that ExtractIniSection
// returned; both search a copy stripped of blanks, so a section or key passed with a blank in it
// is never found. The functions share no state. Failures come back as an empty string or a
// message, except that WriteExchangeFile reports its own.
QString ExtractIniSection(const QString &text, const QString &section) {
    QString plain = text;
    plain.remove(QLatin1Char(' '));
    const QString marker = QLatin1Char('[') + section + QLatin1Char(']');
    const int at = int(plain.indexOf(marker));
    if (at < 0)
        return QString();
    const int from = at + int(marker.size());
    const int end = int(plain.indexOf(QLatin1Char('['), from));
    return end < 0 ? plain.mid(from) : plain.mid(from, end - from);
}

QString ExtractIniValue(const QString &sectionText, const QString &key, int n) {
    QString plain = sectionText;
    plain.remove(QLatin1Char(' '));
    const QString marker = key + QLatin1Char('=');
    int seen = 0;
    for (int from = 0;;) {
        const int at = int(plain.indexOf(marker, from));
        if (at < 0)
            return QString();
        from = at + 1;
        // A key starts its line, so "名称=" does not match inside "单位名称=".
        if (at > 0 && plain.at(at - 1) != QLatin1Char('\n') && plain.at(at - 1) != QLatin1Char('\r'))
            continue;
        // n counts from 0: with n = 1 the first match at a line start is skipped and the second is
        // taken.
        if (seen++ < n)
            continue;
        const int start = at + int(marker.size());
        int end = start;
        while (end < plain.size() && plain.at(end) != QLatin1Char('\n') && plain.at(end) != QLatin1Char('\r'))
            ++end;
        return plain.mid(start, end - start);
    }
}

QString TrimExchangeField(const QString &text) {
    return TrimCharSet(text, QStringLiteral(" \t\r\n"));
}

bool HasLineBreakOrTab(const QString &text) {
    return text.contains(QLatin1Char('\t')) || text.contains(QLatin1Char('\r')) ||
           text.contains(QLatin1Char('\n'));
}

QString GbkUnwritableMessage(const QString &record, const QString &column, const QString &text) {
    QByteArray bytes;
    int bad = -1;
    if (platform::ToGbkStrict(text, bytes, &bad))
        return QString();
    // A character stored as a surrogate pair is quoted with both halves, since one alone is no
    // character.
    const int n = bad >= 0 && bad + 1 < text.size() && text.at(bad).isHighSurrogate() ? 2 : 1;
    return QStringLiteral("%1的%2“%3”含有GBK编码以外的字符“%4”，交换文件中无法写出，导出已取消。")
        .arg(record, column, text, bad >= 0 ? text.mid(bad, n) : QString());
}

bool WriteExchangeFile(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    // The commit comes last because it puts the temporary file in the place of path; a failure
    // before it leaves an existing file untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        platform::ReportError(
            QStringLiteral("写文件%1失败：\n%2").arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    return true;
}

QString ReadExchangeLines(const QString &path, QList<ExchangeLine> &lines) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("无法打开文件%1：\n%2").arg(QDir::toNativeSeparators(path), file.errorString());
    const QString text = platform::FromGbk(file.readAll());
    lines.clear();
    int start = 0, number = 1;
    const int n = int(text.size());
    for (int i = 0; i <= n; ++i) {
        if (i < n && text.at(i) != QLatin1Char('\n') && text.at(i) != QLatin1Char('\r'))
            continue;
        if (i < n || start < n)
            lines.append(ExchangeLine{number, text.mid(start, i - start)});
        if (i + 1 < n && text.at(i) == QLatin1Char('\r') && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
        ++number;
    }
    return QString();
}
