// The background of the main frame's MDI area: a fill colour, a bitmap resource or a picture
// file, tiled over the whole area. Without any of them the area keeps its standard look.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <memory>

class CDib;
class QMdiArea;

class CMdiClient {
public:
    CMdiClient();
    ~CMdiClient();

    // Takes over the area's background drawing (the first background set does it).
    void SubclassWindow(QMdiArea *area);
    bool IsSubclassed() const { return !m_area.isNull(); }

    // Both answer whether the image could be had; a picture that cannot be read leaves none.
    bool SetBackgroundBitmap(int nResourceId);
    bool LoadBackgroundPicture(const QString &path);
    // An invalid colour means none.
    void SetFillColor(const QColor &colour);

    // What is tiled now; null when the standard background shows.
    QImage Tile() const;

private:
    void Apply();

    QPointer<QMdiArea> m_area;
    QImage m_bitmap;
    QColor m_fill;
    std::unique_ptr<CDib> m_picture;
};
