// Readers of the standard-interface description text, checks of the texts written into its files
// and the writing of those files, shared by every module that imports or exports a part of it.
#pragma once

#include <QByteArray>
#include <QString>

// The text after "[section]" up to the next "[", all blanks removed; empty when absent.
QString ExtractIniSection(const QString &text, const QString &section);
// The rest of the line after the (n+1)-th "key=" that starts a line of the section, blanks
// removed; empty when there is none.
QString ExtractIniValue(const QString &sectionText, const QString &key, int n);
// A text that would break the tab-separated line it is written into.
bool HasLineBreakOrTab(const QString &text);
// Writes bytes as the whole file at path, which is replaced only once all of them are written;
// FALSE, after telling the operator, when that fails.
bool WriteExchangeFile(const QString &path, const QByteArray &bytes);
