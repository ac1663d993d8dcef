// The code cell of a books table drawn with the account's name while the form shows no name
// column: the cell keeps the code, which walking down, the account book and posting read, and
// the row carries the name as a hidden text.
#pragma once

#include <QString>

class CGridDC;
class CTqDoc;
class CThirdView;

// Draws row's name (hidden text hiddenName, counted after the displayed columns) in col when col
// is the code column (codeKind) of the text region and no column of nameKind is displayed; false
// when the cell is not such a cell and is drawn as usual.
bool DrawNameInCodeCell(CThirdView &view, CTqDoc &doc, CGridDC &dc, int row, int col, const QString &region,
                        int codeKind, int nameKind, int hiddenName);
