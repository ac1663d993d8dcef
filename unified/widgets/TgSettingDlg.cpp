/*
 * Asks for an environment file and the parts to carry, then lets CTgEnvironment export them from
 * the central database or import them into it. The mode given to the constructor decides the
 * title, the button text, the kind of file chooser, the question and the final call, so both
 * directions share one dialog. CommitData gathers path and ticks, and its result tells the dialog
 * whether the work was done.
 */
#include "unified/widgets/TgSettingDlg.h"

#include "platform/message/MessageService.h"
#include "platform/shell/FileChooser.h"
#include "ui/widgets/WaitBox.h"
#include "unified/TgEnvironment.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CTgSettingDlg::CTgSettingDlg(platform::Database &centralDb, int nMode, QWidget *parent)
    : CPlacementDlg(IDD, parent), m_central(centralDb), m_nMode(nMode) {
    setWindowTitle(nMode == 0 ? QStringLiteral("从当前账套中导出统管账务环境文件")
                              : QStringLiteral("打开统管账务环境文件，导入统管账务环境"));
    auto *grid = new QGridLayout(this);
    // A proposal only: the operator can type over it or replace it through OnBrowse, and
    // CommitData reads whatever the field then holds.
    m_editPath = new QLineEdit(QDir::homePath() + QStringLiteral("/统管账务环境.tgj"), this);
    m_editPath->setObjectName(QStringLiteral("1152"));
    grid->addWidget(m_editPath, 0, 0, 1, 3);
    m_btnBrowse = new QPushButton(QStringLiteral("浏览..."), this);
    grid->addWidget(m_btnBrowse, 0, 3);
    static const char *const labels[4] = {"&1.收支项目", "&2.预算科目", "&3.收支表结构", "&4.报表表结构"};
    for (int i = 0; i < 4; ++i) {
        m_checks[i] = new QCheckBox(QString::fromUtf8(labels[i]), this);
        m_checks[i]->setObjectName(QString::number(1004 + i));
        // The first three parts start ticked, the fourth does not; as it is disabled below, it
        // stays that way.
        m_checks[i]->setChecked(i < 3);
        grid->addWidget(m_checks[i], 1, i);
    }
    // The reports' structure does not travel in the environment file: reports go from one account
    // set to another as report files, saved and opened in the report window.
    m_checks[3]->setEnabled(false);
    m_note = new QLabel(QStringLiteral("报表表结构不在统管账务环境文件中传递：请在报表窗口中用“另存为”"
                                       "存成报表文件后复制。"),
                        this);
    m_note->setWordWrap(true);
    grid->addWidget(m_note, 2, 0, 1, 4);
    auto *buttons = new QHBoxLayout;
    m_btnOk = new QPushButton(nMode == 0 ? QStringLiteral("&O.导出") : QStringLiteral("&I.导入"), this);
    m_btnOk->setObjectName(QStringLiteral("1"));
    auto *cancel = new QPushButton(QStringLiteral("&X.取消"), this);
    cancel->setObjectName(QStringLiteral("2"));
    buttons->addStretch(1);
    buttons->addWidget(m_btnOk);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 3, 0, 1, 4);
    SetOkButton(m_btnOk);
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_btnBrowse, &QPushButton::clicked, this, [this] { OnBrowse(); });
}

void CTgSettingDlg::OnBrowse() {
    platform::FileChoice choice;
    choice.title = windowTitle();
    choice.filter = QStringLiteral("统管账务环境文件 (*.tgj)");
    choice.defaultExtension = QStringLiteral("tgj");
    choice.initialPath = m_editPath->text();
    // Exporting may name a new file, importing needs one to read, hence the two choosers.
    const QString path =
        m_nMode == 0 ? platform::GetSaveFileName(choice, this) : platform::GetOpenFileName(choice, this);
    // An empty path means the chooser was cancelled; the path already in the field is kept.
    if (!path.isEmpty())
        m_editPath->setText(path);
}

bool CTgSettingDlg::CommitData() {
    // The completed path is written back before the question, so the operator sees the name that
    // will be used: a path typed without an extension gets "tgj".
    const QString path = platform::WithDefaultExtension(m_editPath->text().trimmed(), QStringLiteral("tgj"));
    m_editPath->setText(path);
    // The questions name the three parts the file carries; the reports' structure is not one.
    const QString question =
        m_nMode == 0 ? QStringLiteral("    “导出统管账务环境”就是将当前统管账套的收支项目及关联、\n"
                                      "预算科目，收支表结构导出在一个文件中。以供向其他统\n"
                                      "管账套复制用！\n    继续吗？")
                     : QStringLiteral("    “导入统管账务环境”就是用从其他统管账套中导出的统管账务\n"
                                      "环境文件来导入收支项目及关联、预算科目，收支表结构。\n"
                                      "请注意：导入统管账务环境时，当前统管账套中的上述三项被选内容\n"
                                      "将被覆盖！\n    继续吗？");
    // Any answer but Yes returns false before a file or the database is touched.
    if (platform::ShowMessage(question, platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
        return false;
    // One bit for each part, in the order of the check boxes: the first and third ticked give 1 |
    // 4 = 5, all three give 7. The loop stops before the fourth box, so its bit is never set.
    int parts = 0;
    for (int i = 0; i < 3; ++i)
        if (m_checks[i]->isChecked())
            parts |= 1 << i;
    // Created only after the question is answered, so it does not cover it, and kept until the
    // export or import returns.
    CWaitBox wait;
    CTgEnvironment environment(m_central);
    return m_nMode == 0 ? environment.Export(path, parts) : environment.Import(path, parts);
}
