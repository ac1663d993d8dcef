// The folder dialog over the file system.
#include "ui/widgets/FolderDlg.h"

#include "app/PathChecker.h"
#include "platform/shell/MessageBox.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <utility>

CFolderDlg::CFolderDlg(const QString &folder, QWidget *parent) : CTqDlg(IDD, parent), m_strFolder(folder) {
    m_bEnterMovesFocus = false; // Enter runs OK
    setWindowTitle(QString::fromUtf8("文件夹浏览"));
    m_pEdit = new QLineEdit(this);
    m_pEdit->setObjectName(QStringLiteral("1013"));
    m_pTree = new QTreeView(this);
    m_pTree->setObjectName(QStringLiteral("1014"));
    m_pOk = new QPushButton(QString::fromUtf8("&S.确认"), this);
    m_pCancel = new QPushButton(QString::fromUtf8("&X.取消"), this);
    m_pOk->setDefault(true);
    SetOkButton(m_pOk);
    connect(m_pCancel, &QPushButton::clicked, this, &CFolderDlg::reject);

    m_pModel = new QFileSystemModel(this);
    m_pModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_pModel->setRootPath(QString()); // drives (or "/") at the root; folders load when opened
    m_pTree->setModel(m_pModel);
    for (int column = 1; column < m_pModel->columnCount(); ++column)
        m_pTree->hideColumn(column);
    m_pTree->header()->hide();
    connect(m_pTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { OnSelectionChanged(current); });
    // What the operator types is his: from then on only his own moves in the tree write the field.
    connect(m_pEdit, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_strFolder = text;
        m_bTyped = true;
    });
    // Folders come in, and are sorted, in the background: each time the tree changes the
    // opening folder is shown again, until the operator works in the tree himself. Showing it
    // moves the tree's selection only; the field keeps its text.
    m_pReveal = new QTimer(this);
    m_pReveal->setSingleShot(true);
    m_pReveal->setInterval(0);
    connect(m_pReveal, &QTimer::timeout, this, [this] { RevealOpeningFolder(); });
    const auto revealAgain = [this] {
        if (!m_strOpening.isEmpty())
            m_pReveal->start();
    };
    connect(m_pModel, &QFileSystemModel::directoryLoaded, this, revealAgain);
    connect(m_pModel, &QAbstractItemModel::rowsInserted, this, revealAgain);
    connect(m_pModel, &QAbstractItemModel::layoutChanged, this, revealAgain);
    for (QObject *part : {static_cast<QObject *>(m_pTree), static_cast<QObject *>(m_pTree->viewport()),
                          static_cast<QObject *>(m_pTree->verticalScrollBar())})
        part->installEventFilter(this);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_pOk);
    buttons->addWidget(m_pCancel);
    buttons->addStretch();
    auto *lower = new QHBoxLayout;
    lower->addWidget(m_pTree, 1);
    lower->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pEdit);
    layout->addLayout(lower);
    resize(350, 380);
}

void CFolderDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    DoDataExchange(false);
    ShowCurrentFolder();
}

void CFolderDlg::ShowCurrentFolder() {
    // The tree opens at the given folder, or at the nearest folder above it that exists; the
    // field keeps the text it was given (a folder still to be created stays as typed).
    QString path = QDir::fromNativeSeparators(m_strFolder);
    if (path.isEmpty()) {
        // Given none, the dialog opens at the home folder, and that is the folder chosen until
        // the operator chooses another: the field shows what the tree highlights.
        path = QDir::homePath();
        m_strFolder = QDir::toNativeSeparators(path);
        DoDataExchange(false);
    }
    QDir dir(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    while (!dir.exists() && !dir.isRoot())
        if (!dir.cdUp())
            break;
    m_strOpening = dir.absolutePath();
    RevealOpeningFolder();
}

void CFolderDlg::RevealOpeningFolder() {
    const QModelIndex index = m_pModel->index(m_strOpening);
    if (!index.isValid())
        return;
    const QString opening = m_strOpening;
    const bool revealing = std::exchange(m_bRevealing, true);
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        m_pTree->expand(parent);
    m_pTree->setCurrentIndex(index);
    m_pTree->scrollTo(index, QAbstractItemView::PositionAtCenter);
    m_bRevealing = revealing;
    m_strOpening = opening;
}

bool CFolderDlg::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::KeyPress:
        m_strOpening.clear(); // the operator's own moves are not undone
        break;
    default:
        break;
    }
    // A click on a folder or a key in the tree chooses again: the folder he moves to goes into
    // the field (scrolling only looks).
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress) &&
        watched != m_pTree->verticalScrollBar())
        m_bTyped = false;
    return CTqDlg::eventFilter(watched, event);
}

bool CFolderDlg::DoDataExchange(bool save) {
    if (save)
        m_strFolder = m_pEdit->text();
    else
        m_pEdit->setText(m_strFolder);
    return true;
}

QModelIndex CFolderDlg::IndexOf(const QString &path) const {
    return m_pModel->index(path);
}

void CFolderDlg::OnSelectionChanged(const QModelIndex &current) {
    if (!current.isValid())
        return;
    // Items without a file-system path leave the field as it is.
    const QString path = m_pModel->filePath(current);
    if (path != m_strOpening)
        m_strOpening.clear();
    // The tree showing the opening folder again, or moving after a reload once the operator has
    // typed, leaves the field as it is.
    if (m_bRevealing || m_bTyped)
        return;
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return;
    m_strFolder = QDir::toNativeSeparators(path);
    DoDataExchange(false);
}

bool CFolderDlg::CommitData() {
    if (m_strFolder.isEmpty()) {
        platform::MessageBox(QString::fromUtf8("没有指定文件夹名！"), QString(), platform::MB_ICONERROR,
                             this);
        m_pEdit->setFocus();
        return false;
    }
    CPathChecker checker(m_strFolder);
    checker.CheckExistingFile();
    QString text;
    if (checker.GetStatusText(text) != 1) {
        platform::MessageBox(text, QString(), platform::MB_ICONERROR, this);
        m_pEdit->setFocus();
        return false;
    }
    if (QFileInfo(QDir::fromNativeSeparators(m_strFolder)).exists())
        return true;
    const QString ask = QString::fromUtf8("文件夹“%1”不存在，要创建它吗？").arg(m_strFolder);
    if (platform::MessageBox(ask, QString(), platform::MB_YESNO | platform::MB_ICONQUESTION, this) !=
        platform::IDYES) {
        // Declining leaves no folder behind, so the dialog must not answer OK with it.
        m_pEdit->setFocus();
        return false;
    }
    checker.CreateFolderPath(m_strFolder);
    if (checker.GetStatusText(text) != 1) {
        platform::MessageBox(text, QString(), platform::MB_ICONERROR, this);
        return false;
    }
    return true;
}
