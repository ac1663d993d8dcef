// Dialog base: Enter moving through fields, the OK gate, context menu, background pictures.
#include "ui/widgets/TqDlg.h"

#include "platform/settings/Paths.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/MessageBoxWindow.h"
#include "platform/shell/ResourceRegistry.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/WidgetServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QWindow>
#include <algorithm>
#include <optional>

namespace {
std::function<void(QWidget *)> g_help;

// "<folder>/<program>" of the files kept beside the program.
QString ProgramStem() {
    return platform::ProgramSideFile(platform::ProgramBaseName());
}

constexpr int kDialogMenu = 301;
} // namespace

CTqDlg::CTqDlg(int templateId, QWidget *parent, unsigned iconId)
    : QDialog(parent), m_nTemplateId(templateId), m_nIconId(iconId) {
    // Icon 128 is the program's: the application's window icon, which every window shows
    // unless it sets one of its own. Another icon comes from the resources.
    if (iconId == kProgramIcon)
        return;
    const QIcon icon = resources::LoadIcon(int(iconId));
    if (!icon.isNull())
        setWindowIcon(icon);
}

CTqDlg::~CTqDlg() = default;

void CTqDlg::SetOkButton(QAbstractButton *button) {
    m_okButton = button;
    if (button)
        connect(button, &QAbstractButton::clicked, this, [this] { accept(); });
}

void CTqDlg::SetHelpHandler(std::function<void(QWidget *)> handler) {
    g_help = std::move(handler);
}

QString CTqDlg::OwnPictureName() const {
    const QString stem = ProgramStem();
    return stem.isEmpty() ? QString()
                          : QStringLiteral("%1_Dlg%2.bmp").arg(stem, QString::number(m_nTemplateId));
}

QString CTqDlg::SharedPictureName() const {
    const QString stem = ProgramStem();
    return stem.isEmpty() ? QString() : stem + QStringLiteral("_Dlg.bmp");
}

void CTqDlg::OnInitDialog() {
    // The first name that exists is used; an unreadable picture is silent.
    for (const QString &name : {OwnPictureName(), SharedPictureName()}) {
        if (!name.isEmpty() && QFileInfo(name).isFile()) {
            LoadBackground(name, 1);
            break;
        }
    }
}

namespace {

// The frame the window manager last put around a dialog, as measured once it was on the screen:
// the best guess for a dialog not yet framed. Empty until one was measured.
QMargins g_measuredFrame;
bool g_frameMeasured = false;

// The frame a window has, when the window manager has framed it: as the window system reports it
// (the widget's own frame rectangle may lag behind it for a while).
std::optional<QMargins> MeasuredFrame(const QWidget &window) {
    if (const QWindow *handle = window.windowHandle(); handle && window.isVisible()) {
        const QMargins margins = handle->frameMargins();
        if (!margins.isNull())
            return margins;
    }
    const QRect frame = window.frameGeometry(), client = window.geometry();
    if (frame == client)
        return std::nullopt;
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

// The room a window's frame takes around its client area: measured once the window manager has
// framed it; before, the frame last measured on a dialog, else the main window's, else estimated
// from the style (a title bar and a border).
QMargins FrameMargins(const QWidget &window) {
    if (const auto measured = MeasuredFrame(window))
        return *measured;
    if (g_frameMeasured)
        return g_measuredFrame;
    if (const QWidget *main = uiw::MainWindow(); main && main != &window && main->isVisible())
        if (const auto measured = MeasuredFrame(*main))
            return *measured;
    const int border = window.style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    return QMargins(border, window.style()->pixelMetric(QStyle::PM_TitleBarHeight) + border, border, border);
}

// The available area of the screen the point is on, else of the owner's or the primary screen.
QRect AvailableArea(const QPoint &point, const QWidget *owner) {
    QScreen *screen = QGuiApplication::screenAt(point);
    if (!screen && owner)
        screen = owner->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// The window a dialog belongs to: its parent's window, else the active window, else the main
// window; nullptr when none is shown.
QWidget *OwnerOf(const QWidget &dialog) {
    QWidget *owner = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    if (!owner) {
        owner = QApplication::activeWindow();
        if (owner == &dialog)
            owner = nullptr;
    }
    if (!owner)
        owner = uiw::MainWindow();
    if (!owner || owner == &dialog || !owner->isVisible())
        return nullptr;
    return owner;
}

// Whether the window, frame included, lies inside its screen's available area.
bool IsWhollyOnScreen(const QWidget &window) {
    const QRect outer = window.geometry().marginsAdded(FrameMargins(window));
    const QRect area = AvailableArea(outer.center(), OwnerOf(window));
    return !area.isValid() || area.contains(outer);
}

// Moves the window the least that brings it, frame and all, wholly on screen; too big a window
// shows its title bar and its top left, where its fields begin.
void KeepOnScreen(QWidget &window) {
    const QMargins margins = FrameMargins(window);
    QRect outer = window.geometry().marginsAdded(margins);
    const QRect area = AvailableArea(outer.center(), OwnerOf(window));
    if (!area.isValid())
        return;
    outer.moveLeft(
        std::clamp(outer.left(), area.left(), std::max(area.left(), area.right() - outer.width() + 1)));
    outer.moveTop(
        std::clamp(outer.top(), area.top(), std::max(area.top(), area.bottom() - outer.height() + 1)));
    window.setGeometry(outer.marginsRemoved(margins));
}

} // namespace

void CTqDlg::FitTitle() {
    // A title bar cuts what does not fit ("修改账户… 期初数…"): the dialog is made as wide as
    // its whole title, as far as its screen allows.
    const QString title = windowTitle();
    if (title.isEmpty())
        return;
    const QRect area = AvailableArea(geometry().center(), OwnerOf(*this));
    const QMargins margins = FrameMargins(*this);
    // A dialog's bar holds its icon and its close button, with room for one more (help or
    // maximise), one bar less than a message box is given.
    const int bar = std::max(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this), 24);
    int needed = platform::TitleBarWidth(title, *this) - bar - 16 - margins.left() - margins.right();
    if (area.isValid())
        needed = std::min(needed, area.width() - margins.left() - margins.right());
    if (width() < needed)
        resize(std::min(std::max(needed, minimumWidth()), maximumWidth()), height());
}

void CTqDlg::CentreOnOwner() {
    QWidget *owner = OwnerOf(*this);
    QRect rect(QPoint(0, 0), size());
    if (owner)
        rect.moveCenter(owner->geometry().center());
    else if (const QRect area = AvailableArea(pos(), nullptr); area.isValid())
        rect.moveCenter(area.center());
    else
        return;
    setGeometry(rect);
    KeepOnScreen(*this);
}

void CTqDlg::PlaceSelf(const QRect &remembered) {
    m_bPlacesSelf = true;
    m_remembered = remembered;
}

void CTqDlg::PlaceOnOpen() {
    m_placedWith = FrameMargins(*this);
    if (m_bPlacesSelf) {
        if (!m_remembered.isEmpty()) {
            setGeometry(QRect(m_remembered.topLeft(), size()));
            if (IsWhollyOnScreen(*this))
                return;
        }
        // The frame's bottom-right corner at the main window's, inside its frame; the dialog's
        // owner stands in for a program without one.
        QWidget *anchor = uiw::MainWindow();
        if (!anchor || anchor == this || !anchor->isVisible())
            anchor = OwnerOf(*this);
        if (anchor) {
            const QRect corner = anchor->geometry();
            QRect outer(QPoint(0, 0), geometry().marginsAdded(m_placedWith).size());
            outer.moveBottomRight(corner.bottomRight());
            setGeometry(outer.marginsRemoved(m_placedWith));
            KeepOnScreen(*this);
            return;
        }
    }
    // A dialog opens in the middle of its owner, unless it kept a place of its own that lies
    // wholly on the screen.
    if (!testAttribute(Qt::WA_Moved) || !IsWhollyOnScreen(*this))
        CentreOnOwner();
}

void CTqDlg::WatchFrame() {
    QWindow *window = windowHandle();
    if (!window)
        return;
    // It goes at the first exposure, when the frame is known.
    class Filter : public QObject {
    public:
        explicit Filter(CTqDlg &dialog, QObject *parent) : QObject(parent), m_dialog(dialog) {}
        bool eventFilter(QObject *watched, QEvent *event) override {
            if (event->type() != QEvent::Expose || !static_cast<QWindow *>(watched)->isExposed())
                return false;
            if (const auto measured = MeasuredFrame(m_dialog)) {
                g_measuredFrame = *measured;
                g_frameMeasured = true;
                if (*measured != m_dialog.m_placedWith)
                    m_dialog.PlaceOnOpen();
            }
            deleteLater();
            return false;
        }

    private:
        CTqDlg &m_dialog;
    };
    window->installEventFilter(new Filter(*this, window));
}

void CTqDlg::showEvent(QShowEvent *event) {
    if (!m_bInitDone) {
        m_bInitDone = true;
        // Layouts settle before the place is worked out, so that the size placed is the size shown.
        if (layout())
            layout()->activate();
        OnInitDialog();
        FitTitle();
        PlaceOnOpen();
        WatchFrame();
    }
    QDialog::showEvent(event);
}

void CTqDlg::accept() {
    platform::GuardDbErrors([this] { OnOK(); });
}

void CTqDlg::reject() {
    platform::GuardDbErrors([this] { OnCancel(); });
}

void CTqDlg::OnOK() {
    if (RefuseUnfitFields(this))
        return;
    if (!DoDataExchange(true))
        return;
    if (!CommitData())
        return;
    QDialog::accept();
}

void CTqDlg::LoadBackground(const QString &path, int mode) {
    m_nBackgroundMode = mode;
    m_background.LoadFile(path);
}

void CTqDlg::keyPressEvent(QKeyEvent *event) {
    const int key = event->key();
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && plain) {
        // Buttons with the focus click themselves; Enter reaching the dialog comes from a field.
        QWidget *focus = focusWidget();
        const bool onOk = focus && focus == m_okButton.data();
        if (m_bEnterMovesFocus && !onOk)
            focusNextChild();
        else
            accept();
        event->accept();
        return;
    }
    if (key == Qt::Key_F12 && event->modifiers() == Qt::NoModifier) {
        platform::GuardDbErrors([this] { OnCommand(ID_CALCULATOR); });
        event->accept();
        return;
    }
    if (key == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        platform::GuardDbErrors([this] { OnCommand(ID_HELP_FINDER); });
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

std::unique_ptr<QMenu> CTqDlg::BuildContextMenu() {
    auto menu = std::make_unique<QMenu>(this);
    struct Item {
        int id;
        const char *text;
    };
    static const Item items[] = {
        {ID_HELP_FINDER, "帮助(&H)\tF1"},
        {ID_CALCULATOR, "计算器\tF12"},
        {ID_CHANGE_BACKGROUND, "改变背景图案..."},
    };
    // The menu comes from resource 301 (its first popup) when registered; these are its items.
    const resources::Menu *resource = resources::ResourceRegistry::Instance().FindMenu(kDialogMenu);
    if (resource && !resource->isEmpty()) {
        const QList<resources::MenuItem> &entries =
            resource->first().IsPopup() ? resource->first().children : *resource;
        for (const resources::MenuItem &item : entries) {
            if (item.IsSeparator())
                menu->addSeparator()->setData(0);
            else
                menu->addAction(item.text)->setData(item.id);
        }
    } else {
        for (const Item &item : items)
            menu->addAction(QString::fromUtf8(item.text))->setData(item.id);
    }
    CustomizeMenu(menu.get());
    for (QAction *action : menu->actions())
        action->setEnabled(IsMenuItemEnabled(action->isSeparator() ? 0 : action->data().toInt()));
    return menu;
}

void CTqDlg::ShowContextMenu(const QPoint &globalPos) {
    auto menu = BuildContextMenu();
    const int chosen = uiw::RunPopupMenu(menu.get(), globalPos);
    if (chosen)
        platform::GuardDbErrors([this, chosen] { OnCommand(chosen); });
}

void CTqDlg::contextMenuEvent(QContextMenuEvent *event) {
    // Only clicks inside the client area reach here; the caption keeps the system's menu.
    ShowContextMenu(event->globalPos());
    event->accept();
}

void CTqDlg::OnCommand(int commandId) {
    switch (commandId) {
    case ID_HELP_FINDER:
        if (g_help)
            g_help(this);
        break;
    case ID_CALCULATOR: {
        QString ignored;
        uiw::RunCalculator(this, false, QString(), &ignored);
        break;
    }
    case ID_CHANGE_BACKGROUND:
        ChangeBackground();
        break;
    default:
        break;
    }
}

void CTqDlg::ChangeBackground() {
    const QString target = OwnPictureName();
    if (target.isEmpty())
        return;
    const QString chosen = uiw::AskOpenFile(this, QString::fromUtf8("选择对话框背景图案"), target,
                                            QString::fromUtf8("位图文件(*.bmp)"));
    if (chosen.isEmpty())
        return;
    const Qt::CaseSensitivity cs = Qt::CaseInsensitive;
    if (QFileInfo(chosen).absoluteFilePath().compare(QFileInfo(target).absoluteFilePath(), cs) == 0)
        return;
    // Copy to a temporary beside the target first, so a failed copy leaves the old picture.
    const QString temp = target + QStringLiteral(".part");
    QFile::remove(temp);
    if (!QFile::copy(chosen, temp) || (QFile::exists(target) && !QFile::remove(target)) ||
        !QFile::rename(temp, target)) {
        QFile::remove(temp);
        platform::MessageBox(QString::fromUtf8("拷贝文件失败！"), QString(), platform::MB_ICONERROR, this);
        return;
    }
    LoadBackground(target, 1);
    update();
}

void CTqDlg::paintEvent(QPaintEvent *event) {
    if (!m_background.HasBits()) {
        QDialog::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const int W = width(), H = height();
    const int w = m_background.GetWidth(), h = qAbs(m_background.GetHeight());
    if (m_nBackgroundMode == 1) {
        m_background.DrawStretched(painter, 0, 0, W, H);
    } else if (m_nBackgroundMode == 2) {
        m_background.Draw(painter, (W - w) / 2, (H - h) / 2);
    } else if (w > 0 && h > 0) {
        for (int y = 0; y < H; y += h)
            for (int x = 0; x < W; x += w)
                m_background.Draw(painter, x, y);
    }
}
