/*
 * Sets up the window frame around a form: its bars, the operator's name in the status bar and the
 * combined menu bar. OnCreateFrame builds the bars first and then fills the operator pane, which
 * needs the status bar to exist. MergeModuleMenu is a separate step, run when the frame is shown;
 * it works on a copy of the frame's menu and installs it with SetFrameMenu only once it is
 * complete. The popups it adds come from the shared resource registry and are copied before they
 * are changed.
 */
#include "forms/widgets/FormChildFrm.h"

#include "frame/widgets/TqhsWinApp.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/ResourceRegistry.h"
#include "platform/shell/StatusBar.h"

#include <QToolBar>

namespace {

constexpr int kDocumentMenu = 307;
constexpr int kMainMenu = 128;
constexpr int kFirstFileCommand = 43100;
constexpr int kViewToolBar = 43120;
constexpr int kViewStatusBar = 43121;

using resources::Menu;
using resources::MenuItem;

// Returns a pointer into the given menu, not a copy, so it is valid only as long as that menu. A
// missing menu, an index out of range and an item that is no popup all give null, which lets the
// caller look up several popups first and test them afterwards.
const MenuItem *PopupAt(const Menu *menu, int index) {
    if (!menu || index < 0 || index >= menu->size() || !(*menu)[index].IsPopup())
        return nullptr;
    return &(*menu)[index];
}

} // namespace

CFormChildFrm::CFormChildFrm() {
    setObjectName(QStringLiteral("FormChildFrm"));
}

bool CFormChildFrm::OnCreateFrame() {
    if (!CreateStatusBar() || !CreateToolBar())
        return false;
    ShowOperatorPane();
    // The accelerators are those of the frame's resource id (the frame's own table).
    return true;
}

bool CFormChildFrm::CreateToolBar() {
    QToolBar *bar = CreateFrameToolBar(ResourceId());
    if (!bar)
        return false;
    bar->setMovable(true);
    bar->setAllowedAreas(Qt::AllToolBarAreas);
    return true;
}

bool CFormChildFrm::CreateStatusBar() {
    // Pane 0 takes messages, pane 1 the operator, and panes 2 and 3 the Caps Lock and Num Lock
    // indicators.
    platform::StatusBar *bar =
        CreateFrameStatusBar({platform::ID_SEPARATOR, platform::ID_SEPARATOR, platform::ID_INDICATOR_CAPS,
                              platform::ID_INDICATOR_NUM});
    if (!bar)
        return false;
    bar->setObjectName(QStringLiteral("FormStatusBar"));
    // The operator pane is sized from the Num Lock pane: if that is 30 wide, pane 1 becomes 150.
    bar->SetPaneWidth(1, 5 * bar->PaneWidth(3));
    return true;
}

void CFormChildFrm::ShowOperatorPane() {
    platform::StatusBar *bar = GetStatusBar();
    CFrameworkApp *app = AppOf(this);
    if (!bar || !app)
        return;
    bar->SetPaneText(1, QStringLiteral("操作：") + app->GetLoginSession().GetOperatorNo() +
                            QStringLiteral(",") + app->GetLoginSession().GetOperatorName());
}

// Builds the order file, edit, module menus, view, window, help. A bar whose first popup starts
// with command 43100 already has the file menu in front and is left alone, so repeated calls do
// not add the menus twice.
void CFormChildFrm::MergeModuleMenu() {
    std::optional<Menu> current = FrameMenu();
    if (!current)
        return;
    Menu bar = *current;
    if (!bar.isEmpty()) {
        if (!bar.first().IsPopup()) {
            bar.removeFirst(); // a placeholder item of a form without a menu of its own
        } else {
            const MenuItem &first = bar.first();
            if (!first.children.isEmpty() && first.children.first().id == kFirstFileCommand)
                return; // merged already
        }
    }
    const auto &registry = resources::ResourceRegistry::Instance();
    const Menu *document = registry.FindMenu(kDocumentMenu);
    const Menu *main = registry.FindMenu(kMainMenu);
    const MenuItem *file = PopupAt(document, 0);
    const MenuItem *edit = PopupAt(document, 1);
    const MenuItem *window = PopupAt(document, 2);
    const MenuItem *view = PopupAt(main, 2);
    const MenuItem *help = PopupAt(main, 3);
    // File and edit are required, the other three popups optional. Returning here also drops the
    // removal of the placeholder, as that was done on the copy only.
    if (!file || !edit)
        return;
    // Edit is put in front first and file second, which leaves file leftmost.
    bar.prepend(*edit);
    bar.prepend(*file);
    if (view) {
        // The view menu shows and hides this frame's own bars.
        MenuItem frameView = *view;
        // The text and command ids are changed in the copy; the main menu in the registry keeps
        // its own ids, which stand for the main frame's bars.
        frameView.text = QStringLiteral("查看(&V)");
        for (MenuItem &item : frameView.children) {
            if (item.id == kViewToolBar) {
                item.id = platform::ID_VIEW_TOOLBAR;
                item.text = QStringLiteral("工具栏(&G)");
            } else if (item.id == kViewStatusBar) {
                item.id = platform::ID_VIEW_STATUS_BAR;
                item.text = QStringLiteral("状态栏(&S)");
            }
        }
        bar.append(frameView);
    }
    if (window) {
        MenuItem w = *window;
        w.text = QStringLiteral("窗口(&W)");
        bar.append(w);
    }
    if (help) {
        MenuItem h = *help;
        h.text = QStringLiteral("帮助(&H)");
        bar.append(h);
    }
    SetFrameMenu(bar);
}
