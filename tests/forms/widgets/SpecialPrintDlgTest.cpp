// The special print settings dialog and its field dialog on a real year file, driven by keys
// and clicks: the module's forms and default fields, the paper of a form, adding, changing and
// deleting fields with their number rules, restoring the defaults, and the coordinate grid on
// a printer and in a PDF file.
#include "forms/widgets/SpecialPrintDlg.h"
#include "forms/SpecialPrint.h"
#include "forms/widgets/PrintFieldDlg.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/print/FakePrinter.h"
#include "platform/shell/ModalDialog.h"
#include "tests/support/YearFileFixture.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/ListServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Drives the dialogs through real widgets and then compares two things: what the list shows and
// what the database gives back through the specialprint functions. Collect plays the part of the
// module, naming the forms and writing the cheque's default fields into the database. Nested
// dialogs and message boxes run inside the key press or click that opens them, so their scripted
// answers must be set up before that input is sent. The last two tests leave the fields aside and
// check the coordinate grid, first as plain geometry and then as printed dots.
constexpr int kCheque = 120;

// A module with two printable forms; the cheque's defaults are its payee and amount fields.
void Collect(int, int form, QList<int> &ids, QStringList &names, Database &db) {
    // One callback answers two questions. Form -1 asks for the list of forms, and ids and names
    // must then be filled in step, since entry i of one belongs to entry i of the other; the
    // database is not touched on this path.
    if (form == -1) {
        ids << kCheque << 330;
        names << QStringLiteral("支票") << QStringLiteral("银行进账单");
        return;
    }
    // Form 330 is listed but gets no fields, which gives the first test a form whose field list
    // stays empty.
    if (form != kCheque)
        return;
    CPrintTextItem payee;
    payee.m_nField = 1;
    payee.m_strName = QStringLiteral("收款人");
    payee.m_nX = 300;
    payee.m_nY = 200;
    CPrintTextItem amount;
    amount.m_nField = 12;
    amount.m_strName = QStringLiteral("金额");
    amount.m_nX = 1500;
    amount.m_nY = 200;
    amount.m_nWeight = 700;
    for (const CPrintTextItem &item : {payee, amount}) {
        // Removing the row with this number before saving lets the collector run over a form that
        // already has the field and still end with the default values.
        specialprint::DeletePrintField(&db, kCheque, item.m_nField);
        specialprint::SavePrintField(&db, kCheque, item);
    }
}

// Replaces the whole text of an edit the way a user would: select all, delete, then type. The
// events are sent synchronously, so the new text is in place when this returns.
void TypeKeys(QLineEdit *edit, const QString &text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // Typed one character at a time, as a keyboard or an input method sends them.
    for (const QChar ch : text) {
        // The key code is 0 and only the event's text carries the character. The line edit inserts
        // that text, so Chinese characters, which have no key code of their own, go the same way
        // as digits.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(edit, &press);
    }
}

QStringList Column(const CTqListCtrl *list, int column) {
    QStringList texts;
    for (int i = 0; i < list->GetItemCount(); ++i)
        texts << list->GetItemText(i, column);
    return texts;
}

class SpecialPrintDlgTest : public YearFileFixture {
protected:
    // Shows a dialog on the fixture's database. The default fields are written on opening only if
    // the form has no rows yet, so whether a test saves its own fields before or after this call
    // decides whether fields 1 and 12 exist.
    std::unique_ptr<CSpecialPrintDlg> Open(specialprint::FieldCollector collect = Collect) {
        auto dlg = std::make_unique<CSpecialPrintDlg>(&Db(), collect);
        dlg->show();
        return dlg;
    }
    void Click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Finds the row by the field number shown in column 0, not by position, so it keeps working
    // when rows are added or renumbered. A failed ASSERT leaves only this helper; the calling test
    // goes on with the old selection.
    void Select(CTqListCtrl *list, int number) {
        const int row = int(Column(list, 0).indexOf(QString::number(number)));
        ASSERT_GE(row, 0) << number;
        QTreeWidgetItem *item = list->topLevelItem(row);
        list->setFocus();
        list->setCurrentItem(item);
        // Clearing drops every selected row but keeps the current item, so after the next line
        // exactly one row is both current and selected.
        list->clearSelection();
        item->setSelected(true);
    }
    // Reads the field straight from the database, past the dialog and its list. A count other than
    // 1 fails the test but still returns the item, so the caller's own checks run as well.
    CPrintTextItem Stored(int number) {
        CPrintTextItem item;
        EXPECT_EQ(specialprint::LoadPrintField(&Db(), kCheque, number, item), 1) << number;
        return item;
    }
};

} // namespace

TEST_F(SpecialPrintDlgTest, OpensOnTheFirstFormWithTheModulesDefaultFields) {
    auto dlg = Open();
    ASSERT_EQ(dlg->m_pForms->count(), 2);
    EXPECT_EQ(dlg->m_pForms->itemText(0), "120  支票");
    EXPECT_EQ(dlg->m_nForm, kCheque);
    CSpecialPrintFieldList *list = dlg->m_pFields;
    ASSERT_EQ(list->GetItemCount(), 2);
    QStringList row;
    for (int c = 0; c < 9; ++c)
        row << list->GetItemText(1, c);
    // Row 1 is the amount field, since the rows stand in order of number. Collect set its number,
    // name, position and the 700; the other columns show values it left untouched.
    EXPECT_EQ(row, (QStringList{"12", "金额", "(1500,200)", "16", "700", "否", "无", "宋体", "0"}));
    EXPECT_EQ(dlg->m_pPaper->currentText(), "2100 x 2970 A4纸");
    EXPECT_FALSE(dlg->m_pPaper->isEnabled());
    EXPECT_TRUE(dlg->m_pPaperCancel->isHidden());

    // The second form has no fields at all; the form list's close-up takes it.
    dlg->m_pForms->setCurrentIndex(1);
    // Setting the index in code opens and closes no popup, so the step that normally follows the
    // close-up is called directly.
    dlg->TakeSelectedForm();
    EXPECT_EQ(dlg->m_nForm, 330);
    EXPECT_EQ(list->GetItemCount(), 0);

    // Without printable forms everything is empty and the paper cannot be edited.
    auto none = Open([](int, int, QList<int> &, QStringList &, Database &) {});
    EXPECT_EQ(none->m_pForms->count(), 0);
    EXPECT_EQ(none->m_nForm, -1);
    EXPECT_EQ(none->m_pFields->GetItemCount(), 0);
    EXPECT_FALSE(none->m_pFields->IsCommandEnabled(ListCmd::New));
    Click(none->m_pPaperButton);
    EXPECT_FALSE(none->m_bEditingPaper);
}

TEST_F(SpecialPrintDlgTest, ThePaperIsCheckedStoredAndShownAsItsListEntryOrCustom) {
    auto dlg = Open();
    ScriptedMessageBoxes boxes;
    platform::ScopedActionReports reports;
    // A refused case has a message and no shown or stored text; an accepted one has both texts and
    // no message.
    struct Case {
        const char *typed;
        const char *message; // nullptr: stored
        const char *shown;
        const char *stored;
    } cases[] = {
        {"x 600", "未录入有效的纸张宽度！", nullptr, nullptr},
        {"400 x 3000", "纸张太小！", nullptr, nullptr},
        {"1840 x 2600 16开", nullptr, "1840 x 2600 16开", "1840 2600"},
        {"2000x3000", nullptr, "2000 x 3000 自定义", "2000 3000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // A refused paper leaves the dialog in editing mode, so the next case types straight on.
        // Clicking here regardless would confirm the old text instead of starting an edit.
        if (!dlg->m_bEditingPaper)
            Click(dlg->m_pPaperButton);
        ASSERT_TRUE(dlg->m_bEditingPaper);
        EXPECT_EQ(dlg->m_pPaperButton->text(), "确认");
        EXPECT_FALSE(dlg->m_pFields->isEnabled());
        TypeKeys(dlg->m_pPaper->lineEdit(), QString::fromUtf8(c.typed));
        Click(dlg->m_pPaperButton);
        if (c.message) {
            EXPECT_EQ(boxes.Texts().last(), QString::fromUtf8(c.message));
            EXPECT_TRUE(dlg->m_bEditingPaper);
            // Nothing was stored, and shown and stored are null for this case, so the checks below
            // do not apply.
            continue;
        }
        EXPECT_FALSE(dlg->m_bEditingPaper);
        EXPECT_EQ(dlg->m_pPaper->currentText(), QString::fromUtf8(c.shown));
        // The 确认 that stored the paper says so.
        EXPECT_EQ(reports.Last(), QStringLiteral("已存盘：") + dlg->m_pForms->currentText().trimmed() +
                                      QStringLiteral("的纸张尺寸 ") + QString::fromUtf8(c.shown));
        int w = 0, l = 0;
        specialprint::LoadPaperSize(&Db(), kCheque, w, l);
        // Typing "2000x3000" must store 2000 and 3000 as two numbers, although the combo box shows
        // them with spaces and the word for a custom size.
        EXPECT_EQ(QStringLiteral("%1 %2").arg(w).arg(l), QString::fromUtf8(c.stored));
    }
    // Cancelling puts the stored paper back.
    Click(dlg->m_pPaperButton);
    TypeKeys(dlg->m_pPaper->lineEdit(), "1480 x 2100");
    Click(dlg->m_pPaperCancel);
    EXPECT_FALSE(dlg->m_bEditingPaper);
    EXPECT_EQ(dlg->m_pPaper->currentText(), "2000 x 3000 自定义");
    // A dialog opened again shows the stored paper.
    auto again = Open();
    EXPECT_EQ(again->m_pPaper->currentText(), "2000 x 3000 自定义");
}

TEST_F(SpecialPrintDlgTest, FieldsAreAddedOneAfterAnotherFromTheLastOnesProperties) {
    auto dlg = Open();
    CSpecialPrintFieldList *list = dlg->m_pFields;
    ScriptedMessageBoxes boxes;
    ScriptedDialogs dialogs;
    QList<int> proposed;
    // A single Ctrl+N opens all three dialogs: each accepted field leads to the next one, and only
    // the rejected third dialog ends the chain.
    dialogs
        .Then([&](QDialog &d) {
            auto &f = static_cast<CPrintFieldDlg &>(d);
            EXPECT_EQ(f.windowTitle(), "增加打印字域");
            proposed << f.m_pNumber->text().toInt();
            TypeKeys(f.m_pName, "备注");
            TypeKeys(f.m_pX, "400");
            TypeKeys(f.m_pY, "900");
            TypeKeys(f.m_pWidth, "10");
            f.m_pFace->setCurrentIndex(1);
            f.m_pItalic->setChecked(true);
            QTest::mouseClick(f.m_pOk, Qt::LeftButton);
        })
        .Then([&](QDialog &d) {
            auto &f = static_cast<CPrintFieldDlg &>(d);
            proposed << f.m_pNumber->text().toInt();
            EXPECT_EQ(f.m_pName->text(), "备注"); // the last field's properties
            EXPECT_EQ(f.m_pFace->currentText(), "黑体");
            // A user field below 1000, then a number in use, are refused.
            TypeKeys(f.m_pNumber, "12");
            QTest::mouseClick(f.m_pOk, Qt::LeftButton);
            TypeKeys(f.m_pNumber, "1000");
            QTest::mouseClick(f.m_pOk, Qt::LeftButton);
            // Both refusals keep the dialog open with its other values, so only the number and the
            // name are typed again.
            EXPECT_TRUE(f.isVisible());
            TypeKeys(f.m_pNumber, "1003");
            TypeKeys(f.m_pName, "用途");
            QTest::mouseClick(f.m_pOk, Qt::LeftButton);
        })
        .Then([&](QDialog &d) {
            proposed << static_cast<CPrintFieldDlg &>(d).m_pNumber->text().toInt();
            d.reject();
        });
    list->setFocus();
    // The key click returns only after the third dialog is closed, so the checks below see the
    // finished chain.
    QTest::keyClick(list, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(dialogs.Runs().size(), 3);
    // User numbers start at 1000, although the highest default is 12. Each later proposal is one
    // more than the number just stored: 1001 after 1000, and 1004 after 1003, so the skipped 1001
    // and 1002 are not offered.
    EXPECT_EQ(proposed, (QList<int>{1000, 1001, 1004}));
    EXPECT_EQ(boxes.Texts(), (QStringList{"用户自定义字域的序号应不小于1000！", "字域序号重复！"}));
    EXPECT_EQ(Column(list, 0), (QStringList{"1", "12", "1000", "1003"}));
    EXPECT_EQ(list->GetItemText(list->GetFirstSelectedItem(), 0), "1003");
    const CPrintTextItem first = Stored(1000);
    EXPECT_EQ(first.m_strName, "备注");
    EXPECT_EQ(first.m_nX, 400);
    EXPECT_EQ(first.m_nWidth, 10);
    EXPECT_EQ(first.m_bItalic, 1);
    EXPECT_EQ(first.m_strFace, "黑体");
}

TEST_F(SpecialPrintDlgTest, EnterChangesTheSelectedFieldAndANewNumberReplacesItsRow) {
    auto dlg = Open();
    CSpecialPrintFieldList *list = dlg->m_pFields;
    CPrintTextItem user;
    user.m_nField = 1000;
    user.m_strName = QStringLiteral("备注");
    // Saved after the dialog has opened, so the defaults are already there beside it. The list
    // does not know of this row until Fill reads the form again.
    specialprint::SavePrintField(&Db(), kCheque, user);
    list->Fill();
    ScriptedMessageBoxes boxes;
    {
        // A system field keeps its number and name.
        ScriptedDialogs dialogs;
        dialogs.Then([&](QDialog &d) {
            auto &f = static_cast<CPrintFieldDlg &>(d);
            EXPECT_EQ(f.windowTitle(), "修改打印字域属性");
            EXPECT_TRUE(f.m_pNumber->isReadOnly());
            EXPECT_TRUE(f.m_pName->isReadOnly());
            TypeKeys(f.m_pX, "1550");
            f.m_pUnderline->setChecked(true);
            QTest::mouseClick(f.m_pOk, Qt::LeftButton);
        });
        Select(list, 12);
        QTest::keyClick(list, Qt::Key_Return);
        ASSERT_EQ(dialogs.Runs().size(), 1);
        EXPECT_TRUE(dlg->isVisible()); // Enter never closes the settings dialog
    }
    EXPECT_EQ(Stored(12).m_nX, 1550);
    EXPECT_EQ(Stored(12).m_nUnderline, 1);
    EXPECT_EQ(Stored(12).m_strName, "金额");
    {
        // A new script in its own scope counts its runs from zero, so the 2 expected below covers
        // just the two dialogs for field 1000.
        ScriptedDialogs dialogs;
        dialogs.Then([&](QDialog &d) {
            auto &f = static_cast<CPrintFieldDlg &>(d);
            EXPECT_FALSE(f.m_pNumber->isReadOnly());
            TypeKeys(f.m_pNumber, "12");
            QTest::mouseClick(f.m_pOk, Qt::LeftButton); // in use
            TypeKeys(f.m_pNumber, "1000");
            TypeKeys(f.m_pHeight, "30");
            QTest::mouseClick(f.m_pOk, Qt::LeftButton); // its own number: accepted
        });
        dialogs.Then([&](QDialog &d) {
            auto &f = static_cast<CPrintFieldDlg &>(d);
            TypeKeys(f.m_pNumber, "1005");
            QTest::mouseClick(f.m_pOk, Qt::LeftButton);
        });
        Select(list, 1000);
        QTest::keyClick(list, Qt::Key_Return);
        Select(list, 1000);
        // Ctrl+M reaches the same change dialog as Enter.
        QTest::keyClick(list, Qt::Key_M, Qt::ControlModifier);
        EXPECT_EQ(dialogs.Runs().size(), 2);
    }
    // Of the three numbers tried, only 12 belongs to another field. The field's own 1000 does not
    // count as a duplicate, and 1005 is free.
    EXPECT_EQ(boxes.Texts(), QStringList{"字域序号重复！"});
    EXPECT_EQ(Column(list, 0), (QStringList{"1", "12", "1005"}));
    EXPECT_EQ(list->GetItemText(list->GetFirstSelectedItem(), 0), "1005");
    // The height was set while the field was still 1000, so finding it under 1005 shows that
    // renumbering carries the other properties along.
    EXPECT_EQ(Stored(1005).m_nHeight, 30);
    CPrintTextItem gone;
    // A result of 0 means no row was loaded: the field was moved to its new number, not copied.
    EXPECT_EQ(specialprint::LoadPrintField(&Db(), kCheque, 1000, gone), 0);

    // A field that vanished meanwhile is reported and its dialog cancels.
    CPrintFieldDlg missing(&Db(), kCheque, 77, false);
    missing.show();
    EXPECT_TRUE(missing.m_bMissing);
    EXPECT_EQ(boxes.Texts().last(), "该字域不存在！");
}

TEST_F(SpecialPrintDlgTest, OnlyUserFieldsAreDeletedAndTheDefaultsComeBack) {
    for (int n : {1000, 1001}) {
        CPrintTextItem user;
        user.m_nField = n;
        user.m_strName = QStringLiteral("备注%1").arg(n);
        specialprint::SavePrintField(&Db(), kCheque, user);
    }
    auto dlg = Open();
    CSpecialPrintFieldList *list = dlg->m_pFields;
    // The module's fields were not written: the form had rows already.
    EXPECT_EQ(Column(list, 0), (QStringList{"1000", "1001"}));
    // The answers are used up in order: IDNO for the direct call, IDYES for the command sent
    // through the list.
    ScriptedMessageBoxes boxes({IDNO, IDYES});
    dlg->RestoreDefaults(); // "No" keeps everything
    EXPECT_EQ(list->GetItemCount(), 2);
    list->OnCommand(specialprint::RestoreDefaults);
    EXPECT_EQ(boxes.Texts(), (QStringList{"真的要恢复默认值值？", "真的要恢复默认值值？"}));
    // Restoring puts the module's fields back beside the user's own, so the two rows become four
    // and 1000 and 1001 survive.
    EXPECT_EQ(Column(list, 0), (QStringList{"1", "12", "1000", "1001"}));

    Select(list, 12);
    EXPECT_FALSE(list->IsCommandEnabled(ListCmd::Delete));
    // The key goes to the list although the command is disabled, so the unchanged count shows that
    // the shortcut is refused too.
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(list->GetItemCount(), 4);
    // Deleting the last row selects the new last row.
    Select(list, 1001);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(Column(list, 0), (QStringList{"1", "12", "1000"}));
    EXPECT_EQ(list->GetItemText(list->GetFirstSelectedItem(), 0), "1000");

    // The popup offers the grid and the defaults in the place of cut, copy and paste.
    QStringList items;
    // Entries are told apart by the command id kept in each action's data, not by their text.
    for (QAction *a : list->GetPopupMenu()->actions())
        if (!a->isSeparator())
            items << QString::number(a->data().toInt());
    EXPECT_TRUE(items.contains("43019"));
    EXPECT_TRUE(items.contains("43203"));
    EXPECT_FALSE(items.contains(QString::number(ListCmd::Copy)));
    EXPECT_FALSE(items.contains(QString::number(ListCmd::Paste)));
}

TEST(CoordinateGridTest, TheGridIsLaidOutInTenthsOfAMillimetre) {
    const specialprint::CoordinateGridPage page = specialprint::CoordinateGrid();
    EXPECT_EQ(page.lines.size(), 48 + 40); // lines at 50 ... 2400 down, 50 ... 2000 across
    // The horizontal lines come first and the vertical ones after them. With a step of 50 that
    // gives 2400 / 50 = 48 and 2000 / 50 = 40.
    EXPECT_EQ(page.lines.first(), QLine(50, 50, 2000, 50));
    EXPECT_EQ(page.lines.last(), QLine(2000, 50, 2000, 2400));
    // Labels stand at every 200, so there are 2400 / 200 = 12 down the side, followed by 2000 /
    // 200 = 10 across the top. Each is shifted back to sit on its line: 200 - 10 = 190 down, 2000
    // - 20 = 1980 across.
    ASSERT_EQ(page.labels.size(), 12 + 10);
    EXPECT_EQ(page.labels.first().text, "200");
    EXPECT_EQ(page.labels.first().topLeft, QPoint(0, 190));
    EXPECT_EQ(page.labels[11].text, "2400");
    EXPECT_EQ(page.labels.last().text, "2000");
    EXPECT_EQ(page.labels.last().topLeft, QPoint(1980, 20));
}

TEST_F(SpecialPrintDlgTest, TheCoordinateGridPrintsDirectlyWhereTheFieldsWouldPrint) {
    auto fake = std::make_shared<FakePrinter>(QStringLiteral("柜台打印机"), 300);
    fake->SetPapers({{DMPAPER_A4, "A4", 2100, 2970}});
    std::shared_ptr<Printer> pdf = FindPrinter(PdfPrinterName());
    ScopedPrinters printers({fake, pdf});
    // The printer is chosen beforehand, which lets the command print without asking for one.
    ApplicationPrinter().SetPrinter(fake);
    auto dlg = Open();
    ScriptedPrintDialogs printDialogs; // none may show
    dlg->m_pFields->OnCommand(specialprint::PrintCoordinateGrid);
    EXPECT_EQ(printDialogs.Shown(), 0);
    ASSERT_EQ(fake->Documents().size(), 1);
    ASSERT_EQ(fake->Documents().first().pages.size(), 1);
    const FakePrinter::Page &page = fake->Documents().first().pages.first();
    EXPECT_TRUE(page.Texts().contains("2400"));
    EXPECT_TRUE(page.Texts().contains("2000"));

    // At 300 dots an inch a tenth of a millimetre is 1.18 dots: the line at 1000 lies at dot
    // 1181 whatever the printer, as a field placed at 1000 would.
    QImage image(2600, 3600, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before any pixel is read. The picture is copied because
        // play() is not const and the page is.
        QPainter p(&image);
        QPicture picture = page.picture;
        picture.play(&p);
    }
    auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    const double dots = 300 / 254.0;
    // Grid lines lie at 1000 and 1050, so a height of 1025 is midway between two horizontal lines
    // and only the vertical one can darken dot (1181, 1210). The next probe, at (1210, 1192), lies
    // clear of the lines on all four sides.
    EXPECT_TRUE(dark(int(1000 * dots), int(1025 * dots)));  // the vertical line at x = 1000
    EXPECT_FALSE(dark(int(1025 * dots), int(1010 * dots))); // inside a square
    EXPECT_TRUE(dark(int(1025 * dots), int(2400 * dots)));  // the last line down
    EXPECT_FALSE(dark(int(1025 * dots), int(2450 * dots))); // below the grid

    // The same page in a PDF file, for people to look at.
    ApplicationPrinter().SetPrinter(pdf);
    QTemporaryDir dir;
    const QString path = dir.filePath("坐标图.pdf");
    CCoordinateGridJob job;
    ScriptedPrintDialogs toFile;
    toFile.Ok(0, 0, path);
    EXPECT_EQ(job.Print(), PrintResult::Printed);
    EXPECT_TRUE(QFile::exists(path));
    // The temporary folder vanishes with the test, so a copy is kept only when the variable names
    // a target. QFile::copy does not overwrite, so a file already there stays as it is.
    if (qEnvironmentVariableIsSet("TQ_KEEP_GRID_PDF"))
        QFile::copy(path, qEnvironmentVariable("TQ_KEEP_GRID_PDF"));
    // The application's printer outlives this test; clearing it keeps the PDF printer from being
    // passed on to the next one.
    ApplicationPrinter().Clear();
}
