// The voucher generator's set-up dialogs; see the header.
#include "generator/widgets/GeneratorSetupDlg.h"

#include "app/FrameworkApp.h"
#include "app/LogWriter.h"
#include "frame/widgets/TqhsWinApp.h"
#include "generator/GeneratorSetup.h"
#include "generator/widgets/DataRelationsDlg.h"
#include "platform/message/MessageService.h"
#include "platform/shell/CommandTarget.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/FilterEdit.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Lets the operator set the data file path of each source and choose the generator in use, and
// installs the menu commands for this and for the data relations. Both dialogs load their settings
// from the open year file and pass them the operator's rights. On OK they hand a CGeneratorSetup
// the values first shown together with the present ones, so the store can tell what changed. The
// commands look up the year file each time they run.
enum {
    ID_GENERATOR_SOURCES = 43708,
    ID_DATA_RELATIONS = 43709,
    ID_CHOOSE_GENERATOR = 40010,
    ID_LIST_OPEN = 43005,
};

// OK and Cancel, one above the other at the right of the dialog.
QVBoxLayout *OkCancel(CTqDlg *dlg) {
    // The layout has no parent yet; the caller must add it to the dialog's own layout, which then
    // owns it. The buttons belong to the dialog from the start.
    auto *buttons = new QVBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("&S.确认"), dlg);
    auto *cancel = new QPushButton(QStringLiteral("&X.取消"), dlg);
    // OK is registered with the dialog rather than connected here, while Cancel goes straight to
    // reject.
    dlg->SetOkButton(ok);
    QObject::connect(cancel, &QPushButton::clicked, dlg, &QDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    return buttons;
}

} // namespace

CGeneratorSourcesDlg::CGeneratorSourcesDlg(platform::Database &yearDb, CLogWriter &log, const QString &rights,
                                           QWidget *parent)
    : CTqDlg(942, parent), m_db(yearDb), m_log(log) {
    setWindowTitle(QStringLiteral("设置凭证生成器的数据源文件"));
    m_settings.Load(m_db);
    m_settings.SetOperatorRights(rights);
    auto *rows = new QVBoxLayout;
    // Labels, edits and shown paths are appended once per data source, so index i means the same
    // source in all three lists and in m_dataSources. CommitData relies on this order.
    for (int i = 0; i < m_settings.m_dataSources.size(); ++i) {
        const CDataSourceDef &source = m_settings.m_dataSources.at(i);
        auto *label = new QLabel(source.name + QStringLiteral("："), this);
        auto *edit = new CFilterEdit(this);
        edit->SetPattern(QStringLiteral("MDBSTRING"), 200);
        edit->setText(source.path);
        // Keeps the path as loaded, because the edit's text changes as the user types and the save
        // needs both.
        m_shownPaths << source.path;
        edit->setMinimumWidth(360);
        rows->addWidget(label);
        auto *indented = new QHBoxLayout;
        indented->addSpacing(10);
        indented->addWidget(edit);
        rows->addLayout(indented);
        m_labels << label;
        m_edits << edit;
    }
    rows->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(rows, 1);
    layout->addLayout(OkCancel(this));
}

void CGeneratorSourcesDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    // first() must not be called on an empty list, so a dialog without sources reports this and
    // stops here. The menu command checks HasSources beforehand and does not get this far.
    if (m_edits.isEmpty()) {
        platform::ReportError(QStringLiteral("无凭证生成器！"));
        return;
    }
    m_edits.first()->setFocus();
}

// Collects the texts in data source order and saves them against the shown paths. The save's
// result decides whether the commit succeeds.
bool CGeneratorSourcesDlg::CommitData() {
    QStringList paths;
    for (CFilterEdit *edit : m_edits)
        paths << edit->text();
    CGeneratorSetup setup(m_settings, m_log);
    if (CFrameworkApp *app = AppOf(this))
        setup.m_pWindows = &app->GetWindowServices();
    QList<int> failed;
    const bool ok = setup.SaveSources(m_shownPaths, paths, failed);
    // The failed entries are data source indexes, which are also edit indexes; the focus goes to
    // the first one so that the user can correct it.
    if (!failed.isEmpty())
        m_edits.at(failed.first())->setFocus();
    return ok;
}

// Refills the list with one row per generator in settings order, so a row number is a generator
// number. CommitData depends on that when it saves the selected row.
void CGeneratorList::Fill() {
    clear();
    const int inUse = m_settings.ReadGeneratorInUse();
    // Remembered even if no row matches it, since the save compares the choice with this value.
    m_nShown = inUse;
    for (const CGeneratorDef &g : m_settings.m_generators)
        AppendItem({g.name}, -1);
    // With three generators, 2 selects the last row, while -1 or 3 selects nothing.
    if (inUse >= 0 && inUse < topLevelItemCount()) {
        QTreeWidgetItem *item = topLevelItem(inUse);
        setCurrentItem(item);
        item->setSelected(true);
        scrollToItem(item);
    }
}

// Opening a row counts as choosing it: it takes the same path as the dialog's OK button, ending in
// CommitData.
void CGeneratorList::OnOpenItem() {
    if (auto *dlg = qobject_cast<CTqDlg *>(window()))
        dlg->OnOK();
}

bool CGeneratorList::IsCommandAllowed(int id) {
    return id == ID_LIST_OPEN;
}

void CGeneratorList::CustomizePopup(QMenu *popup) {
    // Only the open command stays, as "选择".
    for (QAction *action : popup->actions()) {
        if (action->data().toInt() == ID_LIST_OPEN)
            action->setText(QStringLiteral("选择(&O)\tCtrl+O"));
        else
            popup->removeAction(action);
    }
}

CChooseGeneratorDlg::CChooseGeneratorDlg(platform::Database &yearDb, CLogWriter &log, const QString &rights,
                                         QWidget *parent)
    : CTqDlg(944, parent), m_list(new CGeneratorList(this)), m_db(yearDb), m_log(log), m_strRights(rights) {
    setWindowTitle(QStringLiteral("选择当前在使用凭证生成器"));
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(OkCancel(this));
    resize(340, 260);
}

void CChooseGeneratorDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    // Settings and rights must be in place before Fill, which reads the generators and the one in
    // use from them.
    m_list->m_settings.Load(m_db);
    m_list->m_settings.SetOperatorRights(m_strRights);
    m_list->InitList();
    m_list->SetViewType(CTqListCtrl::Report);
    m_list->SetSingleSelection(true);
    m_list->AddExtendedStyle(CTqListCtrl::LVS_EX_GRIDLINES | CTqListCtrl::LVS_EX_FULLROWSELECT);
    // The column has to exist before Fill appends rows with a text for it.
    m_list->InsertColumns({220}, {QStringLiteral("凭证生成器")});
    m_list->Fill();
    m_list->setFocus();
}

bool CChooseGeneratorDlg::CommitData() {
    CGeneratorSetup setup(m_list->m_settings, m_log);
    // The selected row number is passed as the new generator number, next to the one in use when
    // the list was filled.
    setup.SaveGeneratorInUse(m_list->m_nShown, m_list->GetFirstSelectedItem());
    return true;
}

void InstallGeneratorSetupCommands(CTqhsWinApp &app) {
    // Asked anew at each command, so the handlers follow whichever year file is open then and do
    // nothing when there is none.
    const auto yearDb = [&app]() -> platform::Database * {
        return app.GetLoginSession().IsOpen() ? &app.GetLoginSession().m_database : nullptr;
    };
    app.OnCommand(ID_GENERATOR_SOURCES, [&app, yearDb] {
        if (platform::Database *db = yearDb()) {
            CGeneratorSourcesDlg dlg(*db, app.GetLog(), app.GetLoginSession().GetRights());
            // The constructor has already loaded the settings, so the dialog can be asked for its
            // sources before it is shown.
            if (dlg.HasSources())
                platform::RunModalDialog(dlg);
            else
                platform::ReportError(QStringLiteral("无凭证生成器！"));
        }
    });
    app.OnCommand(ID_DATA_RELATIONS, [&app, yearDb] {
        if (platform::Database *db = yearDb()) {
            const CLoginSession &login = app.GetLoginSession();
            // The operator carries number, rights, log and window services, which the relation
            // pickers need to maintain the related file's lists.
            CDataRelationsDlg dlg(*db, app.GetLog(),
                                  CInvOperator{login.GetOperatorNo(), login.GetRights(), &app.GetLog(),
                                               &app.GetWindowServices()});
            if (dlg.HasSources())
                platform::RunModalDialog(dlg);
            else
                platform::ReportError(QStringLiteral("无凭证生成器！"));
        }
    });
    app.OnCommand(ID_CHOOSE_GENERATOR, [&app, yearDb] {
        if (platform::Database *db = yearDb()) {
            CChooseGeneratorDlg dlg(*db, app.GetLog(), app.GetLoginSession().GetRights());
            platform::RunModalDialog(dlg);
        }
    });
    // Builds an update handler for one right. The code is kept as a bare pointer, so it must be a
    // string literal or otherwise outlive the handler. With noDocument set, an open child window
    // disables the command even if the right is held; a missing main frame counts as no window.
    const auto enable = [&app](const char *code, bool noDocument) {
        return [&app, code, noDocument](platform::CmdUI &ui) {
            ui.Enable(app.GetLoginSession().IsOpen() && app.HasRight(QString::fromLatin1(code)) &&
                      !(noDocument && app.GetMainFrame() && app.GetMainFrame()->HasActiveMdiChild()));
        };
    };
    app.OnUpdateCommand(ID_GENERATOR_SOURCES, enable("0126", true));
    app.OnUpdateCommand(ID_DATA_RELATIONS, enable("0127", true));
    // Passing false keeps this command available while document windows are open.
    app.OnUpdateCommand(ID_CHOOSE_GENERATOR, enable("0128", false));
}
