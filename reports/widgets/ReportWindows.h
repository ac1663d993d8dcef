// The windows of report documents: the window-side document that carries a report document
// (CTqbbDoc), the service that opens each report in a report child frame, the dialogs the
// report document asks the operator through, the resources of the report window (menu,
// tool bars, accelerators, context menu) and the installation of all of it at start-up.
#pragma once

#include "platform/shell/Document.h"
#include "reports/TqbbDoc.h"
#include "reports/TqbbDocTemplate.h"

#include <QPointer>
#include <memory>

namespace platform {
class ChildFrame;
class DocTemplate;
class ShellApp;
} // namespace platform

class CBbCatalogRecord;
class CFrameworkApp;
class CWindowServices;

constexpr int kReportResourceId = 304;
constexpr int kContextMenuId = 305;
constexpr int kFormatBarResourceId = 411;

// Commands of the report window.
enum ReportCommand : int {
    ID_FORMAT_BOLD = 32787,
    ID_FORMAT_FONT = 43301,
    ID_FORMAT_LINES = 43303,
    ID_FORMAT_ALIGNMENT = 43304,
    ID_FORMAT_SIZES = 43305,
    ID_FORMAT_ITALIC = 43308,
    ID_FORMAT_UNDERLINE = 43309,
    ID_FORMAT_NUMBER = 43318,
    ID_EDIT_STATE_MAIN = 43313,
    ID_EDIT_STATE_SUB = 43314,
    ID_EDIT_STATE_AUDIT = 43315,
    ID_EDIT_STATE_FETCH = 43316,
    ID_REPORT_CALCULATE = 43319,
    ID_REPORT_AUDIT = 43320,
    ID_REPORT_SUMMARY = 43323,
    ID_REPORT_VARIABLES = 43119,
    ID_REPORT_PASSWORDS = 43324,
    ID_REPORT_CALCULATOR = 43002,
    ID_INSERT_ROWS_COLUMNS = 43302,
    ID_DELETE_ROWS_COLUMNS = 43317,
    ID_PRINT_ROW_BY_ROW = 43325,
    ID_PRINT_COLUMN_BY_COLUMN = 43326,
    ID_EDIT_REDO = 57644,
};

class CReportDocument : public platform::Document {
    Q_OBJECT
public:
    // The file menu's commands of a report beside save and save as (57604).
    enum : int {
        kCmdSaveAsText = 33358,      // 保存成文本文档
        kCmdStoreAsFile = 43349,     // 表保存格式：文件
        kCmdStoreInDatabase = 32850, // 表保存格式：数据库
    };

    CReportDocument();
    ~CReportDocument() override;

    CTqbbDoc *Model() const { return m_model.get(); }
    void SetModel(std::unique_ptr<CTqbbDoc> model);
    std::unique_ptr<CTqbbDoc> TakeModel();

    bool OnNewDocument() override { return true; }
    bool OnOpenDocument(const QString &) override { return false; }
    bool SaveModified() override;
    bool DoFileSave() override;

private:
    // A save gives a new report its number and name: the window takes the report's new title and
    // a report of the year file shows in the 报表 tab.
    void AfterSave();
    void AfterUnsaved();
    void AfterUnchanged();

    std::unique_ptr<CTqbbDoc> m_model;
};

// The report of a window's document, none when it is not a report.
CTqbbDoc *ReportOf(platform::Document *doc);

// Opens report documents in report child frames.
class CReportWindows : public IReportWindows {
public:
    CReportWindows();
    ~CReportWindows() override;
    bool CreateFrame(std::unique_ptr<CTqbbDoc> &doc, bool visible) override;
    void DestroyFrame(CTqbbDoc *doc) override;
    void ShowFrame(CTqbbDoc *doc, bool visible) override;
    IReportDocUi *Prompts() override;

    // The reports shown in the report windows now.
    QList<const CTqbbDoc *> OpenReports() const;
    CReportDocument *DocumentOf(CTqbbDoc *doc) const;
    // The catalogue row old was changed into changed by this program: the windows of that report
    // or sub-table take the new name and numbers (CTqbbDoc::TakeCatalogChange) and their titles.
    void TakeCatalogChange(const CBbCatalogRecord &old, const CBbCatalogRecord &changed);
    platform::ChildFrame *FrameOf(CTqbbDoc *doc) const;
    // The window-side template of the reports, held by the document manager of app (the
    // application of the report module) from the first report opened with one; kept here until
    // then.
    platform::DocTemplate *ShellTemplate(platform::ShellApp *app);

private:
    QPointer<platform::DocTemplate> m_pShell;       // gone with the application that held it
    std::unique_ptr<platform::DocTemplate> m_owned; // when no application owns it
    std::unique_ptr<IReportDocUi> m_prompts;
};

// The resources of the report window (menu 304, tool bars 304 and 411, context menu 305).
void RegisterReportResources();
// Installs the resources of the report window and the report list of the 报表 tab.
void InstallReportWidgets(CWindowServices &windows);
// Gives the application the report window service its report documents open in.
void InstallReportWindows(CFrameworkApp &app);
CReportWindows &TheReportWindows();
