// Regions of the selection and the names shown for them.
#include "reports/ReportRegions.h"

#include "app/ReportCells.h"
#include "platform/db/Database.h"
#include "reports/ReportWorkCells.h"
#include "reports/TqbbDoc.h"
#include "ui/CaculateChild.h"

#include <algorithm>

QList<CBbRect> BuildCellRegions(const CTqbbData &d) {
    QList<CBbRect> regions;
    if (d.nSelMode == 1) {
        regions.append({d.nCurCol, d.nCurRow, d.nCurCol, d.nCurRow});
    } else if (d.nSelMode == 2) {
        regions = d.arAreas;
        regions.append({qMin(d.nAnchorCol, d.nEndCol), qMin(d.nAnchorRow, d.nEndRow),
                        qMax(d.nAnchorCol, d.nEndCol), qMax(d.nAnchorRow, d.nEndRow)});
    } else {
        regions.append({0, 0, d.nColNum - 1, d.nRowNum - 1});
    }
    // A region outside the grid holds no cell to work on.
    QList<CBbRect> inside;
    for (CBbRect r : regions) {
        r.left = qMax(r.left, 0);
        r.top = qMax(r.top, 0);
        r.right = qMin(r.right, d.nColNum - 1);
        r.bottom = qMin(r.bottom, d.nRowNum - 1);
        if (r.left <= r.right && r.top <= r.bottom)
            inside.append(r);
    }
    return inside;
}

QString CellName(int col, int row) {
    return ColumnIndexToLetters(col) + QString::number(row + 1);
}

QString CellRegionText(const QList<CBbRect> &regions, int rows, int cols) {
    if (regions.size() > 1)
        return QStringLiteral("多区域：共 %1 个区域").arg(regions.size());
    if (regions.isEmpty())
        return QString();
    const CBbRect &r = regions.first();
    if (r.left == r.right && r.top == r.bottom)
        return QStringLiteral("单元格：") + CellName(r.left, r.top);
    const bool whole = r.left == 0 && r.top == 0 && r.right == cols - 1 && r.bottom == rows - 1;
    return (whole ? QStringLiteral("全部") : QStringLiteral("单区域")) + QStringLiteral("：") +
           CellName(r.left, r.top) + QStringLiteral(" 至 ") + CellName(r.right, r.bottom);
}

int ValuesLayer(const CTqbbDoc &doc) {
    return doc.m_bSubTable ? CTqbbDoc::EditSubTable : CTqbbDoc::EditMain;
}

QString CalcReportReference(const CTqbbDoc &doc) {
    if (doc.m_nStorage == CTqbbDoc::StorageDatabase) {
        const QString file = doc.m_pYearDb ? doc.m_pYearDb->GetName() : QString();
        return file + QLatin1Char('\\') + QString::number(doc.m_nReportNo) + QLatin1Char('\\') +
               doc.m_strSubNo;
    }
    return doc.m_bSubTable ? doc.m_strSubTablePath : doc.m_strReportPath;
}

QString CaptionReportReference(const CTqbbDoc &doc, int maxChars) {
    const QString full = CalcReportReference(doc);
    if (full.size() <= maxChars)
        return full;
    // The name is the last part of the file's path and what follows it (the report's number
    // and sub-table of a year file).
    const QString file =
        doc.m_nStorage == CTqbbDoc::StorageDatabase && doc.m_pYearDb ? doc.m_pYearDb->GetName() : full;
    const qsizetype cut = std::max(file.lastIndexOf(QLatin1Char('/')), file.lastIndexOf(QLatin1Char('\\')));
    if (cut <= 0)
        return full;
    const QString head = full.left(cut);
    const QString name = full.mid(cut);
    const qsizetype room = maxChars - name.size() - 1;
    if (room <= 0)
        return QStringLiteral("…") + name;
    const qsizetype front = std::min<qsizetype>(head.size(), (room + 1) / 2);
    return head.left(front) + QStringLiteral("…") + head.right(room - front) + name;
}

bool EnterRegion(const QList<CBbRect> &regions, int region, int &col, int &row) {
    if (region < 0 || region >= regions.size())
        return false;
    col = regions.at(region).left;
    row = regions.at(region).top;
    return true;
}

bool StepInRegion(const CBbRect &r, int &col, int &row) {
    if (++col > r.right) {
        col = r.left;
        ++row;
    }
    return row <= r.bottom;
}

std::shared_ptr<CReportWorkCells> StartReportEvaluator(CTqbbDoc &doc, CCaculateChild &eval,
                                                       bool labelFilter) {
    const CTqbbData &d = doc.m_data;
    QStringList values;
    doc.GetLayerTexts(values, ValuesLayer(doc));
    auto table = std::make_shared<CReportWorkCells>(CalcReportReference(doc), d.nRowNum, d.nColNum, values);
    eval.m_mainTable = table;
    eval.m_vars = d.varSet;
    eval.m_bStripComments = true;
    eval.m_bLabelFilter = labelFilter;
    eval.m_nWantedLabel = 0;
    eval.Prepare();
    return table;
}
