// The stored special print settings of the printable forms that modules supply: per form F the
// paper row (Cs F, CsN 0, "纸张尺寸", "width length") and one row per field (Cs F, CsN the
// field's number, CsNa its name, CsVal the text item's stored form). Fields below 1000 are the
// module's, from 1000 on the user's.
//
// Form numbers share SysCsTab's code space with the framework's own codes; a form number that
// is one of them, or outside 1 to 9999, is refused: nothing is read or written for it.
#pragma once

#include "forms/ListPrint.h"

namespace platform {
class Database;
}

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
// The field list's row texts: number, name, "(x,y)", height, weight, 是/否, 有/无, face, width.
QStringList FieldRowTexts(const CPrintTextItem &item);

} // namespace specialprint
