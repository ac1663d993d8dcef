// Through the shell's numbered clipboard formats, so that every list and tree of the program
// and every running copy agree on how a format is stored.
#include "ui/widgets/ClipboardText.h"

#include "platform/shell/Clipboard.h"

bool SetClipboardText(const QString &text, unsigned format, QWidget * /*owner*/) {
    return platform::SetClipboardString(format, text);
}

bool GetClipboardText(QString &text, unsigned format, QWidget * /*owner*/) {
    text.clear();
    const std::optional<QString> read = platform::GetClipboardString(format);
    if (!read)
        return false;
    text = *read;
    return true;
}
