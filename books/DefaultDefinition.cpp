// The books' default columns and notes from tables; see the header.
#include "books/DefaultDefinition.h"

#include "forms/FormDefinition.h"

// Rows whose when is false are left out; the others keep the table's order and go behind the
// columns def already holds, which are not cleared.
void AppendDefaultColumns(CFormDefinition &def, std::span<const CBookDefaultColumn> columns) {
    for (const CBookDefaultColumn &c : columns) {
        if (!c.when)
            continue;
        CFormColumn column;
        column.Set(c.type, c.fact, c.less, c.more, QString::fromUtf16(c.descriptor));
        def.m_columns.append(column);
    }
}

// Notes have no condition, so the whole table is appended; a second call would add it again.
void AppendDefaultNotes(CFormDefinition &def, std::span<const CBookDefaultNote> notes) {
    for (const CBookDefaultNote &n : notes) {
        CFormHeadNote note;
        note.Set(n.tail, n.row, n.percent, n.use, 0, QString::fromUtf16(n.note), QString::fromUtf16(n.words));
        def.m_headNotes.append(note);
    }
}
