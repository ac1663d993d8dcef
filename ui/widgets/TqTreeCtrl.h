// The tree control base: the same context menu (302), shortcut keys and copy-and-paste record
// as the list control, where the record carries the path of the selected item (its text and
// those of its ancestors, root first) instead of row keys.
#pragma once

#include <QIcon>
#include <QList>
#include <QStringList>
#include <QTreeWidget>
#include <memory>

class QMenu;

class CTqTreeCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CTqTreeCtrl(QWidget *parent = nullptr);
    ~CTqTreeCtrl() override;

    // --- Contract for derived trees (defaults as the base behaves) ---
    // The calculator with an empty expression that cannot be sent back (F12, 43002).
    virtual void OnCalculator();
    // Once the control exists: clipboard format, database path, menu 302, icons.
    virtual void InitTree();
    // Both image lists from GetIconIds; the derived tree attaches them.
    virtual void LoadIcons();
    virtual unsigned GetClipboardFormat();
    virtual QString GetDatabasePath();
    virtual void GetIconIds(QList<unsigned> &first, QList<unsigned> &second);
    virtual void CustomizePopup(QMenu *popup);
    virtual bool IsCommandEnabled(int id);
    virtual bool IsCommandAllowed(int id);
    // Texts of item (the selected item when null) and its ancestors, root first; 0 without item.
    virtual int GetItemPath(QStringList &path, QTreeWidgetItem *item = nullptr);
    virtual bool GetSelectedText(QString &text);
    virtual void CopyToClipboard(bool cut);
    // Reads a record of this tree kind into items; sets m_strPasteSource. TRUE on success.
    virtual bool GetClipboardItems(QStringList &items, bool &isCut);
    virtual void OnDeleteItem() {}
    virtual void OnNewItem() {}
    virtual void OnModifyItem() {}
    virtual void OnOpenItem() {}
    virtual void CopySelection();
    virtual void CutSelection();
    virtual void PasteItems() {}

    // Carries out a command of menu 302.
    void OnCommand(int id);
    QMenu *GetPopupMenu() const { return m_popupMenu.get(); }
    void UpdatePopup();
    QTreeWidgetItem *GetSelectedItem() const;

    unsigned m_nClipFormat = 0;
    QString m_strDbPath;
    QString m_strPasteSource;
    QList<QIcon> m_firstImages;
    QList<QIcon> m_secondImages;
    int m_nIconCount = 0;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // The command a key sends (0 for none).
    static int KeyCommand(const QKeyEvent *event);

    std::unique_ptr<QMenu> m_popupMenu;
};
