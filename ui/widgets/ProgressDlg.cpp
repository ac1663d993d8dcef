// The progress box and its bar.
#include "ui/widgets/ProgressDlg.h"

#include "platform/shell/InputBlock.h"
#include "platform/shell/MessageBox.h"
#include "ui/widgets/WidgetServices.h"

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

class CProgressDlg::Bar : public QWidget {
public:
    explicit Bar(CProgressDlg *owner) : QWidget(owner), m_owner(owner) { setObjectName("1000"); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        m_owner->PaintBar(p);
    }

private:
    CProgressDlg *m_owner;
};

CProgressDlg::CProgressDlg(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("CProgressDlg"));
    // It stays on top: a message shown during the work hides it first, and its next step shows it
    // again.
    platform::MarkAsWaitWindow(this);
}

CProgressDlg::~CProgressDlg() {
    // The block lets waiting events through as it ends: not to a box half destroyed.
    hide();
    m_block.reset();
}

bool CProgressDlg::Create(int range, QWidget *parent) {
    m_nRange = range > 0 ? range : 1; // a zero range would divide by zero when painting
    if (parent && parent != parentWidget())
        setParent(parent, windowFlags());
    if (!m_bar) {
        // 187 x 20 dialog units with a white frame of 179 x 14 at 4,3.
        resize(280, 32);
        m_bar = new Bar(this);
        m_bar->setGeometry(6, 5, 268, 22);
    }
    if (QWidget *main = uiw::MainWindow()) {
        const QRect m = main->frameGeometry();
        move(m.left() + (m.width() - width()) / 2, m.bottom() + 1 - 2 * height());
    }
    return true;
}

void CProgressDlg::AllowCancel() {
    if (m_bCancellable)
        return;
    m_bCancellable = true;
    resize(width() + 84, height());
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("2"));
    cancel->setAutoDefault(false);
    cancel->setGeometry(width() - 82, 4, 76, 24);
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    // Its input only: a click elsewhere while the work runs does nothing.
    setWindowModality(Qt::ApplicationModal);
}

void CProgressDlg::reject() {
    if (m_bCancellable)
        m_bCancelled = true; // the box stays until the work stops
    else if (!m_block)
        QDialog::reject(); // without 取消 the work cannot be stopped: Esc does nothing while it runs
}

void CProgressDlg::ShowStart() {
    m_nPos = 1;
    m_nShownPos = 0;
    m_bCancelled = false;
    show();
    repaint();
    // Until the work ends, the user's input goes to this box and the boxes the work shows only.
    if (!m_block)
        m_block = std::make_unique<platform::ScopedInputBlock>(QList<QWidget *>{this});
}

QRect CProgressDlg::BarRect() const {
    return m_bar ? m_bar->rect().adjusted(2, 2, -2, -2) : QRect();
}

QString CProgressDlg::GetText() const {
    return QString::asprintf("%d", m_nShownPos * 100 / m_nRange) + QString::fromUtf8("％");
}

void CProgressDlg::StepIt() {
    // A box the work showed hid it; the work goes on, so it shows again.
    if (m_block && !isVisible()) {
        show();
        repaint();
    }
    m_nShownPos = m_nPos;
    if (m_bar)
        m_bar->repaint();
    if (m_nPos < m_nRange)
        ++m_nPos;
    // Let the windows behind repaint while the work goes on. The user's input is taken now: the
    // box's own (its 取消) is answered, the rest is dropped by the box's input block rather than
    // kept for the window behind once the work ends.
    QApplication::processEvents(QEventLoop::AllEvents);
}

void CProgressDlg::PaintBar(QPainter &p) {
    if (m_nShownPos <= 0)
        return;
    const QRect area = BarRect();
    const int filled = int(double(m_nShownPos) / double(m_nRange) * area.width());
    const QString text = GetText();
    const QFontMetrics fm(p.font());
    const int x = area.left() + area.width() / 2 - 16;
    const int y = qMax(area.top(), area.top() + (area.height() - fm.height()) / 2);
    const QRect textRect(x, y, area.right() - x, fm.height());
    const QPalette pal = palette();

    const QRect done(area.left(), area.top(), filled, area.height());
    const QRect rest(area.left() + filled, area.top(), area.width() - filled, area.height());
    p.save();
    p.setClipRect(done);
    p.fillRect(done, m_crBar);
    p.setPen(pal.color(QPalette::Base));
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, text);
    p.setClipRect(rest);
    p.fillRect(rest, pal.color(QPalette::Base));
    p.setPen(pal.color(QPalette::Text));
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, text);
    p.restore();
}

void CProgressDlg::Hide() {
    hide();
    m_block.reset();
}
