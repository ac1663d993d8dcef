// The window of the fixed-asset card form: the card of the selected asset with its controls
// laid over the value cells, and beside it (a pane of the form's frame) the list of the cards
// below the group subject with the group's code, name and the button that changes it.
// Selecting a row shows its card; Delete deletes the selected cards; Ctrl+S stores the card;
// printing prints the card with its values in the cells.
#pragma once

#include "assets/AstCardDoc.h"
#include "forms/widgets/TqCardFrmView.h"

#include <QMap>
#include <QPointer>

class CFrameworkApp;

class CAstCardListView;
class CFilterEdit;
class CPhraseComboBox;
class QComboBox;
class QDockWidget;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class CAstCardFrmView : public CTqCardFrmView, public IAstCardHost {
    Q_OBJECT
public:
    enum { IDD = 977 };
    CAstCardFrmView();
    ~CAstCardFrmView() override;

    CAstCardDoc *Doc() const;

    void OnInitialUpdate() override;
    void OnUpdate(platform::View *sender, long hint, QObject *hintObject) override;
    void OnPrint(platform::PrintContext &dc, platform::PrintInfo &info) override;

    void ReadControls() override;
    void WriteControls() override;
    int UnreadableFigure(QString &message) const override;
    void FocusControl(int id) override;
    void ListChanged(const QString &code) override;
    void ShowStoredCards(const QString &code) override;
    // The list's context menu at the screen point (a right click on the card).
    void ShowListMenu(int x, int y) override;
    void EnableControls();
    // The list from the document's arrays; the row of code selected (none when "").
    void FillListRows(const QString &code);
    // Selects the row of code (none when "" or not listed), which shows its card.
    void SelectListRow(const QString &code);
    // The selected rows' cards deleted after the question.
    void DeleteSelected();
    void OnListSelectionChanged();
    // Selects the row of code (none when the list has no such row) without showing its card.
    void SelectRowQuietly(const QString &code);
    void OnCodeChanged();
    void OnPick(int buttonId);
    void OnPickGroupSubject();
    void OnMethodCloseUp();
    void OnEnter(QWidget *focus);

    QWidget *Control(int id) const { return m_controls.value(id); }

    CFilterEdit *m_editCode, *m_editQuantity, *m_editPrice, *m_editInstall, *m_editResidual, *m_editMO,
        *m_editZO, *m_editBT, *m_editLife, *m_editPeriod;
    QLineEdit *m_editRemark;
    QComboBox *m_comboMethod;
    CPhraseComboBox *m_comboSpec, *m_comboPlace, *m_comboUnit, *m_comboWorkUnit, *m_comboDept;
    QPushButton *m_btnCode, *m_btnMO, *m_btnZO;
    // The list pane.
    QPointer<QDockWidget> m_pane;
    CAstCardListView *m_listView = nullptr;
    QTreeWidget *m_list = nullptr; // the list view's rows
    QLineEdit *m_editGroupCode = nullptr, *m_editGroupName = nullptr;
    QPushButton *m_btnGroup = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMap<int, QWidget *> m_controls;
    bool m_bFilling = false;
    // Set when a save has shown the cards as stored (ShowStoredCards).
    bool m_bShowingStored = false;
};

// Fills the list of cards: one row (code, name) per card, replacing the rows it had.
void FillAssetList(QTreeWidget *list, const QStringList &codes, const QStringList &names);

// Registers the card form's window and the group picker; with InstallAssetCommands the module's
// windows in the program.
void InstallAssetWidgets(CFrameworkApp &app);
