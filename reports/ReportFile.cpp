// The report-file operations of CTqbbData: the whole-report file ("QZV") and the cell-text
// file ("BSJ"), both a stream of little-endian 32-bit integers and length-prefixed GBK texts.
// Files travel between installations, so the layout is kept byte for byte.
//
// Reading trusts nothing in the file: every count and length is checked against the bytes the
// file still holds before anything is allocated, so a damaged or crafted file is refused with a
// message instead of crashing or asking for gigabytes. A refused file leaves the report data as
// it was. Writing builds the whole file first and then replaces the target through a temporary
// file beside it, so a failed save leaves the old file whole.
#include "app/GeneralTools.h"
#include "platform/message/MessageService.h"
#include "platform/text/GbkText.h"
#include "reports/TqbbData.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <limits>

namespace {

// The smallest number of bytes each item of the whole-report file takes after the cell texts.
constexpr qint64 kBytesPerCellFormat = 4 * 6 + 4 + 4 * 2; // align, spans; background; number format
constexpr qint64 kBytesPerNode = 4 * 4;                   // line style and line colour pairs
constexpr qint64 kBytesPerArea = 4 * 4;
constexpr qint64 kBytesPerVariable = 1 + 1 + 4 + 1; // three empty texts and the type
// Zooms, current cell, caret state, text selection, anchor and end, the area count, margins,
// fixed rows and columns, paper, the two break counts, print flags and the variable count.
constexpr qint64 kBytesOfSettings = 4 * (2 + 2 + 3 + 2 + 4 + 1 + 4 + 4 + 2 + 1 + 1 + 1 + 1);

QString DamagedText() {
    return QStringLiteral("报表数据已损坏或不完整，不能读入！");
}

// Reads the values of the layout from a device; once a read fails every later read fails too.
class ArchiveReader {
public:
    explicit ArchiveReader(QIODevice &in) : m_in(in) {}

    bool Ok() const { return m_ok; }
    // The bytes still to come.
    qint64 Remaining() const { return m_ok ? std::max<qint64>(m_in.bytesAvailable(), 0) : 0; }
    // Marks the stream as damaged (a count the stream cannot hold).
    void Fail() { m_ok = false; }

    qint32 Int() {
        char bytes[4] = {};
        if (!Read(bytes, 4))
            return 0;
        return qFromLittleEndian<qint32>(bytes);
    }
    CBbPair Pair() {
        CBbPair p;
        p.first = Int();
        p.second = Int();
        return p;
    }
    CBbRect Rect() {
        CBbRect r;
        r.left = Int();
        r.top = Int();
        r.right = Int();
        r.bottom = Int();
        return r;
    }
    // The raw bytes of a text: a 1-byte length below 255; 0xFF and a 2-byte length below 0xFFFE;
    // 0xFF, 0xFFFF and a 4-byte length.
    QByteArray TextBytes() {
        uchar first = 0;
        if (!Read(reinterpret_cast<char *>(&first), 1))
            return QByteArray();
        qint64 length = first;
        if (first == 0xFF) {
            char word[2] = {};
            if (!Read(word, 2))
                return QByteArray();
            length = qFromLittleEndian<quint16>(word);
            if (length == 0xFFFE) { // not a form this layout writes
                Fail();
                return QByteArray();
            }
            if (length == 0xFFFF) {
                char dword[4] = {};
                if (!Read(dword, 4))
                    return QByteArray();
                length = qFromLittleEndian<quint32>(dword);
            }
        }
        if (length > Remaining() || length > std::numeric_limits<int>::max()) {
            Fail();
            return QByteArray();
        }
        QByteArray bytes(int(length), Qt::Uninitialized);
        if (!Read(bytes.data(), length))
            return QByteArray();
        return bytes;
    }
    // Bytes that are no GBK text are damage like any other, never dropped from the text.
    QString Text() {
        QString text;
        if (!platform::FromGbkStrict(TextBytes(), text))
            Fail();
        return text;
    }

    // A count of entries of at least minBytes each: 0 when not positive (no entries follow),
    // and a failure when the stream cannot hold that many.
    qint32 Count(qint64 minBytes) {
        const qint32 n = Int();
        if (!m_ok || n <= 0)
            return 0;
        if (qint64(n) > Remaining() / minBytes) {
            Fail();
            return 0;
        }
        return n;
    }

private:
    bool Read(char *to, qint64 size) {
        if (!m_ok)
            return false;
        if (m_in.read(to, size) != size)
            m_ok = false;
        return m_ok;
    }

    QIODevice &m_in;
    bool m_ok = true;
};

// Writes the values of the layout; texts that GBK cannot hold stop the write.
class ArchiveWriter {
public:
    explicit ArchiveWriter(QIODevice &out) : m_out(out) {}

    bool Ok() const { return m_ok; }
    // The first text GBK could not hold, and its character.
    bool NotGbk() const { return !m_badCharacter.isEmpty(); }
    QString BadCharacter() const { return m_badCharacter; }

    void Int(qint32 value) {
        char bytes[4];
        qToLittleEndian<qint32>(value, bytes);
        Write(bytes, 4);
    }
    void Pair(const CBbPair &p) {
        Int(p.first);
        Int(p.second);
    }
    void Rect(const CBbRect &r) {
        Int(r.left);
        Int(r.top);
        Int(r.right);
        Int(r.bottom);
    }
    void Text(const QString &text) {
        if (!m_ok)
            return;
        QByteArray bytes;
        int bad = -1;
        if (!platform::ToGbkStrict(text, bytes, &bad)) {
            const int n = text[bad].isHighSurrogate() && bad + 1 < text.size() ? 2 : 1;
            m_badCharacter = text.mid(bad, n);
            m_ok = false;
            return;
        }
        const qint64 length = bytes.size();
        if (length < 0xFF) {
            const char b = char(length);
            Write(&b, 1);
        } else if (length < 0xFFFE) {
            const char b = char(0xFF);
            Write(&b, 1);
            char word[2];
            qToLittleEndian<quint16>(quint16(length), word);
            Write(word, 2);
        } else {
            const char head[3] = {char(0xFF), char(0xFF), char(0xFF)};
            Write(head, 3);
            char dword[4];
            qToLittleEndian<quint32>(quint32(length), dword);
            Write(dword, 4);
        }
        Write(bytes.constData(), length);
    }

private:
    void Write(const char *from, qint64 size) {
        if (m_ok && m_out.write(from, size) != size)
            m_ok = false;
    }

    QIODevice &m_out;
    bool m_ok = true;
    QString m_badCharacter;
};

template <typename T> T At(const QList<T> &list, qint64 index) {
    return index < list.size() ? list.at(index) : T();
}

enum class LoadResult { Loaded, Refused, Damaged };

// Items 1 to 3. A text that cannot be read where the signature should be is no report file.
LoadResult ReadHeader(ArchiveReader &in, QString &writePsd, QString &readPsd) {
    const QByteArray signature = in.TextBytes();
    if (!in.Ok() || signature != platform::ToGbk(CTqbbData::Signature())) {
        platform::ShowMessage(QStringLiteral("非Norvan报表软件！"));
        return LoadResult::Refused;
    }
    writePsd = in.Text();
    readPsd = in.Text();
    return in.Ok() ? LoadResult::Loaded : LoadResult::Damaged;
}

// Item 4: the grid size and the cell texts.
LoadResult ReadCellTexts(ArchiveReader &in, qint32 &columns, qint32 &rows, QStringList &texts) {
    columns = in.Int();
    if (!in.Ok())
        return LoadResult::Damaged;
    if (columns < 1) {
        platform::ShowMessage(QStringLiteral("空文件！"));
        return LoadResult::Refused;
    }
    rows = in.Int();
    if (!in.Ok())
        return LoadResult::Damaged;
    if (rows < 1) {
        platform::ShowMessage(QStringLiteral("空文件！"));
        return LoadResult::Refused;
    }
    // Every text takes at least its one length byte.
    const qint64 cells = CTqbbData::CellCountFor(rows, columns);
    if (cells < 0 || cells > in.Remaining())
        return LoadResult::Damaged;
    texts.clear();
    texts.reserve(cells);
    for (qint64 i = 0; i < cells && in.Ok(); ++i)
        texts.append(in.Text());
    return in.Ok() ? LoadResult::Loaded : LoadResult::Damaged;
}

// Items 1 to 24 into data, which the caller throws away unless the result is Loaded.
LoadResult ReadAll(ArchiveReader &in, CTqbbData &data) {
    LoadResult result = ReadHeader(in, data.sWritePsd, data.sReadPsd);
    if (result != LoadResult::Loaded)
        return result;
    data.sCopyRight = CTqbbData::Signature();
    result = ReadCellTexts(in, data.nColNum, data.nRowNum, data.arCellText);
    if (result != LoadResult::Loaded)
        return result;

    const qint64 cells = data.arCellText.size();
    const qint64 nodes = data.NodeCount();
    const qint64 columns = data.nColNum;
    const qint64 rows = data.nRowNum;
    // The part that must follow: formats, lines, widths, heights and the integers of the
    // settings with the four counts, even when every list is empty.
    if (nodes < 0 || (cells * kBytesPerCellFormat + nodes * kBytesPerNode + (columns + rows) * 4 +
                      kBytesOfSettings) > in.Remaining())
        return LoadResult::Damaged;

    data.arAlign.resize(cells);
    data.arSpanStart.resize(cells);
    data.arSpanEnd.resize(cells);
    for (qint64 i = 0; i < cells; ++i) {
        data.arAlign[i] = in.Pair();
        data.arSpanStart[i] = in.Pair();
        data.arSpanEnd[i] = in.Pair();
    }
    data.arBackColor.resize(cells);
    for (qint64 i = 0; i < cells; ++i)
        data.arBackColor[i] = in.Int();
    data.arNumFormat.resize(cells);
    for (qint64 i = 0; i < cells; ++i)
        data.arNumFormat[i] = in.Pair();
    data.arLineStyle.resize(nodes);
    for (qint64 i = 0; i < nodes; ++i)
        data.arLineStyle[i] = in.Pair();
    data.arLineColor.resize(nodes);
    for (qint64 i = 0; i < nodes; ++i)
        data.arLineColor[i] = in.Pair();
    data.arColWidth.resize(columns);
    for (qint64 i = 0; i < columns; ++i)
        data.arColWidth[i] = in.Int();
    data.arRowHeight.resize(rows);
    for (qint64 i = 0; i < rows; ++i)
        data.arRowHeight[i] = in.Int();

    data.nLpFact = in.Int();
    data.nScrFact = in.Int();
    data.nCurCol = in.Int();
    data.nCurRow = in.Int();
    data.nFirstChar = in.Int();
    data.nCaret = in.Int();
    data.nSelMode = in.Int();
    data.nTextSelStart = in.Int();
    data.nTextSelEnd = in.Int();
    data.nAnchorCol = in.Int();
    data.nAnchorRow = in.Int();
    data.nEndCol = in.Int();
    data.nEndRow = in.Int();
    const qint32 areas = in.Count(kBytesPerArea);
    data.arAreas.clear();
    for (qint32 i = 0; i < areas; ++i)
        data.arAreas.append(in.Rect());
    data.rectBound = in.Rect();
    data.rectStatic = in.Rect();
    const CBbPair paper = in.Pair();
    data.sizePaper = CBbSize{paper.first, paper.second};
    for (QList<qint32> *breaks : {&data.arColBreak, &data.arRowBreak}) {
        const qint32 n = in.Count(4);
        breaks->clear();
        for (qint32 i = 0; i < n; ++i)
            breaks->append(in.Int());
    }
    data.bIsRowFirst = in.Int();
    // The file holds the paper upright; in memory it follows the orientation.
    if (data.bIsRowFirst & 2)
        std::swap(data.sizePaper.cx, data.sizePaper.cy);
    const qint32 variables = in.Count(kBytesPerVariable);
    data.varSet.m_vars.RemoveAll();
    for (qint32 i = 0; i < variables && in.Ok(); ++i) {
        CVarItem item;
        item.m_strVar = in.Text();
        item.m_strExp = in.Text();
        item.m_nType = in.Int();
        item.m_strNote = in.Text();
        data.varSet.m_vars.Add(item);
    }
    return in.Ok() ? LoadResult::Loaded : LoadResult::Damaged;
}

bool NegativeGrid(const CTqbbData &data) {
    return data.nRowNum < 0 || data.nColNum < 0;
}

void WriteCellTexts(ArchiveWriter &out, const CTqbbData &data) {
    out.Int(data.nColNum);
    out.Int(data.nRowNum);
    const qint64 cells = data.CellCount();
    for (qint64 i = 0; i < cells && out.Ok(); ++i)
        out.Text(At(data.arCellText, i));
}

void WriteAll(ArchiveWriter &out, const CTqbbData &data) {
    out.Text(CTqbbData::Signature());
    out.Text(data.sWritePsd);
    out.Text(data.sReadPsd);
    WriteCellTexts(out, data);
    const qint64 cells = data.CellCount();
    const qint64 nodes = data.NodeCount();
    for (qint64 i = 0; i < cells && out.Ok(); ++i) {
        out.Pair(At(data.arAlign, i));
        out.Pair(At(data.arSpanStart, i));
        out.Pair(At(data.arSpanEnd, i));
    }
    for (qint64 i = 0; i < cells && out.Ok(); ++i)
        out.Int(At(data.arBackColor, i));
    for (qint64 i = 0; i < cells && out.Ok(); ++i)
        out.Pair(At(data.arNumFormat, i));
    for (qint64 i = 0; i < nodes && out.Ok(); ++i)
        out.Pair(At(data.arLineStyle, i));
    for (qint64 i = 0; i < nodes && out.Ok(); ++i)
        out.Pair(At(data.arLineColor, i));
    for (qint64 i = 0; i < data.nColNum && out.Ok(); ++i)
        out.Int(At(data.arColWidth, i));
    for (qint64 i = 0; i < data.nRowNum && out.Ok(); ++i)
        out.Int(At(data.arRowHeight, i));
    out.Int(data.nLpFact);
    out.Int(data.nScrFact);
    out.Int(data.nCurCol);
    out.Int(data.nCurRow);
    out.Int(data.nFirstChar);
    out.Int(data.nCaret);
    out.Int(data.nSelMode);
    out.Int(data.nTextSelStart);
    out.Int(data.nTextSelEnd);
    out.Int(data.nAnchorCol);
    out.Int(data.nAnchorRow);
    out.Int(data.nEndCol);
    out.Int(data.nEndRow);
    out.Int(qint32(data.arAreas.size()));
    for (const CBbRect &area : data.arAreas)
        out.Rect(area);
    out.Rect(data.rectBound);
    out.Rect(data.rectStatic);
    // The paper is kept upright in the file.
    if (data.bIsRowFirst & 2) {
        out.Int(data.sizePaper.cy);
        out.Int(data.sizePaper.cx);
    } else {
        out.Int(data.sizePaper.cx);
        out.Int(data.sizePaper.cy);
    }
    for (const QList<qint32> *breaks : {&data.arColBreak, &data.arRowBreak}) {
        out.Int(qint32(breaks->size()));
        for (qint32 b : *breaks)
            out.Int(b);
    }
    out.Int(data.bIsRowFirst);
    out.Int(qint32(data.varSet.m_vars.GetSize()));
    for (int i = 0; i < data.varSet.m_vars.GetSize(); ++i) {
        const CVarItem &item = data.varSet.m_vars[i];
        out.Text(item.m_strVar);
        out.Text(item.m_strExp);
        out.Int(item.m_nType);
        out.Text(item.m_strNote);
    }
}

void RefuseEmptyGrid() {
    platform::ShowMessage(QStringLiteral("空文件，不予存盘"));
}

void ReportNotGbk(const ArchiveWriter &out) {
    platform::ShowMessage(
        QStringLiteral("报表中的字符“%1”无法以GBK编码保存，文件未写入！").arg(out.BadCharacter()),
        platform::MB_ICONWARNING);
}

QString Native(const QString &path) {
    return QDir::toNativeSeparators(path);
}

} // namespace

bool CTqbbData::StoreHeader(QIODevice &device) const {
    ArchiveWriter out(device);
    out.Text(Signature());
    out.Text(sWritePsd);
    out.Text(sReadPsd);
    if (out.NotGbk())
        ReportNotGbk(out);
    return out.Ok();
}

bool CTqbbData::LoadHeader(QIODevice &device) {
    ArchiveReader in(device);
    QString writePsd, readPsd;
    const LoadResult result = ReadHeader(in, writePsd, readPsd);
    if (result == LoadResult::Damaged)
        platform::ShowMessage(DamagedText(), platform::MB_ICONWARNING);
    if (result != LoadResult::Loaded)
        return false;
    sCopyRight = Signature();
    sWritePsd = writePsd;
    sReadPsd = readPsd;
    return true;
}

bool CTqbbData::StoreCellTexts(QIODevice &device) const {
    if (NegativeGrid(*this)) {
        RefuseEmptyGrid();
        return false;
    }
    ArchiveWriter out(device);
    WriteCellTexts(out, *this);
    if (out.NotGbk())
        ReportNotGbk(out);
    return out.Ok();
}

bool CTqbbData::LoadCellTexts(QIODevice &device) {
    ArchiveReader in(device);
    qint32 columns = 0, rows = 0;
    QStringList texts;
    const LoadResult result = ReadCellTexts(in, columns, rows, texts);
    if (result == LoadResult::Damaged)
        platform::ShowMessage(DamagedText(), platform::MB_ICONWARNING);
    if (result != LoadResult::Loaded)
        return false;
    nColNum = columns;
    nRowNum = rows;
    arCellText = texts;
    return true;
}

bool CTqbbData::StoreAll(QIODevice &device) const {
    if (NegativeGrid(*this)) {
        RefuseEmptyGrid();
        return false;
    }
    ArchiveWriter out(device);
    WriteAll(out, *this);
    if (out.NotGbk())
        ReportNotGbk(out);
    return out.Ok();
}

bool CTqbbData::LoadAll(QIODevice &device) {
    ArchiveReader in(device);
    CTqbbData scratch(*this);
    const LoadResult result = ReadAll(in, scratch);
    if (result == LoadResult::Damaged)
        platform::ShowMessage(DamagedText(), platform::MB_ICONWARNING);
    if (result != LoadResult::Loaded)
        return false;
    const CVarItemArray variables = scratch.varSet.m_vars;
    CopyFrom(scratch);
    varSet.m_vars = variables;
    return true;
}

bool CTqbbData::OpenFile(const QString &path, bool headerOnly) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        platform::ShowMessage(QStringLiteral("无法打开文件“%1”！").arg(Native(path)),
                              platform::MB_ICONWARNING);
        return false;
    }
    if (file.size() == 0)
        return false;
    const QString ext = CGeneralTools().GetFileExtUpper(path);
    if (!headerOnly && ext != QLatin1String("QZV") && ext != QLatin1String("BSJ"))
        return false;

    ArchiveReader in(file);
    LoadResult result = LoadResult::Refused;
    CTqbbData scratch(*this);
    if (headerOnly) {
        result = ReadHeader(in, scratch.sWritePsd, scratch.sReadPsd);
        scratch.sCopyRight = Signature();
    } else if (ext == QLatin1String("QZV")) {
        result = ReadAll(in, scratch);
    } else {
        result = ReadCellTexts(in, scratch.nColNum, scratch.nRowNum, scratch.arCellText);
    }
    if (result == LoadResult::Damaged) {
        platform::ShowMessage(QStringLiteral("报表文件“%1”已损坏或不完整，不能打开！").arg(Native(path)),
                              platform::MB_ICONWARNING);
        return false;
    }
    if (result != LoadResult::Loaded)
        return false;
    const CVarItemArray variables = scratch.varSet.m_vars;
    CopyFrom(scratch);
    if (!headerOnly && ext == QLatin1String("QZV"))
        varSet.m_vars = variables;
    return true;
}

bool CTqbbData::BuildFile(const QString &path, QByteArray &bytes) const {
    const QString ext = CGeneralTools().GetFileExtUpper(path);
    if (ext != QLatin1String("QZV") && ext != QLatin1String("BSJ")) {
        platform::ShowMessage(Native(path) + QStringLiteral("\n\n该文件名无效!"), platform::MB_ICONWARNING);
        return false;
    }
    if (NegativeGrid(*this)) {
        RefuseEmptyGrid();
        return false;
    }
    // The whole file is built in memory first: a text GBK cannot hold stops the save before
    // the file is touched.
    bytes.clear();
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ArchiveWriter out(buffer);
        if (ext == QLatin1String("QZV"))
            WriteAll(out, *this);
        else
            WriteCellTexts(out, *this);
        if (out.NotGbk()) {
            ReportNotGbk(out);
            return false;
        }
    }
    return true;
}

bool CTqbbData::SaveFile(const QString &path) {
    QByteArray bytes;
    if (!BuildFile(path, bytes))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        platform::ShowMessage(QStringLiteral("无法建立文件“%1”！").arg(Native(path)),
                              platform::MB_ICONWARNING);
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        platform::ShowMessage(QStringLiteral("写入文件“%1”失败，报表未保存！").arg(Native(path)),
                              platform::MB_ICONWARNING);
        return false;
    }
    return true;
}
