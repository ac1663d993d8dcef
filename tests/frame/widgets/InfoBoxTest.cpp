// The information box reads from the top down: one column, the newest line last and in view,
// the lines of earlier work above one dividing line.
#include "MainFrameFixture.h"

#include "frame/widgets/OutBox.h"
#include "platform/message/ActionReport.h"

#include <QDir>
#include <QListWidget>
#include <QScrollBar>

namespace {

class InfoBoxTest : public MainFrameFixture {};

TEST_F(InfoBoxTest, OneColumnNewestLastInViewAndOneDivider) {
    StartApp(QStringLiteral("102"));
    CTqMainFrm &frame = Frame();
    frame.resize(1280, 800);
    QListWidget *list = frame.OutBox()->GetInfoList();
    struct Work {
        QStringList ownLines; // written straight into the list, as the views write theirs
        QString report;
    } works[] = {
        {{}, QStringLiteral("已结账：01月")},
        {{QStringLiteral("文档存盘信息："), QStringLiteral("全部记录行正确！"),
          QStringLiteral("有效记录：2行"), QStringLiteral("存盘成功！")},
         QStringLiteral("已存盘：凭证02_A001")},
        {{}, QStringLiteral("凭证02_A001已复核")},
    };
    for (int round = 0; round < 8; ++round)
        for (const Work &w : works) {
            frame.BeginWork();
            for (const QString &line : w.ownLines)
                list->addItem(line);
            frame.ShowActionReport(w.report, !w.ownLines.isEmpty());
        }
    for (int i = 0; i < 30; ++i)
        list->addItem(QStringLiteral("第%1行：会计科目不存在").arg(i + 1));
    QApplication::processEvents();

    // One dividing line, just above the current work, which ends with the newest line.
    int dividers = 0, dividerRow = -1;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->text() == COutBox::OlderDivider()) {
            ++dividers;
            dividerRow = row;
        }
    EXPECT_EQ(dividers, 1);
    EXPECT_EQ(list->item(dividerRow + 1)->text(), QStringLiteral("凭证02_A001已复核"));
    EXPECT_EQ(list->item(list->count() - 1)->text(), QStringLiteral("第30行：会计科目不存在"));
    for (int row = 0; row < dividerRow; ++row)
        EXPECT_TRUE(COutBox::IsOlder(row, *list)) << row;
    for (int row = dividerRow + 1; row < list->count(); ++row)
        EXPECT_FALSE(COutBox::IsOlder(row, *list)) << row;

    // One column: every line starts at the same left edge, each below the one before.
    const QRect first = list->visualItemRect(list->item(0));
    for (int row = 1; row < list->count(); ++row) {
        const QRect r = list->visualItemRect(list->item(row));
        EXPECT_EQ(r.left(), first.left()) << row;
        EXPECT_GT(r.top(), list->visualItemRect(list->item(row - 1)).top()) << row;
    }
    // The newest line is in view, at the bottom.
    const QRect newest = list->visualItemRect(list->item(list->count() - 1));
    EXPECT_TRUE(list->viewport()->rect().contains(newest))
        << newest.top() << " in " << list->viewport()->height();
    EXPECT_EQ(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());
    if (const QString pictures = qEnvironmentVariable("TQ_SCREENSHOT_DIR"); !pictures.isEmpty())
        frame.grab().save(QDir(pictures).absoluteFilePath(QStringLiteral("info_box_in_order.png")));
}

} // namespace
