// BMP reading and writing for background pictures.
#include "ui/widgets/DibImage.h"

#include <QFile>
#include <QPainter>
#include <QtEndian>

namespace dib {

// Takes the fields one by one at fixed offsets, so the result does not depend on the host's byte
// order or on struct padding. There is no length check here: p must point at 40 readable bytes,
// which CheckFileLayout makes sure of for a file and Read for m_header.
InfoHeader ParseInfoHeader(const char *p) {
    auto u32 = [p](int at) { return qFromLittleEndian<quint32>(p + at); };
    auto i32 = [p](int at) { return qFromLittleEndian<qint32>(p + at); };
    auto u16 = [p](int at) { return qFromLittleEndian<quint16>(p + at); };
    InfoHeader h;
    h.biSize = u32(0);
    h.biWidth = i32(4);
    h.biHeight = i32(8);
    h.biPlanes = u16(12);
    h.biBitCount = u16(14);
    h.biCompression = u32(16);
    h.biSizeImage = u32(20);
    h.biXPelsPerMeter = i32(24);
    h.biYPelsPerMeter = i32(28);
    h.biClrUsed = u32(32);
    h.biClrImportant = u32(36);
    return h;
}

// The mirror of ParseInfoHeader: the offsets in both must change together, and p needs 40 writable
// bytes.
void StoreInfoHeader(const InfoHeader &h, char *p) {
    qToLittleEndian<quint32>(h.biSize, p);
    qToLittleEndian<qint32>(h.biWidth, p + 4);
    qToLittleEndian<qint32>(h.biHeight, p + 8);
    qToLittleEndian<quint16>(h.biPlanes, p + 12);
    qToLittleEndian<quint16>(h.biBitCount, p + 14);
    qToLittleEndian<quint32>(h.biCompression, p + 16);
    qToLittleEndian<quint32>(h.biSizeImage, p + 20);
    qToLittleEndian<qint32>(h.biXPelsPerMeter, p + 24);
    qToLittleEndian<qint32>(h.biYPelsPerMeter, p + 28);
    qToLittleEndian<quint32>(h.biClrUsed, p + 32);
    qToLittleEndian<quint32>(h.biClrImportant, p + 36);
}

qint64 RowSize(qint64 width, int bitCount) {
    if (width <= 0 || width > 65535)
        return -1;
    // Rounds the bits up to whole 32-bit words. Five pixels of 24 bits are 120 bits: (120 + 31) /
    // 32 = 4 words, so 16 bytes for 15 bytes of colour.
    return ((width * bitCount + 31) / 32) * 4;
}

namespace {
// The result is false in every case, so a check can refuse and give its reason in one return
// statement; why may be null.
bool Refused(QString *why, const char *text) {
    if (why)
        *why = QString::fromLatin1(text);
    return false;
}
} // namespace

bool CheckInfoHeader(const InfoHeader &h, QString *why) {
    auto fail = [why](const char *text) { return Refused(why, text); };
    // Tested first because the offsets of the other fields hold only for this header size.
    if (h.biSize != quint32(kInfoHeaderSize))
        return fail("Error:OS2 PM BMP Format not supported");
    // A negative height is allowed: it marks rows stored top-down. Code that needs a row count
    // must therefore take the absolute value.
    if (h.biWidth <= 0 || h.biWidth > 65535 || h.biHeight == 0 || h.biHeight > 65535 || h.biHeight < -65535)
        return fail("Error:picture size out of range");
    if (h.biPlanes != 1)
        return fail("Error:more than one plane");
    switch (h.biBitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        return fail("Error:unsupported bit count");
    }
    if (h.biCompression > 3) // BI_RGB, BI_RLE8, BI_RLE4, BI_BITFIELDS
        return fail("Error:unsupported compression");
    // Keeps MakePalette inside the colour area: 8 bits allow at most 256 entries, and 256 * 4 is
    // exactly its 1024 bytes.
    if (h.biBitCount <= 8 && h.biClrUsed > (1u << h.biBitCount))
        return fail("Error:colour table too large");
    return true;
}

// layout is filled in while the checks run, so its values may be relied on only after a true
// result.
bool CheckFileLayout(const QByteArray &head, qint64 available, FileLayout &layout, QString *why) {
    if (head.size() < kFileHeaderSize || qFromLittleEndian<quint16>(head.constData()) != kSignature)
        return Refused(why, "Error:Unexpected file type, not a DIB");
    if (head.size() < kFileHeaderSize + kInfoHeaderSize)
        return Refused(why, "Error:truncated information header");
    layout.fileSize = qFromLittleEndian<quint32>(head.constData() + 2);
    layout.bitsOffset = qFromLittleEndian<quint32>(head.constData() + 10);
    layout.info = ParseInfoHeader(head.constData() + kFileHeaderSize);
    const InfoHeader &h = layout.info;
    if (!CheckInfoHeader(h, why))
        return false;
    // The bits block is sized from these two header values: both must lie inside the file.
    if (layout.bitsOffset < quint32(kFileHeaderSize + kInfoHeaderSize) ||
        layout.fileSize <= layout.bitsOffset || qint64(layout.fileSize) > available)
        return Refused(why, "Error:file size and bits offset do not fit the file");
    // The length of compressed rows cannot be worked out from width and height; Read leaves those
    // to Qt's decoder.
    if (h.biCompression == 0 || h.biCompression == 3) {
        const qint64 rowSize = RowSize(h.biWidth, h.biBitCount);
        const qint64 rows = h.biHeight < 0 ? -qint64(h.biHeight) : qint64(h.biHeight);
        // For 100 by 50 pixels at 24 bits a row is 300 bytes and the picture 15000, so with the
        // bits at offset 54 the file size must be at least 15054.
        if (rowSize < 0 || rowSize * rows > qint64(layout.fileSize) - layout.bitsOffset)
            return Refused(why, "Error:pixel rows shorter than the picture");
    }
    return true;
}

} // namespace dib

using namespace dib;

CDibImage::~CDibImage() = default;

// The arrays become null, not just empty, which is what the getters, HasBits and Write test for.
// m_error is left alone so that Fail can set it afterwards.
void CDibImage::Clear() {
    m_header = QByteArray();
    m_bits = QByteArray();
    m_palette.clear();
    m_image = QImage();
}

bool CDibImage::Fail(const char *why) {
    Clear();
    m_error = QString::fromLatin1(why);
    return false;
}

int CDibImage::GetWidth() const {
    return m_header.isNull() ? 0 : ParseInfoHeader(m_header.constData()).biWidth;
}

// The sign is kept as stored, so a top-down picture gives a negative height.
int CDibImage::GetHeight() const {
    return m_header.isNull() ? 0 : ParseInfoHeader(m_header.constData()).biHeight;
}

int CDibImage::GetBitCount() const {
    return m_header.isNull() ? 0 : ParseInfoHeader(m_header.constData()).biBitCount;
}

bool CDibImage::LoadFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail("Error:cannot open the file");
    return Read(file);
}

// The previous picture is dropped before anything is read, so a failed load leaves the object
// empty. The device must be able to seek, as the headers are read twice.
bool CDibImage::Read(QIODevice &file) {
    Clear();
    m_error.clear();
    // Offsets in the headers count from here, not from the start of the device, so a picture may
    // lie inside a larger file.
    const qint64 start = file.pos();
    const qint64 available = file.size() - start;

    FileLayout layout;
    QString why;
    if (!CheckFileLayout(file.read(kFileHeaderSize + kInfoHeaderSize), available, layout, &why)) {
        m_error = why;
        return false;
    }
    const quint32 fileSize = layout.fileSize;

    // Read the whole picture once: the headers, the colour table and the bits come from it
    // and Qt's reader decodes the same bytes for drawing.
    if (!file.seek(start))
        return Fail("Error:cannot reach the start of the picture");
    // Takes only the size the header gives; whatever follows the picture on the device stays
    // unread.
    const QByteArray raw = file.read(fileSize);
    if (raw.size() < qint64(fileSize))
        return Fail("Error:pixel bits truncated");

    // Filled with zeros at full size, so colours that a short file does not hold come out black
    // and the palette loop stays within the array.
    m_header = QByteArray(kInfoHeaderSize + kColourAreaSize, '\0');
    // A 500-byte file gives 500 - 14 - 40 = 446 bytes, a 20000-byte one the full 1024. What is
    // copied may run past the colour table into pixel bytes.
    const int colourBytes = qMin<int>(kColourAreaSize, int(fileSize) - kFileHeaderSize - kInfoHeaderSize);
    memcpy(m_header.data(), raw.constData() + kFileHeaderSize, kInfoHeaderSize + colourBytes);
    // Runs to the end of the file, so it may hold more than the rows; Write cuts the excess for
    // uncompressed pictures.
    m_bits = raw.mid(layout.bitsOffset);
    MakePalette();

    // A picture Qt cannot decode (a broken compressed stream) counts as unreadable.
    if (!m_image.loadFromData(raw, "BMP") || m_image.isNull())
        return Fail("Error:pixel data cannot be decoded");
    return true;
}

// Counts the 4-byte entries Write puts between header and bits. A table counts at full size even
// when biClrUsed is smaller.
int CDibImage::ColourEntriesStored() const {
    if (!m_header.isNull() && ParseInfoHeader(m_header.constData()).biCompression == 3)
        return 3; // the three colour masks of BI_BITFIELDS take the place of a table
    switch (GetBitCount()) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

bool CDibImage::MakePalette() {
    m_palette.clear();
    if (m_header.isNull())
        return false;
    const InfoHeader h = ParseInfoHeader(m_header.constData());
    if (h.biBitCount > 8)
        return false;
    // Zero in biClrUsed means a full table, such as 1 << 4 = 16 colours for 4 bits.
    const int count = h.biClrUsed ? int(h.biClrUsed) : (1 << h.biBitCount);
    const uchar *table = reinterpret_cast<const uchar *>(m_header.constData()) + kInfoHeaderSize;
    for (int i = 0; i < count; ++i) // entries are blue, green, red, reserved
        m_palette.append(qRgb(table[4 * i + 2], table[4 * i + 1], table[4 * i]));
    return !m_palette.isEmpty();
}

void CDibImage::DrawStretched(QPainter &painter, int x, int y, int width, int height) {
    if (m_image.isNull())
        return;
    painter.drawImage(QRect(x, y, width, height), m_image);
}

void CDibImage::Draw(QPainter &painter, int x, int y) {
    DrawStretched(painter, x, y, GetWidth(), qAbs(GetHeight()));
}

int CDibImage::DrawPart(QPainter &painter, const QRect &destination, const QRect &source) {
    if (m_image.isNull())
        return 0;
    // Clipped to the picture: 20 columns asked for from x = 90 of a 100-pixel width leave 10. Only
    // the corner of destination is used, its size is not.
    const QRect part = source.intersected(m_image.rect());
    painter.drawImage(QRect(destination.topLeft(), part.size()), m_image, part);
    return part.height();
}

bool CDibImage::SaveFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Flushing brings out a write error that buffering would otherwise hide until the file closes.
    return Write(file) && file.flush();
}

bool CDibImage::Write(QIODevice &file) {
    if (m_header.isNull() || m_bits.isNull())
        return false;
    // A copy, so the change to biSizeImage below does not reach m_header.
    InfoHeader h = ParseInfoHeader(m_header.constData());
    const int entries = ColourEntriesStored();
    const qint64 rows = h.biHeight < 0 ? -qint64(h.biHeight) : qint64(h.biHeight);
    const qint64 bitsSize = (h.biCompression == 0 || h.biCompression == 3)
                                ? RowSize(h.biWidth, h.biBitCount) * rows
                                : qint64(m_bits.size());
    // The bits follow the table directly, whatever gap the loaded file had: 14 + 40 + 1024 = 1078
    // for 8 bits, 54 for 24 bits without masks.
    const quint32 offset = kFileHeaderSize + kInfoHeaderSize + 4 * entries;

    QByteArray out(offset, '\0');
    qToLittleEndian<quint16>(kSignature, out.data());
    qToLittleEndian<quint32>(quint32(offset + bitsSize), out.data() + 2);
    qToLittleEndian<quint32>(offset, out.data() + 10);
    h.biSizeImage = 0;
    if (h.biCompression != 0 && h.biCompression != 3)
        h.biSizeImage = quint32(bitsSize); // compressed rows need their length
    StoreInfoHeader(h, out.data() + kFileHeaderSize);
    memcpy(out.data() + kFileHeaderSize + kInfoHeaderSize, m_header.constData() + kInfoHeaderSize,
           4 * entries);
    out += m_bits.left(bitsSize);
    return file.write(out) == out.size();
}
