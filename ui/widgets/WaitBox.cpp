// The wait box: shown and painted before the work starts, since the work that follows keeps the
// event loop busy; the window system keeps its picture where it can.
#include "ui/widgets/WaitBox.h"

#include "app/YearFileOpenWait.h"

#include "platform/shell/InputBlock.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ResourceRegistry.h"
#include "platform/shell/WindowSystem.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QThread>
#include <QWindow>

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

void CWaitBox::Install(CWindowServices &services) {
    services.SetHook<YearFileOpenWaitFactory>([] { return std::make_shared<CWaitBox>(); });
}

CWaitBox::CWaitBox() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto *box = new WaitPicture;
    m_box = box;
    if (QScreen *screen = QGuiApplication::primaryScreen())
        box->move(screen->geometry().center() - box->rect().center());
    // The user's input is held off from here: what is let through below while the box comes up
    // is the window system's own (showing, painting), never a key or click for a window behind.
    m_block = std::make_unique<platform::ScopedInputBlock>(QList<QWidget *>{box});
    // Where the window system can, it draws the box's picture itself wherever the box is uncovered
    // during the work, which holds this thread and lets no paint of the program's through.
    platform::KeepPictureDrawn(*box, box->grab().toImage());
    box->show();
    ShowPainted();
}

bool CWaitBox::ShowPainted() {
    QWidget *box = m_box.data();
    if (!box)
        return false;
    // The window system shows a new window a moment after it is asked to (a window manager maps
    // it first): painted before, the box would stay blank through the work that follows. Its
    // events are let through until it is shown, for a bounded time; the user's wait.
    constexpr int kShowWaitMs = 1500;
    QElapsedTimer waited;
    waited.start();
    const auto shown = [box] { return box->windowHandle() && box->windowHandle()->isExposed(); };
    // The window system's events and nothing of the user's or of the timers: no command's timer
    // runs before the work it waits behind.
    const QEventLoop::ProcessEventsFlags windowSystemOnly =
        QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers;
    while (!shown() && waited.elapsed() < kShowWaitMs) {
        QCoreApplication::processEvents(windowSystemOnly);
        if (!shown())
            QThread::msleep(5);
    }
    box->repaint();
    // What was painted goes out to the window system now, not at the next turn of the event loop.
    QCoreApplication::processEvents(windowSystemOnly);
    return shown();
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
