// The shell's own strings.
#include "platform/shell/ShellResources.h"

#include "platform/shell/ResourceRegistry.h"

#include <QPainter>
#include <QPolygon>

namespace resources {

namespace {
// A 32 x 32 cursor: a black arrow with a white outline along the polygon.
CursorResource ArrowCursor(const QPolygon &arrow, QPoint hotSpot) {
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::black);
    p.drawPolygon(arrow);
    p.end();
    return {image, hotSpot, Qt::ArrowCursor};
}

void RegisterCursors(ResourceRegistry &r) {
    r.AddCursor(IDC_ROW_SPACING, {QImage(), QPoint(), Qt::SplitVCursor});
    r.AddCursor(IDC_COLUMN_WIDTH, {QImage(), QPoint(), Qt::SplitHCursor});
    // Row selector: a short arrow pointing right, at the row.
    r.AddCursor(IDC_ROW_SELECT,
                ArrowCursor(QPolygon({{4, 12}, {16, 12}, {16, 8}, {24, 16}, {16, 24}, {16, 20}, {4, 20}}),
                            QPoint(24, 16)));
    // Column selector: an arrow pointing down, at the column.
    r.AddCursor(IDC_COLUMN_SELECT,
                ArrowCursor(QPolygon({{12, 4}, {20, 4}, {20, 16}, {24, 16}, {16, 24}, {8, 16}, {12, 16}}),
                            QPoint(16, 24)));
    // Select all: an arrow pointing down and right, at the table's corner.
    r.AddCursor(IDC_SELECT_ALL,
                ArrowCursor(QPolygon({{4, 8}, {8, 4}, {18, 14}, {22, 10}, {22, 22}, {10, 22}, {14, 18}}),
                            QPoint(22, 22)));
}
} // namespace

void RegisterShellResources() {
    ResourceRegistry &r = ResourceRegistry::Instance();
    r.AddString(57345, QStringLiteral("就绪"));
    r.AddString(59137, QStringLiteral("大写"));
    r.AddString(59138, QStringLiteral("数字"));
    r.AddString(61700, QStringLiteral("建立空文档失败。"));
    RegisterCursors(r);
}

} // namespace resources
