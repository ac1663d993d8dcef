// A report in the tables of the year data file: bbInfo (name, passwords, size), bbInfo1 (page),
// bbInfo2 (page breaks), bbInfo3 (row heights and column widths), bbInfo4 (formats that differ
// from their defaults, and the report-wide long text in pieces), bbInfo5 (the three layers of
// each cell), bbInfo6 (sub-table values), bbInfo7 (the catalogue), and the report's variables
// in TQVAR under module 3.
//
// Every value is bound. Stored files keep a single quote of a cell text in bbInfo5 as the
// character 15, so it is written and read that way; bbInfo6 keeps its values as they are.
//
// A report window's save replaces the rows of a cell's layer, of a sub-table value and the
// variables only where the window changed them, and only while each is still stored as the window
// loaded it, looked at under the save's write lock: another window or copy may have stored other
// cells of the same report since (even while this save waited for the lock), and those stay as they
// are stored (the window takes them once its save went through).
#include "reports/TqbbData.h"

#include "app/CheckedWrite.h"
#include "app/GeneralTools.h"
#include "app/LoadedRows.h"
#include "app/ShownRow.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/MessageService.h"
#include "platform/settings/Paths.h"
#include "platform/text/GbkText.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <optional>

using platform::Database;
using platform::dbFailOnError;
using platform::Recordset;

namespace {

constexpr int kReportTablesReportModule = 3;
const QChar kStoredQuote = QChar(15);
const QChar kQuote = QLatin1Char('\'');
// A piece of the long text ends with these two characters, so that reading right-trimmed texts
// keeps the piece's own trailing blanks.
const QString kPieceEnd = QStringLiteral(" ") + QChar(15);
constexpr int kPieceBytes = 27;

void ReportTablesRun(Database &db, const QString &sql, const QVariantList &values) {
    db.Execute(sql, values, dbFailOnError);
}

// Reads up to n decimal integers separated by blanks from the start of text, as "%d%d..."
// would: stops at the first that does not scan and leaves the rest of out alone. Returns how
// many were read. Values beyond 32 bits are held at the limits.
int ScanInts(const QString &text, qint32 *out, int n) {
    int pos = 0;
    const int size = int(text.size());
    int read = 0;
    for (; read < n; ++read) {
        while (pos < size && text.at(pos).isSpace())
            ++pos;
        int start = pos;
        bool negative = false;
        if (pos < size && (text.at(pos) == QLatin1Char('-') || text.at(pos) == QLatin1Char('+'))) {
            negative = text.at(pos) == QLatin1Char('-');
            ++pos;
        }
        qint64 value = 0;
        const int digits = pos;
        while (pos < size && text.at(pos) >= QLatin1Char('0') && text.at(pos) <= QLatin1Char('9')) {
            if (value <= std::numeric_limits<qint32>::max())
                value = value * 10 + (text.at(pos).unicode() - '0');
            ++pos;
        }
        if (pos == digits) {
            pos = start;
            break;
        }
        value = negative ? -value : value;
        out[read] = qint32(std::clamp<qint64>(value, std::numeric_limits<qint32>::min(),
                                              std::numeric_limits<qint32>::max()));
    }
    return read;
}

QString PairText(const CBbPair &p) {
    return QString::number(p.first) + QLatin1Char(' ') + QString::number(p.second);
}

QString RectText(const CBbRect &r) {
    return QStringList{QString::number(r.left), QString::number(r.top), QString::number(r.right),
                       QString::number(r.bottom)}
        .join(QLatin1Char(' '));
}

// The first three layers of a cell text (fewer separators give empty later layers).
QStringList MainLayers(const QString &text) {
    QStringList layers = text.split(CTqbbData::kLayerSeparator);
    while (layers.size() < 3)
        layers << QString();
    return layers.mid(0, 3);
}

// What a cell holds for its sub-table: the whole text with valuesOnly, else what follows its
// third separator (empty when it has fewer).
QString SubValueOf(const QString &text, bool valuesOnly) {
    if (valuesOnly)
        return text;
    int pos = -1;
    for (int i = 0; i < 3; ++i) {
        pos = text.indexOf(CTqbbData::kLayerSeparator, pos + 1);
        if (pos < 0)
            return QString();
    }
    return text.mid(pos + 1);
}

QString SubNumberStored(const QString &subNo) {
    QString s = subNo;
    s.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return s;
}

// Cuts the long text into pieces of whole characters of 27 or 28 GBK bytes (the last fewer).
QStringList LongTextPieces(const QString &text) {
    QStringList pieces;
    QString piece;
    int bytes = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate pair stays together in one piece.
        if (c.isHighSurrogate() && i + 1 < text.size()) {
            piece += c;
            piece += text.at(++i);
            bytes += platform::GbkLength(text.mid(i - 1, 2));
        } else {
            piece += c;
            bytes += platform::GbkCharLength(c);
        }
        if (bytes >= kPieceBytes) {
            pieces << piece;
            piece.clear();
            bytes = 0;
        }
    }
    if (!piece.isEmpty())
        pieces << piece;
    return pieces;
}

// The stored rows of a cell a save replaces: row 0 to 2 its layers in bbInfo5, row 3 its sub-table
// value in bbInfo6.
QString StoredCellRow(const QString &text, int row) {
    return row < 3 ? MainLayers(text).at(row) : SubValueOf(text, false);
}

// Whether every row data changed against was is still stored as was, now that now is stored: the
// report, its name (another name: the report was renamed, or another was put in its place) and
// grid, each layer of a cell (and with subTable each sub-table value) the data changed, and the
// variables when it changed them. Rows only others changed do not count.
bool OnlyOthersChangedWhatIsStored(const CTqbbData &data, const CStoredReportCells &was,
                                   const CStoredReportCells &now, bool subTable) {
    if (now.bStored != was.bStored || now.sName != was.sName || now.nRowNum != was.nRowNum ||
        now.nColNum != was.nColNum || now.arCellText.size() != was.arCellText.size())
        return false;
    const int rows = subTable ? 4 : 3;
    for (qsizetype i = 0; i < was.arCellText.size(); ++i) {
        const QString &loaded = was.arCellText.at(i);
        const QString &stored = now.arCellText.at(i);
        if (loaded == stored)
            continue;
        const QString mine = data.arCellText.value(i);
        for (int row = 0; row < rows; ++row) {
            const QString loadedRow = StoredCellRow(loaded, row);
            if (StoredCellRow(mine, row) != loadedRow && StoredCellRow(stored, row) != loadedRow)
                return false;
        }
    }
    return data.varSet.IsEqual(was.varSet) || was.varSet.IsEqual(now.varSet);
}

// Whether now holds the report was held, renamed and nothing else: the same grid, every cell's
// layers and sub-table values and the variables as loaded, under another name. A report deleted and
// made anew under the number differs in what it holds, and one changed in place beside the rename
// too: neither is this.
bool OnlyRenamed(const CStoredReportCells &was, const CStoredReportCells &now) {
    return was.bStored && now.bStored && now.sName != was.sName && now.nRowNum == was.nRowNum &&
           now.nColNum == was.nColNum && now.arCellText == was.arCellText && now.varSet.IsEqual(was.varSet);
}

// Replaces the rows of each cell layer, and with a sub-table number (as stored) each sub-table
// value, where data differs from was: its rows are deleted and the non-empty text inserted.
void WriteChangedCellRows(const CTqbbData &data, const CStoredReportCells &was, int nNo,
                          const QString &number, Database &db) {
    const int rows = number.isEmpty() ? 3 : 4;
    for (qint32 i = 0; i < data.nRowNum; ++i) {
        for (qint32 j = 0; j < data.nColNum; ++j) {
            const qint64 cell = qint64(i) * data.nColNum + j;
            const QString mine = data.arCellText.value(cell);
            const QString loaded = was.arCellText.value(cell);
            if (mine == loaded)
                continue;
            for (int row = 0; row < rows; ++row) {
                QString text = StoredCellRow(mine, row);
                if (text == StoredCellRow(loaded, row))
                    continue;
                if (row < 3) {
                    const QString layer = QString::number(row);
                    ReportTablesRun(
                        db, QStringLiteral("Delete From bbInfo5 Where nNo=? And sFlg=? And nx=? And ny=?"),
                        {nNo, layer, j + 1, i + 1});
                    if (!text.isEmpty())
                        ReportTablesRun(
                            db,
                            QStringLiteral("Insert Into bbInfo5(nNo,sFlg,nx,ny,sValue) Values(?,?,?,?,?)"),
                            {nNo, layer, j + 1, i + 1, text.replace(kQuote, kStoredQuote)});
                } else {
                    ReportTablesRun(
                        db, QStringLiteral("Delete From bbInfo6 Where nNo=? And sSubNo=? And nx=? And ny=?"),
                        {nNo, number, j + 1, i + 1});
                    if (!text.isEmpty())
                        ReportTablesRun(
                            db,
                            QStringLiteral("Insert Into bbInfo6(nNo,sSubNo,nx,ny,sValue) Values(?,?,?,?,?)"),
                            {nNo, number, j + 1, i + 1, text});
                }
            }
        }
    }
}

QString TooLong(const QString &what, int limit, int bytes) {
    return QStringLiteral("%1超过%2个字节（现有%3个字节），报表未存盘！")
        .arg(what, QString::number(limit), QString::number(bytes));
}

} // namespace

// --- bbInfo ---

bool CTqbbData::ReadInfo(int nNo, Database &db) {
    Recordset rs(&db);
    rs.Open(
        QStringLiteral("Select rtrim(sNa),rtrim(sCopyRight),rtrim(sWritePsd),rtrim(sReadPsd),nRowNum,nColNum "
                       "From bbInfo Where nNo=?"),
        {nNo});
    if (rs.IsEOF())
        return false;
    // Every reader sizes its arrays from these counts: a damaged row is refused before anything
    // is allocated for it.
    const qint32 rows = rs.GetLong(4);
    const qint32 columns = rs.GetLong(5);
    if (rows < 0 || rows > kMaxRows || columns < 0 || columns > kMaxColumns) {
        platform::ReportError(
            QStringLiteral("报表“%1”的行数或栏数已损坏，不能打开！").arg(rs.GetText(0).trimmed()));
        return false;
    }
    sNa = rs.GetText(0);
    sCopyRight = rs.GetText(1);
    sWritePsd = rs.GetText(2);
    sReadPsd = rs.GetText(3);
    nRowNum = rows;
    nColNum = columns;
    sTitle = sNa;
    return true;
}

void CTqbbData::WriteInfo(int nNo, Database &db) const {
    ReportTablesRun(db, QStringLiteral("Delete From bbInfo Where nNo=?"), {nNo});
    ReportTablesRun(
        db,
        QStringLiteral("Insert Into bbInfo(nNo,sNa,sCopyRight,sWritePsd,sReadPsd,nRowNum,nColNum) "
                       "Values(?,?,?,?,?,?,?)"),
        {nNo, sNa, sCopyRight, sWritePsd, sReadPsd, nRowNum, nColNum});
    WriteCatalog(nNo, QString(), db);
}

bool CTqbbData::IsInfoEqual(const CTqbbData &o) const {
    return sNa == o.sNa && srptNo == o.srptNo && sCopyRight == o.sCopyRight && sWritePsd == o.sWritePsd &&
           sReadPsd == o.sReadPsd && nRowNum == o.nRowNum && nColNum == o.nColNum;
}

// --- bbInfo1 ---

bool CTqbbData::ReadPage(int nNo, Database &db) {
    Recordset rs(&db);
    rs.Open(QStringLiteral(
                "Select rtrim(rectBound),rtrim(rectStatic),rtrim(sizePaper),bIsRowFirst,nScrFact,nLpFact "
                "From bbInfo1 Where nNo=?"),
            {nNo});
    if (rs.IsEOF())
        return false;
    bIsRowFirst = rs.GetLong(3);
    nScrFact = rs.GetLong(4);
    nLpFact = rs.GetLong(5);
    qint32 bound[4] = {rectBound.left, rectBound.top, rectBound.right, rectBound.bottom};
    ScanInts(rs.GetText(0), bound, 4);
    rectBound = CBbRect{bound[0], bound[1], bound[2], bound[3]};
    qint32 fixed[4] = {rectStatic.left, rectStatic.top, rectStatic.right, rectStatic.bottom};
    ScanInts(rs.GetText(1), fixed, 4);
    rectStatic = CBbRect{fixed[0], fixed[1], fixed[2], fixed[3]};
    qint32 paper[2] = {sizePaper.cx, sizePaper.cy};
    ScanInts(rs.GetText(2), paper, 2);
    sizePaper = CBbSize{paper[0], paper[1]};
    nCurCol = nCurRow = nFirstChar = nCaret = nSelMode = 0;
    nAnchorCol = nAnchorRow = nEndCol = nEndRow = nTextSelStart = nTextSelEnd = 0;
    // The table holds the portrait order; landscape keeps the pair the other way round.
    if (bIsRowFirst & 2)
        std::swap(sizePaper.cx, sizePaper.cy);
    return true;
}

void CTqbbData::WritePage(int nNo, Database &db) const {
    CBbSize paper = sizePaper;
    if (bIsRowFirst & 2)
        std::swap(paper.cx, paper.cy);
    ReportTablesRun(db, QStringLiteral("Delete From bbInfo1 Where nNo=?"), {nNo});
    ReportTablesRun(
        db,
        QStringLiteral("Insert Into bbInfo1(nNo,bIsRowFirst,nScrFact,nLpFact,rectBound,rectStatic,sizePaper) "
                       "Values(?,?,?,?,?,?,?)"),
        {nNo, bIsRowFirst, nScrFact, nLpFact, RectText(rectBound), RectText(rectStatic),
         QString::number(paper.cx) + QLatin1Char(' ') + QString::number(paper.cy)});
}

bool CTqbbData::IsPageEqual(const CTqbbData &o) const {
    return bIsRowFirst == o.bIsRowFirst && nScrFact == o.nScrFact && nLpFact == o.nLpFact &&
           rectBound == o.rectBound && rectStatic == o.rectStatic && sizePaper == o.sizePaper;
}

// --- bbInfo2 ---

int CTqbbData::ReadBreaks(int nNo, Database &db) {
    arColBreak.clear();
    arRowBreak.clear();
    arAreas.clear();
    int rows = 0;
    Recordset rs(&db);
    for (rs.Open(QStringLiteral("Select rtrim(sFlg),rtrim(sValue) From bbInfo2 Where nNo=?"), {nNo});
         !rs.IsEOF(); rs.MoveNext(), ++rows) {
        qint32 value = 0;
        ScanInts(rs.GetText(1), &value, 1);
        if (rs.GetText(0) == QLatin1String("0"))
            arColBreak << value;
        else
            arRowBreak << value;
    }
    return rows;
}

void CTqbbData::WriteBreaks(int nNo, Database &db) const {
    ReportTablesRun(db, QStringLiteral("Delete From bbInfo2 Where nNo=?"), {nNo});
    const QString insert = QStringLiteral("Insert Into bbInfo2(nNo,sFlg,sValue) Values(?,?,?)");
    for (qint32 b : arColBreak)
        ReportTablesRun(db, insert, {nNo, QStringLiteral("0"), QString::number(b)});
    for (qint32 b : arRowBreak)
        ReportTablesRun(db, insert, {nNo, QStringLiteral("1"), QString::number(b)});
}

bool CTqbbData::IsBreaksEqual(const CTqbbData &o) const {
    return arColBreak == o.arColBreak && arRowBreak == o.arRowBreak;
}

// --- bbInfo3 ---

int CTqbbData::ReadSizes(int nNo, Database &db) {
    arRowHeight.resize(qMax<qint32>(nRowNum, 0), 0);
    arColWidth.resize(qMax<qint32>(nColNum, 0), 0);
    int rows = 0;
    Recordset rs(&db);
    for (rs.Open(QStringLiteral("Select rtrim(sFlg),nxy,nValue From bbInfo3 Where nNo=?"), {nNo});
         !rs.IsEOF(); rs.MoveNext(), ++rows) {
        const qint32 nxy = rs.GetLong(1);
        if (nxy <= 0)
            continue;
        if (rs.GetText(0) == QLatin1String("1")) {
            if (nxy <= nRowNum && nxy <= arRowHeight.size())
                arRowHeight[nxy - 1] = rs.GetLong(2);
        } else if (nxy <= nColNum && nxy <= arColWidth.size()) {
            arColWidth[nxy - 1] = rs.GetLong(2);
        }
    }
    return rows;
}

void CTqbbData::WriteSizes(int nNo, Database &db) const {
    ReportTablesRun(db, QStringLiteral("Delete From bbInfo3 Where nNo=?"), {nNo});
    const QString insert = QStringLiteral("Insert Into bbInfo3(nNo,sFlg,nxy,nValue) Values(?,?,?,?)");
    for (qint32 i = 0; i < nRowNum; ++i)
        ReportTablesRun(db, insert, {nNo, QStringLiteral("1"), i + 1, arRowHeight.value(i)});
    for (qint32 j = 0; j < nColNum; ++j)
        ReportTablesRun(db, insert, {nNo, QStringLiteral("0"), j + 1, arColWidth.value(j)});
}

bool CTqbbData::IsSizesEqual(const CTqbbData &o) const {
    return arRowHeight == o.arRowHeight && arColWidth == o.arColWidth;
}

// --- bbInfo4 ---

int CTqbbData::ReadFormats(int nNo, Database &db) {
    sLongText.clear();
    // A grid too large to hold reads no formats rather than indexing arrays of other sizes.
    if (!ResetFormats())
        return 0;
    int rows = 0;
    Recordset rs(&db);
    for (rs.Open(
             QStringLiteral("Select rtrim(sFlg),rtrim(sValue),nx,ny From bbInfo4 Where nNo=? Order By nx,ny"),
             {nNo});
         !rs.IsEOF(); rs.MoveNext(), ++rows) {
        const QString flag = rs.GetText(0);
        QString value = rs.GetText(1);
        if (flag == QLatin1String("7")) {
            sLongText += value.remove(kPieceEnd);
            continue;
        }
        const qint64 nx = rs.GetLong(2);
        const qint64 ny = rs.GetLong(3);
        const qint64 cell = (ny - 1) * nColNum + nx - 1;
        const qint64 node = (ny - 1) * (qint64(nColNum) + 1) + nx - 1;
        if (cell < 0 || node < 0 || flag.size() != 1)
            continue;
        const char kind = char(flag.at(0).unicode());
        if (kind == '0' || kind == '1') {
            QList<CBbPair> &nodes = kind == '0' ? arLineStyle : arLineColor;
            if (node < nodes.size()) {
                qint32 pair[2] = {nodes[node].first, nodes[node].second};
                ScanInts(value, pair, 2);
                nodes[node] = CBbPair{pair[0], pair[1]};
            }
            continue;
        }
        if (kind < '2' || kind > '6' || cell >= arCellText.size())
            continue;
        if (kind == '2') {
            ScanInts(value, &arBackColor[cell], 1);
            continue;
        }
        QList<CBbPair> &cells = kind == '3'   ? arAlign
                                : kind == '4' ? arSpanStart
                                : kind == '5' ? arSpanEnd
                                              : arNumFormat;
        qint32 pair[2] = {cells[cell].first, cells[cell].second};
        ScanInts(value, pair, 2);
        cells[cell] = CBbPair{pair[0], pair[1]};
    }
    return rows;
}

void CTqbbData::WriteFormats(int nNo, Database &db) const {
    ReportTablesRun(db, QStringLiteral("Delete From bbInfo4 Where nNo=?"), {nNo});
    const QString insert = QStringLiteral("Insert Into bbInfo4(nNo,sFlg,nx,ny,sValue) Values(?,?,?,?,?)");
    const auto put = [&](const char *flag, int nx, int ny, const QString &value) {
        ReportTablesRun(db, insert, {nNo, QString::fromLatin1(flag), nx, ny, value});
    };
    for (qint32 i = 0; i <= nRowNum; ++i) {
        for (qint32 j = 1; j <= nColNum + 1; ++j) {
            const qint64 node = qint64(i) * (qint64(nColNum) + 1) + j - 1;
            if (node < arLineStyle.size() && arLineStyle.at(node) != kDefaultLineStyle)
                put("0", j, i + 1, PairText(arLineStyle.at(node)));
            if (node < arLineColor.size() && arLineColor.at(node) != kDefaultLineColor)
                put("1", j, i + 1, PairText(arLineColor.at(node)));
            if (i >= nRowNum || j > nColNum)
                continue;
            const qint64 cell = qint64(i) * nColNum + j - 1;
            if (cell < arBackColor.size() && arBackColor.at(cell) != kDefaultBackColor)
                put("2", j, i + 1, QString::number(arBackColor.at(cell)));
            if (cell < arAlign.size() && arAlign.at(cell) != CBbPair())
                put("3", j, i + 1, PairText(arAlign.at(cell)));
            if (cell < arSpanStart.size() && arSpanStart.at(cell) != CBbPair())
                put("4", j, i + 1, PairText(arSpanStart.at(cell)));
            if (cell < arSpanEnd.size() && arSpanEnd.at(cell) != CBbPair())
                put("5", j, i + 1, PairText(arSpanEnd.at(cell)));
            if (cell < arNumFormat.size() && arNumFormat.at(cell) != kDefaultNumFormat)
                put("6", j, i + 1, PairText(arNumFormat.at(cell)));
        }
    }
    const QStringList pieces = LongTextPieces(sLongText);
    for (int k = 0; k < pieces.size(); ++k)
        put("7", 0, k, pieces.at(k) + kPieceEnd);
}

bool CTqbbData::IsFormatsEqual(const CTqbbData &o) const {
    return nRowNum == o.nRowNum && nColNum == o.nColNum && arLineStyle == o.arLineStyle &&
           arLineColor == o.arLineColor && arBackColor == o.arBackColor && arAlign == o.arAlign &&
           arSpanStart == o.arSpanStart && arSpanEnd == o.arSpanEnd && arNumFormat == o.arNumFormat &&
           sLongText == o.sLongText;
}

// --- bbInfo5 ---

void CTqbbData::ReadTexts(int nNo, Database &db) {
    const qint64 cells = qMax<qint64>(CellCountFor(qMax(nRowNum, 0), qMax(nColNum, 0)), 0);
    arCellText.resize(cells);
    for (int layer = 0; layer < 3; ++layer) {
        for (QString &text : arCellText) {
            if (layer == 0)
                text.clear();
            else
                text += kLayerSeparator;
        }
        Recordset rs(&db);
        for (rs.Open(QStringLiteral("Select rtrim(sValue),nx,ny From bbInfo5 Where nNo=? And sFlg=?"),
                     {nNo, QString::number(layer)});
             !rs.IsEOF(); rs.MoveNext()) {
            const qint64 cell = (qint64(rs.GetLong(2)) - 1) * nColNum + rs.GetLong(1) - 1;
            if (cell >= 0 && cell < arCellText.size())
                arCellText[cell] += rs.GetText(0).replace(kStoredQuote, kQuote);
        }
    }
}

void CTqbbData::WriteTexts(int nNo, Database &db) const {
    ReportTablesRun(db, QStringLiteral("Delete From bbInfo5 Where nNo=?"), {nNo});
    const QString insert = QStringLiteral("Insert Into bbInfo5(nNo,sFlg,nx,ny,sValue) Values(?,?,?,?,?)");
    for (qint32 i = 0; i < nRowNum; ++i) {
        for (qint32 j = 0; j < nColNum; ++j) {
            const QStringList layers = MainLayers(arCellText.value(qint64(i) * nColNum + j));
            for (int layer = 0; layer < 3; ++layer) {
                QString text = layers.at(layer);
                if (text.isEmpty())
                    continue;
                ReportTablesRun(
                    db, insert,
                    {nNo, QString::number(layer), j + 1, i + 1, text.replace(kQuote, kStoredQuote)});
            }
        }
    }
}

bool CTqbbData::IsTextsEqual(const CTqbbData &o) const {
    return nRowNum == o.nRowNum && nColNum == o.nColNum && arCellText == o.arCellText;
}

// --- bbInfo6 and bbInfo7 ---

void CTqbbData::ReadSubValues(int nNo, const QString &subNo, bool valuesOnly, Database &db) {
    const qint64 cells = qMax<qint64>(CellCountFor(qMax(nRowNum, 0), qMax(nColNum, 0)), 0);
    arCellText.resize(cells);
    for (QString &text : arCellText) {
        if (valuesOnly)
            text.clear();
        else
            text += kLayerSeparator;
    }
    Recordset rs(&db);
    for (rs.Open(QStringLiteral("Select rtrim(sValue),nx,ny From bbInfo6 Where nNo=? And sSubNo=?"),
                 {nNo, subNo});
         !rs.IsEOF(); rs.MoveNext()) {
        const qint64 cell = (qint64(rs.GetLong(2)) - 1) * nColNum + rs.GetLong(1) - 1;
        if (cell >= 0 && cell < arCellText.size())
            arCellText[cell] += rs.GetText(0);
    }
    ReadCatalog(nNo, subNo, db);
}

void CTqbbData::WriteSubValues(int nNo, const QString &subNo, bool valuesOnly, Database &db) const {
    const QString number = SubNumberStored(subNo);
    ReportTablesRun(db, QStringLiteral("Delete From bbInfo6 Where nNo=? And sSubNo=?"), {nNo, number});
    const QString insert = QStringLiteral("Insert Into bbInfo6(nNo,sSubNo,nx,ny,sValue) Values(?,?,?,?,?)");
    for (qint32 i = 0; i < nRowNum; ++i) {
        for (qint32 j = 0; j < nColNum; ++j) {
            const QString value = SubValueOf(arCellText.value(qint64(i) * nColNum + j), valuesOnly);
            if (!value.isEmpty())
                ReportTablesRun(db, insert, {nNo, number, j + 1, i + 1, value});
        }
    }
    WriteCatalog(nNo, number, db);
}

void CTqbbData::ReadCatalog(int nNo, const QString &subNo, Database &db) {
    Recordset rs(&db);
    rs.Open(QStringLiteral("Select rtrim(sNa),rtrim(srptNo) From bbInfo7 Where nNo=? And sSubNo=?"),
            {nNo, subNo});
    if (rs.IsEOF())
        return;
    sTitle = subNo.isEmpty() ? sNa : rs.GetText(0);
    srptNo = rs.GetText(1);
}

void CTqbbData::WriteCatalog(int nNo, const QString &subNo, Database &db) const {
    const QString number = SubNumberStored(subNo);
    ReportTablesRun(db, QStringLiteral("Delete From bbInfo7 Where nNo=? And sSubNo=?"), {nNo, number});
    ReportTablesRun(db, QStringLiteral("Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(?,?,?,?)"),
                    {nNo, number, number.isEmpty() ? sNa : sTitle, srptNo});
}

bool CTqbbData::IsVariablesEqual(const CTqbbData &o) const {
    return varSet.IsEqual(o.varSet);
}

// --- The whole report ---

bool CTqbbData::LoadFromDatabase(int nNo, const QString &subNo, bool valuesOnly, Database &db) {
    if (!ReadInfo(nNo, db))
        return false;
    if (!valuesOnly) {
        ReadPage(nNo, db);
        ReadBreaks(nNo, db);
        ReadSizes(nNo, db);
        ReadFormats(nNo, db);
        ReadTexts(nNo, db);
    }
    if (!subNo.isEmpty())
        ReadSubValues(nNo, subNo, valuesOnly, db);
    else
        ReadCatalog(nNo, subNo, db); // the report's upload number
    varSet.m_nSoft = kReportTablesReportModule;
    varSet.m_nNo = nNo;
    varSet.m_nFlag = 0;
    if (!valuesOnly) {
        varSet.m_vars.RemoveAll();
        varSet.Load(&db);
    }
    return true;
}

QString CTqbbData::CheckColumnLengths(const QString &subNo, bool withSubValues) const {
    struct Field {
        const char *what;
        const QString &text;
        int limit;
    };
    const QString number = SubNumberStored(subNo);
    const Field fields[] = {{"报表名称", sNa, 60},
                            {"报表标志", sCopyRight, 10},
                            {"修改密码", sWritePsd, 20},
                            {"打开密码", sReadPsd, 20},
                            {"上报表号", srptNo, 20},
                            {"子表号", number, 15},
                            {"子表名称", number.isEmpty() ? sNa : sTitle, 60}};
    for (const Field &f : fields) {
        const int bytes = platform::GbkLength(f.text);
        if (bytes > f.limit)
            return TooLong(QString::fromUtf8(f.what), f.limit, bytes);
    }
    static const char *const layerNames[] = {"内容", "取数公式", "审核公式"};
    for (qint32 i = 0; i < nRowNum; ++i) {
        for (qint32 j = 0; j < nColNum; ++j) {
            const QString text = arCellText.value(qint64(i) * nColNum + j);
            const QStringList layers = MainLayers(text);
            QList<std::pair<QString, QString>> parts;
            for (int layer = 0; layer < 3; ++layer)
                parts.append({QString::fromUtf8(layerNames[layer]), layers.at(layer)});
            if (withSubValues)
                parts.append({QStringLiteral("子表数据"), SubValueOf(text, false)});
            for (const auto &[name, part] : parts) {
                const int bytes = platform::GbkLength(part);
                if (bytes > 250)
                    return TooLong(QStringLiteral("第%1行第%2栏的%3")
                                       .arg(QString::number(i + 1), QString::number(j + 1), name),
                                   250, bytes);
            }
        }
    }
    return QString();
}

bool CTqbbData::SaveToDatabase(int nNo, const QString &subNo, bool valuesOnly, Database &db) {
    const QString refusal = CheckColumnLengths(subNo, !subNo.isEmpty() && !valuesOnly);
    if (!refusal.isEmpty()) {
        platform::Warn(refusal);
        return false;
    }
    platform::ScopedTransaction transaction(&db);
    WriteInfo(nNo, db);
    WritePage(nNo, db);
    WriteBreaks(nNo, db);
    WriteSizes(nNo, db);
    WriteFormats(nNo, db);
    WriteTexts(nNo, db);
    if (!subNo.isEmpty())
        WriteSubValues(nNo, subNo, valuesOnly, db);
    CVarSet variables = varSet;
    variables.m_nSoft = kReportTablesReportModule;
    variables.m_nNo = nNo;
    variables.m_nFlag = 0;
    variables.Save(&db);
    transaction.Commit();
    varSet.m_nSoft = kReportTablesReportModule;
    varSet.m_nNo = nNo;
    varSet.m_nFlag = 0;
    return true;
}

CStoredReportCells CTqbbData::ReadStoredCells(int nNo, const QString &subNo, Database &db) {
    CStoredReportCells rows;
    {
        Recordset rs(&db);
        rs.Open(QStringLiteral("Select nRowNum,nColNum,rtrim(sNa) From bbInfo Where nNo=?"), {nNo});
        if (rs.IsEOF())
            return rows;
        rows.bStored = true;
        rows.nRowNum = rs.GetLong(0);
        rows.nColNum = rs.GetLong(1);
        rows.sName = rs.GetText(2);
    }
    if (rows.nRowNum >= 0 && rows.nRowNum <= kMaxRows && rows.nColNum >= 0 && rows.nColNum <= kMaxColumns) {
        CTqbbData cells;
        cells.nRowNum = rows.nRowNum;
        cells.nColNum = rows.nColNum;
        cells.ReadTexts(nNo, db);
        if (!subNo.isEmpty())
            cells.ReadSubValues(nNo, SubNumberStored(subNo), false, db);
        rows.arCellText = cells.arCellText;
    }
    rows.varSet.m_nSoft = kReportTablesReportModule;
    rows.varSet.m_nNo = nNo;
    rows.varSet.Load(&db);
    return rows;
}

QString CTqbbData::ChangedElsewhereText(int nNo, const QString &subNo) const {
    QString name = QLatin1Char('(') + QString::number(nNo) + QLatin1Char(')') + sNa;
    if (!subNo.isEmpty())
        name += QLatin1Char('\\') + SubNumberStored(subNo);
    return ChangedByOthers(QStringLiteral("报表") + name,
                           QStringLiteral("未存盘！请关闭后重新打开该报表，再录入修改。"));
}

namespace {
constexpr platform::RowKind kReportRows{u"报表"};
} // namespace

const platform::RowKind &ReportRows() {
    return kReportRows;
}

bool CTqbbData::SaveChangedToDatabase(CLoadedRows<CStoredReportCells> &loaded, const CTqbbData &old,
                                      bool compare, int nNo, const QString &subNo, Database &db,
                                      QString *reason) {
    const QString tooLong = CheckColumnLengths(subNo, !subNo.isEmpty());
    if (!tooLong.isEmpty()) {
        if (reason)
            *reason = tooLong;
        else
            platform::Warn(tooLong);
        return false;
    }
    const bool subTable = !subNo.isEmpty();
    const QString number = SubNumberStored(subNo);
    const QString refusal = ChangedElsewhereText(nNo, subNo);
    const CLoadedRows<CStoredReportCells> kept = loaded;
    const CStoredReportCells &was = kept.Get();
    // Cell by cell only on the grid the window loaded; a save of another grid replaces every cell.
    const bool cellwise = compare && was.bStored && was.nRowNum == nRowNum && was.nColNum == nColNum &&
                          was.arCellText.size() == CellCount();
    // A report another window or copy only renamed since the load is still the one this window
    // holds: the window takes the name (unless it renamed the report itself), and the save goes on
    // against the report as renamed. The name as typed comes back when the save does not go through.
    const QString typedName = sNa, typedTitle = sTitle;
    std::optional<CTqbbData> renamedOld; // old under the name taken
    const auto takeRename = [&](const CStoredReportCells &now) {
        if (!compare || !OnlyRenamed(was, now) || sNa != old.sNa)
            return false;
        renamedOld = old;
        for (CTqbbData *data : {this, &*renamedOld}) {
            data->sNa = now.sName;
            if (!subTable)
                data->sTitle = now.sName;
        }
        return true;
    };
    const auto keepTyped = [&] {
        loaded = kept;
        sNa = typedName;
        sTitle = typedTitle;
    };
    const auto writeRows = [&] {
        const CTqbbData &base = renamedOld ? *renamedOld : old;
        if (!compare || !IsInfoEqual(base))
            WriteInfo(nNo, db);
        if (!compare || !IsPageEqual(old))
            WritePage(nNo, db);
        if (!compare || !IsBreaksEqual(old))
            WriteBreaks(nNo, db);
        if (!compare || !IsSizesEqual(old))
            WriteSizes(nNo, db);
        if (!compare || !IsFormatsEqual(old))
            WriteFormats(nNo, db);
        if (cellwise) {
            WriteChangedCellRows(*this, was, nNo, subTable ? number : QString(), db);
            if (subTable)
                WriteCatalog(nNo, number, db);
        } else {
            WriteTexts(nNo, db);
            if (subTable)
                WriteSubValues(nNo, subNo, false, db);
        }
        if (!compare || !varSet.IsEqual(was.varSet)) {
            CVarSet variables = varSet;
            variables.m_nSoft = kReportTablesReportModule;
            variables.m_nNo = nNo;
            variables.m_nFlag = 0;
            variables.Save(&db);
        }
    };
    // Saved cell by cell, the rows other windows or copies stored since the load are taken in under
    // the write lock, in the transaction of the write: they are the rows to compare where this save
    // does not replace them, so they neither refuse it nor are written over, whenever they landed.
    // Only a row this window changed that someone else changed too refuses the save.
    const auto check = [&]() -> QString {
        if (!cellwise) {
            // Compared whole by the write below: a rename alone is taken in first.
            if (compare) {
                CLoadedRows<CStoredReportCells> now = loaded;
                now.Reload(db);
                if (takeRename(now.Get()))
                    loaded = std::move(now);
            }
            return QString();
        }
        loaded.Reload(db);
        if (takeRename(loaded.Get()))
            return QString();
        return OnlyOthersChangedWhatIsStored(*this, was, loaded.Get(), subTable) ? QString() : refusal;
    };
    // Then the rows are compared again with those just taken in (whole when the save is not cell
    // by cell), written and read back, all under the same lock.
    const auto write = [&]() -> CWriteRefusal {
        QString changed;
        if (loaded.Save(db, CWriteOutcome(ReportRows(), {QString::number(nNo)}), writeRows, refusal,
                        &changed))
            return CWriteRefusal();
        return CWriteRefusal(changed, platform::MB_OK | platform::MB_ICONERROR);
    };
    CWriteRefusal refused;
    bool stored = false;
    try {
        stored =
            RunCheckedWrite(db, CWriteOutcome(ReportRows(), {QString::number(nNo)}), check, write, &refused);
    } catch (...) {
        keepTyped();
        throw;
    }
    if (!stored) {
        // Told once the write lock is given back (the caller's transaction hands it on untold).
        keepTyped();
        if (reason)
            *reason = refused.text;
        else
            platform::ReportError(refused.text);
        return false;
    }
    // The window shows what is stored now: its own rows as read back and the others' beside them.
    const CStoredReportCells &now = loaded.Get();
    if (now.nRowNum == nRowNum && now.nColNum == nColNum && now.arCellText.size() == CellCount())
        arCellText = now.arCellText;
    varSet.m_vars = now.varSet.m_vars;
    varSet.m_nSoft = kReportTablesReportModule;
    varSet.m_nNo = nNo;
    varSet.m_nFlag = 0;
    return true;
}

bool CTqbbData::LoadValuesByName(const QString &named, Database *db) {
    CGeneralTools tools;
    QString root, rest;
    int report = 0;
    if (tools.SplitYearPath(named, root, &report, rest) != 1)
        return false;
    // A reference naming its year file ("<file>\<report>\<sub-table>") is resolved whole, so that
    // "." and ".." go before the numbers are split off its end.
    const QString reference = root.isEmpty() ? named : platform::ResolveNamedFile(named);
    if (tools.SplitYearPath(reference, root, &report, rest) != 1)
        return false;
    // The splitter answers in upper case; the year file's path is taken from the reference as
    // written, less the report number and sub-table elements it split off.
    QString path = reference;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const int dropped = 1 + (rest.isEmpty() ? 0 : int(rest.count(QLatin1Char('/'))) + 1);
    for (int i = 0; i < dropped && !root.isEmpty(); ++i)
        path = path.left(qMax(0, int(path.lastIndexOf(QLatin1Char('/')))));
    if (root.isEmpty())
        path.clear();
    const QString subNo = SubNumberStored(rest);

    Database own;
    Database *target = db;
    if (!path.isEmpty()) {
        // Only read: a reference travels with formulas between users. A missing file holds no
        // report; one that is there but does not open raises the database's error, so that the
        // formula's message can say why.
        if (!QFileInfo(path).isFile())
            return false;
        own.Open(path, true);
        target = &own;
    } else if (!db || !db->IsOpen()) {
        return false;
    }
    if (!ReadInfo(report, *target))
        return false;
    ReadSubValues(report, subNo, true, *target);
    return true;
}
