// Report files: the whole-report and cell-text layouts byte for byte, read back equal to what
// was written, files made by hand to the layout, damaged and crafted files refused without
// harm, and saves that never leave a broken or empty file behind.
#include "reports/TqbbData.h"

#include "platform/message/MessageService.h"
#include "platform/text/GbkText.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Bytes of the layout written by hand.
class Bytes {
public:
    // Integers go in as four little-endian bytes whatever the byte order of the machine, so Int(1)
    // appends 01 00 00 00 and Int(-1) appends FF FF FF FF.
    Bytes &Int(qint32 v) {
        char b[4];
        qToLittleEndian<qint32>(v, b);
        m_bytes.append(b, 4);
        return *this;
    }
    Bytes &Ints(std::initializer_list<qint32> values) {
        for (qint32 v : values)
            Int(v);
        return *this;
    }
    // A text with the short (1-byte) length.
    Bytes &Text(const QByteArray &gbk) {
        // Holds for texts of at most 254 bytes. A length byte of FF announces a longer form, so a
        // text of 255 bytes or more has to be built with Raw instead. The length counts GBK bytes
        // and not characters: the two characters of kChineseGbk give 4.
        m_bytes.append(char(gbk.size()));
        m_bytes.append(gbk);
        return *this;
    }
    Bytes &Raw(const QByteArray &raw) {
        m_bytes.append(raw);
        return *this;
    }
    QByteArray Get() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// "中文" in GBK, written out so that the test does not lean on the encoder it checks.
const QByteArray kChineseGbk("\xD6\xD0\xCE\xC4");

// A 1 × 2 report in portrait with one variable, and its whole-report file made by hand.
CTqbbData SmallReport() {
    // The changed values sit mostly at the last cell or node, so that an element written in the
    // wrong order or left out shifts or alters the bytes that SmallReportBytes expects. Any change
    // here has to be made there as well, and the two offsets from the end follow if the areas or
    // anything after them change.
    CTqbbData d;
    d.sWritePsd = QStringLiteral("w1");
    d.nRowNum = 1;
    d.nColNum = 2;
    // Has to follow the row and column counts, because it sizes the arrays by them; the
    // assignments to single elements below rely on that size.
    d.ResetFormats();
    d.arCellText = {QStringLiteral("中文"), QStringLiteral("a") + QChar(1) + QStringLiteral("f()")};
    d.arAlign[1] = CBbPair{5, 4};
    d.arSpanEnd[1] = CBbPair{1, 0};
    d.arBackColor[0] = 0x00FF00;
    d.arNumFormat[1] = CBbPair{-1, 0};
    d.arLineColor[5] = CBbPair{7, 8};
    d.arColWidth = {300, 400};
    d.arRowHeight = {80};
    d.nCurCol = 1;
    d.arAreas = {CBbRect{0, 0, 1, 0}};
    d.arRowBreak = {1};
    d.varSet.m_vars.Add(CVarItem(QStringLiteral("#n"), QStringLiteral("1+1"), 4, QStringLiteral("x")));
    return d;
}

// Builds the bytes without calling the code under test, so a mistake shared by the writer and the
// reader cannot hide. Most values are the defaults that ResetFormats leaves, and the others are
// those SmallReport sets.
QByteArray SmallReportBytes() {
    Bytes b;
    b.Text("Tqbb-> 1.0").Text("w1").Text("");
    // The column count comes before the row count, so a grid of 1 row and 2 columns starts with 2,
    // 1. The second text is split into two literals because "\x01f" would be read as the single
    // character 1F.
    b.Ints({2, 1})
        .Text(kChineseGbk)
        .Text(QByteArray("a\x01"
                         "f()"));
    // Six integers per cell, kept together cell by cell: alignment, a pair that stays 0, 0 here,
    // and the span end. The second cell therefore gives 5, 4, 0, 0, 1, 0.
    b.Ints({0, 0, 0, 0, 0, 0, 5, 4, 0, 0, 1, 0}); // alignment and spans per cell
    b.Ints({0x00FF00, 0xFFFFFF});                 // backgrounds
    b.Ints({2, 2, -1, 0});                        // number formats
    // Lines belong to the corners of the grid and not to its cells: 1 row and 2 columns have (1 +
    // 1) × (2 + 1) = 6 nodes. That is why arLineColor[5] is the last pair of the colours below.
    for (int node = 0; node < 6; ++node)          // line styles of the 2 × 3 nodes
        b.Ints({1, 1});
    b.Ints({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 8}); // line colours
    b.Ints({300, 400}).Ints({80});                // widths, heights
    b.Ints({100, 100});                           // print and screen zoom
    b.Ints({1, 0});                               // current cell
    b.Ints({0, 0, 0, 0, 0, 0, 0, 0, 0});          // caret state, text selection, anchor, end
    // Lists start with their count: 1, then the four numbers of the area. The breaks and variables
    // below follow the same pattern, and an empty list is the count 0 alone.
    b.Ints({1, 0, 0, 1, 0});                      // one area
    b.Ints({200, 250, 200, 200}).Ints({1, 2, 1, 1});
    b.Ints({2100, 2970});
    b.Ints({0}).Ints({1, 1}); // no column breaks, one row break
    b.Int(0);                 // print flags
    b.Int(1).Text("#n").Text("1+1").Int(4).Text("x");
    return b.Get();
}

// Where the counts of areas and variables sit, counted back from the end of SmallReportBytes.
constexpr int kVariableCountFromEnd = 4 + 3 + 4 + 4 + 2;
// Adds to the 17 bytes of the variables the print flags (4), both break lists (12), the paper size
// (8), the eight integers before it (32) and the area list with its count (20), which makes 93.
// The sum has to follow any change to the tail of SmallReportBytes, or Patched would overwrite
// some other field.
constexpr int kAreaCountFromEnd = kVariableCountFromEnd + 4 + 12 + 8 + 32 + 20;

// bytes with the integer at offsetFromEnd bytes before the end replaced by value.
QByteArray Patched(const QByteArray &bytes, int offsetFromEnd, qint32 value) {
    // Works on a copy, because data() detaches it and the caller's bytes stay as they were for the
    // next case. The offset must lie between 4 and the size of the bytes, since four bytes are
    // written there without a check.
    QByteArray out = bytes;
    qToLittleEndian<qint32>(value, out.data() + out.size() - offsetFromEnd);
    return out;
}

// GoogleTest makes a new fixture object for each test, so each one starts with its own empty
// folder, which is removed with the object. File names may therefore repeat between tests.
class ReportFileTest : public ::testing::Test {
protected:
    QString PathOf(const QString &name) const { return m_dir.filePath(name); }
    QString WriteBytes(const QString &name, const QByteArray &bytes) const {
        QFile file(PathOf(name));
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns one. The file is closed when the function ends, so the bytes can
        // be read by name as soon as it returns.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    QByteArray ReadBytes(const QString &name) const {
        QFile file(PathOf(name));
        // The marker keeps a file that is not there apart from one that is there but empty, which
        // would both read as no bytes.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ReportFileTest, WritesTheLayoutByteForByteAndReadsItBack) {
    platform::ScriptedMessageBoxes boxes;
    CTqbbData report = SmallReport();
    ASSERT_TRUE(report.SaveFile(PathOf("a.qzv")));
    EXPECT_EQ(ReadBytes("a.qzv"), SmallReportBytes());

    CTqbbData read;
    ASSERT_TRUE(read.OpenFile(PathOf("a.qzv")));
    EXPECT_TRUE(read.IsSameAs(report));

    // A file made by hand reads the same, and the cell-text file is the grid and texts alone.
    WriteBytes("hand.QZV", SmallReportBytes());
    CTqbbData hand;
    ASSERT_TRUE(hand.OpenFile(PathOf("hand.QZV")));
    EXPECT_TRUE(hand.IsSameAs(report));
    ASSERT_TRUE(report.SaveFile(PathOf("a.BSJ")));
    EXPECT_EQ(ReadBytes("a.BSJ"), Bytes()
                                      .Ints({2, 1})
                                      .Text(kChineseGbk)
                                      .Text("a\x01"
                                            "f()")
                                      .Get());
    CTqbbData cells;
    ASSERT_TRUE(cells.OpenFile(PathOf("a.BSJ")));
    // Compares the texts alone, since a cell-text file carries no formats, variables or passwords
    // that could make the two reports equal as a whole.
    EXPECT_EQ(cells.arCellText, report.arCellText);
    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('|').toStdString();
}

TEST_F(ReportFileTest, RichReportSurvivesTheRoundTrip) {
    platform::ScriptedMessageBoxes boxes;
    CTqbbData report;
    report.nRowNum = 3;
    report.nColNum = 4;
    report.ResetFormats();
    // Gives neighbouring cells different values, negative ones included, so that swapped or
    // shifted elements show up. The text ends in a separator, which makes an empty last layer that
    // has to survive too.
    for (int i = 0; i < 12; ++i) {
        report.arCellText[i] =
            QStringLiteral("格%1").arg(i) + QChar(1) + QStringLiteral("s(%1)").arg(i) + QChar(1);
        report.arAlign[i] = CBbPair{i % 8, i % 3};
        report.arNumFormat[i] = CBbPair{i, -i};
    }
    report.arCellText[5] = QString(70000, QLatin1Char('x')); // the 4-byte length form
    report.sReadPsd = QStringLiteral("读");
    report.bIsRowFirst = 3;
    report.sizePaper = CBbSize{2970, 2100};
    report.arColBreak = {2, 3};
    report.nSelMode = 2;
    report.nAnchorRow = 2;
    report.nEndCol = 3;
    report.varSet.m_vars.Add(
        CVarItem(QStringLiteral("#甲"), QStringLiteral("zw()"), 5, QStringLiteral("注")));
    // The formula of 300 characters needs the 2-byte length form, so long texts are tried among
    // the variables as well as in the cells.
    report.varSet.m_vars.Add(CVarItem(QStringLiteral("#b"), QString(300, QLatin1Char('1')), 4, QString()));
    ASSERT_TRUE(report.SaveFile(PathOf("r.qzv")));

    CTqbbData read;
    // The target already holds a variable and an area, so a reader that appended to the lists
    // instead of replacing them would end up with more than the saved report has.
    read.varSet.m_vars.Add(CVarItem(QStringLiteral("#old"), QString(), 4, QString()));
    read.arAreas = {CBbRect{1, 1, 1, 1}};
    ASSERT_TRUE(read.OpenFile(PathOf("r.qzv")));
    EXPECT_TRUE(read.IsSameAs(report));
    EXPECT_EQ(read.sizePaper, (CBbSize{2970, 2100}));
    EXPECT_TRUE(boxes.Texts().isEmpty());
}

TEST_F(ReportFileTest, ReportWithEmptyListsReadsBack) {
    platform::ScriptedMessageBoxes boxes;
    CTqbbData report;
    report.nRowNum = 1;
    report.nColNum = 1;
    report.ResetFormats();
    ASSERT_TRUE(report.SaveFile(PathOf("m.qzv")));
    CTqbbData read;
    ASSERT_TRUE(read.OpenFile(PathOf("m.qzv")));
    EXPECT_TRUE(read.IsSameAs(report));
    EXPECT_TRUE(boxes.Texts().isEmpty());
}

TEST_F(ReportFileTest, TextLengthsTakeTheirThreeForms) {
    struct Case {
        int length;
        QByteArray prefix;
    };
    // Each case sits on a border between two forms. A length of 254 fits one byte; 255 would be
    // the marker itself and becomes FF and two bytes; 0xFFFD is the last to fit those. From 0xFFFE
    // on come FF, FF FF and four bytes, because FF FE FF is refused as a length.
    const Case cases[] = {
        {254, QByteArray("\xFE", 1)},
        {255, QByteArray("\xFF\xFF\x00", 3)},
        {0xFFFD, QByteArray("\xFF\xFD\xFF", 3)},
        {0xFFFE, QByteArray("\xFF\xFF\xFF\xFE\xFF\x00\x00", 7)},
    };
    for (const Case &c : cases) {
        CTqbbData d;
        d.nRowNum = 1;
        d.nColNum = 1;
        d.SizeArrays();
        d.arCellText[0] = QString(c.length, QLatin1Char('y'));
        ASSERT_TRUE(d.SaveFile(PathOf("t.bsj")));
        const QByteArray bytes = ReadBytes("t.bsj");
        // The text starts at byte 8, after the two integers of the grid. For 255 characters the
        // file has 8 + 3 + 255 = 266 bytes.
        EXPECT_EQ(bytes.mid(8, c.prefix.size()), c.prefix) << c.length;
        EXPECT_EQ(bytes.size(), 8 + c.prefix.size() + c.length) << c.length;
        CTqbbData read;
        ASSERT_TRUE(read.OpenFile(PathOf("t.bsj")));
        EXPECT_EQ(read.arCellText, d.arCellText) << c.length;
    }
}

TEST_F(ReportFileTest, DamagedAndCraftedFilesAreRefusedAndChangeNothing) {
    const QByteArray good = SmallReportBytes();
    const QByteArray afterSignature = Bytes().Text("Tqbb-> 1.0").Text("").Text("").Get();
    const QString damaged = QStringLiteral("已损坏");
    struct Case {
        const char *name;
        const char *file;
        QByteArray bytes;
        QString message; // part of the one message shown; empty: none
    };
    // The cuts follow from the layout: the signature takes 11 bytes, so 13 ends inside the first
    // password, and 30 ends after the first character of the second cell. The grid of 100 × 100
    // comes with 10000 zero bytes, which are 10000 empty texts and leave nothing for the formats.
    // The largest counts would overflow 32 bits when multiplied, so the size has to be checked
    // before anything is allocated by it.
    const Case cases[] = {
        {"empty file", "e.qzv", QByteArray(), QString()},
        {"last signature character differs", "s.qzv", Bytes().Text("Tqbb-> 1.1").Get() + good.mid(11),
         QStringLiteral("非Norvan报表软件！")},
        {"signature longer than the file", "l.qzv", QByteArray("\xF0Tqbb"),
         QStringLiteral("非Norvan报表软件！")},
        {"no rows", "z.bsj", Bytes().Ints({0, 0}).Get(), QStringLiteral("空文件！")},
        {"negative rows", "n.qzv", afterSignature + Bytes().Ints({2, -1}).Get(), QStringLiteral("空文件！")},
        {"cut in the header", "h.qzv", good.left(13), damaged},
        {"cut in the cell texts", "c.qzv", good.left(30), damaged},
        {"cut in the formats", "f.qzv", good.left(good.size() / 2), damaged},
        {"cut in the variables", "v.qzv", good.left(good.size() - 3), damaged},
        {"cut in a cell-text file", "c.bsj", Bytes().Ints({3, 3}).Text("a").Get(), damaged},
        {"bytes that are no GBK text in a cell", "b.bsj",
         Bytes()
             .Ints({1, 1})
             .Text(platform::ToGbk(QStringLiteral("现")) + "\xFF\xFF" + platform::ToGbk(QStringLiteral("金")))
             .Get(),
         damaged},
        {"grid far beyond the file", "g.bsj", Bytes().Ints({0x7FFFFFFF, 0x7FFFFFFF}).Get(), damaged},
        {"grid the texts fill but not the formats", "t.qzv",
         afterSignature + Bytes().Ints({100, 100}).Raw(QByteArray(10000, '\0')).Get(), damaged},
        {"text length beyond the file", "x.bsj",
         Bytes().Ints({1, 1}).Raw("\xFF\xFF\xFF\xFF\xFF\xFF\x7F").Get(), damaged},
        {"unknown text length form", "u.bsj", Bytes().Ints({1, 1}).Raw("\xFF\xFE\xFF").Get(), damaged},
        {"huge area count", "a.qzv", Patched(good, kAreaCountFromEnd, 0x7FFFFFFF), damaged},
        {"huge variable count", "w.qzv", Patched(good, kVariableCountFromEnd, 0x10000000), damaged},
    };
    for (const Case &c : cases) {
        WriteBytes(c.file, c.bytes);
        platform::ScriptedMessageBoxes boxes;
        // Starts from a filled report, because a reader that stored fields as it went would leave
        // traces in it when it failed halfway.
        CTqbbData d = SmallReport();
        const CTqbbData before = SmallReport();
        EXPECT_FALSE(d.OpenFile(PathOf(c.file))) << c.name;
        EXPECT_TRUE(d.IsSameAs(before)) << c.name;
        if (c.message.isEmpty()) {
            EXPECT_TRUE(boxes.Texts().isEmpty()) << c.name;
        } else {
            // ASSERT, because the next check reads the first message and must not run when there
            // is none.
            ASSERT_EQ(boxes.Texts().size(), 1) << c.name;
            EXPECT_TRUE(boxes.Texts()[0].contains(c.message))
                << c.name << ": " << boxes.Texts()[0].toStdString();
        }
    }
}

TEST_F(ReportFileTest, EveryCutOfAReportIsRefused) {
    const QByteArray good = SmallReportBytes();
    // Starts at 1, since a file of no bytes is refused without a message while each longer cut has
    // to give exactly one. The last size is one byte short of the whole report.
    for (int size = 1; size < good.size(); ++size) {
        WriteBytes("cut.qzv", good.left(size));
        platform::ScriptedMessageBoxes boxes;
        CTqbbData d;
        EXPECT_FALSE(d.OpenFile(PathOf("cut.qzv"))) << size;
        EXPECT_TRUE(d.IsSameAs(CTqbbData())) << size;
        EXPECT_EQ(boxes.Texts().size(), 1) << size;
    }
}

TEST_F(ReportFileTest, HeaderOnlyReadsThePasswords) {
    // The single byte after the passwords is too short to be a grid, so a full read would fail on
    // it. Success shows that the header-only read stops before it.
    WriteBytes("p.qzv", Bytes().Text("Tqbb-> 1.0").Text("ww").Text("rr").Raw("\xFF").Get());
    CTqbbData d = SmallReport();
    ASSERT_TRUE(d.OpenFile(PathOf("p.qzv"), true));
    EXPECT_EQ(d.sWritePsd, QStringLiteral("ww"));
    EXPECT_EQ(d.sReadPsd, QStringLiteral("rr"));
    // The cells present before the call stay, as a header-only read sets the passwords and leaves
    // the grid alone.
    EXPECT_EQ(d.arCellText, SmallReport().arCellText);
}

TEST_F(ReportFileTest, SavesThatCannotBeDoneLeaveTheOldFile) {
    CTqbbData report = SmallReport();
    ASSERT_TRUE(report.SaveFile(PathOf("keep.qzv")));
    const QByteArray stored = ReadBytes("keep.qzv");

    struct Case {
        const char *name;
        QString path;
        std::function<void(CTqbbData &)> change;
        QString message;
    };
    // Two cases aim at the stored file itself, with a character outside GBK and a negative row
    // count, so a save that emptied its target before finding the fault would destroy it. Each
    // change is made to a fresh report and does not carry over.
    const Case cases[] = {
        {"text extension", PathOf("r.TXT"), [](CTqbbData &) {}, QStringLiteral("该文件名无效")},
        {"no extension", PathOf("r"), [](CTqbbData &) {}, QStringLiteral("该文件名无效")},
        {"text GBK cannot hold", PathOf("keep.qzv"),
         [](CTqbbData &d) { d.arCellText[0] = QString::fromUtf8("\xF0\x9F\x98\x80"); },
         QStringLiteral("GBK")},
        {"negative grid", PathOf("keep.qzv"), [](CTqbbData &d) { d.nRowNum = -1; },
         QStringLiteral("空文件，不予存盘")},
        {"folder missing", PathOf("none/r.qzv"), [](CTqbbData &) {}, QStringLiteral("无法建立文件")},
    };
    for (const Case &c : cases) {
        platform::ScriptedMessageBoxes boxes;
        CTqbbData d = SmallReport();
        c.change(d);
        EXPECT_FALSE(d.SaveFile(c.path)) << c.name;
        ASSERT_EQ(boxes.Texts().size(), 1) << c.name;
        EXPECT_TRUE(boxes.Texts()[0].contains(c.message)) << c.name << ": " << boxes.Texts()[0].toStdString();
    }
    EXPECT_EQ(ReadBytes("keep.qzv"), stored);
    // The folder may hold nothing but the first file, so neither a refused name nor a temporary
    // file of a failed save may remain.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"keep.qzv"});
}
