// The stored special print settings of the printable forms that modules supply: per form F the
// paper row (Cs F, CsN 0, "纸张尺寸", "width length") and one row per field (Cs F, CsN the
// field's number, CsNa its name, CsVal the text item's stored form). Fields below 1000 are the
// module's, from 1000 on the user's.
//
// Form numbers share SysCsTab's code space with the framework's own codes; a form number that
// is one of them, or outside 1 to 9999, is refused: nothing is read or written for it.
#pragma once

#include "app/ShownRow.h"
#include "forms/ListPrint.h"

#include <QLine>
#include <QPoint>

namespace platform {
class Database;
}

// What names a print field to its user: its number and name.
CRowName RowName(const CPrintTextItem &item);

namespace specialprint {

// True when F can hold special print rows.
bool IsUsableFormNumber(int form);
// "打印项目编号 %d 与系统参数代码冲突，不能使用！"
QString RefusedFormText(int form);

// 1 found, 0 not found (or a refused form), -1 no database; the item is reset first.
int LoadPrintField(platform::Database *db, int form, int number, CPrintTextItem &item);
// Appends every field row (CsN ≥ 1) in number order; returns the count.
int LoadPrintFields(platform::Database *db, int form, QList<CPrintTextItem> &items);
// Inserts the item's row; false for a refused form.
bool SavePrintField(platform::Database *db, int form, const CPrintTextItem &item);
// Reads the paper row into width and length when it exists.
void LoadPaperSize(platform::Database *db, int form, int &width, int &length);
// Replaces the paper row (in one transaction); false for a refused form.
bool SavePaperSize(platform::Database *db, int form, int width, int length);
// Whether a field row (Cs form, CsN number) exists.
bool FieldExists(platform::Database *db, int form, int number);
// The number a new user field gets: one more than the form's largest, at least 1000.
int NextUserFieldNumber(platform::Database *db, int form);
// Deletes a field's row; false for a refused form.
bool DeletePrintField(platform::Database *db, int form, int number);
// The field list's delete: deletes the field only while it is stored as listed (every property the
// list shows), under the write lock; refused, nothing deleted and told once the lock is given back.
// "已删除：字域1001 金额" once deleted. False when refused or for a refused form.
bool DeleteListedPrintField(platform::Database *db, int form, const CPrintTextItem &listed);
// Stores the field dialog's item, under the write lock. Adding: the item's row, while
// CheckFieldNumber still lets it. Changing the field loaded.m_nField: only the properties that
// differ from loaded (the field as the dialog loaded it) are written onto the field's row as it is
// stored then (the number, the name, and the print properties), so that another copy's change of a
// property this dialog left alone stays; refused when the field is no longer stored under its
// number with the loaded name (deleted, renamed, or another field made under the number) or the
// new number is taken. An item equal to loaded writes nothing. The line that says what was stored, or
// that nothing was, is reported. False, nothing written, when refused (told once the lock is given
// back) or for a refused form.
bool StorePrintField(platform::Database *db, int form, bool adding, const CPrintTextItem &loaded,
                     const CPrintTextItem &item);

// The form list's entry of a form: "%-5d%s" of number and name.
QString FormEntryText(int form, const QString &name);
// The form of an entry: the number in its first four characters; -1 for no entry.
int FormOfEntry(const QString &text);

// The field dialog's checks before it stores the field: a user field added below 1000, and a
// new or changed number that is in use. The message, or an empty text when the field may be
// stored.
QString CheckFieldNumber(platform::Database *db, int form, bool adding, int openedNumber, int number);

// The coordinate grid page (打印坐标图), in tenths of a millimetre from the page's printable
// origin: a line every 50 from 50 to 2400 down and 50 to 2000 across, so that each square is
// 5 mm, and the numbers 200, 400 ... labelling every fourth line, down the left edge and
// along the top, each at the top-left corner of its text.
struct CoordinateGridPage {
    QList<QLine> lines;
    struct Label {
        QPoint topLeft;
        QString text;
    };
    QList<Label> labels;
};
CoordinateGridPage CoordinateGrid();

// The field list's row texts: number, name, "(x,y)", height, weight, 是/否, 有/无, face, width.
QStringList FieldRowTexts(const CPrintTextItem &item);

} // namespace specialprint
