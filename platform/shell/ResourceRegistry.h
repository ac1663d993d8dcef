// The program's resources by number: menus, accelerator tables, tool bars, the string table,
// bitmaps and icons, by their numbers (menu 128, 300-320; strings 128, 57344 ...).
//
// Each folder fills its part from a file of its own, <folder>/widgets/<Subsystem>Resources.cpp
// (the shell's beside this registry), through a function it exports (RegisterShellResources()
// and so on) that the program calls at start-up; tests call the same functions. Registering a
// number again replaces the entry.
#pragma once

#include <QCursor>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <optional>

namespace resources {

// One menu item: a command (id > 0), a separator (id 0, no children) or a popup (children).
// Texts are written as menus show them: "打印(&P)...\tCtrl+P"; the part after a tab is the
// shortcut shown beside the item.
struct MenuItem {
    int id = 0;
    QString text;
    QList<MenuItem> children;

    bool IsSeparator() const { return id == 0 && text.isEmpty() && children.isEmpty(); }
    bool IsPopup() const { return !children.isEmpty() || (id == 0 && !text.isEmpty()); }

    static MenuItem Command(int id, const QString &text) { return {id, text, {}}; }
    static MenuItem Separator() { return {}; }
    static MenuItem Popup(const QString &text, QList<MenuItem> items) { return {0, text, std::move(items)}; }
};

// A menu resource: its top-level items (usually popups for a menu bar, commands for a
// context menu's single popup).
using Menu = QList<MenuItem>;

struct Accelerator {
    QKeySequence key;
    int id = 0;
};

// A tool bar resource: command ids in order, 0 for a separator; images by the bitmap of the
// same number (one image per command, left to right) when registered.
// A cursor resource: an image with its hot spot, or one of the platform's shapes when the
// image is null.
struct CursorResource {
    QImage image;
    QPoint hotSpot;
    Qt::CursorShape shape = Qt::ArrowCursor;
};

// The program's own cursors of the grid views.
enum CursorId : int {
    IDC_ROW_SPACING = 350,   // dragging the row spacing
    IDC_COLUMN_WIDTH = 351,  // dragging a column boundary
    IDC_ROW_SELECT = 352,    // left of a row: selects the row
    IDC_COLUMN_SELECT = 353, // over a column header: selects the column
    IDC_SELECT_ALL = 354,    // left of the column headers: selects everything
};

struct ToolBar {
    QList<int> ids;
    int imageWidth = 16;
    int imageHeight = 15;
};

class ResourceRegistry {
public:
    static ResourceRegistry &Instance();

    void AddMenu(int id, Menu menu);
    const Menu *FindMenu(int id) const;

    void AddAccelerators(int id, QList<Accelerator> table);
    QList<Accelerator> Accelerators(int id) const;

    void AddToolBar(int id, ToolBar bar);
    const ToolBar *FindToolBar(int id) const;

    void AddString(int id, const QString &text);
    std::optional<QString> FindString(int id) const;
    // The prompt of a command (the string with the command's number): the status-bar text is
    // the part before "\n", the tool tip the part after it.
    QString CommandPrompt(int id) const;
    QString CommandTip(int id) const;

    // Bitmaps by number: an image, or the path of a Qt resource (":/...") or file to load.
    void AddBitmap(int id, const QImage &image);
    void AddBitmapFile(int id, const QString &path);
    QImage Bitmap(int id) const; // null when unknown or unreadable

    // Icons by number, apart from the bitmaps: one number often names both a module's icon and
    // its tool bar's picture strip (304, the reports), as it names its menu. The pictures of
    // lists, trees, tabs and dialogs are icons.
    void AddIcon(int id, const QImage &image);
    void AddIconFile(int id, const QString &path);
    QImage Icon(int id) const; // null when unknown or unreadable

    void AddCursor(int id, const CursorResource &cursor);
    std::optional<CursorResource> FindCursor(int id) const;
    // The cursor of a resource; the arrow when unknown.
    QCursor Cursor(int id) const;

    // Drops everything (tests).
    void Clear();

private:
    // Pictures by number, each an image or the path to load it from, whichever came last.
    struct Images {
        QHash<int, QImage> images;
        QHash<int, QString> files;
        void Add(int id, const QImage &image);
        void AddFile(int id, const QString &path);
        QImage Find(int id) const;
    };

    QHash<int, Menu> m_menus;
    QHash<int, QList<Accelerator>> m_accelerators;
    QHash<int, ToolBar> m_toolBars;
    QHash<int, QString> m_strings;
    Images m_bitmaps;
    Images m_icons;
    QHash<int, CursorResource> m_cursors;
};

// The text of string resource id; empty when there is none.
QString LoadString(int id);
// Icon resource id as windows, lists and tabs show it; null when unknown or unreadable.
QIcon LoadIcon(int id);

} // namespace resources
