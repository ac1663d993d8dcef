// The default columns and head notes of the books' documents, written as tables: what a form
// holds before the operator stores a definition of his own.
#pragma once

#include <span>

class CFormDefinition;

// A default column; when: whether the form being built has it.
struct CBookDefaultColumn {
    const char16_t *descriptor;
    int type, fact, less, more;
    bool when = true;
};

// A default head (tail 0) or foot (tail 1) note on line row at percent of the width; use: shown.
struct CBookDefaultNote {
    const char16_t *note, *words;
    int tail, row, percent;
    int use = 1;
};

// The columns of the table the form has, appended to def's.
void AppendDefaultColumns(CFormDefinition &def, std::span<const CBookDefaultColumn> columns);
// The notes of the table, appended to def's.
void AppendDefaultNotes(CFormDefinition &def, std::span<const CBookDefaultNote> notes);
