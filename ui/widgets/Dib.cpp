// Whole-file BMP pictures for the main window's client area.
#include "ui/widgets/Dib.h"

#include "platform/shell/MessageBox.h"
#include "ui/widgets/DibImage.h"

#include <QApplication>
#include <QFile>
#include <QtEndian>

using namespace dib;

bool CDib::Refuse(const char *text, QWidget *parent) {
    m_image.clear();
    m_nSize = 0;
    m_nBitCount = 0;
    m_nBitsOffset = 0;
    platform::MessageBox(QString::fromUtf8(text), QString(), platform::MB_OK | platform::MB_ICONWARNING,
                         parent);
    return false;
}

bool CDib::Allocate(bool grow, QWidget *parent) {
    if (m_nSize < 0 || m_nSize > (qint64(1) << 30))
        return Refuse("不能给位图分配内存！", parent);
    if (grow)
        m_image.resize(m_nSize, '\0');
    else
        m_image = QByteArray(m_nSize, '\0');
    return true;
}

bool CDib::ReadFile(const QString &path, QWidget *parent) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        platform::MessageBox(QString::fromUtf8("打开文件失败：%1").arg(path), QString(),
                             platform::MB_OK | platform::MB_ICONWARNING, parent);
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = Serialize(file, parent);
    QApplication::restoreOverrideCursor();
    return ok;
}

bool CDib::Serialize(QIODevice &file, QWidget *parent) {
    m_nSize = file.size() - file.pos();
    if (!Allocate(false, parent))
        return false;
    // Read straight into the image sized above, so the file is never held twice.
    if (file.read(m_image.data(), m_nSize) < m_nSize)
        return Refuse("读取位图文件时出现错误！", parent);
    FileLayout layout;
    if (!CheckFileLayout(m_image, m_nSize, layout, nullptr))
        return Refuse("不是有效的位图文件！", parent);
    // Sound headers over pixel data that cannot be decoded (a broken compressed stream) would
    // load and then show nothing: such a picture is refused with the reason.
    QImage decoded;
    if (!decoded.loadFromData(m_image, "BMP"))
        return Refuse("位图文件中的图像数据已损坏，无法显示！", parent);
    m_nBitsOffset = layout.bitsOffset;
    m_nBitCount = layout.info.biBitCount;
    return true;
}

QImage CDib::SelectIntoDC(QSize *size) const {
    QImage picture;
    if (!m_image.isEmpty())
        picture.loadFromData(m_image, "BMP");
    if (picture.isNull()) {
        if (size)
            *size = QSize(0, 0);
        return QImage();
    }
    if (m_nBitCount == 1 && picture.colorCount() == 2) {
        // The file's first entry is drawn black and its second white. The reader may have
        // ordered its table differently, so entries are matched by colour, not by position.
        const uchar *first =
            reinterpret_cast<const uchar *>(m_image.constData()) + kFileHeaderSize + kInfoHeaderSize;
        const QRgb firstColour = qRgb(first[2], first[1], first[0]);
        QVector<QRgb> table = picture.colorTable();
        const bool firstAtZero = qRgb(qRed(table[0]), qGreen(table[0]), qBlue(table[0])) == firstColour;
        table[0] = firstAtZero ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        table[1] = firstAtZero ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        picture.setColorTable(table);
    }
    if (size)
        *size = picture.size();
    return picture;
}
