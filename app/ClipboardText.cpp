/*
 * Passes text to and from the system clipboard under a numeric format. The plain text format uses
 * the ordinary text entry, while other numbers go into a MIME type of their own as UTF-8, so
 * writer and reader must both name it through MimeOf. Both functions return false without a
 * clipboard, and reading also does when the format is absent.
 */
#include "app/ClipboardText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

QString MimeOf(unsigned format) {
    return QStringLiteral("application/x-norvan-clip-%1").arg(format);
}

} // namespace

bool SetClipboardText(const QString &text, unsigned format, QWidget * /*owner*/) {
    // QGuiApplication::clipboard needs a GUI application object, so a console process gets false
    // here.
    QClipboard *clip = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                           ? QGuiApplication::clipboard()
                           : nullptr;
    if (!clip)
        return false;
    auto data = std::make_unique<QMimeData>();
    if (format == kClipboardTextFormat)
        data->setText(text);
    else
        data->setData(MimeOf(format), text.toUtf8());
    clip->setMimeData(data.release()); // the clipboard takes ownership
    return true;
}

bool GetClipboardText(QString &text, unsigned format, QWidget * /*owner*/) {
    // Cleared first, so a failed read never leaves the caller's old text.
    text.clear();
    QClipboard *clip = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                           ? QGuiApplication::clipboard()
                           : nullptr;
    if (!clip)
        return false;
    const QMimeData *data = clip->mimeData();
    if (!data)
        return false;
    if (format == kClipboardTextFormat) {
        if (!data->hasText())
            return false;
        text = data->text();
        return true;
    }
    if (!data->hasFormat(MimeOf(format)))
        return false;
    text = QString::fromUtf8(data->data(MimeOf(format)));
    return true;
}
