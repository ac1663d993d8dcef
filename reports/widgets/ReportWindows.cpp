/*
 * Connects the report model, CTqbbDoc, with the windows of the shell. CReportDocument owns a
 * model, sends the file commands to it and tells the operator how each save ended. One shared
 * CReportWindows makes report windows from a single document template and finds the window of a
 * model again by searching that template's documents. A caller first passes a model to CreateFrame
 * and then calls ShowFrame, which sets the title and displays the window. The functions at the end
 * register the menus, keys, tool bars and tips under the report's resource ids and install the
 * window service and the report list for an application.
 */
#include "reports/widgets/ReportWindows.h"

#include "app/FrameworkApp.h"
#include "app/TqDataType.h"
#include "forms/widgets/ModelWindows.h"
#include "frame/widgets/TqMainFrm.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/db/Database.h"
#include "platform/shell/ChildFrame.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/DocTemplate.h"
#include "platform/shell/FileChooser.h"
#include "platform/shell/MdiFrame.h"
#include "platform/shell/ModalDialog.h"
#include "platform/shell/ResourceRegistry.h"
#include "platform/shell/ShellApp.h"
#include "platform/shell/StatusBar.h"
#include "reports/BbCatalogRecord.h"
#include "reports/BbDataType.h"
#include "reports/widgets/BbPasswordDlgs.h"
#include "reports/widgets/BbSaveTableDlg.h"
#include "reports/widgets/ReportToolBarImages.h"
#include "reports/widgets/TqbbChildFrm.h"
#include "reports/widgets/TqbbTree.h"
#include "reports/widgets/TqbbView.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTreeWidget>

// --- the window-side document ---

namespace {

// The report a save line names: "报表(3)名称", with "\子表号" for a sub-table, or its file.
QString ReportName(const CTqbbDoc &report) {
    // A number counts from 0 upwards, so a negative one means the report has not been stored in
    // the year file yet. A report kept as a file counts as stored once it has a path.
    const bool stored = report.m_nStorage != CTqbbDoc::StorageFile ? report.m_nReportNo >= 0
                                                                   : !report.m_strReportPath.isEmpty();
    if (!stored)
        return QStringLiteral("新建报表");
    if (report.m_nStorage != CTqbbDoc::StorageFile) {
        // Both values go into one arg call, which fills the two places at once. With two chained
        // calls, a report name containing "%1" or "%2" could be taken for a place to fill.
        QString name =
            QStringLiteral("报表(%1)%2").arg(QString::number(report.m_nReportNo), report.m_data.sNa);
        if (report.m_bSubTable)
            name += QLatin1Char('\\') + report.m_strSubNo;
        return name;
    }
    // A sub-table kept as a file is named by its own path when it has one, otherwise by the path
    // of the main report.
    const QString path = report.m_bSubTable && !report.m_strSubTablePath.isEmpty() ? report.m_strSubTablePath
                                                                                   : report.m_strReportPath;
    return QDir::toNativeSeparators(path);
}

// What the last save of the report stored: "已存盘：报表(3)名称".
QString SavedReport(const CTqbbDoc &report) {
    return QStringLiteral("已存盘：") + ReportName(report);
}

} // namespace

// The handlers look at m_model each time they run, because the model arrives after construction
// through SetModel and can leave again through TakeModel. Without a model the save commands are
// disabled and the handlers do no saving.
CReportDocument::CReportDocument() {
    const auto canSave = [this](platform::CmdUI &ui) { ui.Enable(m_model && m_model->CanSave()); };
    OnCommand(platform::ID_FILE_SAVE, [this] { DoFileSave(); });
    OnUpdateCommand(platform::ID_FILE_SAVE, canSave);
    // Save as always asks where to: a file, or a number in the year file.
    OnCommand(platform::ID_FILE_SAVE_AS, [this] {
        // The condition of the update handler is tested again, so a command that arrives without
        // the menu having been refreshed does nothing.
        if (!m_model || !m_model->CanSave())
            return;
        // The empty path and the number -1 name no target. StoredNothing is not asked here as it
        // is in DoFileSave, so success is reported as a save.
        if (m_model->SaveReport(QString(), -1))
            AfterSave();
        else
            AfterUnsaved();
    });
    OnUpdateCommand(platform::ID_FILE_SAVE_AS, canSave);
    OnCommand(kCmdSaveAsText, [this] {
        // Writing the text leads to neither AfterSave nor AfterUnsaved, so title, views and save
        // messages stay as they are.
        if (m_model && m_model->CanSave())
            m_model->SaveAsText();
    });
    OnUpdateCommand(kCmdSaveAsText, canSave);
    // The storage the next save goes to; the title says which.
    for (const auto &[id, kind] : {std::pair{kCmdStoreAsFile, int(CTqbbDoc::StorageFile)},
                                   std::pair{kCmdStoreInDatabase, int(CTqbbDoc::StorageDatabase)}}) {
        // id and kind belong to the loop, so the handler takes its own copy of kind. Both menu
        // entries share this code.
        OnCommand(id, [this, kind] {
            if (!m_model)
                return;
            m_model->SetStorageKind(kind);
            // The title depends on the storage kind, so it is read from the model again after the
            // change.
            SetTitle(m_model->GetTitle());
        });
        OnUpdateCommand(id, [this, kind](platform::CmdUI &ui) {
            ui.Enable(m_model != nullptr);
            // Both sides are reduced to "is a file", so with a model exactly one of the two
            // entries is checked. For a report in the database the file entry compares false with
            // true and stays unchecked, while the database entry compares false with false and is
            // checked.
            ui.SetCheck(m_model &&
                        (m_model->m_nStorage == CTqbbDoc::StorageFile) == (kind == CTqbbDoc::StorageFile));
        });
    }
}
CReportDocument::~CReportDocument() = default;

// The document becomes the owner of the model; a model it held before is destroyed.
void CReportDocument::SetModel(std::unique_ptr<CTqbbDoc> model) {
    m_model = std::move(model);
}

// Ownership passes to the caller and the document is left without a model. From then on ReportOf
// gives null for it, and SaveModified lets it close without a question.
std::unique_ptr<CTqbbDoc> CReportDocument::TakeModel() {
    return std::move(m_model);
}

bool CReportDocument::SaveModified() {
    if (!m_model)
        return true;
    // Read before the model asks its question, because afterwards the flag shows only the result.
    // Changed before and clean after means saved; changed before and still changed means the
    // operator declined. A report that was clean from the start gets no message, and neither does
    // a refusal to go on, which returns false below.
    const bool wasModified = m_model->IsModified();
    if (!m_model->SaveModified())
        return false;
    // Answered 是 and saved, or 否: the information box and the status bar say which.
    if (wasModified && !m_model->IsModified())
        AfterSave();
    else if (wasModified)
        AfterUnsaved();
    return true;
}

// Saves to the storage the report already has. The result is also true when the report was
// unchanged and nothing had to be written, so callers must not read it as proof of a write.
bool CReportDocument::DoFileSave() {
    if (CTqMainFrm *frame = GetTqMainFrm())
        frame->BeginWork();
    if (!m_model)
        return false;
    const bool saved = m_model->DoFileSave();
    // This must be asked before the plain success case, since the model reports success here too.
    // In the other order an unchanged report would be announced as saved.
    if (saved && m_model->StoredNothing())
        AfterUnchanged();
    else if (saved)
        AfterSave();
    else
        AfterUnsaved();
    return saved;
}

// A save that stored nothing (refused, failed or cancelled) says so where an earlier "已存盘"
// would otherwise stand and read as this save's.
void CReportDocument::AfterUnsaved() {
    // The model is used without a test, so this is called only while the document has one;
    // AfterUnchanged and AfterSave share that condition.
    const QString unsaved = QStringLiteral("未存盘：") + ReportName(*m_model);
    if (CTqMainFrm *frame = GetTqMainFrm())
        frame->ShowActionReport(unsaved);
    // Each window of this document gets the message in its own status bar, and windows without one
    // are passed over.
    for (platform::ChildFrame *window : GetFrames())
        if (platform::StatusBar *status = window->GetStatusBar())
            status->SetMessage(unsaved);
}

// A save of a report unchanged as stored wrote nothing, and says so.
void CReportDocument::AfterUnchanged() {
    // The message starts like that of a failed save, and the added "（未修改）" tells the operator that
    // there was nothing to store.
    const QString unchanged =
        QStringLiteral("未存盘：") + ReportName(*m_model) + QStringLiteral("（未修改）");
    if (CTqMainFrm *frame = GetTqMainFrm())
        frame->ShowActionReport(unchanged);
    for (platform::ChildFrame *window : GetFrames())
        if (platform::StatusBar *status = window->GetStatusBar())
            status->SetMessage(unchanged);
}

// Follows a save that wrote something: announces it, brings title and views up to date and tells
// the module. The model must already hold its new number or path, because both the message and the
// title are built from it.
void CReportDocument::AfterSave() {
    const QString saved = SavedReport(*m_model);
    if (CTqMainFrm *frame = GetTqMainFrm())
        frame->ShowActionReport(saved, true);
    for (platform::ChildFrame *window : GetFrames())
        if (platform::StatusBar *status = window->GetStatusBar())
            status->SetMessage(saved);
    // A first save or a save under another name can change the title, so it is compared and set
    // only when it differs.
    if (m_model->GetTitle() != GetTitle())
        SetTitle(m_model->GetTitle());
    // A save to the year file takes in the cells another window or copy stored beside its own.
    UpdateAllViews(nullptr);
    // Only a report with a number in the year file concerns the report module; one kept as a file
    // is left out. The cast gives null when there is no module or it is of another type, and then
    // nobody is notified.
    if (m_model->m_nStorage == CTqbbDoc::StorageDatabase && m_model->m_nReportNo >= 0)
        if (auto *module = dynamic_cast<CBbDataType *>(m_model->m_pModule))
            module->NotifyReportSaved(m_model->m_nReportNo, m_model->m_strSubNo);
}

// Gives the model behind a shell document, or null when the document is null, is not a report or
// has had its model taken away. Callers can therefore run it over mixed lists and skip the nulls.
CTqbbDoc *ReportOf(platform::Document *doc) {
    auto *report = qobject_cast<CReportDocument *>(doc);
    return report ? report->Model() : nullptr;
}

// --- the operator's dialogs of a report document ---

namespace {

// Answers the model's questions with modal dialogs, so that the model itself needs no widgets. The
// window active at the time of the question becomes the parent. The reference to the service stays
// valid because the service owns this object.
class CReportPrompts : public IReportDocUi {
public:
    explicit CReportPrompts(const CReportWindows &windows) : m_windows(windows) {}
    bool CheckPassword(const QString &reportName, const QString &expected) override {
        CPasswordCheckDlg dlg(reportName, expected, QApplication::activeWindow());
        return platform::RunModalDialog(dlg) == platform::IDOK;
    }
    bool AskReportNumber(platform::Database &db, int mode, int &number, QString &name,
                         QString &subNo) override {
        // number and subNo go in as the starting values of the dialog. They and name are written
        // only after OK, so a cancelled dialog leaves the caller's values untouched.
        CBbSaveTableDlg dlg(mode, number, subNo, db, QApplication::activeWindow());
        if (platform::RunModalDialog(dlg) != platform::IDOK)
            return false;
        number = dlg.MainRecord().nNo;
        name = dlg.MainRecord().sNa;
        // The sub-table number is handed back only when a report and its sub-table are created
        // together; in the other modes the caller's value stands.
        if (mode == CBbSaveTable::NewReportAndSubTable)
            subNo = dlg.SubRecord().sSubNo;
        return true;
    }
    QString ChooseSaveFile(const QString &filter, const QString &defaultExtension,
                           const QString &proposedName) override {
        return platform::GetSaveFileName({QStringLiteral("另存为"), filter, defaultExtension, proposedName},
                                         QApplication::activeWindow());
    }
    // Lets the model see the reports open in other windows. The pointers are borrowed and must not
    // be kept beyond the life of those windows.
    QList<const CTqbbDoc *> OpenDocuments() const override { return m_windows.OpenReports(); }

private:
    const CReportWindows &m_windows;
};

} // namespace

// --- the window service ---

CReportWindows &TheReportWindows() {
    // Built on the first call and kept until the program ends, so pointers to the service and to
    // its prompts can be handed out freely.
    static CReportWindows windows;
    return windows;
}

// The prompts receive the service while it is still being built. That works because their
// constructor only stores the reference.
CReportWindows::CReportWindows() : m_prompts(std::make_unique<CReportPrompts>(*this)) {}

CReportWindows::~CReportWindows() = default;

// The service keeps ownership; the caller must not delete the result.
IReportDocUi *CReportWindows::Prompts() {
    return m_prompts.get();
}

// Returns the one template for report windows, making it on the first call. Without an application
// the template is held in m_owned, and it passes to the first application given later. m_pShell
// keeps pointing at it in both cases, whoever the owner is.
platform::DocTemplate *CReportWindows::ShellTemplate(platform::ShellApp *app) {
    if (m_pShell && m_owned.get() == m_pShell && app) {
        // Kept here until an application came: from now on it is the application's, whose close
        // asks every changed report as it asks every other document.
        app->AddDocTemplate(std::move(m_owned));
        return m_pShell;
    }
    // The existing template serves again when no application is given or when the given one
    // already has it. For an application that lacks it, a new template is made below, and m_pShell
    // then refers to the new one, which is the one the searches in this class go through.
    if (m_pShell && (!app || app->DocTemplates().contains(m_pShell)))
        return m_pShell;
    auto made = std::make_unique<platform::DocTemplate>(
        kReportResourceId, [] { return new CReportDocument(); }, [] { return new CTqbbChildFrm(); },
        [] { return new CTqbbView(); });
    // The plain pointer has to be taken first, because both branches below move the template away.
    m_pShell = made.get();
    if (app)
        app->AddDocTemplate(std::move(made));
    else
        m_owned = std::move(made);
    return m_pShell;
}

// Opens a window around the model and hands the model to its document. False means that no
// document came about. The window is not displayed here; ShowFrame does that.
bool CReportWindows::CreateFrame(std::unique_ptr<CTqbbDoc> &doc, bool visible) {
    // The application of the report's module, else the one running: whichever it is holds the
    // template, so that closing the program asks about the report.
    platform::ShellApp *app = nullptr;
    // The module is read now, while doc still holds the model. If its application is not a shell
    // application the cast gives null, and the running one is used instead.
    if (doc && doc->m_pModule)
        app = dynamic_cast<platform::ShellApp *>(doc->m_pModule->GetApplication());
    if (!app)
        app = platform::GetShellApp();
    platform::ChildFrame *frame = nullptr;
    // OpenModelFrame fills in frame as well, which is needed below to reach the panes.
    CReportDocument *document = OpenModelFrame<CReportDocument>(*ShellTemplate(app), doc, frame);
    if (!document)
        return false;
    // Every pane of the splitter is a view of the document, so commands from any of them reach
    // it (save from a second pane saves the report).
    if (auto *report = qobject_cast<CTqbbChildFrm *>(frame))
        for (CTqbbView *pane : report->AllPanes())
            document->AddView(pane);
    // A report opened without being visible is marked as embedded on its document.
    if (!visible)
        document->m_bEmbedded = true;
    return true;
}

// Lists the models of the open report windows, and is empty as long as no template has been made.
// Documents without a model are left out. This is also the list the model gets through
// OpenDocuments.
QList<const CTqbbDoc *> CReportWindows::OpenReports() const {
    QList<const CTqbbDoc *> reports;
    if (m_pShell)
        for (platform::Document *d : m_pShell->GetDocuments())
            if (const CTqbbDoc *report = ReportOf(d))
                reports << report;
    return reports;
}

// Passes a changed catalog entry to every open report, together with the old record. Each model
// works out for itself whether the change concerns it.
void CReportWindows::TakeCatalogChange(const CBbCatalogRecord &old, const CBbCatalogRecord &changed) {
    if (!m_pShell)
        return;
    for (platform::Document *d : m_pShell->GetDocuments()) {
        CTqbbDoc *report = ReportOf(d);
        if (!report)
            continue;
        report->TakeCatalogChange(old, changed);
        // The new entry may have changed the name shown in the title, so only windows whose title
        // now differs are renamed.
        if (report->GetTitle() != d->GetTitle())
            d->SetTitle(report->GetTitle());
    }
}

// The search goes through the documents of the current template, so a model that is in none of its
// windows has no document here.
CReportDocument *CReportWindows::DocumentOf(CTqbbDoc *doc) const {
    return FindModelDocument<CReportDocument>(m_pShell, doc);
}

platform::ChildFrame *CReportWindows::FrameOf(CTqbbDoc *doc) const {
    return FirstFrameOf(DocumentOf(doc));
}

// Does nothing when the model has no window.
void CReportWindows::DestroyFrame(CTqbbDoc *doc) {
    if (platform::ChildFrame *frame = FrameOf(doc))
        frame->DestroyFrame();
}

// Gives a window made by CreateFrame its title and its first update. A model without a document or
// a frame is ignored.
void CReportWindows::ShowFrame(CTqbbDoc *doc, bool visible) {
    CReportDocument *document = DocumentOf(doc);
    platform::ChildFrame *frame = FrameOf(doc);
    if (!document || !frame)
        return;
    // The title is set before the first update, so the window already carries the report's name
    // when it appears.
    document->SetTitle(doc->GetTitle());
    document->GetDocTemplate()->InitialUpdateFrame(frame, document, visible);
    // As a voucher or book window does, a report window takes the room of the template box.
    if (visible)
        // The main frame of the application the report's module belongs to.
        if (CFrameworkApp *app = doc->m_pModule ? doc->m_pModule->GetApplication() : nullptr;
            app || (app = AppOf(frame)))
            if (IMainFrame *main = app->GetMainFrame())
                main->HideTemplateBox();
}

// --- resources ---

void RegisterReportResources() {
    using resources::MenuItem;
    auto &registry = resources::ResourceRegistry::Instance();
    // The context menu below picks entries from this list by position: 0 and 1 for undo and redo,
    // 3 to 5 for the clipboard, 7 and 8 for rows and columns. Inserting or moving an entry,
    // separators included, means correcting those positions. The keys named after the tab are
    // bound separately in the accelerator table, so a changed key must be changed in both places.
    const QList<MenuItem> edit = {
        MenuItem::Command(platform::ID_EDIT_UNDO, QStringLiteral("撤消(&U)\tCtrl+Z")),
        MenuItem::Command(ID_EDIT_REDO, QStringLiteral("恢复撤消(&R)\tCtrl+Y")),
        MenuItem::Separator(),
        MenuItem::Command(platform::ID_EDIT_CUT, QStringLiteral("剪切(&T)\tCtrl+X")),
        MenuItem::Command(platform::ID_EDIT_COPY, QStringLiteral("复制(&C)\tCtrl+C")),
        MenuItem::Command(platform::ID_EDIT_PASTE, QStringLiteral("粘贴(&P)\tCtrl+V")),
        MenuItem::Separator(),
        MenuItem::Command(ID_INSERT_ROWS_COLUMNS, QStringLiteral("增加行、栏 ...")),
        MenuItem::Command(ID_DELETE_ROWS_COLUMNS, QStringLiteral("删除行、栏 ...")),
        MenuItem::Separator(),
        MenuItem::Command(ID_EDIT_STATE_MAIN, QStringLiteral("母表正文编辑状态\tF2")),
        MenuItem::Command(ID_EDIT_STATE_SUB, QStringLiteral("子表正文编辑状态\tF3")),
        MenuItem::Command(ID_EDIT_STATE_FETCH, QStringLiteral("取数公式编辑状态\tF4")),
        MenuItem::Command(ID_EDIT_STATE_AUDIT, QStringLiteral("审核公式编辑状态")),
        MenuItem::Separator(),
        MenuItem::Command(ID_PRINT_ROW_BY_ROW, QStringLiteral("逐行打印状态(&H)")),
        MenuItem::Command(ID_PRINT_COLUMN_BY_COLUMN, QStringLiteral("逐栏打印状态(&L)")),
    };
    // Also used by position in the context menu: 4 and 5 are the variables and the passwords, 7 is
    // the calculator.
    const QList<MenuItem> formulas = {
        MenuItem::Command(ID_REPORT_CALCULATE, QStringLiteral("报表计算(&R)...\tF5")),
        MenuItem::Command(ID_REPORT_AUDIT, QStringLiteral("报表审核(&S)...\tF7")),
        MenuItem::Command(ID_REPORT_SUMMARY, QStringLiteral("报表汇总(&H)...\tF8")),
        MenuItem::Separator(),
        MenuItem::Command(ID_REPORT_VARIABLES, QStringLiteral("变量表...")),
        MenuItem::Command(ID_REPORT_PASSWORDS, QStringLiteral("报表加密...")),
        MenuItem::Separator(),
        MenuItem::Command(ID_REPORT_CALCULATOR, QStringLiteral("计算器(D)...\tF12")),
    };
    registry.AddMenu(
        kReportResourceId,
        {MenuItem::Popup(
             QStringLiteral("文件(&F)"),
             {MenuItem::Command(platform::ID_FILE_NEW, QStringLiteral("新建(&N)\tCtrl+N")),
              MenuItem::Command(platform::ID_FILE_OPEN, QStringLiteral("打开(&O)...\tCtrl+O")),
              MenuItem::Command(platform::ID_FILE_SAVE, QStringLiteral("保存(&S)\tCtrl+S")),
              MenuItem::Command(platform::ID_FILE_SAVE_AS, QStringLiteral("另存为(&A)...")),
              MenuItem::Command(CReportDocument::kCmdSaveAsText, QStringLiteral("保存成文本文档 ...")),
              MenuItem::Separator(),
              MenuItem::Command(CReportDocument::kCmdStoreAsFile, QStringLiteral("表保存格式：文件")),
              MenuItem::Command(CReportDocument::kCmdStoreInDatabase, QStringLiteral("表保存格式：数据库")),
              MenuItem::Separator(), MenuItem::Command(platform::ID_FILE_CLOSE, QStringLiteral("关闭(&C)")),
              MenuItem::Separator(),
              MenuItem::Command(platform::ID_FILE_PAGE_SETUP, QStringLiteral("打印页面设置(&L)...")),
              MenuItem::Command(platform::ID_FILE_PRINT, QStringLiteral("打印(&P)...\tCtrl+P")),
              MenuItem::Command(platform::ID_FILE_PRINT_PREVIEW, QStringLiteral("打印预览(&V)")),
              MenuItem::Command(platform::ID_FILE_PRINT_SETUP, QStringLiteral("打印设置(&R)...")),
              MenuItem::Separator(), MenuItem::Command(platform::ID_APP_EXIT, QStringLiteral("退出(&X)"))}),
         MenuItem::Popup(QStringLiteral("编辑(&E)"), edit),
         MenuItem::Popup(QStringLiteral("格式(&O)"),
                         {MenuItem::Command(ID_FORMAT_FONT, QStringLiteral("字体 ...")),
                          MenuItem::Command(ID_FORMAT_LINES, QStringLiteral("表线、背景色 ...")),
                          MenuItem::Command(ID_FORMAT_ALIGNMENT, QStringLiteral("单元格版面 ...")),
                          MenuItem::Command(ID_FORMAT_SIZES, QStringLiteral("设置行高、栏宽 ...")),
                          MenuItem::Command(ID_FORMAT_NUMBER, QStringLiteral("单元格数值格式..."))}),
         MenuItem::Popup(QStringLiteral("报表(&B)"), formulas),
         MenuItem::Popup(QStringLiteral("查看(&V)"),
                         {MenuItem::Command(platform::ID_VIEW_TOOLBAR, QStringLiteral("工具栏(&T)")),
                          MenuItem::Command(CTqbbChildFrm::IdFormatBar, QStringLiteral("对话栏(&D)")),
                          MenuItem::Command(platform::ID_VIEW_STATUS_BAR, QStringLiteral("状态栏(&S)"))}),
         MenuItem::Popup(QStringLiteral("窗口(&W)"),
                         {MenuItem::Command(platform::ID_WINDOW_CASCADE, QStringLiteral("层叠(&C)")),
                          MenuItem::Command(platform::ID_WINDOW_TILE_HORZ, QStringLiteral("平铺(&T)"))})});
    // The context menu shares the entries it can take from the lists above. Calculating, auditing
    // and summing are written out again because here they carry shorter texts, without a key or
    // dots.
    registry.AddMenu(kContextMenuId,
                     {MenuItem::Popup(QStringLiteral("报表"),
                                      {edit[0], edit[1], MenuItem::Separator(), edit[3], edit[4], edit[5],
                                       MenuItem::Separator(), edit[7], edit[8], MenuItem::Separator(),
                                       MenuItem::Command(ID_REPORT_CALCULATE, QStringLiteral("报表计算")),
                                       MenuItem::Command(ID_REPORT_AUDIT, QStringLiteral("报表审核")),
                                       MenuItem::Command(ID_REPORT_SUMMARY, QStringLiteral("报表汇总")),
                                       MenuItem::Separator(), formulas[4], formulas[5], formulas[7]})});
    // Several commands have two keys: undo also answers to Alt+Backspace, copy to Ctrl+Insert, cut
    // to Shift+Delete and paste to Shift+Insert.
    registry.AddAccelerators(kReportResourceId,
                             {{QKeySequence(Qt::Key_F2), ID_EDIT_STATE_MAIN},
                              {QKeySequence(Qt::Key_F3), ID_EDIT_STATE_SUB},
                              {QKeySequence(Qt::Key_F4), ID_EDIT_STATE_FETCH},
                              {QKeySequence(Qt::Key_F5), ID_REPORT_CALCULATE},
                              {QKeySequence(Qt::Key_F7), ID_REPORT_AUDIT},
                              {QKeySequence(Qt::Key_F8), ID_REPORT_SUMMARY},
                              {QKeySequence(Qt::Key_F12), ID_REPORT_CALCULATOR},
                              {QKeySequence(Qt::CTRL | Qt::Key_S), platform::ID_FILE_SAVE},
                              {QKeySequence(Qt::CTRL | Qt::Key_P), platform::ID_FILE_PRINT},
                              {QKeySequence(Qt::CTRL | Qt::Key_Z), platform::ID_EDIT_UNDO},
                              {QKeySequence(Qt::ALT | Qt::Key_Backspace), platform::ID_EDIT_UNDO},
                              {QKeySequence(Qt::CTRL | Qt::Key_Y), ID_EDIT_REDO},
                              {QKeySequence(Qt::CTRL | Qt::Key_C), platform::ID_EDIT_COPY},
                              {QKeySequence(Qt::CTRL | Qt::Key_Insert), platform::ID_EDIT_COPY},
                              {QKeySequence(Qt::CTRL | Qt::Key_X), platform::ID_EDIT_CUT},
                              {QKeySequence(Qt::SHIFT | Qt::Key_Delete), platform::ID_EDIT_CUT},
                              {QKeySequence(Qt::CTRL | Qt::Key_V), platform::ID_EDIT_PASTE},
                              {QKeySequence(Qt::SHIFT | Qt::Key_Insert), platform::ID_EDIT_PASTE}});
    // The order here is the order on the screen, with 0 for a separator. The same list makes both
    // the bar and its pictures, so the picture of a button is found by counting the commands
    // before it.
    const QList<int> standardButtons = {platform::ID_FILE_NEW,
                                        platform::ID_FILE_OPEN,
                                        platform::ID_FILE_SAVE,
                                        0,
                                        ID_EDIT_STATE_MAIN,
                                        ID_EDIT_STATE_SUB,
                                        ID_EDIT_STATE_FETCH,
                                        ID_EDIT_STATE_AUDIT,
                                        0,
                                        ID_PRINT_ROW_BY_ROW,
                                        ID_PRINT_COLUMN_BY_COLUMN,
                                        0,
                                        platform::ID_FILE_PRINT_PREVIEW,
                                        platform::ID_FILE_PRINT,
                                        0,
                                        ID_REPORT_CALCULATE,
                                        ID_REPORT_AUDIT,
                                        ID_REPORT_SUMMARY,
                                        ID_REPORT_CALCULATOR,
                                        0,
                                        platform::ID_EDIT_CUT,
                                        platform::ID_EDIT_COPY,
                                        platform::ID_EDIT_PASTE,
                                        0,
                                        platform::ID_EDIT_UNDO,
                                        ID_EDIT_REDO,
                                        0,
                                        43339,
                                        43340,
                                        0,
                                        43341,
                                        43342,
                                        43343,
                                        33354};
    registry.AddToolBar(kReportResourceId, {standardButtons});
    // The pictures must come from the very list given to AddToolBar. These 26 commands make a
    // strip of 416 pixels, and a list that differed by one command would shift every later
    // picture.
    registry.AddBitmap(kReportResourceId, ReportToolBarImage(standardButtons));
    // The format bar follows the same rule under a resource id of its own. In the vertical group
    // 43334, the middle, stands before 43333, the bottom, so the buttons read top, middle, bottom
    // although the ids do not run in that order.
    const QList<int> formatButtons = {ID_FORMAT_BOLD, 43308, 43309, 0, 43310, 43311, 43312, 43327, 0, 43328,
                                      43329,          43330, 43331, 0, 43332, 43334, 43333, 43335, 0, 43336,
                                      43337,          43338};
    registry.AddToolBar(kFormatBarResourceId, {formatButtons});
    registry.AddBitmap(kFormatBarResourceId, ReportToolBarImage(formatButtons));
    // Commands are listed by id and in no special order, since each text is looked up by its id.
    const QList<QPair<int, QString>> tips = {
        {ID_EDIT_STATE_MAIN, QStringLiteral("母表正文编辑状态")},
        {ID_EDIT_STATE_SUB, QStringLiteral("子表正文编辑状态")},
        {ID_EDIT_STATE_FETCH, QStringLiteral("取数公式编辑状态")},
        {ID_EDIT_STATE_AUDIT, QStringLiteral("审核公式编辑状态")},
        {ID_PRINT_ROW_BY_ROW, QStringLiteral("逐行打印状态")},
        {ID_PRINT_COLUMN_BY_COLUMN, QStringLiteral("逐栏打印状态")},
        {ID_EDIT_REDO, QStringLiteral("恢复撤消")},
        {ID_REPORT_CALCULATE, QStringLiteral("报表计算")},
        {ID_REPORT_AUDIT, QStringLiteral("报表审核")},
        {ID_REPORT_SUMMARY, QStringLiteral("报表汇总")},
        {platform::ID_FILE_SAVE, QStringLiteral("保存")},
        {platform::ID_EDIT_CUT, QStringLiteral("剪切")},
        {platform::ID_EDIT_COPY, QStringLiteral("复制")},
        {platform::ID_EDIT_PASTE, QStringLiteral("粘贴")},
        {platform::ID_EDIT_UNDO, QStringLiteral("撤消")},
        {ID_FORMAT_BOLD, QStringLiteral("字体加粗")},
        {43308, QStringLiteral("斜体字")},
        {43309, QStringLiteral("加下划线")},
        {43310, QStringLiteral("居左")},
        {43311, QStringLiteral("居中")},
        {43312, QStringLiteral("居右")},
        {43327, QStringLiteral("分散居中")},
        {43328, QStringLiteral("跨栏居左")},
        {43329, QStringLiteral("跨栏居中")},
        {43330, QStringLiteral("跨栏居右")},
        {43331, QStringLiteral("跨栏分散居中")},
        {43332, QStringLiteral("跨行靠上")},
        {43334, QStringLiteral("垂直居中")},
        {43333, QStringLiteral("跨行靠下")},
        {43335, QStringLiteral("跨行居中")},
        {43336, QStringLiteral("框粗网细")},
        {43337, QStringLiteral("框粗网无")},
        {43338, QStringLiteral("框网皆细")},
        {43339, QStringLiteral("框粗")},
        {43340, QStringLiteral("框细")},
        {43341, QStringLiteral("网粗")},
        {43342, QStringLiteral("网细")},
        {43343, QStringLiteral("去掉网格线")},
        {33354, QStringLiteral("去掉边框线")},
        {platform::ID_FILE_PRINT, QStringLiteral("打印")},
        {platform::ID_FILE_PRINT_PREVIEW, QStringLiteral("打印预览")},
    };
    // A command that already has a text keeps it, so texts registered earlier win over these. The
    // tip is stored twice with a line break between, so "保存" becomes "保存", a line break and "保存"
    // again.
    for (const auto &[id, tip] : tips)
        if (!registry.FindString(id))
            registry.AddString(id, tip + QLatin1Char('\n') + tip);
}

// Every application given here gets the same service object, so all of them share its template and
// its list of open reports.
void InstallReportWindows(CFrameworkApp &app) {
    app.GetWindowServices().Set<IReportWindows>(&TheReportWindows());
}

// The resources are registered first, then the hook through which the module gets its report list.
// The tree is made only when the hook is called.
void InstallReportWidgets(CWindowServices &windows) {
    RegisterReportResources();
    windows.SetHook<CBbDataType::ReportListFactory>([](QWidget *box, CBbDataType *module) -> IReportList * {
        auto *tree = new CTqbbTree(box, module);
        // The operator and rights of the application the module belongs to.
        tree->SetOperator(
            [module] {
                // Looked up on every call and not once when the tree is made, so the operator is
                // the one logged in at that moment. The module pointer is kept in the function and
                // must stay valid as long as the tree can ask. Without a module or an application
                // the operator number is empty.
                CFrameworkApp *app = module ? module->GetApplication() : nullptr;
                return app ? app->GetLoginSession().GetOperatorNo() : QString();
            },
            [module](const QString &right) {
                // The right is first combined with the report module's name into a full code.
                // Without an application the answer is no, so nothing is permitted by default.
                CFrameworkApp *app = module ? module->GetApplication() : nullptr;
                return app && app->HasRight(ModuleRightCode(reporttree::kReportModule, right));
            });
        return tree;
    });
}
