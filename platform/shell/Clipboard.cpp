// Numbered clipboard formats on QClipboard.
#include "platform/shell/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace platform {

namespace {
// Stores and reads clipboard content by format number, with CF_TEXT as plain text and other
// numbers under a MIME type of their own. The string functions convert to and from UTF-8 and leave
// the rest to the byte functions. Access goes through this helper, which gives null unless the
// application is a QGuiApplication; callers turn that null into false or an empty optional.
QClipboard *TheClipboard() {
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                         : nullptr;
}
} // namespace

QString ClipboardMimeType(unsigned format) {
    if (format == CF_TEXT)
        return QStringLiteral("text/plain");
    // The number is written in decimal, so format 0x200 ends in 512.
    return QStringLiteral("application/x-norvan-clip-%1").arg(format);
}

bool SetClipboardBytes(unsigned format, const QByteArray &data) {
    QClipboard *clip = TheClipboard();
    if (!clip)
        return false;
    auto mime = std::make_unique<QMimeData>();
    // The bytes are decoded as UTF-8 here, so binary data does not survive a trip through CF_TEXT.
    if (format == CF_TEXT)
        mime->setText(QString::fromUtf8(data));
    else
        mime->setData(ClipboardMimeType(format), data);
    // The clipboard takes ownership of the QMimeData, hence the release.
    clip->setMimeData(mime.release());
    return true;
}

std::optional<QByteArray> GetClipboardBytes(unsigned format) {
    QClipboard *clip = TheClipboard();
    const QMimeData *mime = clip ? clip->mimeData() : nullptr;
    if (!mime)
        return std::nullopt;
    if (format == CF_TEXT) {
        if (!mime->hasText())
            return std::nullopt;
        return mime->text().toUtf8();
    }
    // Asked first because data() returns an empty array for a missing format.
    if (!mime->hasFormat(ClipboardMimeType(format)))
        return std::nullopt;
    return mime->data(ClipboardMimeType(format));
}

bool SetClipboardString(unsigned format, const QString &text) {
    return SetClipboardBytes(format, text.toUtf8());
}

std::optional<QString> GetClipboardString(unsigned format) {
    const auto bytes = GetClipboardBytes(format);
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}

bool IsClipboardFormatAvailable(unsigned format) {
    QClipboard *clip = TheClipboard();
    const QMimeData *mime = clip ? clip->mimeData() : nullptr;
    if (!mime)
        return false;
    return format == CF_TEXT ? mime->hasText() : mime->hasFormat(ClipboardMimeType(format));
}

bool EmptyClipboard() {
    QClipboard *clip = TheClipboard();
    if (!clip)
        return false;
    clip->clear();
    return true;
}

} // namespace platform
