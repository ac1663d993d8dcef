// The report document without a window: the modified rule, titles, opening report and
// sub-table files with their password checks, the question before closing, saving to files
// (never leaving a wrong or empty file behind) and saving as text.
#include "reports/TqbbDoc.h"
#include "reports/BbDataType.h"
#include "reports/TqbbDocTemplate.h"
#include "tests/reports/ReportsFixture.h"

#include "platform/message/MessageService.h"
#include "platform/text/GbkText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString L(const char *text) {
    // Character 1 parts the layers of a cell. Character 27 starts a code inside a text: "^G甲" is
    // saved as text as 甲.
    QString out = QString::fromUtf8(text);
    out.replace(QLatin1Char('|'), QChar(1));
    out.replace(QLatin1Char('^'), QChar(27));
    return out;
}

// Answers the document's dialogs from scripts and records what was asked.
class ScriptedUi : public IReportDocUi {
public:
    // The question is noted before it is answered, so asked holds refused ones too. An entry such
    // as "p.QZV:Ab1" shows which of a report's passwords was wanted.
    bool CheckPassword(const QString &reportName, const QString &expected) override {
        asked << reportName + QLatin1Char(':') + expected;
        // Like the dialog: only the expected password passes; an empty script gives up.
        return !typed.isEmpty() && CTqbbDoc::PasswordMatches(typed.takeFirst(), expected);
    }
    bool AskReportNumber(platform::Database &, int, int &, QString &, QString &) override { return false; }
    // Notes the filter and the proposed name without its folder, which is a temporary one and
    // differs from run to run. An empty result stands for a cancelled dialog.
    QString ChooseSaveFile(const QString &filter, const QString &, const QString &proposed) override {
        asked << filter + QLatin1Char(' ') + QFileInfo(proposed).fileName();
        return files.isEmpty() ? QString() : files.takeFirst();
    }

    // Answers are taken from the front, one for each question, so a test fills them before the
    // call that asks.
    QStringList typed;
    QStringList files;
    QStringList asked;
};

// A report of rows × cols whose cell (c, r) holds its main text "rc".
CTqbbData Report(int rows, int cols) {
    CTqbbData d;
    d.nRowNum = rows;
    d.nColNum = cols;
    d.ResetFormats();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            d.SetCellText(c, r, QString::number(r) + QString::number(c));
    return d;
}

// An unreadable file gives a marker, so a lost file differs from the bytes stored before.
QByteArray FileBytesOrMissing(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class TqbbDocTest : public ::testing::Test {
protected:
    QString PathOf(const QString &name) const { return m_dir.filePath(name); }
    // Opens a file the way the report window does.
    CTqbbDoc *Open(const QString &path, bool readOnly = false) {
        // There is no database here, and -1 and the empty text stand for no report number and no
        // sub-table number. The result is null when the opening is refused; otherwise the document
        // belongs to m_windows.
        return m_template.OpenReport(nullptr, path, CTqbbDoc::StorageFile, -1, QString(), readOnly, true);
    }
    // The template gets its windows before the first opening, as it creates frames and finds the
    // dialogs through them.
    void SetUp() override { m_template.SetWindows(&m_windows); }

    // Windows that are no windows: they keep the documents and hand out the scripted dialogs.
    class Windows : public IReportWindows {
    public:
        explicit Windows(ScriptedUi &ui) : m_ui(ui) {}
        // Takes the document out of the caller's pointer; from here on docs owns it.
        bool CreateFrame(std::unique_ptr<CTqbbDoc> &doc, bool) override {
            docs.push_back(std::move(doc));
            return true;
        }
        // Finds the document by its address. Erasing the entry deletes the document, so pointers
        // to it must not be used afterwards.
        void DestroyFrame(CTqbbDoc *doc) override {
            std::erase_if(docs, [doc](const auto &d) { return d.get() == doc; });
        }
        void ShowFrame(CTqbbDoc *, bool) override {}
        IReportDocUi *Prompts() override { return &m_ui; }
        // When the vector grows it moves the owning pointers, not the documents, so a pointer got
        // from Open stays valid until its frame is destroyed.
        std::vector<std::unique_ptr<CTqbbDoc>> docs;

    private:
        ScriptedUi &m_ui;
    };

    // The order of these members matters: m_windows refers to m_ui, and destruction runs
    // backwards, so the template and the documents go before the dialogs and the folder.
    QTemporaryDir m_dir;
    ScriptedUi m_ui;
    Windows m_windows{m_ui};
    CTqbbDocTemplate m_template;
};

} // namespace

// The rule behind the table: a report that is read-only or lacks rows or columns is not modified.
// Otherwise one without a number (database) or path (file) counts as modified from the start, and
// a stored one as soon as an edit or a restructuring is noted.
TEST(TqbbDocRulesTest, ModifiedOnlyWhenThereIsSomethingToStore) {
    struct Case {
        const char *name;
        // Storage 1 is the year file and 0 a file. The number matters for the first and the path
        // for the second: the new file report has number 4 and is still new.
        int storage, number;
        const char *path;
        int rows, cols, readOnly, counter, structure;
        bool modified;
    };
    const Case cases[] = {
        {"new database report", 1, -1, "", 2, 2, 0, 0, 0, true},
        {"stored database report", 1, 4, "", 2, 2, 0, 0, 0, false},
        {"edited", 1, 4, "", 2, 2, 0, 1, 0, true},
        {"restructured", 1, 4, "", 2, 2, 0, 0, 1, true},
        {"read-only", 1, 4, "", 2, 2, 1, 1, 1, false},
        {"no columns", 1, -1, "", 2, 0, 0, 1, 0, false},
        {"no rows", 0, -1, "", 0, 3, 0, 1, 0, false},
        {"new file report", 0, 4, "", 1, 1, 0, 0, 0, true},
        {"stored file report", 0, -1, "/r.QZV", 1, 1, 0, 0, 0, false},
        {"edited file report", 0, -1, "/r.QZV", 1, 1, 0, 1, 0, true},
    };
    for (const Case &c : cases) {
        CTqbbDoc doc(nullptr, nullptr);
        doc.m_nStorage = c.storage;
        doc.m_nReportNo = c.number;
        doc.m_strReportPath = QString::fromUtf8(c.path);
        // Filling m_data directly is not noted as a change, which lets the stored cases stay
        // unmodified.
        doc.m_data = Report(c.rows, c.cols);
        doc.m_bReadOnly = c.readOnly;
        // An edit is counted by NoteChange, a restructuring stands in its own list; either is
        // enough to make a stored report modified.
        if (c.counter)
            doc.NoteChange(9);
        if (c.structure)
            doc.m_structureChanges.append(CBbStructureChange{0, 1, 0, 1});
        EXPECT_EQ(doc.IsModified(), c.modified) << c.name;
        // CanSave does not ask whether anything changed: a stored, untouched report may be saved.
        EXPECT_EQ(doc.CanSave(), c.rows > 0 && c.cols > 0 && !c.readOnly) << c.name;
        // With nothing to store, SaveModified lets the window close without a question.
        if (!c.modified) {
            platform::ScriptedMessageBoxes boxes;
            EXPECT_TRUE(doc.SaveModified()) << c.name;
            EXPECT_TRUE(boxes.Texts().isEmpty()) << c.name;
        }
    }
}

TEST(TqbbDocRulesTest, TitlesFollowTheStorage) {
    struct Case {
        int storage, number, subTable;
        const char *subNo, *name, *path, *subPath;
        const char *title;
    };
    // Lengths count GBK bytes, two for a Chinese character. "(12)" and 14 characters make 4 + 28 =
    // 32, so 12 characters and the dots remain: 4 + 24 + 3 = 31. With "(1)" the same name makes 31
    // and is still cut, to 30, while 13 characters and an "a" make 3 + 27 = 30 and stay whole.
    const Case cases[] = {
        {1, -1, 0, "", "资产表", "", "", "新报表"},
        {1, 5, 0, "", "资产表", "", "", "(5)资产表"},
        {1, 5, 1, "1\\2", "资产表", "", "", "(5)资产表\\1\\2"},
        {1, 12, 0, "", "一二三四五六七八九十一二三四", "", "", "(12)一二三四五六七八九十一二..."},
        {1, 1, 0, "", "一二三四五六七八九十一二三四", "", "", "(1)一二三四五六七八九十一二..."},
        {1, 1, 0, "", "一二三四五六七八九十一二三a", "", "", "(1)一二三四五六七八九十一二三a"},
        {0, -1, 0, "", "x", "", "", "新报表文件"},
        {0, -1, 0, "", "x", "/d/年报.QZV", "", "年报.QZV"},
        {0, -1, 1, "", "x", "/d/年报.QZV", "/d/年报/一月.BSJ", "一月.BSJ"},
    };
    for (const Case &c : cases) {
        CTqbbDoc doc(nullptr, nullptr);
        doc.m_nStorage = c.storage;
        doc.m_nReportNo = c.number;
        doc.m_bSubTable = c.subTable;
        doc.m_strSubNo = QString::fromUtf8(c.subNo);
        doc.m_data.sNa = QString::fromUtf8(c.name);
        doc.m_strReportPath = QString::fromUtf8(c.path);
        doc.m_strSubTablePath = QString::fromUtf8(c.subPath);
        // Makes the title from the fields above, so they have to be set before it.
        doc.SetPathName(QString());
        EXPECT_EQ(doc.GetTitle(), QString::fromUtf8(c.title)) << c.title;
        EXPECT_LE(platform::GbkLength(doc.GetTitle()), 31) << c.title;
    }
}

TEST(TqbbDocRulesTest, PasswordsCompareExactly) {
    struct Case {
        const char *typed, *expected;
        bool match;
    };
    // Case and length both count: a password cut short or lengthened by one character fails, and
    // an empty one is matched by an empty text.
    const Case cases[] = {
        {"Ab12", "Ab12", true},   {"ab12", "Ab12", false}, {"Ab1", "Ab12", false},
        {"Ab123", "Ab12", false}, {"", "", true},          {"", "x", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CTqbbDoc::PasswordMatches(c.typed, c.expected), c.match) << c.typed << " / " << c.expected;
}

TEST_F(TqbbDocTest, NewFileReportAsksForItsNameAndRefusesAWrongOne) {
    const QString path = PathOf("年报.QZV");
    // A path without a file still opens, as an empty document that already bears the file's name.
    CTqbbDoc *doc = Open(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("年报.QZV"));
    EXPECT_FALSE(doc->IsModified()); // no grid yet
    doc->m_data = Report(2, 3);
    doc->NoteChange(0);
    ASSERT_TRUE(doc->IsModified());

    // The file does not exist yet, so saving asks where to; a text file name is refused and
    // leaves neither a file nor a changed document.
    m_ui.files = {PathOf("年报.TXT"), path};
    {
        platform::ScriptedMessageBoxes boxes;
        EXPECT_FALSE(doc->DoFileSave());
        ASSERT_EQ(boxes.Texts().size(), 1);
        EXPECT_TRUE(boxes.Texts()[0].contains(QStringLiteral("该文件名无效")))
            << boxes.Texts()[0].toStdString();
    }
    EXPECT_FALSE(QFile::exists(PathOf("年报.TXT")));
    EXPECT_TRUE(doc->IsModified());
    // The refused name has not replaced the path the document was opened with.
    EXPECT_EQ(doc->m_strReportPath, path);

    EXPECT_TRUE(doc->DoFileSave());
    EXPECT_FALSE(doc->IsModified());
    // Both questions propose the name the document was opened under; the refused name is not
    // offered again.
    EXPECT_EQ(m_ui.asked, (QStringList{"Norvan报表文件(*.QZV) 年报.QZV", "Norvan报表文件(*.QZV) 年报.QZV"}));

    // Saved where it lives now, without asking; the stored report reads back equal.
    doc->SetCellText(1, 1, QStringLiteral("改"));
    doc->NoteChange(0);
    EXPECT_TRUE(doc->DoFileSave());
    EXPECT_EQ(m_ui.asked.size(), 2);
    CTqbbData read;
    ASSERT_TRUE(read.OpenFile(path));
    EXPECT_EQ(read.arCellText, doc->m_data.arCellText);
    // m_stored holds the report as last saved, so after the save it must match the data again, the
    // edited cell included.
    EXPECT_TRUE(doc->m_stored.IsSameAs(doc->m_data));
}

TEST_F(TqbbDocTest, PasswordsGuardTheOpening) {
    CTqbbData report = Report(1, 2);
    // Two different passwords show which one is asked for: the write password for editing, the
    // read password for read-only.
    report.sWritePsd = QStringLiteral("Ab1");
    report.sReadPsd = QStringLiteral("r9");
    ASSERT_TRUE(report.SaveFile(PathOf("p.QZV")));

    struct Case {
        const char *name;
        bool readOnly;
        QStringList typed;
        const char *asked;
        bool opens;
    };
    const Case cases[] = {
        {"modify password", false, {"Ab1"}, "p.QZV:Ab1", true},
        {"case differs", false, {"ab1"}, "p.QZV:Ab1", false},
        {"given up, no read-only fallback for files", false, {}, "p.QZV:Ab1", false},
        {"read-only asks the read password", true, {"r9"}, "p.QZV:r9", true},
        {"read-only refused", true, {"Ab1"}, "p.QZV:r9", false},
    };
    for (const Case &c : cases) {
        m_ui.typed = c.typed;
        m_ui.asked.clear();
        // No answers are scripted and no text may appear: for files a refused password ends the
        // opening without the offer to open read-only.
        platform::ScriptedMessageBoxes boxes;
        CTqbbDoc *doc = Open(PathOf("p.QZV"), c.readOnly);
        EXPECT_EQ(doc != nullptr, c.opens) << c.name;
        EXPECT_EQ(m_ui.asked, QStringList{QString::fromUtf8(c.asked)}) << c.name;
        EXPECT_TRUE(boxes.Texts().isEmpty()) << c.name;
        if (doc) {
            EXPECT_EQ(doc->m_data.arCellText, report.arCellText) << c.name;
            EXPECT_FALSE(doc->IsModified()) << c.name;
        }
    }
    // The two documents that opened stay here, as nothing in the test closes them.
    EXPECT_EQ(m_windows.docs.size(), 2u); // refused openings leave no window
}

TEST_F(TqbbDocTest, RefusedFileNames) {
    QDir(m_dir.path()).mkdir(QStringLiteral("R"));
    // The temporary QFile closes at the end of the statement and leaves an empty file. No R.QZV
    // exists, so this sub-table lacks its report.
    QFile(PathOf("R/m.BSJ")).open(QIODevice::WriteOnly);
    struct Case {
        QString path;
        const char *message;
    };
    const Case cases[] = {
        {PathOf("r.TXT"), "\n\n该文件名无效!"},
        {PathOf("R/m.BSJ"), "\n\n无母表文件!"},
    };
    for (const Case &c : cases) {
        platform::ScriptedMessageBoxes boxes;
        EXPECT_EQ(Open(c.path), nullptr) << c.message;
        EXPECT_EQ(boxes.Texts(),
                  QStringList{QDir::toNativeSeparators(c.path) + QString::fromUtf8(c.message)});
    }
}

TEST_F(TqbbDocTest, SubTableFileShowsItsValuesAndSavesBothFiles) {
    // The report: row 0 holds main texts, row 1 is empty and takes the sub-table's values.
    CTqbbData report = Report(2, 2);
    // Cell (0, 1) gets an empty main text and a second layer. Such a cell shows the value of the
    // sub-table, which is kept after the third separator.
    report.arCellText[2] = L("|f(1)");
    report.arCellText[3] = QString();
    ASSERT_TRUE(report.SaveFile(PathOf("R.QZV")));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("R")));
    // Report supplies the size and formats; its texts are replaced right away. The differing size
    // is what brings up the question below.
    CTqbbData values = Report(3, 1); // one column fewer, one row more
    values.arCellText = {QStringLiteral("v0"), QStringLiteral("v1"), QStringLiteral("v2")};
    ASSERT_TRUE(values.SaveFile(PathOf("R/一月.BSJ")));

    {
        // Answering no gives up the opening. The question names the report first, and columns
        // before rows for both files.
        platform::ScriptedMessageBoxes boxes({platform::IDNO});
        EXPECT_EQ(Open(PathOf("R/一月.BSJ")), nullptr);
        ASSERT_EQ(boxes.Texts().size(), 1);
        EXPECT_EQ(boxes.Texts()[0], QDir::toNativeSeparators(PathOf("R.QZV")) + QStringLiteral(":2栏,2行\n") +
                                        QDir::toNativeSeparators(PathOf("R/一月.BSJ")) +
                                        QStringLiteral(":1栏,3行\n\n该表和母表的栏、行数目不相等,打开吗?"));
    }
    platform::ScriptedMessageBoxes boxes({platform::IDYES});
    CTqbbDoc *doc = Open(PathOf("R/一月.BSJ"));
    ASSERT_NE(doc, nullptr);
    // The document keeps the report's 2 × 2 grid. v0 falls on the cell that shows 00 and is
    // dropped, v1 goes to cell (0, 1), and v2 belongs to a third row the report lacks. The
    // sub-table has no column 1, so the texts there stay as they were.
    EXPECT_EQ(doc->m_nEditState, CTqbbDoc::EditSubTable);
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("一月.BSJ"));
    // A cell that shows a main text keeps no value; the others take the overlapping values.
    EXPECT_EQ(doc->m_data.arCellText, (QStringList{L("00|||"), L("01"), L("|f(1)||v1"), L("")}));

    // While a sub-table is edited the text becomes a value, not a main text: in the report saved
    // below this cell has separators alone.
    doc->SetCellText(1, 1, QStringLiteral("w"));
    doc->NoteChange(0);
    ASSERT_TRUE(doc->DoFileSave());
    EXPECT_FALSE(doc->IsModified());
    // The save splits the document in two. The values go to the sub-table file, which now has the
    // report's four cells, and the report file gets the other layers with the place of the value
    // left empty.
    CTqbbData savedValues, savedReport;
    ASSERT_TRUE(savedValues.OpenFile(PathOf("R/一月.BSJ")));
    EXPECT_EQ(savedValues.arCellText, (QStringList{"", "", "v1", "w"}));
    ASSERT_TRUE(savedReport.OpenFile(PathOf("R.QZV")));
    EXPECT_EQ(savedReport.arCellText, (QStringList{L("00|||"), L("01"), L("|f(1)||"), L("|||")}));
    // Both paths are known from the opening, so no file dialog comes up.
    EXPECT_EQ(m_ui.asked, QStringList());
}

TEST_F(TqbbDocTest, ClosingAsksAndObeys) {
    CTqbbData report = Report(1, 1);
    ASSERT_TRUE(report.SaveFile(PathOf("c.QZV")));
    // The bytes on disk tell whether an answer led to writing.
    const QByteArray stored = FileBytesOrMissing(PathOf("c.QZV"));
    CTqbbDoc *doc = Open(PathOf("c.QZV"));
    ASSERT_NE(doc, nullptr);
    doc->SetCellText(0, 0, QStringLiteral("新"));
    doc->NoteChange(0);
    const QString question = QStringLiteral("当前报表：\n\n  ") + QDir::toNativeSeparators(PathOf("c.QZV")) +
                             QStringLiteral("\n\n    已被改变，存盘吗？");
    struct Case {
        int answer;
        bool closes;
        bool written;
    };
    // The answers go to the same document in turn. Cancel and no leave it modified, so the next
    // round asks again. Yes has to come last, because it writes the file and ends the asking.
    const Case cases[] = {
        {platform::IDCANCEL, false, false}, {platform::IDNO, true, false}, {platform::IDYES, true, true}};
    for (const Case &c : cases) {
        platform::ScriptedMessageBoxes boxes({c.answer});
        // True means that the window may close, which holds for no as well as for yes.
        EXPECT_EQ(doc->SaveModified(), c.closes) << c.answer;
        EXPECT_EQ(boxes.Texts(), QStringList{question});
        EXPECT_EQ(FileBytesOrMissing(PathOf("c.QZV")) != stored, c.written) << c.answer;
    }
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(TqbbDocTest, SavesAsText) {
    CTqbbDoc *doc = Open(PathOf("t.QZV"));
    ASSERT_NE(doc, nullptr);
    doc->m_data = Report(2, 2);
    doc->m_data.sNa = QStringLiteral("收支表");
    // Cell (0, 0) loses its code and second layer and gives 甲. Cell (1, 0) has a main text of
    // blanks, so its value 3.5 is written. 1,200 goes out as it stands, and the last cell leaves
    // an empty field after the tab.
    doc->m_data.arCellText = {L("^G甲|f()"), L("   |||3.5"), L("1,200"), L("")};
    m_ui.files = {PathOf("t.TXT")};
    ASSERT_TRUE(doc->SaveAsText());
    // The proposed name comes from the report's name, not from the path t.QZV.
    EXPECT_EQ(m_ui.asked, QStringList{QStringLiteral("文本文档(*.TXT;*.XLS) 收支表.TXT")});
    EXPECT_EQ(FileBytesOrMissing(PathOf("t.TXT")), platform::ToGbk(QStringLiteral("甲\t3.5\r\n1,200\t\r\n")));

    // A file that cannot be made is said, not passed over.
    m_ui.files = {PathOf("none/t.TXT")};
    // The folder "none" does not exist, so the file cannot be created in it.
    platform::ScriptedMessageBoxes boxes;
    EXPECT_FALSE(doc->SaveAsText());
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_TRUE(boxes.Texts()[0].contains(QStringLiteral("无法创建文件"))) << boxes.Texts()[0].toStdString();
    EXPECT_FALSE(doc->SaveAsText()); // cancelled
}

namespace {

// The year-file side of the document, over a real year file with the report tables.
class TqbbDocYearFileTest : public ReportsFixture {
protected:
    class NumberUi : public ScriptedUi {
    public:
        // A cancelled question leaves number, name and sub-number as they were. Otherwise the next
        // scripted number is given with the fixed name 利润表, which a report saved this way bears
        // from then on.
        bool AskReportNumber(platform::Database &, int mode, int &number, QString &name,
                             QString &subNo) override {
            asked << QStringLiteral("number mode %1").arg(mode);
            if (numbers.isEmpty())
                return false;
            number = numbers.takeFirst();
            name = QStringLiteral("利润表");
            subNo = QStringLiteral("1");
            return true;
        }
        QList<int> numbers;
    };

    std::unique_ptr<CTqbbDoc> NewDoc() {
        auto doc = std::make_unique<CTqbbDoc>(&Db(), &m_ui);
        doc->m_nStorage = CTqbbDoc::StorageDatabase;
        doc->OnNewDocument();
        // The assignment brings in the grid and leaves the variable set made by OnNewDocument,
        // since copies of CTqbbData keep the target's variables.
        doc->m_data = Report(2, 2);
        doc->NoteChange(0);
        return doc;
    }
    // The report is found by the fields set here, as no path is given; SetPathName then makes the
    // title. A refused opening gives null and drops the document, so its final state cannot be
    // looked at.
    std::unique_ptr<CTqbbDoc> OpenDoc(int number, bool readOnly = false, const QString &subNo = QString()) {
        auto doc = std::make_unique<CTqbbDoc>(&Db(), &m_ui);
        doc->m_nStorage = CTqbbDoc::StorageDatabase;
        doc->m_nReportNo = number;
        doc->m_strSubNo = subNo;
        doc->m_bReadOnly = readOnly;
        if (!doc->OnOpenDocument(QString()))
            return nullptr;
        doc->SetPathName(QString());
        return doc;
    }

    NumberUi m_ui;
};

} // namespace

TEST_F(TqbbDocYearFileTest, NewReportTakesANumberAndSavesItsChanges) {
    auto doc = NewDoc();
    // m_nSoft belongs to the variable set, so it has survived the assignment of the grid in
    // NewDoc.
    EXPECT_EQ(doc->m_data.varSet.m_nSoft, 3);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(doc->DoFileSave()); // the number dialog is cancelled
    EXPECT_EQ(doc->m_nReportNo, -1);
    EXPECT_TRUE(doc->IsModified());

    m_ui.numbers = {7};
    ASSERT_TRUE(doc->DoFileSave());
    // One question for each save so far: the cancelled one and the one that took 7.
    EXPECT_EQ(m_ui.asked, (QStringList{"number mode 0", "number mode 0"}));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("(7)利润表"));

    // Saved again under its number without asking, the change alone.
    doc->SetCellText(1, 1, QStringLiteral("改"));
    doc->NoteChange(0);
    ASSERT_TRUE(doc->DoFileSave());
    EXPECT_EQ(m_ui.asked.size(), 2);
    // A second document reads the year file anew, so the checks below look at what was stored, not
    // at what the first document holds in memory.
    auto reopened = OpenDoc(7);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetTitle(), QStringLiteral("(7)利润表"));
    // Layer 0 is the main text; reading it alone leaves out any separators the stored cell
    // carries.
    EXPECT_EQ(CTqbbDoc::GetLayerText(reopened->m_data.GetCellText(1, 1), 0, false), QStringLiteral("改"));
    EXPECT_EQ(reopened->m_data.sNa, QStringLiteral("利润表"));
    EXPECT_FALSE(reopened->IsModified());
}

TEST_F(TqbbDocYearFileTest, RefusedSaveKeepsTheFormerReport) {
    auto doc = NewDoc();
    m_ui.numbers = {3};
    ASSERT_TRUE(doc->DoFileSave());
    // The cell texts as the first save left them, to be compared after the refused one.
    const QStringList stored =
        Rows(QStringLiteral("Select nx,ny,sValue From bbInfo5 Where nNo=3 Order By ny,nx"));

    // The save refuses a cell text of 300 characters, which makes the second save fail after the
    // first has succeeded.
    doc->SetCellText(0, 0, QString(300, QLatin1Char('x')));
    doc->NoteChange(0);
    platform::ScriptedMessageBoxes boxes;
    EXPECT_FALSE(doc->DoFileSave());
    EXPECT_EQ(boxes.Texts().size(), 1);
    EXPECT_TRUE(doc->IsModified());
    // The document keeps its number along with its change, so the user can shorten the text and
    // save again as report 3.
    EXPECT_EQ(doc->m_nReportNo, 3);
    EXPECT_EQ(Rows(QStringLiteral("Select nx,ny,sValue From bbInfo5 Where nNo=3 Order By ny,nx")), stored);
}

TEST_F(TqbbDocYearFileTest, PasswordsGuardTheOpeningWithAReadOnlyWayOut) {
    auto doc = NewDoc();
    // Report 5 gets both passwords and report 6 the write password alone, so the cases can tell
    // whether a read password exists.
    doc->m_data.sWritePsd = QStringLiteral("W1");
    doc->m_data.sReadPsd = QStringLiteral("R1");
    m_ui.numbers = {5};
    ASSERT_TRUE(doc->DoFileSave());
    auto open = NewDoc();
    open->m_data.sWritePsd = QStringLiteral("W2");
    m_ui.numbers = {6};
    ASSERT_TRUE(open->DoFileSave());

    struct Case {
        const char *name;
        int number;
        bool readOnly;
        QStringList typed;
        QList<int> answers;
        // readOnlyAfter is compared where the report opens; for a refused opening it has no
        // effect.
        bool opens, readOnlyAfter;
        QStringList asked;
    };
    // A refused write password leads to the offer to open read-only. Yes goes on to the read
    // password: with "x" and "R1" typed, asked lists W1 and then R1. Report 6 has no read password
    // and opens at once. Report 9 is not in the year file and ends without a question or message.
    const Case cases[] = {
        {"modify password", 5, false, {"W1"}, {}, true, false, {"利润表:W1"}},
        {"refused, read-only declined", 5, false, {"w1"}, {platform::IDNO}, false, false, {"利润表:W1"}},
        {"refused, read-only with its password",
         5,
         false,
         {"x", "R1"},
         {platform::IDYES},
         true,
         true,
         {"利润表:W1", "利润表:R1"}},
        {"refused, read-only refused",
         5,
         false,
         {"x", "x"},
         {platform::IDYES},
         false,
         true,
         {"利润表:W1", "利润表:R1"}},
        {"read-only from the start", 5, true, {"R1"}, {}, true, true, {"利润表:R1"}},
        {"no read password: read-only opens", 6, false, {}, {platform::IDYES}, true, true, {"利润表:W2"}},
        {"missing report", 9, false, {}, {}, false, false, {}},
    };
    for (const Case &c : cases) {
        m_ui.typed = c.typed;
        m_ui.asked.clear();
        platform::ScriptedMessageBoxes boxes(c.answers);
        auto opened = OpenDoc(c.number, c.readOnly);
        EXPECT_EQ(opened != nullptr, c.opens) << c.name;
        EXPECT_EQ(m_ui.asked, c.asked) << c.name;
        // No answer may be left over: a leftover would mean that the read-only question was not
        // put where the case expects it.
        EXPECT_EQ(boxes.Remaining(), 0) << c.name;
        const QStringList question{QStringLiteral("你想以只读方式打开此报表吗？")};
        EXPECT_EQ(boxes.Texts(), c.answers.isEmpty() ? QStringList() : question) << c.name;
        if (opened) {
            EXPECT_EQ(opened->m_bReadOnly != 0, c.readOnlyAfter) << c.name;
            EXPECT_FALSE(opened->IsModified()) << c.name;
        }
    }
}

TEST_F(TqbbDocYearFileTest, SwitchedToFilesTheSaveAsksForAFile) {
    auto doc = NewDoc();
    m_ui.numbers = {2};
    ASSERT_TRUE(doc->DoFileSave());
    // As a file report the document has no path yet, so it is new again and counts as modified,
    // although the year file holds it under number 2.
    doc->SetStorageKind(CTqbbDoc::StorageFile);
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("新报表文件"));
    EXPECT_TRUE(doc->IsModified());
    QTemporaryDir dir;
    m_ui.files = {dir.filePath(QStringLiteral("利润表.QZV"))};
    // Drops the number question of the first save, so that the file question stands alone below.
    m_ui.asked.clear();
    ASSERT_TRUE(doc->DoFileSave());
    // The proposed name is empty, as there is no path to take one from.
    EXPECT_EQ(m_ui.asked, QStringList{QStringLiteral("Norvan报表文件(*.QZV) ")});
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("利润表.QZV"));
    CTqbbData read;
    ASSERT_TRUE(read.OpenFile(dir.filePath(QStringLiteral("利润表.QZV"))));
    EXPECT_EQ(read.arCellText, doc->m_data.arCellText);
}

TEST_F(TqbbDocYearFileTest, SubTableFromTheYearFile) {
    CTqbbData report = Report(1, 2);
    report.sNa = QStringLiteral("月报");
    // The first cell shows its main text. The second has an empty main text, a second layer and
    // the value 8 after the third separator.
    report.arCellText = {L("标题"), L("|f(1)||8")};
    // Saving with a sub-table number stores the value 8 as one of sub-table 1\2, along with the
    // report itself.
    ASSERT_TRUE(report.SaveToDatabase(4, QStringLiteral("1\\2"), false, Db()));

    auto doc = OpenDoc(4, false, QStringLiteral("1\\2"));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_nEditState, CTqbbDoc::EditSubTable);
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("(4)月报\\1\\2"));
    EXPECT_EQ(doc->GetCellDisplayText(1, 0, false, false), QStringLiteral("8"));
    EXPECT_EQ(doc->GetCellDisplayText(0, 0, false, false), QStringLiteral("标题"));

    doc->SetCellText(1, 0, QStringLiteral("9.5"));
    doc->NoteChange(0);
    {
        platform::ScriptedMessageBoxes boxes({platform::IDYES});
        EXPECT_TRUE(doc->SaveModified());
        EXPECT_EQ(boxes.Texts(),
                  QStringList{QStringLiteral("当前报表：\n\n  (4)月报\\1\\2\n\n    已被改变，存盘吗？")});
    }
    EXPECT_FALSE(doc->IsModified());
    // nx and ny count from 1, so cell (1, 0) is stored as 2|1. The first cell shows a main text
    // and has no row here.
    EXPECT_EQ(Rows(QStringLiteral("Select nx,ny,rtrim(sValue) From bbInfo6 Where nNo=4")),
              QStringList{"2|1|9.5"});

    // Lines are kept by node, 3 to a row for 2 columns, so node (c, r) lies at r × 3 + c. The
    // first number of a pair is the line going down from the node, the second the line going
    // right.
    int styles[4], colors[4], back = 0;
    CBbPair align, start, end;
    doc->m_data.arLineStyle[1] = CBbPair{3, 4};  // node (1, 0): the second cell's left and top
    doc->m_data.arLineStyle[5] = CBbPair{5, 6};  // node (2, 1): no edge of that cell
    doc->m_data.arLineColor[2] = CBbPair{7, 8};  // node (2, 0): the second cell's right edge
    doc->m_data.arLineColor[4] = CBbPair{9, 10}; // node (1, 1): the second cell's bottom edge
    // Both arrays come back as left, top, right, bottom. Left and top are the pair of node (1, 0),
    // right is the first number of node (2, 0) and bottom the second of node (1, 1). Where nothing
    // was set above, the defaults show: style 1 and colour 0.
    doc->GetCellAttributes(1, 0, styles, colors, back, align, start, end);
    EXPECT_EQ(QList<int>(styles, styles + 4), (QList<int>{3, 4, 1, 1}));
    EXPECT_EQ(QList<int>(colors, colors + 4), (QList<int>{0, 0, 7, 10}));
    EXPECT_EQ(back, 0xFFFFFF);
}

TEST_F(TqbbDocTest, ANewReportTakesItsVariablesFromTheModuleItsTemplateServes) {
    CBbDataType module;
    CTqbbDocTemplate served(304, &module);
    CTqbbDoc *doc = served.OpenReport(nullptr, QString(), CTqbbDoc::StorageFile, -1, QString(), false, true);
    ASSERT_NE(doc, nullptr);
    // Built by hand to match a new report's set: the 3 that OnNewDocument gives, then the
    // variables the module fills in.
    CVarSet expected;
    expected.m_nSoft = 3;
    module.GetFormulaVariables(&expected);
    // Guards the comparison below, which two empty sets would pass as well.
    ASSERT_GT(expected.m_vars.GetSize(), 0);
    EXPECT_TRUE(doc->m_data.varSet.IsEqual(expected));
    // A template that serves no module starts a report without variables.
    CTqbbDoc *bare = Open(QString());
    // The fixture's own template was made without a module, so Open takes this path.
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->m_data.varSet.m_vars.GetSize(), 0);
}
