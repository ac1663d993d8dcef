// The report window: a child frame with a status bar of five panes (message, text, the current
// cell as "%s栏,%d行", caps lock, num lock), the standard report tool bar, the format bar with
// its font face, size and zoom boxes, and a splitter of up to two by two report views on the
// same report. Panes in one pane column scroll their columns together, panes in one pane row
// their rows; only the first pane row shows column letters and only the first pane column row
// numbers.
#pragma once

#include "frame/widgets/TqChildFrm.h"

#include <QList>
#include <QPointer>

class CTqbbDoc;
class CTqbbView;
class QComboBox;
class QSplitter;
class QToolBar;

// The format bar's boxes and check buttons.
class CFormatBar {
public:
    QToolBar *m_pBar = nullptr;
    QComboBox *m_pFontCombo = nullptr; // 1070
    QComboBox *m_pSizeCombo = nullptr; // 1071
    QComboBox *m_pZoomCombo = nullptr; // 1072
};

class CTqbbChildFrm : public CTqChildFrm {
    Q_OBJECT
public:
    enum { IdFormatBar = 43306, IdFontCombo = 1070, IdSizeCombo = 1071, IdZoomCombo = 1072 };

    CTqbbChildFrm();
    ~CTqbbChildFrm() override;

    bool OnCreateFrame() override;
    void PlaceView(platform::View *view) override;

    // The report of the window's document.
    CTqbbDoc *Report() const;
    // The panes, the first always, the others once the splitter shows them.
    QList<CTqbbView *> Panes() const;
    // Every pane, shown or not.
    QList<CTqbbView *> AllPanes() const;
    int ShownPaneColumns() const;
    int ShownPaneRows() const;
    // Shows (or hides) the second pane row and column.
    void SplitPanes(bool rows, bool columns);
    void SetActivePane(CTqbbView *view);

    void SetStatusPaneText(int pane, const QString &text);
    QString StatusPaneText(int pane) const;
    CFormatBar &FormatBar() { return m_formatBar; }

    // Fills the face, size and zoom boxes once per window; a later pane only selects the zoom.
    void InitFormatCombos(CTqbbView *view);
    // The boxes and buttons follow the font and alignment at the current cell.
    void UpdateFormatBar(CTqbbView *view);
    void ShowContextMenu(CTqbbView *view, const QPoint &globalPos);

    // A zoom chosen in the zoom box (entry i: i × 25 + 25 percent).
    void ApplyZoomEntry(int entry);
    // A face or a size chosen in its box: the selection's texts take it (not in a read-only
    // report).
    void ApplyFontChoice(const QString &face, const QString &size);
    CTqbbView *ActivePane() const;

private:
    bool CreateStatusBar();
    bool CreateStandardToolBar();
    bool CreateFormatBar();
    void SyncRowSplitters(int pos, int index);

    QSplitter *m_pSplitter = nullptr;
    QSplitter *m_pRows[2] = {nullptr, nullptr};
    QList<QPointer<CTqbbView>> m_panes; // row-major, 2 × 2
    CFormatBar m_formatBar;
    bool m_bZoomChosen = false;
    bool m_bSyncing = false;
};
