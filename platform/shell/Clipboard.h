// The clipboard in numbered formats: CF_TEXT as plain text, private formats from 0x200 as
// private MIME types ("application/x-norvan-clip-<number>"), so that a record copied from one
// list kind can be pasted only into a list of the same kind, also between running copies.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {

inline constexpr unsigned CF_TEXT = 1;
inline constexpr unsigned CF_PRIVATEFIRST = 0x200;
inline constexpr unsigned CF_PRIVATELAST = 0x2FF;

QString ClipboardMimeType(unsigned format);

// Each Set replaces the whole content of the clipboard, as emptying it first would. All
// answer false when there is no clipboard (no GUI application).
bool SetClipboardString(unsigned format, const QString &text);
std::optional<QString> GetClipboardString(unsigned format);
bool SetClipboardBytes(unsigned format, const QByteArray &data);
std::optional<QByteArray> GetClipboardBytes(unsigned format);
bool IsClipboardFormatAvailable(unsigned format);
bool EmptyClipboard();

} // namespace platform
