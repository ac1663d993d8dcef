// GB18030 text for files that must hold every character the program stores (the database
// archives). GB18030 writes every GBK character with the same bytes as GBK and every other
// Unicode character as four bytes, so a file of GBK-only texts is byte for byte a GBK file.
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The GB18030 bytes of text in out; false when text holds something no encoding can write (a
// lone surrogate), and badIndex then gets the string index of the first such unit.
bool ToGb18030(const QString &text, QByteArray &out, int *badIndex = nullptr);
// The text of GB18030 bytes (and so of GBK bytes).
QString FromGb18030(const QByteArray &bytes);

} // namespace platform
