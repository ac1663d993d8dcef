// The undo and redo steps of a report window: what one change did and what is needed to take
// it back, and the lists that hold them.
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// One step. Kinds: 0 a change of the current cell's text and 1 typing into it (the text is the
// cell's whole previous text, all layers); 2 a change of a rectangle's texts (the previous
// whole texts from (column, row) on, tabs between cells and a newline after each row, the
// character 3 for a cell that keeps its text), 102 calculation and 103 audit likewise;
// 3 sizes, 4 alignment and merging, 5 lines and backgrounds, 6 number formats (lines of the
// matching Diff operation); 10 an insertion or deletion of rows or columns (no text: the
// previous report is kept whole beside the step).
class CBbUndoStep {
public:
    enum {
        KindCellText = 0,
        KindTyping = 1,
        KindBlock = 2,
        KindSizes = 3,
        KindAlignment = 4,
        KindLines = 5,
        KindNumberFormats = 6,
        KindStructure = 10,
        KindCalculation = 102,
        KindAudit = 103,
    };

    CBbUndoStep() = default;
    CBbUndoStep(qint32 caret, qint32 col, qint32 row, qint32 editState, qint32 kind,
                const QString &text = QString())
        : nCaret(caret), nCol(col), nRow(row), nEditState(editState), nKind(kind), strText(text) {}

    qint32 nCaret = 0;
    qint32 nCol = 0;
    qint32 nRow = 0;
    qint32 nEditState = 0;
    qint32 nKind = 0;
    QString strText;

    friend bool operator==(const CBbUndoStep &, const CBbUndoStep &) = default;
};

// An undo or redo list, oldest step first.
class CBbUndoArray {
public:
    int GetSize() const { return int(m_steps.size()); }
    bool IsEmpty() const { return m_steps.isEmpty(); }
    // A copy of the step at index (a default step outside the list).
    CBbUndoStep GetAt(int index) const {
        return index >= 0 && index < m_steps.size() ? m_steps.at(index) : CBbUndoStep();
    }
    CBbUndoStep &Last() { return m_steps.last(); }
    void Add(const CBbUndoStep &step) { m_steps.append(step); }
    CBbUndoStep TakeFirst() { return m_steps.takeFirst(); }
    CBbUndoStep TakeLast() { return m_steps.takeLast(); }
    void RemoveAll() { m_steps.clear(); }

private:
    QList<CBbUndoStep> m_steps;
};
