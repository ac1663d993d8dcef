// GB18030 encoding and decoding.
#include "platform/text/Gb18030Text.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace platform {

bool ToGb18030(const QString &text, QByteArray &out, int *badIndex) {
    // An unpaired surrogate has no character to encode; the encoder would write a stand-in.
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (badIndex)
            *badIndex = i;
        out.clear();
        return false;
    }
    QStringEncoder encoder("GB18030", QStringConverter::Flag::Stateless);
    out = encoder.encode(text);
    if (encoder.hasError()) {
        if (badIndex)
            *badIndex = 0;
        out.clear();
        return false;
    }
    return true;
}

QString FromGb18030(const QByteArray &bytes) {
    QStringDecoder decoder("GB18030", QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

} // namespace platform
