#include "frame/widgets/SqlMaintDlg.h"

#include "app/DbErrorText.h"
#include "app/FrameworkApp.h"
#include "app/SqlMaintenance.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/db/DbError.h"
#include "platform/shell/MessageBox.h"
#include "ui/widgets/WaitBox.h"
#include "ui/widgets/WidgetServices.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char kSqlFilter[] = "SQL语句(*.sql)";

} // namespace

CSqlMaintDlg::CSqlMaintDlg(platform::Database *pDb, CLogWriter &log, QWidget *parent)
    : CTqDlg(IDD, parent, 128), m_editSql(new QPlainTextEdit(this)), m_pDb(pDb), m_log(log) {
    setWindowTitle(QStringLiteral("SQL语言数据维护"));
    m_bEnterMovesFocus = false;
    m_editSql->setObjectName(QStringLiteral("sql"));
    m_editSql->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_editSql->installEventFilter(this);

    auto makeButton = [this](const QString &text, const char *name) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoDefault(false);
        return button;
    };
    m_btnRead = makeButton(QStringLiteral("&R.读取SQL"), "read");
    m_btnSave = makeButton(QStringLiteral("&W.保存SQL"), "save");
    m_btnExecute = makeButton(QStringLiteral("&E.执行SQL"), "execute");
    m_btnClose = makeButton(QStringLiteral("&X.关闭"), "close");
    m_btnExecute->setDefault(true);
    SetOkButton(m_btnExecute); // the one connection of Execute: a second would run it twice
    connect(m_btnRead, &QPushButton::clicked, this, [this] { OnRead(); });
    connect(m_btnSave, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(m_btnClose, &QPushButton::clicked, this, [this] { OnCancel(); });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_btnRead);
    buttons->addWidget(m_btnSave);
    buttons->addStretch();
    buttons->addWidget(m_btnExecute);
    buttons->addWidget(m_btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_editSql, 1);
    layout->addLayout(buttons);
    resize(560, 360);
}

bool CSqlMaintDlg::eventFilter(QObject *watched, QEvent *event) {
    // As in a multi-line edit that does not want Enter: Enter presses the default button and
    // Ctrl+Enter starts a new line.
    if (watched == m_editSql && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ControlModifier)
                m_editSql->insertPlainText(QStringLiteral("\n"));
            else
                OnOK();
            return true;
        }
    }
    return CTqDlg::eventFilter(watched, event);
}

bool CSqlMaintDlg::DoDataExchange(bool save) {
    if (save)
        m_strSql = m_editSql->toPlainText();
    else
        m_editSql->setPlainText(m_strSql);
    return true;
}

QString CSqlMaintDlg::InitialFileName() const {
    CFrameworkApp *app = AppOf(this);
    return app ? app->GetLoginSession().GetUnitName() + QStringLiteral(".sql") : QString();
}

void CSqlMaintDlg::OnRead() {
    const QString path = uiw::AskOpenFile(this, QString(), InitialFileName(), QString::fromUtf8(kSqlFilter));
    if (path.isEmpty())
        return;
    QString text;
    if (!ReadSqlFile(path, text))
        return;
    m_strSql = text;
    m_editSql->setPlainText(m_strSql);
    m_editSql->setFocus();
}

void CSqlMaintDlg::OnSave() {
    m_strSql = m_editSql->toPlainText();
    if (m_strSql.isEmpty())
        return;
    const QString path = uiw::AskSaveFile(this, QString(), InitialFileName(), QString::fromUtf8(kSqlFilter));
    if (path.isEmpty())
        return;
    if (!WriteSqlFile(path, m_strSql))
        return;
    m_editSql->setFocus();
}

bool CSqlMaintDlg::Run(CSqlScriptRunner &runner) {
    for (;;) {
        auto wait = std::make_unique<CWaitBox>();
        QString error;
        const bool bRan = runner.Run(m_strSql, &error);
        wait.reset();
        if (bRan)
            return true;
        if (runner.IsBusy()) {
            // Another running copy holds the file: try again when it is done, or give up.
            if (platform::MessageBox(error, QString(), platform::MB_RETRYCANCEL | platform::MB_ICONWARNING,
                                     this) == platform::IDRETRY)
                continue;
            return false;
        }
        // The statement is undone; the operator learns why and corrects the text.
        platform::MessageBox(error, QString(), platform::MB_OK | platform::MB_ICONERROR, this);
        return false;
    }
}

bool CSqlMaintDlg::CommitData() {
    CSqlScriptRunner runner(m_pDb, m_log);
    // The statement runs once to see that it goes through; it is undone before the question, so
    // that no other copy waits for the file while the box is open. Answered yes, it runs again and
    // is kept only when no other copy wrote the file in between (the same statement then does the
    // same); otherwise the question is asked again about the file as it is now.
    const auto othersWrote = [this] { return m_pDb->GetChangeStamp(QStringLiteral("SysTab")).others; };
    for (;;) {
        if (!Run(runner))
            return false;
        runner.Rollback();
        const qint64 asked = othersWrote();
        if (platform::MessageBox(QStringLiteral("SQL语句处理完毕！提交吗？"), QString(),
                                 platform::MB_YESNO | platform::MB_ICONQUESTION, this) != platform::IDYES)
            return false;
        if (!Run(runner))
            return false;
        if (othersWrote() != asked) {
            runner.Rollback();
            continue;
        }
        try {
            runner.Commit();
        } catch (const platform::DbError &e) {
            platform::MessageBox(DbErrorText(e), QString(), platform::MB_OK | platform::MB_ICONERROR, this);
        }
        return false;
    }
}
