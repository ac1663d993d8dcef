/*
 * Shows the document templates of one module as a list with check marks for the rights, and passes
 * the operator's commands on to the module or to the template list functions. Create must come
 * first, as it sets the module and the columns; Fill then takes the rows from the module and
 * rebuilds the parallel lists of kinds and numbers that serve as clipboard keys. Commands that
 * change the stored forms work on the open year database inside a database error guard, refill the
 * list and then find their form again by kind and number, since row positions may have shifted.
 */
#include "forms/widgets/TqTemplateList.h"

#include "forms/FormMessages.h"
#include "forms/TemplateListData.h"
#include "forms/TqDocTemplate.h"
#include "frame/widgets/TqMainFrm.h"
#include "frame/widgets/TqTemplateBox.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/db/Database.h"
#include "platform/shell/DbErrorBoundary.h"
#include "ui/widgets/ListServices.h"
#include "ui/widgets/WidgetServices.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTreeWidgetItem>
#include <algorithm>

namespace {

// The id travels as the action's data, where FindAction looks for it. The menu is the parent and
// owns the action.
QAction *CommandAction(QMenu *menu, int id, const QString &text) {
    auto *action = new QAction(text, menu);
    action->setData(id);
    return action;
}

// Returns the first match or null. An action without data reads as 0, so 0 is no usable id to
// search for.
QAction *FindAction(QMenu *menu, int id) {
    for (QAction *a : menu->actions())
        if (a->data().toInt() == id)
            return a;
    return nullptr;
}

// The application of the module whose forms the list shows; else the one of its window.
CFrameworkApp *ListApp(const QObject *list, const CFormDataType *module) {
    // A module without an application also falls back to the one of the list's window.
    CFrameworkApp *app = module ? module->GetApplication() : nullptr;
    return app ? app : AppOf(list);
}

// Null both without an application and with a database that is not open, so callers need a single
// test.
platform::Database *YearDb(CFrameworkApp *app) {
    platform::Database *db = app ? &app->GetLoginSession().m_database : nullptr;
    return db && db->IsOpen() ? db : nullptr;
}

} // namespace

CTqTemplateList::CTqTemplateList(QWidget *parent) : CTqListCtrl(parent) {
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        // The check marks show the rights: the operator cannot toggle them.
        if (m_bRefilling || column != 0)
            return;
        const int row = indexOfTopLevelItem(item);
        if (row < 0 || row >= m_rows.size())
            return;
        const bool enabled = m_rows[row].item.bEnabled != 0;
        // The mark is put back only if it differs from the right. SetCheck raises itemChanged
        // again, and the flag makes that inner call return at once.
        if ((item->checkState(0) == Qt::Checked) != enabled) {
            m_bRefilling = true;
            SetCheck(row, enabled);
            m_bRefilling = false;
        }
    });
}

// A null module is accepted: its number becomes -1 and Fill then shows an empty list.
bool CTqTemplateList::Create(CFormDataType *module) {
    m_pModule = module;
    m_nModuleNo = module ? module->GetModuleNo() : -1;
    setObjectName(QStringLiteral("TemplateList%1").arg(m_nModuleNo));
    AddExtendedStyle(LVS_EX_CHECKBOXES);
    InitList();
    InsertColumns({250, 60, 40, 600}, {QStringLiteral("文档模板"), QStringLiteral("模板号"),
                                       QStringLiteral("序号"), QStringLiteral("功能说明")});
    m_bRefilling = false;
    return true;
}

// The handler for check marks is switched off for the whole rebuild, as items and m_rows do not
// match until it is done.
void CTqTemplateList::Fill() {
    m_bRefilling = true;
    // Replaced before LoadIcons, because GetIconIds takes the image ids from m_rows.
    m_rows = m_pModule ? m_pModule->PrepareRows() : QList<CTemplateRow>();
    m_strDbPath = GetDatabasePath();
    LoadIcons();
    clear();
    m_rowKinds.clear();
    m_rowNumbers.clear();
    for (int i = 0; i < m_rows.size(); ++i) {
        const CTemplateRow &r = m_rows[i];
        // The last argument is the row itself: GetIconIds gives one image id for each row in the
        // same order, so row 3 has the id at position 3.
        AppendItem(
            {r.item.strName, QString::number(r.nFlag), QString::number(r.item.nForm), r.item.strCaption}, i);
        // Kept beside the rows for GetSelectedKeys, which needs only the kind and the number.
        m_rowKinds.append(r.nFlag);
        m_rowNumbers.append(r.item.nForm);
        SetCheck(i, r.item.bEnabled != 0);
        // A description cut by a narrow box is read whole on hover.
        if (QTreeWidgetItem *item = topLevelItem(i))
            item->setToolTip(3, r.item.strCaption);
    }
    // The names and numbers as wide as they are; the description gets the rest.
    for (int column = 0; column < 3 && column < columnCount(); ++column)
        resizeColumnToContents(column);
    // Must follow the sizing of the first three columns, since it gives away the width they leave.
    FitDescriptionColumn();
    m_bRefilling = false;
}

void CTqTemplateList::resizeEvent(QResizeEvent *event) {
    CTqListCtrl::resizeEvent(event);
    FitDescriptionColumn();
}

// With a viewport of 800 and 350 used, the description gets 450. If the others take more than
// there is, it keeps the header's minimum width instead of a negative one. A resize before Create
// finds no columns and does nothing.
void CTqTemplateList::FitDescriptionColumn() {
    if (columnCount() < 4)
        return;
    const int used = columnWidth(0) + columnWidth(1) + columnWidth(2);
    setColumnWidth(3, std::max(header()->minimumSectionSize(), viewport()->width() - used));
}

int CTqTemplateList::GetSelectedCount() const {
    QList<int> rows;
    GetSelectedIndices(rows);
    return int(rows.size());
}

// A negative or too large row has no item and is ignored, so the result of IndexOfForm can be
// passed in directly.
void CTqTemplateList::SelectRow(int row) {
    QTreeWidgetItem *item = topLevelItem(row);
    if (!item)
        return;
    setCurrentItem(item);
    item->setSelected(true);
    scrollToItem(item);
}

// The counterpart of SetStyle: the numbers are positions in its table, and a view not named here
// counts as 3, the plain list.
int CTqTemplateList::GetStyle() const {
    switch (GetViewType()) {
    case LargeIcon:
        return 0;
    case Report:
        return 1;
    case SmallIcon:
        return 2;
    default:
        return 3;
    }
}

void CTqTemplateList::SetStyle(int style) {
    static const ViewType types[] = {LargeIcon, Report, SmallIcon, ListView};
    // The mask keeps the index within the four entries for whatever number comes in: 5 gives 1,
    // the report view.
    SetViewType(types[style & 3]);
}

// A key is the kind and the number with a blank between them: kind 12, number 3 gives "12 3". The
// list is emptied first and the count returned.
int CTqTemplateList::GetSelectedKeys(QStringList &keys) {
    keys.clear();
    QList<int> rows;
    GetSelectedIndices(rows);
    for (int row : rows)
        keys.append(QString::number(m_rowKinds.value(row)) + QLatin1Char(' ') +
                    QString::number(m_rowNumbers.value(row)));
    return int(keys.size());
}

void CTqTemplateList::CustomizePopup(QMenu *popup) {
    if (!popup)
        return;
    if (QAction *modify = FindAction(popup, ListCmd::Modify))
        popup->removeAction(modify);
    // Cut serves as the anchor: the new actions go in before it and it is removed last. Without it
    // insertAction gets null and appends.
    QAction *cut = FindAction(popup, ListCmd::Cut);
    const QList<QAction *> added = {
        CommandAction(popup, ID_ADD_TEMPLATE_COPY, QStringLiteral("增加文档模板(&A)")),
        CommandAction(popup, ID_PROPERTIES, QStringLiteral("文档属性 ...")),
        CommandAction(popup, ID_EXPORT_STRUCTURE, QStringLiteral("卸出文档结构 ...")),
        CommandAction(popup, ID_IMPORT_STRUCTURE, QStringLiteral("载入文档结构 ...")),
        nullptr,
        CommandAction(popup, ID_RENAME_MODULE, QStringLiteral("修改模块标签标题 ...")),
        CommandAction(popup, ID_TOGGLE_TEMPLATE_BOX, QStringLiteral("关闭文档模板框(&X)")),
        nullptr,
    };
    for (QAction *a : added) {
        // A null entry in the table stands for a separator.
        if (!a) {
            QAction *sep = new QAction(popup);
            sep->setSeparator(true);
            a = sep;
        }
        popup->insertAction(cut, a);
    }
    if (cut)
        popup->removeAction(cut);
}

// The form is looked up only when exactly one row is selected. Otherwise tpl stays null, and the
// commands that need a single form are refused.
bool CTqTemplateList::IsCommandAllowed(int id) {
    const int selected = GetSelectedCount();
    int nFlag = 0;
    CTemplateFormItem item;
    CTqDocTemplate *tpl = nullptr;
    if (selected == 1 && m_pModule)
        tpl = m_pModule->GetFormAt(GetFirstSelected(), nFlag, item);
    switch (id) {
    case ListCmd::New:
        // A form that may only be opened is refused here, though Open stays allowed for it.
        return tpl && item.bEnabled && !item.bOpenOnly;
    case ListCmd::Open:
    case ID_PROPERTIES:
        return tpl && item.bEnabled;
    case ListCmd::Delete:
        // Several rows pass without a look at each form; DeleteRows gets them and hands back those
        // to select again. A single row must be a user form.
        return selected > 1 || (tpl && item.bUserForm);
    case ID_ADD_TEMPLATE_COPY:
        return tpl && tpl->m_bUserForms;
    case ID_EXPORT_STRUCTURE:
        return selected > 0;
    default:
        return true;
    }
}

// Empty when no year database is open. Fill stores it with the rows it was read for.
QString CTqTemplateList::GetDatabasePath() {
    platform::Database *db = YearDb(ListApp(this, m_pModule));
    return db ? db->GetName() : QString();
}

// One id per row, repeated where forms share an image, so positions agree with row numbers.
void CTqTemplateList::GetIconIds(QList<unsigned> &ids) {
    ids.clear();
    for (const CTemplateRow &r : m_rows)
        ids.append(unsigned(r.item.nImage));
}

void CTqTemplateList::OnNewItem() {
    if (m_pModule)
        platform::GuardDbErrors([this] { m_pModule->NewSelected(); });
}

void CTqTemplateList::keyPressEvent(QKeyEvent *event) {
    // Ctrl+N and Ctrl+O reach the module even where the form allows neither: it opens the form or
    // says why it stays shut (no right, open only), as the tool bar's buttons do.
    const bool plainCtrl = (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    // The keypad flag is masked out, while a further modifier such as Shift leaves the key to the
    // base class.
    if (plainCtrl && (event->key() == Qt::Key_N || event->key() == Qt::Key_O)) {
        event->accept();
        if (event->key() == Qt::Key_N)
            OnNewItem();
        else
            OnOpenItem();
        return;
    }
    CTqListCtrl::keyPressEvent(event);
}

void CTqTemplateList::OnOpenItem() {
    if (m_pModule)
        platform::GuardDbErrors([this] { m_pModule->OpenSelected(); });
}

// Nothing happens without a module and an open year database. A return inside the guarded block
// leaves just that block.
void CTqTemplateList::OnDeleteItems() {
    platform::Database *db = YearDb(ListApp(this, m_pModule));
    if (!m_pModule || !db)
        return;
    platform::GuardDbErrors([this, db] {
        QList<int> rows;
        QList<QPair<int, int>> kept;
        GetSelectedIndices(rows);
        // On false the list is not rebuilt, so rows and selection stay as they are.
        if (!templatelist::DeleteRows(*m_pModule, rows, *db, kept, AppLog(this)))
            return;
        Fill();
        // The forms are kept as pairs of kind and number because the refill may have moved them to
        // other rows. One that is no longer found is passed over.
        for (const QPair<int, int> &form : kept)
            if (const int row = m_pModule->IndexOfForm(form.first, form.second); row >= 0)
                SelectRow(row);
    });
}

void CTqTemplateList::PasteItems() {
    platform::Database *db = YearDb(ListApp(this, m_pModule));
    if (!m_pModule || !db)
        return;
    platform::GuardDbErrors([this, db] {
        QStringList keys;
        bool isCut = false;
        // Without keys on the clipboard neither the database nor the list is touched.
        if (GetClipboardItems(keys, isCut) == 0)
            return;
        int nFlag = 0, nForm = 0;
        // On success nFlag and nForm name the form to show; its row is looked up after the refill.
        if (!templatelist::Paste(*m_pModule, keys, m_strPasteSource, *db, nFlag, nForm, AppLog(this)))
            return;
        Fill();
        clearSelection();
        SelectRow(m_pModule->IndexOfForm(nFlag, nForm));
    });
}

// Copies the first selected form. IsCommandAllowed offers the command only for one row whose
// template takes user forms; here just the template's presence is tested.
void CTqTemplateList::OnAddTemplateCopy() {
    platform::Database *db = YearDb(ListApp(this, m_pModule));
    if (!m_pModule || !db)
        return;
    platform::GuardDbErrors([this, db] {
        int nFlag = 0;
        CTemplateFormItem item;
        CTqDocTemplate *tpl = m_pModule->GetFormAt(GetFirstSelected(), nFlag, item);
        if (!tpl)
            return;
        const int nForm =
            templatelist::AddCopy(*tpl, *db, AppLog(this), m_pModule ? m_pModule->GetModules() : nullptr);
        // A negative number means that no copy was made, so the list is not refilled.
        if (nForm < 0)
            return;
        Fill();
        clearSelection();
        // The kind is taken from the template and the number is the new one, which together lead
        // to the copy and not to its source.
        SelectRow(m_pModule->IndexOfForm(tpl->m_nFlag, nForm));
    });
}

namespace {

// The extension and the file-dialog filter of document structure files ("hsdtempl").
QString StructureExtension(const CFrameworkApp *app) {
    // An application with the extension "abc" gives "abctempl"; with no application or an empty
    // extension the fallback is used.
    return (app && !app->GetFileExt().isEmpty() ? app->GetFileExt() : QStringLiteral("hsd")) +
           QStringLiteral("templ");
}

QString StructureFilter(const CFrameworkApp *app) {
    return QStringLiteral("文档结构文件(*.%1)").arg(StructureExtension(app));
}

// Empty without an application, in which case the proposed file name simply starts with the fixed
// words.
QString UnitName(CFrameworkApp *app) {
    return app ? app->GetLoginSession().GetUnitName().trimmed() : QString();
}

} // namespace

// The selected forms go to one file, marked with the product number and the year of the login
// session.
void CTqTemplateList::OnExportStructure() {
    platform::Database *db = YearDb(ListApp(this, m_pModule));
    CFrameworkApp *app = ListApp(this, m_pModule);
    if (!m_pModule || !db || !app)
        return;
    platform::GuardDbErrors([this, db, app] {
        const QString last = templatelist::RememberedStructurePath(m_pModule->GetSystemDb(), 10);
        // Only the folder of the remembered path is used again. The file name is built anew from
        // the unit's name, whereas the import proposes the whole remembered path.
        const QString folder = last.isEmpty() ? QDir::homePath() : QFileInfo(last).absolutePath();
        const QString proposed = QDir(folder).filePath(
            QStringLiteral("%1文档结构.%2").arg(UnitName(app), StructureExtension(app)));
        QString path = uiw::AskSaveFile(this, QStringLiteral("卸出文档结构"), proposed, StructureFilter(app));
        if (path.isEmpty())
            return;
        // A name typed without an extension gets the standard one, so "forms" becomes
        // "forms.hsdtempl" under the fallback extension. A name that already has a suffix is left
        // as typed.
        if (QFileInfo(path).suffix().isEmpty())
            path += QLatin1Char('.') + StructureExtension(app);
        QList<int> rows;
        GetSelectedIndices(rows);
        templatelist::ExportForms(*m_pModule, rows, *db, path, app->GetProductNo(),
                                  app->GetLoginSession().GetYear());
    });
}

// Needs module, open year database and application together, as product number and year are passed
// along with the file.
void CTqTemplateList::OnImportStructure() {
    platform::Database *db = YearDb(ListApp(this, m_pModule));
    CFrameworkApp *app = ListApp(this, m_pModule);
    if (!m_pModule || !db || !app)
        return;
    platform::GuardDbErrors([this, db, app] {
        QString proposed = templatelist::RememberedStructurePath(m_pModule->GetSystemDb(), 11);
        // With no path remembered, a file in the home folder named after the unit is proposed.
        if (proposed.isEmpty())
            proposed = QDir::home().filePath(
                QStringLiteral("%1文档结构.%2").arg(UnitName(app), StructureExtension(app)));
        const QString path =
            uiw::AskOpenFile(this, QStringLiteral("载入文档结构"), proposed, StructureFilter(app));
        if (path.isEmpty())
            return;
        templatelist::ImportForms(*m_pModule, *db, path, app->GetProductNo(),
                                  app->GetLoginSession().GetYear());
        // Done whatever the import's outcome, so the list shows what the module now holds.
        Fill();
    });
}

// Handles the commands added by CustomizePopup and hands the rest to OnCommand. It does not ask
// IsCommandAllowed itself.
void CTqTemplateList::RunCommand(int id) {
    switch (id) {
    case ID_ADD_TEMPLATE_COPY:
        OnAddTemplateCopy();
        break;
    case ID_PROPERTIES:
        if (m_pModule)
            platform::GuardDbErrors([this] { m_pModule->ShowSelectedProperties(); });
        break;
    case ID_EXPORT_STRUCTURE:
        OnExportStructure();
        break;
    case ID_IMPORT_STRUCTURE:
        OnImportStructure();
        break;
    case ID_RENAME_MODULE:
        // The command belongs to the template box, so it is dropped when there is no main frame or
        // the frame has no box.
        if (CTqMainFrm *frame = GetTqMainFrm(); frame && frame->TemplateBox())
            platform::GuardDbErrors([frame] { frame->TemplateBox()->OnRenameModule(); });
        break;
    case ID_TOGGLE_TEMPLATE_BOX:
        // One command both closes and opens the box, depending on whether it is visible now.
        ShowTemplateBox(!IsTemplateBoxVisible());
        break;
    default:
        OnCommand(id);
        break;
    }
}

// Position and mouse flag are stored before the menu is prepared. The event is accepted at the
// start, so it does not go on to the parent even when there is no menu.
void CTqTemplateList::contextMenuEvent(QContextMenuEvent *event) {
    m_ptMenu = event->globalPos();
    m_bMenuByMouse = true;
    event->accept();
    QMenu *popup = GetPopupMenu();
    if (!popup)
        return;
    UpdatePopup();
    // 0 means that nothing was chosen.
    const int id = uiw::RunPopupMenu(popup, m_ptMenu);
    if (id != 0)
        RunCommand(id);
}
