// A rule over the program's sources: a label whose text carries an accelerator ("宽(&W)",
// "&A.缩小倍数：") is given the field its letter moves to (QLabel::setBuddy). Without one the
// letter is drawn underlined and does nothing, and Alt with it types the letter into whatever
// field has the focus.
#include "tests/support/SourceScan.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The lines (1-based) of source that make a label from a literal text holding an accelerator ("&"
// and a character other than "&") that is given no buddy: one not kept in a variable, or kept in
// one that gets no setBuddy before the variable is given another label.
QList<int> LabelsWithoutBuddyLines(const QString &source) {
    static const QRegularExpression label(QStringLiteral(
        R"x((?:(\w+)\s*=\s*)?new\s+QLabel\s*\(\s*(?:QStringLiteral|QString::fromUtf8|tr)?\s*\(?\s*"((?:[^"\\]|\\.)*)")x"));
    static const QRegularExpression accelerator(QStringLiteral(R"x((?<!&)&[^&])x"));
    const QString code = BlankComments(source, false);
    QList<int> found;
    for (auto it = label.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!accelerator.match(m.captured(2).replace(QStringLiteral("&&"), QString())).hasMatch())
            continue;
        const QString name = m.captured(1);
        bool buddy = false;
        if (!name.isEmpty()) {
            const QString after = code.mid(m.capturedEnd());
            const QRegularExpression given(QStringLiteral(R"x(\b%1\s*->\s*setBuddy\s*\()x").arg(name));
            const QRegularExpression again(QStringLiteral(R"x(\b%1\s*=\s*new\b)x").arg(name));
            const qsizetype set = after.indexOf(given), next = after.indexOf(again);
            buddy = set >= 0 && (next < 0 || set < next);
        }
        if (!buddy)
            found << int(code.left(m.capturedStart()).count(QLatin1Char('\n'))) + 1;
    }
    return found;
}

} // namespace

TEST(AcceleratorLabelRule, ScanFindsLabelsWhoseLetterLeadsNowhere) {
    struct Case {
        const char *source;
        bool found;
    } cases[] = {
        {"grid->addWidget(new QLabel(QStringLiteral(\"&A.缩小倍数：\"), this), 3, 0);", true},
        {"auto *l = new QLabel(QStringLiteral(\"线色(&C)\"), this);\ngrid->addWidget(l, 0, 0);", true},
        {"label = new QLabel(QStringLiteral(\"&1.时间：\"), this);\nlabel->setBuddy(a);\n"
         "label = new QLabel(QStringLiteral(\"&2.号：\"), this);\ngrid->addWidget(label);",
         true},
        {"auto *l = new QLabel(QStringLiteral(\"字号(&S)\"), this);\nl->setBuddy(m_pSize);", false},
        {"label = new QLabel(QStringLiteral(\"&1.时间：\"), this);\nlabel->setBuddy(a);\n"
         "label = new QLabel(QStringLiteral(\"&2.号：\"), this);\nlabel->setBuddy(b);",
         false},
        {"grid->addWidget(new QLabel(QStringLiteral(\"目标报表：\"), this), 0, 0);", false},
        {"grid->addWidget(new QLabel(QStringLiteral(\"收&&支\"), this), 0, 0);", false},
        {"// new QLabel(QStringLiteral(\"&X\"))\nm_button = new QPushButton(QStringLiteral(\"&X.关闭\"));",
         false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(!LabelsWithoutBuddyLines(QString::fromUtf8(c.source)).isEmpty(), c.found) << c.source;
}

TEST(AcceleratorLabelRule, EveryLabelWithALetterMovesToItsField) {
    const QStringList found = FindInProgramSources(LabelsWithoutBuddyLines);
    EXPECT_TRUE(found.isEmpty()) << "labels with an accelerator and no buddy:\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
}
