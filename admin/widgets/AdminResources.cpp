#include "admin/widgets/AdminResources.h"

#include "platform/shell/ResourceRegistry.h"

#include <QColor>
#include <QImage>
#include <QPainter>

namespace resources {

namespace {

// A clear square picture to draw on.
QImage BlankImage(int side) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// A magnifying glass over a folder, the glass in one of three places: the search's animation.
QImage SearchPicture(int step) {
    QImage image = BlankImage(47);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(150, 110, 20));
    p.setBrush(QColor(240, 200, 90));
    p.drawRect(4, 16, 36, 24);
    p.drawRect(4, 11, 14, 6);
    const int x = 8 + step * 9;
    p.setPen(QPen(QColor(40, 40, 40), 3));
    p.setBrush(QColor(200, 230, 255, 180));
    p.drawEllipse(x, 14, 16, 16);
    p.drawLine(x + 14, 28, x + 21, 35);
    return image;
}

// A small ledger book (account sets).
QImage AccountSetIcon() {
    QImage image = BlankImage(32);
    QPainter p(&image);
    p.setPen(QColor(30, 60, 120));
    p.setBrush(QColor(70, 120, 200));
    p.drawRect(6, 3, 20, 26);
    p.setBrush(Qt::white);
    p.drawRect(10, 8, 12, 6);
    return image;
}

// A calendar leaf (business months).
QImage CalendarIcon() {
    QImage image = BlankImage(32);
    QPainter p(&image);
    p.setPen(QColor(90, 90, 90));
    p.setBrush(Qt::white);
    p.drawRect(4, 6, 24, 22);
    p.setBrush(QColor(200, 40, 40));
    p.drawRect(4, 6, 24, 6);
    p.setPen(QColor(60, 60, 60));
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            p.drawPoint(8 + col * 5, 16 + row * 4);
    return image;
}

} // namespace

void RegisterAdminResources() {
    ResourceRegistry &r = ResourceRegistry::Instance();
    for (int step = 0; step < 3; ++step)
        r.AddBitmap(405 + step, SearchPicture(step));
    r.AddIcon(608, AccountSetIcon());
    r.AddIcon(609, CalendarIcon());
}

} // namespace resources
