// Saved phrases in a combo box. Phrases go into SQL as quoted values only.
#include "ui/widgets/PhraseComboBox.h"

#include "app/SysCsRecord.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "platform/shell/ResourceRegistry.h"
#include "ui/widgets/WidgetServices.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>

namespace {
// An editable combo box keeps its list and its SysCsTab rows in step. LoadPhrases comes first,
// because it sets the key and the database that SavePhrase and DeletePhrase work with; without an
// open database those two change the list alone. The database pointer is only borrowed, so it must
// stay valid while the box can save or delete. Right clicks on the box or its line edit end in
// ShowContextMenu, which hands the chosen id to OnCommand.
constexpr int kPhraseMenu = 320;
}

CPhraseComboBox::CPhraseComboBox(QWidget *parent) : QComboBox(parent) {
    setEditable(true);
    // Enter would otherwise add typed text to the list without a stored row.
    setInsertPolicy(QComboBox::NoInsert);
    lineEdit()->setContextMenuPolicy(Qt::DefaultContextMenu);
    lineEdit()->installEventFilter(this);
}

void CPhraseComboBox::LoadPhrases(int csn, int csna, platform::Database *db, const QString &text) {
    m_nCsN = csn;
    m_nCsNa = csna;
    m_pDb = db;
    m_strText = text;
    clear();
    if (!db || !db->IsOpen())
        return;
    platform::Recordset rs(db);
    // Rtrim drops padding blanks, and DeletePhrase compares the same trimmed form. CsNa is bound
    // as text in all three statements.
    rs.Open(QStringLiteral("Select Rtrim(CsVal) From SysCsTab Where Cs=? And CsN=? And CsNa=?"),
            {kCs, csn, QString::number(csna)});
    for (; !rs.IsEOF(); rs.MoveNext())
        addItem(rs.GetText(0));
}

void CPhraseComboBox::SavePhrase() {
    const QString phrase = currentText();
    // The whole text must match: with "Abc" listed, "abc" is refused but "Ab" is saved.
    if (phrase.isEmpty() || findText(phrase, Qt::MatchFixedString) >= 0) // MatchFixedString: any case
        return;
    addItem(phrase);
    setCurrentIndex(count() - 1);
    if (!m_pDb || !m_pDb->IsOpen())
        return;
    CSysCsRecord row;
    row.Set(kCs, m_nCsN, QString::number(m_nCsNa), phrase);
    CSysCsRecord(m_pDb).Insert(row, nullptr, platform::dbFailOnError);
}

void CPhraseComboBox::DeletePhrase() {
    const QString phrase = currentText();
    const int at = findText(phrase, Qt::MatchFixedString);
    if (at < 0)
        return;
    // Read before removeItem shifts the indexes. The listed spelling is what the table holds:
    // typing "ABC" deletes the rows of "Abc".
    const QString stored = itemText(at);
    removeItem(at);
    if (!m_pDb || !m_pDb->IsOpen())
        return;
    m_pDb->Execute(QStringLiteral("Delete From SysCsTab Where Cs=? And CsN=? And CsNa=? And Rtrim(CsVal)=?"),
                   {kCs, m_nCsN, QString::number(m_nCsNa), stored}, platform::dbFailOnError);
}

void CPhraseComboBox::OnCommand(int commandId) {
    if (commandId == ID_PHRASE_SAVE)
        SavePhrase();
    else if (commandId == ID_PHRASE_DELETE)
        DeletePhrase();
}

void CPhraseComboBox::ShowContextMenu(const QPoint &globalPos) {
    QMenu menu(this);
    const resources::Menu *resource = resources::ResourceRegistry::Instance().FindMenu(kPhraseMenu);
    QList<resources::MenuItem> items;
    if (resource && !resource->isEmpty())
        items = resource->first().IsPopup() ? resource->first().children : *resource;
    // Also reached when the registered popup has no children.
    if (items.isEmpty())
        items = {resources::MenuItem::Command(ID_PHRASE_SAVE, QString::fromUtf8("保存词语")),
                 resources::MenuItem::Command(ID_PHRASE_DELETE, QString::fromUtf8("删除词条"))};
    for (const resources::MenuItem &item : items) {
        if (item.IsSeparator())
            menu.addSeparator();
        else
            menu.addAction(item.text)->setData(item.id);
    }
    OnCommand(uiw::RunPopupMenu(&menu, globalPos));
}

void CPhraseComboBox::contextMenuEvent(QContextMenuEvent *event) {
    ShowContextMenu(event->globalPos());
    event->accept();
}

bool CPhraseComboBox::eventFilter(QObject *watched, QEvent *event) {
    if (watched == lineEdit() && event->type() == QEvent::ContextMenu) {
        ShowContextMenu(static_cast<QContextMenuEvent *>(event)->globalPos());
        // Returning true keeps the line edit from opening its own menu as well.
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}
