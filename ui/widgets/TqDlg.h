// The base of every dialog of the program.
//
// It gives all dialogs one behaviour: Enter moves to the next field instead of closing, OK is
// two-step (the controls' data are taken, then CommitData validates and writes; FALSE keeps the
// dialog open with everything the user typed), a right-click menu with help, the calculator
// and a change of the background picture, F12 for the calculator, and an optional background
// picture per dialog ("<program>_Dlg<id>.bmp", else "<program>_Dlg.bmp" beside the program).
#pragma once
#include "ui/widgets/DibImage.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class QMenu;

// Commands of the dialog context menu.
enum TqDlgCommand {
    ID_HELP_FINDER = 57670,
    ID_CALCULATOR = 43002,
    ID_CHANGE_BACKGROUND = 43022,
};

class CTqDlg : public QDialog {
    Q_OBJECT
public:
    enum : unsigned { kProgramIcon = 128 };
    explicit CTqDlg(int templateId, QWidget *parent = nullptr, unsigned iconId = kProgramIcon);
    ~CTqDlg() override;

    int m_nTemplateId;
    unsigned m_nIconId;
    bool m_bEnterMovesFocus = true;
    CDibImage m_background;
    int m_nBackgroundMode = 0; // 1 stretched, 2 centred, otherwise tiled

    // Validates and writes the dialog's data; FALSE keeps the dialog open. Called by OnOK after
    // DoDataExchange(true) succeeded.
    virtual bool CommitData() { return true; }
    // May add, remove or rename items of the context menu before it is shown.
    virtual void CustomizeMenu(QMenu *menu) { Q_UNUSED(menu); }
    // Asked once per item (0 for separators); FALSE greys the item.
    virtual bool IsMenuItemEnabled(int commandId) {
        Q_UNUSED(commandId);
        return true;
    }
    // Moves data between controls and members: save = true takes the controls' data. A FALSE
    // (the derived dialog shows why) stops OK.
    virtual bool DoDataExchange(bool save) {
        Q_UNUSED(save);
        return true;
    }
    // Runs once before the dialog is first shown (the place of OnInitDialog); derived dialogs
    // call the base first.
    virtual void OnInitDialog();
    // The OK gate; accept() and every OK button come through here. A pattern field holding a text
    // the program set that it would not take from the operator (RefuseUnfitFields) stops it first.
    virtual void OnOK();
    virtual void OnCancel() { QDialog::reject(); }

    void LoadBackground(const QString &path, int mode);
    // Carries out one of the context menu's commands.
    virtual void OnCommand(int commandId);
    // Shows the context menu at a global point (as a right click inside the dialog does).
    void ShowContextMenu(const QPoint &globalPos);
    // The menu the context menu shows, built fresh each time (exposed for tests).
    std::unique_ptr<QMenu> BuildContextMenu();
    // The pictures' names for this dialog: the own file and the shared one; empty when the
    // program's path is too short.
    QString OwnPictureName() const;
    QString SharedPictureName() const;
    // The program's help in contents mode; replaceable by the application.
    static void SetHelpHandler(std::function<void(QWidget *)> handler);

    // The dialog's OK button (control id 1): Enter on it runs OnOK, its click runs the gate.
    void SetOkButton(QAbstractButton *button);
    QAbstractButton *OkButton() const { return m_okButton; }

    // Entries from Qt (buttons, keys, the context menu) run OnOK, OnCancel and OnCommand behind
    // the database-error boundary: an error is shown and the dialog stays open.
    void accept() override;
    void reject() override;

    // A dialog that places itself: it opens where it was last closed (remembered: its contents'
    // rectangle as RememberedPlace gave it, empty when none), else with its frame in the main
    // window's bottom-right corner, inside the main window's frame; wholly on the available screen
    // either way (a remembered place that is not opens in the corner). Called before the dialog
    // is shown; the place is worked out once its layout has settled.
    void PlaceSelf(const QRect &remembered);
    // What such a dialog remembers when it closes: what PlaceSelf takes back (one never shown
    // keeps the place it was given).
    QRect RememberedPlace() const { return m_bInitDone ? geometry() : m_remembered; }

protected:
    void showEvent(QShowEvent *event) override;
    // Puts the dialog in the middle of its owner (its parent's window, else the active window,
    // else the main window), kept on the owner's screen.
    void CentreOnOwner();
    // Widens the dialog to show its whole title (as far as the screen allows).
    void FitTitle();
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // Ends the dialog with OK without the gate (for OnOK overrides that already passed it).
    void EndOK() { QDialog::accept(); }

private:
    void ChangeBackground();
    // Puts the dialog where it opens (its own place, else in the middle of its owner).
    void PlaceOnOpen();
    // Once the window manager has framed the dialog, places it again when the frame it has is not
    // the one its place was worked out with.
    void WatchFrame();
    bool m_bInitDone = false;
    bool m_bPlacesSelf = false;
    QRect m_remembered;
    QMargins m_placedWith; // the frame the place was worked out with
    QPointer<QAbstractButton> m_okButton;
};
