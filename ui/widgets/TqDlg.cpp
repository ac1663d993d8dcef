// Dialog base: Enter moving through fields, the OK gate, context menu, background pictures.
#include "ui/widgets/TqDlg.h"

#include "platform/settings/Paths.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ResourceRegistry.h"
#include "ui/widgets/WidgetServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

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

void CTqDlg::CentreOnOwner() {
    QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!owner) {
        owner = QApplication::activeWindow();
        if (owner == this)
            owner = nullptr;
    }
    if (!owner)
        owner = uiw::MainWindow();
    if (!owner || owner == this || !owner->isVisible())
        return;
    QRect rect(QPoint(0, 0), size());
    rect.moveCenter(owner->geometry().center());
    if (QScreen *screen = owner->screen()) {
        const QRect area = screen->availableGeometry();
        rect.moveLeft(
            std::clamp(rect.left(), area.left(), std::max(area.left(), area.right() - rect.width())));
        rect.moveTop(std::clamp(rect.top(), area.top(), std::max(area.top(), area.bottom() - rect.height())));
    }
    setGeometry(rect);
}

void CTqDlg::showEvent(QShowEvent *event) {
    if (!m_bInitDone) {
        m_bInitDone = true;
        OnInitDialog();
        // A dialog with no place of its own opens in the middle of its owner.
        if (!testAttribute(Qt::WA_Moved))
            CentreOnOwner();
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
