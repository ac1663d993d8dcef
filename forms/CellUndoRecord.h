// Undo and redo of in-place cell edits in the grid views: each record is the state of one cell
// (caret, row, column, region, text) before a change. The stacks have no size limit and live as
// long as their view.
#pragma once

#include <QList>
#include <QString>

class CCellUndoRecord {
public:
    CCellUndoRecord() = default;
    CCellUndoRecord(int caret, int row, int col, const QString &region, const QString &text)
        : m_nCaret(caret), m_nRow(row), m_nCol(col), m_szRegion(region), m_text(text) {}
    virtual ~CCellUndoRecord() = default;
    CCellUndoRecord(const CCellUndoRecord &) = default;
    CCellUndoRecord &operator=(const CCellUndoRecord &) = default;
    bool operator==(const CCellUndoRecord &other) const {
        return m_nCaret == other.m_nCaret && m_nRow == other.m_nRow && m_nCol == other.m_nCol &&
               m_szRegion == other.m_szRegion && m_text == other.m_text;
    }
    bool operator!=(const CCellUndoRecord &other) const { return !(*this == other); }

    int m_nCaret = 0;
    int m_nRow = 0;
    int m_nCol = 0;
    QString m_szRegion;
    QString m_text;
};

using CCellUndoArray = QList<CCellUndoRecord>;

// What undo and redo need of a view.
class ICellUndoTarget {
public:
    virtual ~ICellUndoTarget() = default;
    // The record's cell is still there (row, column or line and cell within the layout).
    virtual bool UndoCellExists(const CCellUndoRecord &record) = 0;
    // The cell's state now: its text, and the present caret when it is the current cell, else 0.
    virtual CCellUndoRecord UndoPresentState(const CCellUndoRecord &record) = 0;
    // Writes the record's text back and makes its cell current with its caret.
    virtual void UndoRestore(const CCellUndoRecord &record) = 0;
};

// After a change: records the before-state unless nothing changed or the newest undo record
// is that state already; a recorded change empties the redo stack. True when recorded.
bool PushCellUndo(CCellUndoArray &undo, CCellUndoArray &redo, const CCellUndoRecord &before,
                  const CCellUndoRecord &after);
// One undo (from = undo, to = redo) or redo step (the stacks exchanged). A record whose cell
// is gone is dropped. True when a cell was restored.
bool StepCellUndo(CCellUndoArray &from, CCellUndoArray &to, ICellUndoTarget &target);
