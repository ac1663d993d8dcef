// Remembered placements in SysCsTab of the system parameter database.
#include "ui/widgets/WindowPosStore.h"

#include "app/DataAccess.h"
#include "app/SysCsRecord.h"
#include "platform/db/Database.h"
#include "ui/widgets/WidgetServices.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace {
CWindowPosStore *g_instance = nullptr;

// Screen rectangle of a window's contents as left, top, right (exclusive), bottom (exclusive).
// The contents, not the frame: before a window is shown its frame is not known yet, and a place
// kept as the frame's came back one title bar higher with every use.
QRect ScreenRect(QWidget *window) {
    // A top-level window's geometry() is already in screen coordinates and leaves out the frame.
    if (window->isWindow())
        return window->geometry();
    // A child's geometry() is relative to its parent, so its corner is mapped to the screen to
    // make both kinds comparable.
    return QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
}

// Inverse of ScreenRect for the corner: setGeometry places a window's contents, where move() would
// place its frame and shift it by the title bar.
void MoveTopLeft(QWidget *window, const QPoint &topLeft) {
    if (window->isWindow())
        window->setGeometry(QRect(topLeft, window->size()));
    else if (window->parentWidget())
        window->move(window->parentWidget()->mapFromGlobal(topLeft));
    window->update();
}
} // namespace

CWindowPosStore *CWindowPosStore::Instance() {
    // The fallback store is built on the first call and lives until the program ends.
    static CWindowPosStore own;
    return g_instance ? g_instance : &own;
}

void CWindowPosStore::SetInstance(CWindowPosStore *store) {
    // The pointer is not owned: the store must outlive its use here, and nullptr brings the
    // built-in one back.
    g_instance = store;
}

QString CWindowPosStore::RectToText(const QRect &r) {
    // left + width is used because QRect::right() is one less: corner (100, 50) with size 400 x
    // 300 gives "100 50 500 350".
    return QStringLiteral("%1 %2 %3 %4")
        .arg(QString::number(r.left()), QString::number(r.top()), QString::number(r.left() + r.width()),
             QString::number(r.top() + r.height()));
}

QRect CWindowPosStore::TextToRect(const QString &text) {
    // Numbers separated by any white space; reading stops at the first thing that is not one.
    int v[4] = {0, 0, 0, 0};
    const QStringList parts = text.simplified().split(' ', Qt::SkipEmptyParts);
    for (int i = 0; i < 4 && i < parts.size(); ++i) {
        bool ok = false;
        const int n = parts[i].toInt(&ok);
        if (!ok)
            break;
        // Numbers after a bad part stay 0, so "100 x 500 350" reads as 100 0 0 0.
        v[i] = n;
    }
    return QRect(QPoint(v[0], v[1]), QSize(v[2] - v[0], v[3] - v[1]));
}

int CWindowPosStore::Load(platform::Database *db) {
    if (!db || !db->IsOpen())
        return 0;
    CSysCsRecordArray rows;
    CSysCsRecord(db).LoadGroup(kCs, rows, db);
    m_keys.clear();
    // m_keys and m_rects are parallel lists: an index from one is used in the other, so both must
    // change together.
    m_rects.clear();
    for (const CSysCsRecord &row : rows) {
        m_keys.append(row.CsN);
        m_rects.append(TextToRect(row.CsVal));
    }
    return int(m_keys.size());
}

void CWindowPosStore::Save(platform::Database *db) {
    if (!db || !db->IsOpen())
        return;
    // Copied first because Load below replaces the members with the stored rows, which the loop
    // then compares against.
    const QList<int> keys = m_keys;
    const QList<QRect> rects = m_rects;
    Load(db);
    const CSysCsRecord rows(db);
    // All rows or none: a failure half way leaves the stored placements as they were.
    ScopedTransaction transaction(db);
    for (int i = 0; i < keys.size(); ++i) {
        const QString text = RectToText(rects[i]);
        QRect stored;
        const int at = Find(keys[i], &stored);
        if (at >= 0) {
            if (stored.left() != rects[i].left() || stored.top() != rects[i].top())
                rows.SetValue(kCs, keys[i], text, db);
            // A matched entry leaves both lists, so after Save the store holds only the stored
            // rows left unmatched; Load it again before further use.
            m_keys.removeAt(at);
            m_rects.removeAt(at);
        } else {
            CSysCsRecord row;
            row.Set(kCs, keys[i], QString(), text);
            rows.Insert(row, db, platform::dbFailOnError);
        }
    }
    transaction.Commit();
}

int CWindowPosStore::Find(int key, QRect *rect) const {
    const int at = int(m_keys.indexOf(key));
    if (at >= 0 && rect)
        *rect = m_rects[at];
    return at;
}

void CWindowPosStore::Remember(int key, QWidget *window) {
    if (!window)
        return;
    const QRect rect = ScreenRect(window);
    const int at = int(m_keys.indexOf(key));
    if (at >= 0) {
        // Overwriting the entry keeps one per key, as Find returns only the first; nothing reaches
        // the database before Save.
        m_rects[at] = rect;
    } else {
        m_keys.append(key);
        m_rects.append(rect);
    }
}

bool CWindowPosStore::Restore(int key, QWidget *window) {
    QRect rect;
    if (!window || Find(key, &rect) < 0)
        return false;
    MoveTopLeft(window, rect.topLeft());
    return true;
}

bool CWindowPosStore::Place(int key, QWidget *window, int mode, bool useParent, QWidget *anchor) {
    if (!window)
        return false;
    // Mode 0 returns true even when nothing was remembered and the window stayed put.
    if (Restore(key, window) || mode == 0)
        return true;
    if (!anchor && !useParent)
        anchor = uiw::MainWindow();
    // useParent overrides a given anchor; the parent also serves when there is no main window.
    if (!anchor || useParent)
        anchor = window->parentWidget();
    if (!anchor)
        return false;
    const QRect own = ScreenRect(window);
    const QRect a = ScreenRect(anchor);
    const int cx = window->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const int cy = cx;
    const int cap = window->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    QPoint topLeft = own.topLeft();
    if (mode == 10) {
        // An anchor at (0, 0) of 800 x 600, a window of 200 x 100 and a frame width of 2 give
        // (598, 498).
        topLeft = QPoint(a.left() + a.width() - cx - own.width(), a.top() + a.height() - cy - own.height());
    } else if (mode == 11) {
        topLeft = QPoint(a.left() + (a.width() - own.width()) / 2, a.top() + a.height() + 2 * cy + cap);
        QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        const int screenHeight = screen ? screen->geometry().height() : 0;
        const int excess = topLeft.y() + own.height() - screenHeight;
        // With a screen height of 700, a top of 628 and a window height of 100, excess is 28 and
        // the top becomes 600. Without a screen the height counts as 0, hence the test of screen.
        if (screen && excess > 0)
            topLeft.ry() -= excess;
    }
    MoveTopLeft(window, topLeft);
    return true;
}
