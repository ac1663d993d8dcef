// Undo and redo stacks of cell edits.
#include "forms/CellUndoRecord.h"

// Each stack holds cell states to return to: a change pushes its before-state, and a step
// exchanges the record it takes for the cell's present state on the other stack.
bool PushCellUndo(CCellUndoArray &undo, CCellUndoArray &redo, const CCellUndoRecord &before,
                  const CCellUndoRecord &after) {
    if (after == before)
        return false;
    if (undo.isEmpty() || undo.last() != before)
        undo.append(before);
    redo.clear();
    return true;
}

bool StepCellUndo(CCellUndoArray &from, CCellUndoArray &to, ICellUndoTarget &target) {
    if (from.isEmpty())
        return false;
    const CCellUndoRecord record = from.takeLast();
    if (!target.UndoCellExists(record))
        return false;
    const CCellUndoRecord present = target.UndoPresentState(record);
    // The record is used up although nothing is restored.
    if (present == record)
        return false;
    to.append(present);
    target.UndoRestore(record);
    return true;
}
