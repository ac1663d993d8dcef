// Readers of the standard-interface description text, checks of the texts written into its files
// and the writing and reading of those files, shared by every module that imports or exports a
// part of it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The text after "[section]" up to the next "[", all blanks removed; empty when absent.
QString ExtractIniSection(const QString &text, const QString &section);
// The rest of the line after the (n+1)-th "key=" that starts a line of the section, blanks
// removed; empty when there is none.
QString ExtractIniValue(const QString &sectionText, const QString &key, int n);
// A field of a data line or a value of the description without the blanks, tabs and line ends
// around it.
QString TrimExchangeField(const QString &text);
// A text that would break the tab-separated line it is written into.
bool HasLineBreakOrTab(const QString &text);
// Exchange files are GBK, which other software reads. Empty when text can be written there as
// it is; else the message that refuses the export, naming the record (e.g. "凭证03_0001第2行"),
// the column (e.g. "摘要") and the first character GBK cannot hold.
QString GbkUnwritableMessage(const QString &record, const QString &column, const QString &text);
// Writes bytes as the whole file at path, which is replaced only once all of them are written;
// FALSE, after telling the operator, when that fails.
bool WriteExchangeFile(const QString &path, const QByteArray &bytes);

// One line of a data file with its number in the file (from 1).
struct ExchangeLine {
    int number;
    QString text;
};
// The lines of the GBK data file at path; a line ends at a line feed, a carriage return or both.
// Empty when the file was read, else the message to show.
QString ReadExchangeLines(const QString &path, QList<ExchangeLine> &lines);
