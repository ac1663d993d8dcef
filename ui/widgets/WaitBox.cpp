// The wait box: painted at once, since the work that follows keeps the event loop busy.
#include "ui/widgets/WaitBox.h"

#include "platform/shell/InputBlock.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ResourceRegistry.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace {
constexpr int kWaitBitmap = 403;

class WaitPicture : public QWidget {
public:
    WaitPicture() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
        setAttribute(Qt::WA_DeleteOnClose, false);
        setObjectName(QStringLiteral("CWaitBox"));
        // It stays on top: a message shown during the wait hides it first.
        platform::MarkAsWaitWindow(this);
        m_picture = resources::ResourceRegistry::Instance().Bitmap(kWaitBitmap);
        // 187 x 46 dialog units.
        resize(m_picture.isNull() ? QSize(280, 75) : m_picture.size());
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        if (!m_picture.isNull()) {
            p.drawImage(rect(), m_picture);
            return;
        }
        // White letters with a red outline on grey, as the program's own picture shows them.
        p.fillRect(rect(), QColor(192, 192, 192));
        QFont font = p.font();
        font.setPixelSize(height() / 2);
        font.setBold(true);
        QPainterPath path;
        const QString words = QString::fromUtf8("请稍候...");
        const int w = QFontMetrics(font).horizontalAdvance(words);
        path.addText((width() - w) / 2, height() * 2 / 3, font, words);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 0, 0), 2));
        p.setBrush(Qt::white);
        p.drawPath(path);
    }

private:
    QImage m_picture;
};
} // namespace

CWaitBox::CWaitBox() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto *box = new WaitPicture;
    m_box = box;
    if (QScreen *screen = QGuiApplication::primaryScreen())
        box->move(screen->geometry().center() - box->rect().center());
    box->show();
    box->repaint();
    m_block = std::make_unique<platform::ScopedInputBlock>(QList<QWidget *>{box});
}

CWaitBox::~CWaitBox() {
    delete m_box.data();
    QApplication::restoreOverrideCursor();
    // What was typed during the work and still waits is dropped now, before the window behind
    // takes input again.
    m_block.reset();
}

void CWaitBox::Hide() {
    if (m_box) {
        m_box->hide();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}
