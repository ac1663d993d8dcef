// The account's name drawn in its code cell; see the header.
#include "books/widgets/AccountNameCell.h"

#include "forms/TqDoc.h"
#include "forms/widgets/ThirdView.h"

// Takes the name from cell m_nDisplayCols + hiddenName: with 4 displayed columns and hiddenName 1,
// cell 5. A row without that cell yields an empty text, which is still drawn and reported as true.
bool DrawNameInCodeCell(CThirdView &view, CTqDoc &doc, CGridDC &dc, int row, int col, const QString &region,
                        int codeKind, int nameKind, int hiddenName) {
    if (region != formregion::kText || doc.FindDisplayedColumn(nameKind) >= 0 ||
        col != doc.FindDisplayedColumn(codeKind))
        return false;
    const QString name = doc.m_rows.value(row).value(doc.m_nDisplayCols + hiddenName);
    view.DrawCellText(row, col, dc, name, doc.m_alignments.value(doc.m_dataIndexes.value(col, -1)),
                      formregion::kText, 0);
    return true;
}
