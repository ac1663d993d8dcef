#include "forms/widgets/FormDocument.h"

#include "forms/FormMessages.h"
#include "forms/FormPageSettings.h"
#include "forms/TqDoc.h"
#include "forms/widgets/PageSetupDlg.h"
#include "forms/widgets/SaveAsTextSheet.h"
#include "forms/widgets/TqFormView.h"
#include "forms/widgets/TqPublicSheet.h"
#include "frame/widgets/TqMainFrm.h"
#include "platform/shell/ChildFrame.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/StatusBar.h"

namespace {
constexpr int kSave = 57603;
constexpr int kSaveAs = 57604;
constexpr int kSaveAsText = 43409;
constexpr int kProperties = 43405;
} // namespace

CFormDocument::CFormDocument() {
    OnCommand(platform::ID_FILE_CLOSE, [this] {
        if (SaveModified())
            OnCloseDocument();
    });
    OnCommand(kSave, [this] { DoFileSave(); });
    OnCommand(kSaveAs, [this] { DoSaveAs(); });
    OnCommand(kSaveAsText, [this] { RunSaveAsText(m_model.get()); });
    OnUpdateCommand(kSaveAsText, [this](platform::CmdUI &ui) { ui.Enable(m_model != nullptr); });
    // The form's page setup when the view does not take the command itself.
    OnCommand(platform::ID_FILE_PAGE_SETUP, [this] {
        if (!m_model || !m_model->m_pDatabase)
            return;
        const QString mode = QString::number(m_model->m_formItem.nForm);
        CFormPageSettings settings;
        settings.m_pModules = m_model->m_pModules;
        settings.Load(m_model->m_pDatabase, m_model->m_nFlag, mode);
        EditFormPageSetup(settings, m_model->m_nFlag, m_model->m_pDatabase, m_model->m_formItem.strName,
                          nullptr, m_model->m_pLog);
    });
    OnUpdateCommand(platform::ID_FILE_PAGE_SETUP,
                    [this](platform::CmdUI &ui) { ui.Enable(m_model && m_model->m_pDatabase); });
    // A read-only document can be neither saved nor saved as.
    const auto writable = [this](platform::CmdUI &ui) { ui.Enable(m_model && !m_model->UpdateReadOnly()); };
    OnUpdateCommand(kSave, writable);
    OnUpdateCommand(kSaveAs, [this](platform::CmdUI &ui) { ui.Enable(m_model && m_model->CanSaveAs()); });
    // The document properties sheet; the views show the form again afterwards and the first
    // one re-reads its current cell.
    OnCommand(kProperties, [this] {
        if (!m_model)
            return;
        RunPropertiesSheet(m_model.get());
        UpdateAllViews(nullptr);
        if (auto *view = GetViews().isEmpty() ? nullptr : qobject_cast<CTqFormView *>(GetViews().first()))
            view->SetCurrentCell(view->m_nCurRow, view->m_nCurCol, view->m_nCaret, view->m_szCurRegion);
    });
    // Only a form with column heads has properties to edit.
    OnUpdateCommand(kProperties, [this](platform::CmdUI &ui) {
        ui.Enable(m_model && m_model->HasPropertiesSheet() && m_model->m_definition.nTopNum != 0);
    });
}

CFormDocument::~CFormDocument() = default;

void CFormDocument::SetModel(std::unique_ptr<CTqDoc> model) {
    m_model = std::move(model);
    if (m_model)
        m_model->SetViewsModifiedQuery([this] {
            for (platform::View *view : GetViews())
                if (auto *grid = qobject_cast<CTqFormView *>(view); grid && grid->m_bModified)
                    return true;
            return false;
        });
    SetTitle(QString());
}

std::unique_ptr<CTqDoc> CFormDocument::TakeModel() {
    if (m_model)
        m_model->SetViewsModifiedQuery(nullptr);
    return std::move(m_model);
}

void CFormDocument::SetTitle(const QString &) {
    platform::Document::SetTitle(m_model ? m_model->GetTitle() : QString());
}

bool CFormDocument::OnNewDocument() {
    return platform::Document::OnNewDocument();
}

namespace {

// A save begins new work in the information box; its success is the last line of it.
void BeginSave() {
    if (CTqMainFrm *frame = GetTqMainFrm())
        frame->BeginWork();
}

} // namespace

bool CFormDocument::SaveModified() {
    if (!m_model)
        return true;
    // Deciding whether to ask may check the rows and list them in the information box: that
    // is new work, which ends with what the answer did.
    BeginSave();
    switch (m_model->AskSaveQuestion()) {
    case CTqDoc::CloseAnswer::StayOpen:
        return false;
    case CTqDoc::CloseAnswer::SaveAndClose:
        return DoFileSave();
    case CTqDoc::CloseAnswer::CloseUnsaved:
        // Said where an earlier save said "已存盘", so that line is not read as this window's.
        if (CTqMainFrm *frame = GetTqMainFrm())
            frame->ShowActionReport(m_model->UnsavedReport(), true);
        return true;
    default:
        return true;
    }
}

namespace {

void SetStatusBars(const QString &text, const QList<platform::ChildFrame *> &windows) {
    for (platform::ChildFrame *window : windows)
        if (platform::StatusBar *status = window->GetStatusBar())
            status->SetMessage(text);
}

// The report goes to the main frame and to the status bars of the document's own windows,
// whichever of them is active.
void ReportSaved(const CTqDoc &model, const QList<platform::ChildFrame *> &windows) {
    const QString text = model.SavedReport();
    if (CTqMainFrm *frame = GetTqMainFrm())
        frame->ShowActionReport(text, true);
    SetStatusBars(text, windows);
}

// A save that stored nothing (refused, failed or cancelled, or answered TRUE by a document that
// stored nothing) says so in the status bars, where an earlier "已存盘" would otherwise stand and
// read as this save's; the information box already holds the save's own lines.
void ReportUnsaved(const CTqDoc &model, const QList<platform::ChildFrame *> &windows) {
    const QString text = model.UnsavedReport();
    if (CTqMainFrm *frame = GetTqMainFrm())
        if (platform::StatusBar *status = frame->GetStatusBar())
            status->SetMessage(text);
    SetStatusBars(text, windows);
}

} // namespace

bool CFormDocument::DoFileSave() {
    if (!m_model)
        return false;
    BeginSave();
    const quint64 shownRevision = m_model->GetContentRevision();
    switch (m_model->Save(false)) {
    case CTqDoc::SaveOutcome::Refused:
        ReportUnsaved(*m_model, GetFrames());
        return false;
    case CTqDoc::SaveOutcome::StoredNothing:
        // The document lets its caller go on (a window closing closes), but nothing was stored:
        // what the window shows is as unsaved as before.
        ReportUnsaved(*m_model, GetFrames());
        return true;
    case CTqDoc::SaveOutcome::Stored:
        break;
    }
    SetModifiedFlag(false);
    for (platform::View *view : GetViews())
        if (auto *grid = qobject_cast<CTqFormView *>(view))
            grid->m_bModified = false;
    ShowStoredRows(shownRevision);
    TakeShownCellsAsSaved();
    ReportSaved(*m_model, GetFrames());
    return true;
}

void CFormDocument::TakeShownCellsAsSaved() {
    // Esc after a save gives a cell back what was stored, never the figure the save replaced.
    for (platform::View *view : GetViews())
        if (auto *grid = qobject_cast<CTqFormView *>(view))
            grid->TakeCellTextAsSaved();
}

void CFormDocument::ShowStoredRows(quint64 shownRevision) {
    // A save may store figures the window did not show yet (the pay sheet computes its formula
    // columns into the rows it stores): the views draw the rows again, totals included, so that
    // the window shows what the file holds.
    if (m_model && m_model->GetContentRevision() != shownRevision)
        UpdateAllViews(nullptr);
}

bool CFormDocument::DoSaveAs() {
    if (!m_model)
        return false;
    BeginSave();
    const quint64 shownRevision = m_model->GetContentRevision();
    const CTqDoc::SaveOutcome outcome = m_model->Save(true);
    if (outcome == CTqDoc::SaveOutcome::Stored) {
        ShowStoredRows(shownRevision);
        TakeShownCellsAsSaved();
        ReportSaved(*m_model, GetFrames());
    } else
        ReportUnsaved(*m_model, GetFrames());
    return outcome != CTqDoc::SaveOutcome::Refused;
}

void CFormDocument::OnCloseDocument() {
    m_bClosed = true;
    // The window closes even when its open parameters could not be stored.
    if (m_model)
        platform::GuardDbErrors([this] { m_model->OnCloseDocument(); });
    platform::Document::OnCloseDocument();
}

void CFormDocument::PreCloseFrame(platform::ChildFrame *frame) {
    for (platform::ChildFrame *other : GetFrames())
        if (other != frame)
            return;
    if (m_model)
        platform::GuardDbErrors([this] { m_model->OnCloseDocument(); });
}

CTqDoc *FormModelOf(platform::Document *doc) {
    auto *form = qobject_cast<CFormDocument *>(doc);
    return form ? form->Model() : nullptr;
}
