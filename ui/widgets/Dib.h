// The main window's background picture: the whole BMP file kept as one block, turned into a
// device picture when the client area is painted.
//
// Failures are shown to the user in message boxes (the main window offers the picture as a
// user choice, so the user should learn why it did not appear).
#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;
class QWidget;

class CDib {
public:
    CDib() = default;
    ~CDib() = default;
    CDib(const CDib &) = delete;
    CDib &operator=(const CDib &) = delete;

    // Loads the whole file; shows why when it cannot. parent owns the message boxes.
    bool ReadFile(const QString &path, QWidget *parent = nullptr);
    // Loads from an open device (the archive's role).
    bool Serialize(QIODevice &file, QWidget *parent = nullptr);
    // Sizes the file image; false (with its message) when the memory cannot be had.
    bool Allocate(bool grow, QWidget *parent = nullptr);

    // The picture ready to draw, its size in *size; a null image (size 0,0) when none.
    // Monochrome pictures are drawn in black and white whatever their colour table holds;
    // the stored table is left as it was.
    QImage SelectIntoDC(QSize *size) const;

    bool IsEmpty() const { return m_image.isEmpty(); }
    qint64 GetSize() const { return m_nSize; }
    int GetBitCount() const { return m_nBitCount; }
    const QByteArray &FileImage() const { return m_image; }

private:
    bool Refuse(const char *text, QWidget *parent);

    QByteArray m_image; // the whole file
    qint64 m_nSize = 0;
    int m_nBitCount = 0;
    qint64 m_nBitsOffset = 0;
};
