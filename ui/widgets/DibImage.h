// Windows BMP pictures (device-independent bitmaps) used as the user's background pictures.
//
// CDibImage keeps the information header with its colour table and the pixel bits apart, makes
// a colour table ("palette") for pictures of at most 8 bits per pixel and draws the picture
// stretched or at natural size. Only the 40-byte information header is accepted. A file whose
// headers disagree with its length or with themselves is refused, never half read.
#pragma once
#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>
#include <QVector>

class QIODevice;
class QPainter;

// Little helpers shared with CDib: the layout of the two BMP headers.
namespace dib {
constexpr quint16 kSignature = 0x4D42; // "BM"
constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr int kColourAreaSize = 1024;

struct InfoHeader {
    quint32 biSize = 0;
    qint32 biWidth = 0;
    qint32 biHeight = 0;
    quint16 biPlanes = 0;
    quint16 biBitCount = 0;
    quint32 biCompression = 0;
    quint32 biSizeImage = 0;
    qint32 biXPelsPerMeter = 0;
    qint32 biYPelsPerMeter = 0;
    quint32 biClrUsed = 0;
    quint32 biClrImportant = 0;
};

InfoHeader ParseInfoHeader(const char *p);
void StoreInfoHeader(const InfoHeader &h, char *p);
// Bytes of one pixel row, padded to a multiple of 4; -1 when the width is unreasonable.
qint64 RowSize(qint64 width, int bitCount);
// Checks that an information header describes a picture this program can show; the text
// says why not.
bool CheckInfoHeader(const InfoHeader &h, QString *why);

// Where the parts of a BMP file lie, as its two headers give them.
struct FileLayout {
    quint32 fileSize = 0;
    quint32 bitsOffset = 0;
    InfoHeader info;
};
// Checks the headers at the start of a file of 'available' bytes before anything is sized from
// them: head holds the file's first bytes (both headers when the file has them). The signature,
// the information header, the file size and bits offset inside the file, and the pixel rows of an
// uncompressed picture inside its bits; the text says why not.
bool CheckFileLayout(const QByteArray &head, qint64 available, FileLayout &layout, QString *why);
} // namespace dib

class CDibImage {
public:
    CDibImage() = default;
    virtual ~CDibImage();
    CDibImage(const CDibImage &) = delete;
    CDibImage &operator=(const CDibImage &) = delete;

    // Copies a part of the picture unstretched; returns the number of rows copied.
    virtual int DrawPart(QPainter &painter, const QRect &destination, const QRect &source);
    virtual void DrawStretched(QPainter &painter, int x, int y, int width, int height);
    virtual void Draw(QPainter &painter, int x, int y);
    virtual bool LoadFile(const QString &path);
    // Reads a BMP starting at the device's current position.
    virtual bool Read(QIODevice &file);
    virtual bool SaveFile(const QString &path);
    virtual bool Write(QIODevice &file);

    bool MakePalette();
    bool HasBits() const { return !m_bits.isNull(); }
    bool HasPalette() const { return !m_palette.isEmpty(); }
    const QVector<QRgb> &GetPalette() const { return m_palette; }
    int GetWidth() const;
    int GetHeight() const;
    int GetBitCount() const;
    // Why the last load failed (for logs and tests; never shown to the user).
    QString LastError() const { return m_error; }
    // The picture as a QImage (null when nothing is loaded).
    QImage ToImage() const { return m_image; }
    void Clear();

private:
    bool Fail(const char *why);
    int ColourEntriesStored() const;

    QByteArray m_header; // information header followed by room for 256 colour entries
    QByteArray m_bits;   // pixel rows as stored, bottom-up
    QVector<QRgb> m_palette;
    QImage m_image; // decoded once for drawing
    QString m_error;
};
