// Remembered window placements, keyed by dialog template id.
//
// Loaded from the system parameter database at start-up and written back at exit (SysCsTab
// code 9001, one row per window: CsN the key, CsVal "left top right bottom"). Save writes only
// what this run remembered and only when the top-left corner moved, so that rows of windows not
// shown in this run, and changes of size alone, leave the stored rows as they are.
#pragma once
#include <QList>
#include <QRect>

class QWidget;
namespace platform {
class Database;
}

class CWindowPosStore {
public:
    static constexpr int kCs = 9001;

    // Replaces the store by the stored rows; returns their number (0 without an open database).
    int Load(platform::Database *db);
    void Save(platform::Database *db);
    // Index of the key's entry with its rectangle in *rect; -1 when not stored.
    int Find(int key, QRect *rect) const;
    void Remember(int key, QWidget *window);
    // Moves the window to the remembered top-left corner keeping its size.
    bool Restore(int key, QWidget *window);
    // Restore, or when nothing is remembered place by mode: 10 bottom-right inside the anchor,
    // 11 centred below it (lifted to stay on the screen), other modes leave the window alone.
    bool Place(int key, QWidget *window, int mode, bool useParent, QWidget *anchor);

    int GetCount() const { return int(m_keys.size()); }
    void Clear() {
        m_keys.clear();
        m_rects.clear();
    }

    // Rectangles as the stored text and back; missing numbers read as 0.
    static QString RectToText(const QRect &rect);
    static QRect TextToRect(const QString &text);

    // The application's store, used by CPlacementDlg; the application may set its own.
    static CWindowPosStore *Instance();
    static void SetInstance(CWindowPosStore *store);

private:
    QList<int> m_keys;
    QList<QRect> m_rects; // screen coordinates
};
