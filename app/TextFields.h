// Delimited fields: reading and writing them in GBK files, and splitting a line at a separator
// that quotes may protect. Separators and quotes are single-byte characters.
#pragma once

#include <QString>

class QIODevice;

// Reads the next field up to one of the delimiters, skipping leading delimiters; TRUE at the
// end of the file (field then holds what was read since the last field).
bool ReadFileField(QIODevice &file, QString &field, const QString &delimiters);
void WriteFileField(QIODevice &file, const QString &text, const QString &terminator);

// Field index (from 0) of text split at separator; separators inside quote characters do
// not count (quote 0: no quoting). Quote characters stay in the field.
QString GetDelimitedField(const QString &text, int index, char separator, char quote);
int CountDelimitedFields(const QString &text, char separator, char quote);
