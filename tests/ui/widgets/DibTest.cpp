/*
 * Checks how bitmap files are read, shown, saved and refused by CDibImage and CDib. Most inputs
 * are built byte by byte in memory, some are then damaged at known offsets, and all go through a
 * file in a temporary directory before either class reads them. CDibImage explains a refusal
 * through LastError, while CDib puts up a message box, so scripted boxes are set up before a CDib
 * is given a bad file. After a refusal both must be empty, with nothing left of the file.
 */
#include "ui/widgets/Dib.h"
#include "platform/shell/MessageBox.h"
#include "ui/widgets/DibImage.h"

#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// A BMP laid out by hand: 40-byte header, colour table of `colours` entries, rows padded to 4.
QByteArray MakeBmp(int width, int height, int bitCount, const QList<QRgb> &colours, quint32 clrUsed,
                   const std::function<quint8(int x, int y)> &pixel = {}) {
    // Rounds the bits of a row up to whole 32-bit units: 9 pixels of 4 bits are 36 bits, (36 + 31)
    // / 32 = 2 units, so 8 bytes.
    const int rowSize = ((width * bitCount + 31) / 32) * 4;
    // The pixels follow the 14-byte file header, the 40-byte information header and 4 bytes per
    // colour; with 256 colours they start at 1078.
    const int offset = 14 + 40 + 4 * int(colours.size());
    QByteArray out(offset + rowSize * height, '\0');
    char *p = out.data();
    qToLittleEndian<quint16>(0x4D42, p);
    qToLittleEndian<quint32>(quint32(out.size()), p + 2);
    qToLittleEndian<quint32>(quint32(offset), p + 10);
    dib::InfoHeader h;
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = quint16(bitCount);
    h.biClrUsed = clrUsed;
    dib::StoreInfoHeader(h, p + 14);
    // Entries are stored blue, green, red; the fourth byte keeps the zero the array was filled
    // with.
    for (int i = 0; i < colours.size(); ++i) {
        uchar *e = reinterpret_cast<uchar *>(p + 54 + 4 * i);
        e[0] = uchar(qBlue(colours[i]));
        e[1] = uchar(qGreen(colours[i]));
        e[2] = uchar(qRed(colours[i]));
    }
    // Rows are stored bottom-up, so y = 0 goes into the last row of the file. The callback is used
    // for 8-bit pictures only; at other depths the pixels stay zero.
    if (pixel && bitCount == 8)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out[offset + (height - 1 - y) * rowSize + x] = char(pixel(x, y));
    return out;
}

class DibTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The file is closed when f goes out of scope, so the bytes are on disk before a caller opens
    // the returned path. Writing under the same name again replaces the earlier content.
    QString Write(const QString &name, const QByteArray &bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
};

TEST_F(DibTest, TrueColourPictureRoundTripsPixelForPixel) {
    QImage source(13, 7, QImage::Format_RGB32); // odd width: rows need padding
    // Red grows with the column (up to 12 * 19 = 228) and green with the row (up to 6 * 36 = 216),
    // so no two pixels are alike and a shifted or flipped row shows up.
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            source.setPixel(x, y, qRgb(x * 19, y * 36, (x * y) % 256));
    const QString path = dir.filePath("in.bmp");
    ASSERT_TRUE(source.save(path, "BMP"));

    CDibImage picture;
    ASSERT_TRUE(picture.LoadFile(path)) << picture.LastError().toStdString();
    EXPECT_EQ(picture.GetWidth(), 13);
    EXPECT_EQ(picture.GetHeight(), 7);
    EXPECT_FALSE(picture.HasPalette()); // no palette above 8 bits per pixel

    const QString copy = dir.filePath("out.bmp");
    ASSERT_TRUE(picture.SaveFile(copy));
    CDibImage again;
    ASSERT_TRUE(again.LoadFile(copy)) << again.LastError().toStdString();
    const QImage back = again.ToImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(back.size(), source.size());
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            ASSERT_EQ(back.pixel(x, y), source.pixel(x, y)) << x << "," << y;

    CDib whole;
    EXPECT_TRUE(whole.ReadFile(copy));
    QSize size;
    EXPECT_FALSE(whole.SelectIntoDC(&size).isNull());
    EXPECT_EQ(size, QSize(13, 7));
}

// A clrUsed of 0 stands for the full table the depth allows, 256 entries at 8 bits; any other
// value is the number of entries, here 20.
TEST_F(DibTest, PaletteTakesClrUsedEntriesOrTheFullTable) {
    QList<QRgb> colours;
    for (int i = 0; i < 256; ++i)
        colours << qRgb(i, 255 - i, i / 2);
    CDibImage full;
    ASSERT_TRUE(
        full.LoadFile(Write("full.bmp", MakeBmp(4, 3, 8, colours, 0, [](int x, int y) { return x + y; }))));
    EXPECT_EQ(full.GetPalette().size(), 256);
    // Entry 7 was made as (7, 255 - 7, 7 / 2), the last division dropping its remainder.
    EXPECT_EQ(full.GetPalette()[7], qRgb(7, 248, 3));

    CDibImage twenty;
    ASSERT_TRUE(twenty.LoadFile(
        Write("twenty.bmp", MakeBmp(4, 3, 8, colours.mid(0, 20), 20, [](int x, int) { return x; }))));
    EXPECT_EQ(twenty.GetPalette().size(), 20);
    EXPECT_EQ(twenty.ToImage().pixel(2, 0), colours[2]);

    // Saved with the full 256-entry table and read back with the same colours.
    ASSERT_TRUE(twenty.SaveFile(dir.filePath("twenty2.bmp")));
    CDibImage back;
    ASSERT_TRUE(back.LoadFile(dir.filePath("twenty2.bmp")));
    EXPECT_EQ(back.GetPalette(), twenty.GetPalette());
    EXPECT_EQ(back.ToImage().pixel(3, 2), colours[3]);
}

TEST_F(DibTest, MonochromeIsDrawnBlackAndWhiteButKeepsItsTable) {
    const QList<QRgb> blueYellow = {qRgb(0, 0, 255), qRgb(255, 255, 0)};
    QByteArray bytes = MakeBmp(8, 2, 1, blueYellow, 0);
    // A row of 8 one-bit pixels takes 4 bytes after padding, and the top row comes last, so its
    // first byte is 4 from the end. 0xF0 sets the four left pixels to entry 1, yellow, and leaves
    // the others at entry 0, blue.
    bytes[bytes.size() - 4] = char(0xF0); // top row: four set pixels, then four clear
    const QString path = Write("mono.bmp", bytes);
    CDib dibFile;
    ASSERT_TRUE(dibFile.ReadFile(path));
    QSize size;
    const QImage shown = dibFile.SelectIntoDC(&size);
    ASSERT_FALSE(shown.isNull());
    // The alpha bits are forced on so that the comparison does not depend on the format of the
    // returned image.
    EXPECT_EQ(qRgb(255, 255, 255), shown.pixel(0, 0) | 0xFF000000);
    EXPECT_EQ(qRgb(0, 0, 0), shown.pixel(7, 0) | 0xFF000000);
    // The file image still holds blue and yellow.
    const QByteArray &image = dibFile.FileImage();
    EXPECT_EQ(uchar(image[54]), 255);         // blue of entry 0
    EXPECT_EQ(uchar(image[54 + 4 + 1]), 255); // green of entry 1
}

TEST_F(DibTest, MalformedFilesAreRefusedNeverHalfRead) {
    const QList<QRgb> grey = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    // 54 bytes of headers and 16 rows of 48 bytes, 822 in all; the offsets and sizes in the cases
    // are wrong measured against that.
    const QByteArray good = MakeBmp(16, 16, 24, {}, 0);
    // Overwrites one header field in a copy, leaving good intact for the next case. The offsets
    // count from the start of the file: 2 file size, 10 start of the pixels, 14 header size, 18
    // width, 22 height, 28 bit count, 30 compression.
    auto patched = [&good](int at, quint32 value, int bytes = 4) {
        QByteArray b = good;
        if (bytes == 4)
            qToLittleEndian<quint32>(value, b.data() + at);
        else
            qToLittleEndian<quint16>(quint16(value), b.data() + at);
        return b;
    };
    struct Case {
        const char *name;
        QByteArray bytes;
        bool dibRefuses; // CDib reads the whole file and checks the headers too
    };
    const Case cases[] = {
        {"empty file", QByteArray(), true},
        {"signature only", QByteArray("BM"), true},
        {"other kind of file", QByteArray("GIF89a").append(100, 'x'), true},
        {"truncated in the information header", good.left(30), true},
        {"truncated in the pixel rows", good.left(good.size() - 10), true},
        {"OS/2 12-byte header", patched(14, 12), true},
        {"bits offset beyond the file", patched(10, 5000), true},
        {"file size larger than the file", patched(2, good.size() + 100), true},
        {"file size smaller than the bits offset", patched(2, 40), true},
        {"bits offset inside the headers", patched(10, 20), true},
        {"zero width", patched(18, 0), true},
        {"negative width", patched(18, quint32(-5)), true},
        {"huge height", patched(22, 0x7FFFFFFF), true},
        {"bit count 7", patched(28, 7, 2), true},
        {"unknown compression", patched(30, 9), true},
        {"colour table larger than the bit count allows", MakeBmp(4, 4, 1, grey, 300), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Write("bad.bmp", c.bytes);
        CDibImage picture;
        EXPECT_FALSE(picture.LoadFile(path));
        EXPECT_FALSE(picture.HasBits());
        EXPECT_FALSE(picture.LastError().isEmpty());
        EXPECT_EQ(picture.GetWidth(), 0);

        // Made anew for each case, so that exactly one message is counted per refused file.
        platform::ScriptedMessageBoxes boxes;
        CDib dibFile;
        EXPECT_EQ(!dibFile.ReadFile(path), c.dibRefuses);
        EXPECT_TRUE(dibFile.IsEmpty());
        ASSERT_EQ(boxes.Shown().size(), 1);
        // Starts at 1 by 1 so that the 0 by 0 below proves SelectIntoDC wrote the size even with
        // no picture to give.
        QSize size(1, 1);
        EXPECT_TRUE(dibFile.SelectIntoDC(&size).isNull());
        EXPECT_EQ(size, QSize(0, 0));
    }
}

TEST_F(DibTest, DibNamesWhyAFileIsRefused) {
    platform::ScriptedMessageBoxes boxes;
    CDib dibFile;
    EXPECT_FALSE(dibFile.ReadFile(Write("x.bmp", QByteArray("PK\x03\x04 not a picture"))));
    EXPECT_FALSE(dibFile.ReadFile(dir.filePath("missing.bmp")));
    ASSERT_EQ(boxes.Texts().size(), 2);
    EXPECT_EQ(boxes.Texts()[0], QString::fromUtf8("不是有效的位图文件！"));
    EXPECT_TRUE(boxes.Texts()[1].contains("missing.bmp"));
}

// Sound headers over a compressed stream that breaks off: the picture cannot be decoded, and the
// main window's picture says so instead of loading and then showing nothing.
TEST_F(DibTest, PictureThatCannotBeDecodedIsRefusedWithAMessage) {
    QList<QRgb> colours;
    for (int i = 0; i < 256; ++i)
        colours << qRgb(i, i, i);
    // Keeps the headers and the colour table, 1078 bytes, and drops the pixel rows.
    QByteArray bytes = MakeBmp(100, 2, 8, colours, 0).left(14 + 40 + 4 * 256);
    qToLittleEndian<quint32>(1, bytes.data() + 14 + 16); // run-length compressed, 8 bits
    // In this coding a zero byte followed by 0x50 announces 80 literal pixels.
    bytes.append(QByteArray::fromHex("0050010203"));     // a run of 80 bytes of which 3 follow
    // The size field still holds the 1278 bytes of the uncut picture. It has to match the new
    // length of 1083, or the file would be refused for its headers before any decoding.
    qToLittleEndian<quint32>(quint32(bytes.size()), bytes.data() + 2);
    const QString path = Write("broken.bmp", bytes);

    platform::ScriptedMessageBoxes boxes;
    CDib dibFile;
    EXPECT_FALSE(dibFile.ReadFile(path));
    EXPECT_TRUE(dibFile.IsEmpty());
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_EQ(boxes.Texts()[0], QString::fromUtf8("位图文件中的图像数据已损坏，无法显示！"));

    CDibImage picture;
    EXPECT_FALSE(picture.LoadFile(path));
}

TEST_F(DibTest, RandomDamageNeverCrashesAndNeverLeavesHalfAPicture) {
    QList<QRgb> colours;
    for (int i = 0; i < 16; ++i)
        colours << qRgb(i * 16, 0, 255 - i * 16);
    const QByteArray good = MakeBmp(9, 5, 4, colours, 0);
    // A fixed seed makes every run try the same damage, so a failing round can be repeated.
    QRandomGenerator random(20261214);
    for (int round = 0; round < 400; ++round) {
        QByteArray bytes = good;
        const int damages = 1 + int(random.bounded(4));
        // The first 54 of these 80 bytes are headers, the other 26 the start of the colour table.
        for (int d = 0; d < damages; ++d)
            bytes[int(random.bounded(80))] = char(random.bounded(256)); // headers and colour table
        // Every third round also cuts the file, to anything from nothing at all to one byte short.
        if (round % 3 == 0)
            bytes.truncate(int(random.bounded(bytes.size())));
        const QString path = Write("damaged.bmp", bytes);
        CDibImage picture;
        // Either outcome is allowed, since damage to a colour does no harm to the structure; but a
        // picture that loads must also decode.
        if (picture.LoadFile(path)) {
            EXPECT_FALSE(picture.ToImage().isNull());
            EXPECT_GT(picture.GetWidth(), 0);
        } else {
            EXPECT_FALSE(picture.HasBits());
        }
        platform::ScriptedMessageBoxes boxes;
        CDib dibFile;
        if (!dibFile.ReadFile(path)) {
            EXPECT_TRUE(dibFile.IsEmpty());
        }
        // Asked for whether or not the file was read: the call has to survive both an empty CDib
        // and a damaged picture that was accepted.
        QSize size;
        dibFile.SelectIntoDC(&size);
    }
}

} // namespace
