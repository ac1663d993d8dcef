// Base of the modules whose documents are grid forms (accounting, single-entry books, unified
// management, payroll). The report module derives from CTqDataType directly.
//
// A form module owns its document templates (CTqDocTemplate) and offers their forms in a
// template list in the template box. The list window itself belongs to the widgets layer: it is
// made through the factory the program installs in the application's window services
// (TemplateListFactory) and reached here only
// through ITemplateList, so that everything the list decides (which rows, which are enabled,
// what New, Open and Properties open) runs and is tested without windows.
#pragma once

#include "app/TqDataType.h"
#include "forms/TemplateFormItem.h"
#include "platform/message/ActionReport.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

// The document templates, keyed by template number.
inline constexpr platform::RowKind kFormTemplateRows{u"文档模板"};

class CTqDoc;
class CTqDocTemplate;
class CFormDataType;

// What the descriptor needs of its list window.
class ITemplateList {
public:
    virtual ~ITemplateList() = default;
    virtual QWidget *Window() = 0;
    // The same window as an object whose end the descriptor can notice (none without a window).
    virtual QObject *WindowObject() = 0;
    // Rebuilds the rows from the module's forms (CFormDataType::PrepareRows).
    virtual void Fill() = 0;
    virtual int GetSelectedCount() const = 0;
    // The first selected row, -1 when none.
    virtual int GetFirstSelected() const = 0;
    // Selects, focuses and scrolls to one row.
    virtual void SelectRow(int row) = 0;
    // The list view style in its two lowest bits (0 icons, 1 details, 2 small icons, 3 list).
    virtual int GetStyle() const = 0;
    virtual void SetStyle(int style) = 0;
};

// One row of the template list.
struct CTemplateRow {
    int nFlag = 0;
    CTemplateFormItem item;
};

// The templates the form modules among modules own, module by module, each module's in
// registration order.
QList<CTqDocTemplate *> FormTemplates(const QList<CTqDataType *> &modules);

class CFormDataType : public CTqDataType {
public:
    using TemplateListFactory =
        WindowHook<CFormDataType, ITemplateList *(QWidget *box, CFormDataType *module)>;

    CFormDataType();
    ~CFormDataType() override;

    void Initialize() override;
    bool CreateTemplateList(QWidget *pTemplateBox) override;
    void FillTemplateList() override;
    // Opens the operation-log query form; false while no module brings its document (the caller
    // then says the function is not available).
    bool OpenLogView() override;
    void NewSelected() override;
    void OpenSelected() override;
    // The template list's view style, remembered per module in the parameter database.
    void RestoreListStyle() override;
    void SaveListStyle() override;

    // 30. The template list's "文档属性" command.
    virtual void ShowSelectedProperties();

    // Registers a template of this module: the first one also lists the module in the
    // application's module list. The descriptor owns its templates.
    CTqDocTemplate *AddFormTemplate(std::unique_ptr<CTqDocTemplate> pTemplate);

    // Lookups over this module's templates in registration order; their forms in order give the
    // rows of the template list.
    CTqDocTemplate *FindTemplate(int nFlag) const;
    CTqDocTemplate *FindForm(CTemplateFormItem &item, int nFlag, int nForm) const;
    CTqDocTemplate *GetFormAt(int index, int &nFlag, CTemplateFormItem &item) const;
    int IndexOfForm(int nFlag, int nForm) const;
    QList<CTqDocTemplate *> GetTemplates() const;
    // The templates of every form module of the application, module by module in the order of
    // its list and each module's in registration order; this module's alone without one.
    QList<CTqDocTemplate *> AllTemplates() const;

    // Opens the form selected in the template list (open mode 0 new, 1 open). Returns the number
    // of selected rows when it is not exactly one, else the selected row.
    int OpenSelectedForm(int nOpenMode, int nPropertiesOnly);
    // Drill-down from another document: none when the form is missing or not enabled.
    CTqDoc *OpenFormWithParameters(int nFlag, int nForm, QStringList parameters);
    CTqDoc *OpenFormWithParameter(int nFlag, int nForm, const QString &parameter);

    // The rows of the template list: the operator's own forms are reloaded from the year data
    // file, and every form is enabled by the operator's right to it.
    QList<CTemplateRow> PrepareRows();
    // Refills the list keeping the selected row (after a document of the module closed).
    void RefillTemplateList();

    // What the module works on, from the application that took it: the open year file, the
    // parameter database and the operator's rights; nothing without an application.
    platform::Database *GetYearDb() const;
    platform::Database *GetSystemDb() const;
    const QList<CTqDataType *> *GetModules() const;
    bool HasFormRight(const QString &code) const;

    ITemplateList *GetTemplateList() const;
    // For tests and the widgets layer: a list that is not a window of the template box.
    void SetTemplateList(ITemplateList *pList);

    // Row (1201, module number) of the parameter database: the list view style in its two
    // lowest bits (0 icons, 1 details, 2 small icons, 3 list). False when there is no row.
    static bool ReadListStyle(platform::Database *db, int nModuleNo, int &nStyle);
    // Replaces the row, in one transaction.
    static void WriteListStyle(platform::Database *db, int nModuleNo, int nStyle);

    // The operation-log query form is registered once for all form modules; the log viewer
    // brings its document class through the window services (until then the form cannot be
    // opened).
    static constexpr int kLogQueryFlag = 990;
    struct LogQueryTag;
    using LogQueryDocumentFactory = WindowHook<LogQueryTag, std::unique_ptr<CTqDoc>()>;

    // One form a module registers: form kind, its user-forms flag, and the form's texts.
    struct FormEntry {
        int nFlag;
        int bUserForms;
        const char16_t *name;
        const char16_t *caption;
        const char16_t *right;
        int nImage;
        int bOpenOnly;
    };
    // Registers one template per entry, each offering its form 0 as a plain grid document until
    // the module brings the document of that form kind.
    void AddPlainForms(int nResourceId, std::initializer_list<FormEntry> entries);

protected:
    // Registers the operation-log query form once for all form modules.
    void RegisterLogQueryForm();

private:
    friend QList<CTqDocTemplate *> FormTemplates(const QList<CTqDataType *> &modules);
    std::vector<std::unique_ptr<CTqDocTemplate>> m_templates;
    ITemplateList *m_pList = nullptr;
    QPointer<QObject> m_listWindow; // the list's window, to notice when the frame destroyed it
    bool m_bListHasWindow = false;
};
