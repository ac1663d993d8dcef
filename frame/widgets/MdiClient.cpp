/*
 * Keeps up to three backgrounds side by side; each setter stores its own and calls Apply, which
 * picks one by rank and gives the area a brush. A setter may run before SubclassWindow: its choice
 * is kept, but shows only when a later setter calls Apply. Clearing the fill colour brings back
 * the bitmap or picture beneath it.
 */
#include "frame/widgets/MdiClient.h"

#include "platform/shell/ResourceRegistry.h"
#include "ui/widgets/Dib.h"

#include <QBrush>
#include <QMdiArea>
#include <QPixmap>

CMdiClient::CMdiClient() = default;
// Defined here because the unique_ptr member needs the complete CDib to delete it.
CMdiClient::~CMdiClient() = default;

void CMdiClient::SubclassWindow(QMdiArea *area) {
    m_area = area;
}

bool CMdiClient::SetBackgroundBitmap(int nResourceId) {
    m_bitmap = resources::ResourceRegistry::Instance().Bitmap(nResourceId);
    Apply();
    return !m_bitmap.isNull();
}

bool CMdiClient::LoadBackgroundPicture(const QString &path) {
    auto picture = std::make_unique<CDib>();
    const bool ok = picture->ReadFile(path, m_area);
    m_picture = ok ? std::move(picture) : nullptr;
    Apply();
    return ok;
}

void CMdiClient::SetFillColor(const QColor &colour) {
    m_fill = colour;
    Apply();
}

QImage CMdiClient::Tile() const {
    if (!m_bitmap.isNull())
        return m_bitmap;
    if (m_picture)
        return m_picture->SelectIntoDC(nullptr);
    return QImage();
}

void CMdiClient::Apply() {
    // The QPointer also turns null once the area is destroyed.
    if (!m_area)
        return;
    // A fill colour wins over a bitmap, a bitmap over a picture; a texture brush tiles from
    // the top-left corner, as the tiles are laid out.
    if (m_fill.isValid()) {
        m_area->setBackground(QBrush(m_fill));
        return;
    }
    const QImage tile = Tile();
    if (!tile.isNull())
        m_area->setBackground(QBrush(QPixmap::fromImage(tile)));
    else
        m_area->setBackground(m_area->palette().brush(QPalette::Dark));
    m_area->viewport()->update();
}
