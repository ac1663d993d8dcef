// Text on the clipboard in a given format: the system's plain text (format 1) or one of the
// program's private formats (0x200 and up) used to copy list rows between year data files.
#pragma once

#include <QString>

class QWidget;

inline constexpr unsigned kClipboardTextFormat = 1; // platform::CF_TEXT

// Replaces the clipboard's content by text in format. False when there is no clipboard.
bool SetClipboardText(const QString &text, unsigned format, QWidget *owner = nullptr);
// text = the clipboard's data of format; false (text empty) when there is none.
bool GetClipboardText(QString &text, unsigned format, QWidget *owner = nullptr);
