#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/message/MessageService.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/PhraseComboBox.h"
#include "ui/widgets/ProgressDlg.h"
#include "ui/widgets/TqButton.h"
#include "ui/widgets/TqDlg.h"
#include "ui/widgets/WaitBox.h"
#include "ui/widgets/WidgetServices.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace {

class FilterEditTest : public ::testing::Test {
protected:
    QWidget window;
    CFilterEdit *edit = new CFilterEdit(&window);
    void SetUp() override {
        window.show();
        QApplication::setActiveWindow(&window);
        edit->setFocus();
    }
    void TearDown() override { uiw::SetCalculatorHook({}); }
    void Type(const QString &keys, int caret) {
        edit->setCursorPosition(caret);
        QTest::keyClicks(edit, keys);
    }
};

TEST_F(FilterEditTest, TypedCharactersAreCheckedWhereTheyLand) {
    edit->SetPattern("NUMBER", 3, 2);
    edit->setText("12.5");
    struct Case {
        const char *key;
        int caret; // -1: at the end
        const char *after;
    };
    const Case cases[] = {
        {"3", -1, "12.53"}, // two decimals fit
        {"4", -1, "12.53"}, // a third decimal is refused
        {"9", 1, "192.53"}, // three integer digits fit, inserted at the caret
        {"1", 0, "192.53"}, // a fourth integer digit is refused
        {"x", 2, "192.53"}, // not a number
    };
    for (const Case &c : cases) {
        Type(QString::fromLatin1(c.key), c.caret < 0 ? int(edit->text().size()) : c.caret);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.after)) << c.key << " at " << c.caret;
    }
    // Replacing a selection checks the text with the selection gone.
    edit->setSelection(0, 3);
    QTest::keyClicks(edit, "7");
    EXPECT_EQ(edit->text(), "7.53");
    // Control keys always pass.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), ".53");
}

TEST_F(FilterEditTest, ACodeIsTypedLevelByLevel) {
    edit->SetPattern("CLASSNOSTRING", 2, 12);
    // Key by key: the separator opens the next level; a doubled or leading one, a level beyond
    // the allowed count and one starting with 0 are refused.
    const struct {
        const char *keys;
        const char *after;
    } cases[] = {{"1002-1", "1002-1"}, {"-", "1002-1-"},  {"-", "1002-1-"},
                 {"2", "1002-1-2"},    {"-", "1002-1-2"}, {"", "1002-1-2"}};
    for (const auto &c : cases) {
        Type(QString::fromLatin1(c.keys), int(edit->text().size()));
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.after)) << c.keys;
    }
    edit->clear();
    Type("-", 0);
    EXPECT_EQ(edit->text(), QString());
    Type("1002-0", 0);
    EXPECT_EQ(edit->text(), "1002-");
}

// A text the program sets stays as it was set, fitting or not: it may be what the file holds, and
// another in its place (the field's text before, or none) would be stored over it unseen. An edit
// of the operator's that still breaks the pattern goes back to it, and is said.
TEST_F(FilterEditTest, ATextTheProgramSetsStaysAsSetAndABrokenEditGoesBackToIt) {
    edit->SetPattern("MDBSTRING", 10, -1);
    EXPECT_EQ(edit->GetPattern(), "STRING NOT |[]'");
    edit->setText(QString::fromUtf8("甲方"));
    Type("'", 2);
    EXPECT_EQ(edit->text(), QString::fromUtf8("甲方"));
    EXPECT_TRUE(edit->UnfitRefusal().isEmpty());

    edit->setText("a'b");
    EXPECT_EQ(edit->text(), "a'b");
    EXPECT_EQ(edit->UnfitRefusal(), QString::fromUtf8("此栏中的“a'b”不符合此栏的输入要求，请先改正此栏！"));
    {
        platform::ScriptedMessageBoxes boxes;
        edit->selectAll();
        edit->insert("[x]"); // as a paste would
        EXPECT_EQ(edit->text(), "a'b");
        // A deletion is taken though "a'" still breaks the pattern, and is then gone back to.
        edit->end(false);
        QTest::keyClick(edit, Qt::Key_Backspace);
        EXPECT_EQ(edit->text(), "a'");
        edit->selectAll();
        edit->insert("[x]");
        EXPECT_EQ(edit->text(), "a'");
        EXPECT_EQ(boxes.Texts(),
                  QStringList(2, QString::fromUtf8("输入的内容不符合此栏的输入要求，已恢复为原来的内容！")));
        EXPECT_FALSE(edit->UnfitRefusal().isEmpty());
    }
    // An edit that fits is the operator's, and the one to go back to.
    edit->setSelection(1, 1);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, "b");
    EXPECT_EQ(edit->text(), "ab");
    EXPECT_TRUE(edit->UnfitRefusal().isEmpty());
    {
        platform::ScriptedMessageBoxes boxes;
        edit->selectAll();
        edit->insert("[x]");
        EXPECT_EQ(edit->text(), "ab");
        EXPECT_EQ(boxes.Texts().size(), 1);
    }

    // Nor does the field's maximum length cut a text the program sets.
    edit->SetPattern("NUMBER", 13, 2);
    edit->setMaxLength(14);
    edit->setText("12345678901234.56");
    EXPECT_EQ(edit->text(), "12345678901234.56");
    EXPECT_EQ(edit->UnfitRefusal(), QString::fromUtf8("此栏中的“12345678901234.56”不符合此栏的输入要求"
                                                      "（最多14个字符，最多13位整数），请先改正此栏！"));
    edit->setText("1234.5");
    EXPECT_TRUE(edit->UnfitRefusal().isEmpty());

    CFilterEdit free(&window);
    free.setText("a'b|[]"); // no pattern: anything goes
    EXPECT_EQ(free.text(), "a'b|[]");
    EXPECT_TRUE(free.UnfitRefusal().isEmpty());
}

// Taking characters out of a text the program set past the field's limits is never refused, by
// whichever key or cut, though what is left is still too long; a character typed into it is. A
// deletion that makes a fitting text unfit goes back, as any other edit that breaks the pattern.
TEST_F(FilterEditTest, ADeletionIsKeptInATextAlreadyUnfitAndUndoneWhereItMakesAFittingTextUnfit) {
    const QString longName = QString::fromUtf8("甲乙丙丁戊己庚"); // 14 bytes in a field of 10
    const struct {
        const char *pattern;
        int limit1, limit2, maxLength;
        QString set;
        int from, length; // the selection; length 0: the caret at from
        QKeySequence key;
        QString after;
    } cases[] = {
        {"NUMBER", 13, 2, 14, "12345678901234.56", 17, 0, QKeySequence(Qt::Key_Backspace),
         "12345678901234.5"},
        {"NUMBER", 13, 2, 14, "12345678901234.56", 0, 0, QKeySequence(Qt::Key_Delete), "2345678901234.56"},
        {"NUMBER", 13, 2, 14, "12345678901234.56", 2, 1, QKeySequence(Qt::Key_Backspace), "1245678901234.56"},
        {"NUMBER", 13, 2, 14, "12345678901234.56", 3, 2, QKeySequence::Cut, "123678901234.56"},
        {"MDBSTRING", 10, -1, 100, longName, 7, 0, QKeySequence(Qt::Key_Backspace), longName.left(6)},
    };
    for (const auto &c : cases) {
        edit->SetPattern(QString::fromLatin1(c.pattern), c.limit1, c.limit2);
        edit->setMaxLength(c.maxLength);
        edit->setText(c.set);
        if (c.length > 0)
            edit->setSelection(c.from, c.length);
        else
            edit->setCursorPosition(c.from);
        platform::ScriptedMessageBoxes boxes;
        QTest::keySequence(edit, c.key);
        EXPECT_EQ(edit->text(), c.after) << c.pattern << ' ' << c.from;
        EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join(u'|').toStdString();
        // Still more than the field takes: a character typed is refused and said, and the text
        // the deletion left stays.
        EXPECT_FALSE(edit->UnfitRefusal().isEmpty());
        edit->end(false);
        QTest::keyClicks(edit, "1");
        EXPECT_EQ(edit->text(), c.after);
        ASSERT_EQ(boxes.Texts().size(), 1);
        EXPECT_TRUE(boxes.Texts()[0].startsWith(QString::fromUtf8("输入的内容太长：")))
            << boxes.Texts()[0].toStdString();
    }

    // From a fitting text: a deletion that leaves it fitting is kept, one that breaks it (the
    // point taken out of a number, a level of a code emptied) goes back and is said.
    const struct {
        const char *pattern;
        int limit1, limit2;
        const char *set;
        int from, length;
        QKeySequence key;
        const char *after;
        bool said;
    } fitting[] = {
        {"NUMBER", 3, 2, "123.45", 4, 0, QKeySequence(Qt::Key_Backspace), "123.45", true},
        {"NUMBER", 3, 2, "123.45", 3, 0, QKeySequence(Qt::Key_Delete), "123.45", true},
        {"NUMBER", 3, 2, "123.45", 2, 2, QKeySequence::Cut, "123.45", true},
        {"NUMBER", 3, 2, "123.45", 6, 0, QKeySequence(Qt::Key_Backspace), "123.4", false},
        {"NUMBER", 3, 2, "123.45", 0, 1, QKeySequence(Qt::Key_Delete), "23.45", false},
        {"CLASSNOSTRING", 2, 12, "1002-1-2", 6, 0, QKeySequence(Qt::Key_Backspace), "1002-1-2", true},
    };
    edit->setMaxLength(32767);
    for (const auto &c : fitting) {
        edit->SetPattern(QString::fromLatin1(c.pattern), c.limit1, c.limit2);
        edit->setText(QString::fromLatin1(c.set));
        ASSERT_TRUE(edit->UnfitRefusal().isEmpty()) << c.set;
        if (c.length > 0)
            edit->setSelection(c.from, c.length);
        else
            edit->setCursorPosition(c.from);
        platform::ScriptedMessageBoxes boxes;
        QTest::keySequence(edit, c.key);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.after)) << c.set << ' ' << c.from;
        EXPECT_EQ(boxes.Texts().size(), c.said ? 1 : 0) << boxes.Texts().join(u'|').toStdString();
        EXPECT_TRUE(edit->UnfitRefusal().isEmpty());
    }
}

// A dialog's OK does not go on while a field the operator can change holds a text set by the
// program that the field would not take typed: it is named (its text hidden in a password field),
// focused and selected, and the dialog stays open. A field he cannot change does not stop it.
TEST(FilterEditOkTest, AnOkStopsAtAFieldHoldingATextItWouldNotTakeTyped) {
    enum State { Editable, Disabled, ReadOnly, Hidden, Password };
    const struct {
        const char *text;
        State state;
        const char *message; // nullptr: OK goes on
    } cases[] = {
        {"12345678901234.56", Editable,
         "“金额”中的“12345678901234.56”不符合此栏的输入要求（最多13位整数），请先改正此栏！"},
        {"12.345", Editable, "“金额”中的“12.345”不符合此栏的输入要求（最多2位小数），请先改正此栏！"},
        {"12'3", Editable, "“金额”中的“12'3”不符合此栏的输入要求，请先改正此栏！"},
        {"12345678901234.56", Password, "“金额”中的内容不符合此栏的输入要求（最多13位整数），请先改正此栏！"},
        {"1234567890123.45", Editable, nullptr},
        {"12345678901234.56", Disabled, nullptr},
        {"12345678901234.56", ReadOnly, nullptr},
        {"12345678901234.56", Hidden, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " state " + std::to_string(c.state));
        CTqDlg dlg(0);
        auto *grid = new QGridLayout(&dlg);
        auto *other = new QLineEdit(&dlg);
        grid->addWidget(other, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("金    额："), &dlg), 1, 0);
        auto *amount = new CFilterEdit(&dlg);
        grid->addWidget(amount, 1, 1);
        amount->SetPattern("NUMBER", 13, 2);
        amount->setText(QString::fromUtf8(c.text));
        amount->setEnabled(c.state != Disabled);
        amount->setReadOnly(c.state == ReadOnly);
        amount->setHidden(c.state == Hidden);
        if (c.state == Password)
            amount->setEchoMode(QLineEdit::Password);
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        other->setFocus();
        platform::ScriptedMessageBoxes boxes;
        dlg.accept();
        EXPECT_EQ(amount->text(), QString::fromUtf8(c.text));
        if (!c.message) {
            EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('\n').toStdString();
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            continue;
        }
        EXPECT_EQ(boxes.Texts(), QStringList(QString::fromUtf8(c.message)));
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dlg.focusWidget(), amount);
        EXPECT_EQ(amount->selectedText(), amount->text());
        // Put right, it goes on.
        amount->setText("1.5");
        dlg.accept();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
}

// A paste, and a key, that the field cannot take leave the text as it was (the selection too)
// and the operator is told why; QLineEdit's own paste would cut at the maximum length in silence
// and the pattern check put back the last good text without a word.
TEST(FilterEditInputTest, WhatTheFieldCannotTakeLeavesItAsItWasAndIsSaid) {
    enum How { CtrlV, ShiftInsert, Menu, Keys };
    struct Case {
        const char *pattern; // nullptr: none
        int limit, maxLength;
        const char *before;
        bool selectAll;
        How how;
        const char *input;
        const char *after;
        const char *message; // part of the one message shown; nullptr: none
    };
    const QString twenty(20, QChar(0x6298)); // 20 × 折: 40 GBK bytes
    const QByteArray twentyUtf8 = twenty.toUtf8();
    const Case cases[] = {
        {"MDBSTRING", 30, 30, "折旧费", true, CtrlV, twentyUtf8.constData(), "折旧费",
         "“账户名称”最多30个字节（一个汉字占两个字节），现有40个字节"},
        {"MDBSTRING", 30, 30, "折旧费", true, CtrlV, "abcdefghijklmnopqrstuvwxyzABCDE", "折旧费",
         "现有31个字节"},
        {"MDBSTRING", 30, 30, "折旧费", true, ShiftInsert, twentyUtf8.constData(), "折旧费", "现有40个字节"},
        {"MDBSTRING", 30, 30, "折旧费", true, Menu, twentyUtf8.constData(), "折旧费", "现有40个字节"},
        {"MDBSTRING", 30, 30, "折旧费", false, CtrlV, "累计折旧费用计提明细账户表", "折旧费", "现有32个字节"},
        {"MDBSTRING", 30, 30, "折旧费", true, CtrlV, "a'b", "折旧费",
         "粘贴的内容“a'b”不符合“账户名称”的输入要求"},
        {"MDBSTRING", 30, 30, "折旧费", true, CtrlV, "累计折旧\n", "累计折旧", nullptr},
        {"MDBSTRING", 30, 30, "折旧费", false, CtrlV, "累计", "折旧费累计", nullptr},
        {"MDBSTRING", 6, 30, "折旧费", false, Keys, "a", "折旧费", "“账户名称”最多6个字节"},
        {"MDBSTRING", 30, 30, "折旧费", false, Keys, "'", "折旧费", nullptr},
        {nullptr, 0, 5, "", false, CtrlV, "abcdefg", "", "“账户名称”最多5个字符，现有7个字符"},
        {nullptr, 0, 5, "abcd", false, Keys, "ef", "abcde", "最多5个字符，现有6个字符"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.before) + " <- " + c.input);
        QWidget dialog;
        auto *grid = new QGridLayout(&dialog);
        grid->addWidget(new QLabel(QStringLiteral("账户名称："), &dialog), 0, 0);
        auto *edit = new CFilterEdit(&dialog);
        grid->addWidget(edit, 0, 1);
        if (c.pattern)
            edit->SetPattern(QString::fromLatin1(c.pattern), c.limit);
        edit->setMaxLength(c.maxLength);
        edit->setText(QString::fromUtf8(c.before));
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        edit->setFocus();
        if (c.selectAll)
            edit->selectAll();
        else
            edit->end(false);
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.input));
        if (QGuiApplication::clipboard()->supportsSelection())
            QGuiApplication::clipboard()->setText(QString::fromUtf8(c.input), QClipboard::Selection);
        platform::ScriptedMessageBoxes boxes;
        switch (c.how) {
        case CtrlV:
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            break;
        case ShiftInsert:
            QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
            break;
        case Menu: {
            QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                    edit->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(edit, &event);
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            const QList<QAction *> actions = menu->actions();
            const auto paste = std::find_if(actions.begin(), actions.end(), IsPasteAction);
            ASSERT_NE(paste, actions.end());
            (*paste)->trigger();
            menu->close();
            break;
        }
        case Keys:
            QTest::keyClicks(edit, QString::fromUtf8(c.input));
            break;
        }
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.after));
        if (c.message) {
            ASSERT_EQ(boxes.Texts().size(), 1) << boxes.Texts().join('\n').toStdString();
            EXPECT_TRUE(boxes.Texts()[0].contains(QString::fromUtf8(c.message)))
                << boxes.Texts()[0].toStdString();
            if (c.selectAll) {
                EXPECT_EQ(edit->selectedText(), edit->text()); // still there to be replaced
            }
        } else {
            EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('\n').toStdString();
        }
    }
}

TEST_F(FilterEditTest, F12StartsTheCalculatorWithTheFieldsValue) {
    struct Call {
        QString expression;
        bool canSend;
    };
    QList<Call> calls;
    uiw::SetCalculatorHook([&calls](QWidget *, bool canSend, const QString &expression, QString *result) {
        calls.append({expression, canSend});
        *result = "42";
        return true;
    });
    struct Case {
        const char *text;
        bool readOnly;
        const char *expression;
        const char *after;
    };
    const Case cases[] = {
        {"1234.50", false, "1234.5", "42"},
        {"1,234.5", false, "0", "42"}, // thousands separators are not a plain number
        {"abc", false, "0", "42"},
        {"7", true, "7", "7"}, // read-only: the calculator cannot send, the field stays
    };
    for (const Case &c : cases) {
        calls.clear();
        edit->setReadOnly(c.readOnly);
        edit->setText(c.text);
        QTest::keyClick(edit, Qt::Key_F12);
        ASSERT_EQ(calls.size(), 1) << c.text;
        EXPECT_EQ(calls[0].expression, c.expression) << c.text;
        EXPECT_EQ(calls[0].canSend, !c.readOnly) << c.text;
        EXPECT_EQ(edit->text(), c.after) << c.text;
    }
}

// The calculator's result goes in whole or not at all, as a paste does: one the field would not
// take typed leaves the field as it was and is said.
TEST_F(FilterEditTest, ACalculatorResultTheFieldCannotTakeIsRefusedWholeAndSaid) {
    QString result;
    uiw::SetCalculatorHook([&result](QWidget *, bool, const QString &, QString *sent) {
        *sent = result;
        return true;
    });
    edit->SetPattern("NUMBER", 3, 2);
    edit->setMaxLength(6);
    const struct {
        const char *result, *after, *message; // message nullptr: none
    } cases[] = {
        {"7.25", "7.25", nullptr},
        {"1234.5", "7.25", "“1234.5”不符合此栏的输入要求（最多3位整数），未能输入！"},
        {"12.345", "7.25", "“12.345”不符合此栏的输入要求（最多2位小数），未能输入！"},
        {"100.125", "7.25", "输入的内容太长：最多6个字符，现有7个字符，未能输入！"},
        {"0.5", "0.5", nullptr},
    };
    for (const auto &c : cases) {
        result = QString::fromLatin1(c.result);
        platform::ScriptedMessageBoxes boxes;
        QTest::keyClick(edit, Qt::Key_F12);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.after)) << c.result;
        EXPECT_EQ(boxes.Texts(), c.message ? QStringList(QString::fromUtf8(c.message)) : QStringList())
            << c.result;
    }
}

TEST(ProgressDlgTest, EachStepShowsItsShareUpToTheWhole) {
    CProgressDlg box;
    ASSERT_TRUE(box.Create(4));
    box.ShowStart();
    EXPECT_TRUE(box.isVisible());
    const QRect area = box.BarRect().translated(box.findChild<QWidget *>("1000")->pos());
    const QPoint leftEdge(area.left() + 1, area.center().y());
    const QPoint rightEdge(area.right() - 1, area.center().y());
    QStringList shown;
    for (int i = 0; i < 5; ++i) {
        box.StepIt();
        shown << box.GetText();
    }
    const QString pct = QString::fromUtf8("％");
    EXPECT_EQ(shown, (QStringList{"25" + pct, "50" + pct, "75" + pct, "100" + pct, "100" + pct}));
    const QImage image = box.grab().toImage();
    EXPECT_EQ(image.pixel(leftEdge), qRgb(0, 0, 128));
    EXPECT_EQ(image.pixel(rightEdge), qRgb(0, 0, 128)); // full

    CProgressDlg half;
    half.Create(10);
    half.ShowStart();
    for (int i = 0; i < 5; ++i)
        half.StepIt();
    EXPECT_EQ(half.GetText(), "50" + pct);
    const QImage halfImage = half.grab().toImage();
    EXPECT_EQ(halfImage.pixel(leftEdge), qRgb(0, 0, 128));
    EXPECT_NE(halfImage.pixel(rightEdge), qRgb(0, 0, 128));
    half.Hide();
    EXPECT_FALSE(half.isVisible());
}

TEST(WaitBoxTest, ShowsForItsLifetimeWithTheWaitCursor) {
    QWidget *seen = nullptr;
    {
        CWaitBox wait;
        seen = wait.Box();
        ASSERT_NE(seen, nullptr);
        EXPECT_TRUE(seen->isVisible());
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        wait.Hide();
        EXPECT_FALSE(wait.Box()->isVisible());
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The work under the box holds the thread from the moment the box is made: the box is then on the
// screen with its words (white letters outlined in red on grey), not a blank window to be painted
// once the work is over.
TEST(WaitBoxTest, IsOnTheScreenWithItsWordsBeforeTheWorkStarts) {
    CWaitBox wait;
    QWidget *box = wait.Box();
    ASSERT_NE(box->windowHandle(), nullptr);
    EXPECT_TRUE(box->windowHandle()->isExposed());
    const QImage shown = box->screen()->grabWindow(box->winId()).toImage();
    ASSERT_FALSE(shown.isNull());
    bool outline = false, letters = false;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb p = shown.pixel(x, y);
            outline = outline || (qRed(p) > 220 && qGreen(p) < 60 && qBlue(p) < 60);
            letters = letters || (qRed(p) > 245 && qGreen(p) > 245 && qBlue(p) > 245);
        }
    EXPECT_TRUE(outline);
    EXPECT_TRUE(letters);
}

TEST(TqButtonTest, OnlyOneButtonIsRaisedAtATime) {
    QWidget bar;
    auto *a = new CTqButton(&bar);
    auto *b = new CTqButton(&bar);
    a->setGeometry(0, 0, 17, 17);
    b->setGeometry(20, 0, 17, 17);
    bar.show();
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(a, &enter);
    EXPECT_TRUE(a->IsRaised());
    QApplication::sendEvent(b, &enter);
    EXPECT_FALSE(b->IsRaised());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(a, &leave);
    EXPECT_FALSE(CTqButton::SomeButtonRaised());
    QApplication::sendEvent(b, &enter);
    EXPECT_TRUE(b->IsRaised());
    delete b; // a raised button that goes away takes its mark with it
    EXPECT_FALSE(CTqButton::SomeButtonRaised());
}

class PhraseComboTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    platform::Database db;
    CPhraseComboBox combo;
    void SetUp() override {
        db.Create(dir.filePath("2026.hsd"));
        db.Execute("CREATE TABLE SysCsTab (CS LONG, CSN LONG, CSNA CHAR(200), CSVAL CHAR(200))",
                   platform::dbFailOnError);
        for (const char *row : {"(9007,5,'3','甲方')", "(9007,5,'3','乙方')", "(9007,5,'4','别的')",
                                "(9007,6,'3','另一栏')", "(9001,5,'3','不是词语')"})
            db.Execute(QString::fromUtf8("Insert Into SysCsTab (Cs,CsN,CsNa,CsVal) Values ") +
                           QString::fromUtf8(row),
                       platform::dbFailOnError);
    }
    void TearDown() override { uiw::SetMenuHandler({}); }
    QStringList Items() const {
        QStringList items;
        for (int i = 0; i < combo.count(); ++i)
            items << combo.itemText(i);
        return items;
    }
    QStringList Stored() {
        QStringList rows;
        platform::Recordset rs(&db);
        rs.Open("Select Rtrim(CsVal) From SysCsTab Where Cs=9007 And CsN=5 And CsNa='3'");
        for (; !rs.IsEOF(); rs.MoveNext())
            rows << rs.GetText(0);
        return rows;
    }
};

TEST_F(PhraseComboTest, ListsTheFieldsOwnPhrasesAndSavesAndDeletesThem) {
    combo.LoadPhrases(5, 3, &db);
    EXPECT_EQ(Items(), (QStringList{QString::fromUtf8("甲方"), QString::fromUtf8("乙方")}));

    combo.setEditText(QString::fromUtf8("甲")); // the beginning of a phrase is a phrase of its own
    combo.SavePhrase();
    combo.setEditText(QString::fromUtf8("甲方")); // already there
    combo.SavePhrase();
    combo.setEditText("Abc");
    combo.SavePhrase();
    combo.setEditText("aBC"); // the same, whatever the case
    combo.SavePhrase();
    const QStringList expected = {QString::fromUtf8("甲方"), QString::fromUtf8("乙方"),
                                  QString::fromUtf8("甲"), "Abc"};
    EXPECT_EQ(Items(), expected);
    EXPECT_EQ(Stored(), expected);

    combo.setEditText("ABC");
    combo.DeletePhrase();
    combo.setEditText(QString::fromUtf8("乙方"));
    combo.DeletePhrase();
    EXPECT_EQ(Items(), (QStringList{QString::fromUtf8("甲方"), QString::fromUtf8("甲")}));
    EXPECT_EQ(Stored(), Items());

    CPhraseComboBox reloaded;
    reloaded.LoadPhrases(5, 3, &db);
    EXPECT_EQ(reloaded.count(), 2);
}

TEST_F(PhraseComboTest, PhrasesWithQuotesStayData) {
    combo.LoadPhrases(5, 3, &db);
    const QString evil = "x'); Delete From SysCsTab; --";
    combo.setEditText(evil);
    uiw::SetMenuHandler([](QMenu *menu, const QPoint &) {
        EXPECT_EQ(menu->actions().size(), 2);
        return int(ID_PHRASE_SAVE);
    });
    combo.ShowContextMenu(QPoint(0, 0));
    EXPECT_TRUE(Stored().contains(evil));
    platform::Recordset rs(&db);
    rs.Open("Select Count(*) From SysCsTab");
    EXPECT_EQ(rs.GetLong(0), 6);

    combo.setEditText(evil);
    combo.OnCommand(ID_PHRASE_DELETE);
    EXPECT_FALSE(Stored().contains(evil));
    EXPECT_EQ(Stored().size(), 2);
}

} // namespace
