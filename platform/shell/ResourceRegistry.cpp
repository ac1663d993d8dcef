// The one registry of numbered resources.
#include "platform/shell/ResourceRegistry.h"

#include <QPixmap>

namespace resources {

// Keeps a single process-wide set of tables, one per kind of resource, so the same number can name
// a menu, a tool bar, a string and an icon without clashing. The start-up code fills them through
// the Add methods, and windows read them later through the Find methods or the LoadString and
// LoadIcon shortcuts. Pictures go through Images, which holds either a ready image or a path that
// is read on request. There is no locking around the tables.
ResourceRegistry &ResourceRegistry::Instance() {
    static ResourceRegistry registry;
    return registry;
}

void ResourceRegistry::AddMenu(int id, Menu menu) {
    m_menus.insert(id, std::move(menu));
}

// The pointer leads into the hash itself, so use it at once: a later AddMenu or Clear can leave it
// dangling.
const Menu *ResourceRegistry::FindMenu(int id) const {
    auto it = m_menus.constFind(id);
    return it == m_menus.constEnd() ? nullptr : &it.value();
}

void ResourceRegistry::AddAccelerators(int id, QList<Accelerator> table) {
    m_accelerators.insert(id, std::move(table));
}

QList<Accelerator> ResourceRegistry::Accelerators(int id) const {
    return m_accelerators.value(id);
}

void ResourceRegistry::AddToolBar(int id, ToolBar bar) {
    m_toolBars.insert(id, std::move(bar));
}

const ToolBar *ResourceRegistry::FindToolBar(int id) const {
    auto it = m_toolBars.constFind(id);
    return it == m_toolBars.constEnd() ? nullptr : &it.value();
}

void ResourceRegistry::AddString(int id, const QString &text) {
    m_strings.insert(id, text);
}

std::optional<QString> ResourceRegistry::FindString(int id) const {
    auto it = m_strings.constFind(id);
    if (it == m_strings.constEnd())
        return std::nullopt;
    return it.value();
}

// For "Print the page\nPrint" this gives "Print the page" and CommandTip gives "Print". Without a
// newline the whole string is the prompt and the tip is empty.
QString ResourceRegistry::CommandPrompt(int id) const {
    const QString s = m_strings.value(id);
    return s.section('\n', 0, 0);
}

QString ResourceRegistry::CommandTip(int id) const {
    const QString s = m_strings.value(id);
    return s.contains('\n') ? s.section('\n', 1) : QString();
}

// Dropping the path keeps a number in one hash at most; AddFile does the reverse, so the latest
// registration wins.
void ResourceRegistry::Images::Add(int id, const QImage &image) {
    files.remove(id);
    images.insert(id, image);
}

void ResourceRegistry::Images::AddFile(int id, const QString &path) {
    images.remove(id);
    files.insert(id, path);
}

QImage ResourceRegistry::Images::Find(int id) const {
    auto it = images.constFind(id);
    if (it != images.constEnd())
        return it.value();
    // The file is decoded anew on each call and not kept, so callers that draw often should hold
    // on to the result.
    const QString path = files.value(id);
    return path.isEmpty() ? QImage() : QImage(path);
}

void ResourceRegistry::AddBitmap(int id, const QImage &image) {
    m_bitmaps.Add(id, image);
}

void ResourceRegistry::AddBitmapFile(int id, const QString &path) {
    m_bitmaps.AddFile(id, path);
}

QImage ResourceRegistry::Bitmap(int id) const {
    return m_bitmaps.Find(id);
}

void ResourceRegistry::AddIcon(int id, const QImage &image) {
    m_icons.Add(id, image);
}

void ResourceRegistry::AddIconFile(int id, const QString &path) {
    m_icons.AddFile(id, path);
}

QImage ResourceRegistry::Icon(int id) const {
    return m_icons.Find(id);
}

void ResourceRegistry::AddCursor(int id, const CursorResource &cursor) {
    m_cursors.insert(id, cursor);
}

std::optional<CursorResource> ResourceRegistry::FindCursor(int id) const {
    auto it = m_cursors.constFind(id);
    if (it == m_cursors.constEnd())
        return std::nullopt;
    return it.value();
}

QCursor ResourceRegistry::Cursor(int id) const {
    const std::optional<CursorResource> c = FindCursor(id);
    if (!c)
        return QCursor(Qt::ArrowCursor);
    if (c->image.isNull())
        return QCursor(c->shape);
    // Building a QPixmap needs a running QGuiApplication, unlike the lookups that return a QImage.
    return QCursor(QPixmap::fromImage(c->image), c->hotSpot.x(), c->hotSpot.y());
}

void ResourceRegistry::Clear() {
    m_cursors.clear();
    m_menus.clear();
    m_accelerators.clear();
    m_toolBars.clear();
    m_strings.clear();
    m_bitmaps = {};
    m_icons = {};
}

QString LoadString(int id) {
    return ResourceRegistry::Instance().FindString(id).value_or(QString());
}

QIcon LoadIcon(int id) {
    const QImage image = ResourceRegistry::Instance().Icon(id);
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

} // namespace resources
