// The list view base: a document view that is a report-style list, with the look and the
// commands of the list control — columns and rows from the derived view, view types, find,
// select all and invert, a context menu (menu 300 without find next, help, the calculator and
// printing), a copy-and-paste record of the selected rows, printing and page setup.
//
// It has no shortcut keys of its own (the frame's accelerators apply) and no type-ahead: finds
// compare the plain texts.
#pragma once

#include "platform/shell/View.h"

#include <QIcon>
#include <QList>
#include <QPoint>
#include <QStringList>
#include <memory>

class QMenu;
class QTreeWidget;

class CTqListView : public platform::View {
    Q_OBJECT
public:
    explicit CTqListView(QWidget *parent = nullptr);
    ~CTqListView() override;

    // --- Contract for derived views (defaults as the base behaves) ---
    virtual void GetColumns(QList<int> &widths, QStringList &titles);
    virtual void FillRows() {}
    virtual void CustomizePopup(QMenu *) {}
    virtual void GetIconIds(QList<unsigned> &ids);
    virtual int GetColumnFormat(int column);
    virtual unsigned GetClipboardFormat();
    virtual QString GetDatabasePath();
    virtual bool IsCommandAllowed(int id);
    virtual bool IsCommandEnabled(int id);
    virtual bool GetPrintIdentity(int &key, QString &title);
    virtual int GetSelectedKeys(QStringList &keys);
    virtual void CopyToClipboard(bool cut);
    virtual int GetClipboardItems(QStringList &items, bool &isCut);
    virtual void InvertSelection();
    virtual void CutSelection();
    virtual void CopySelection();
    virtual void PasteItems() {}
    virtual void OnNewItem() {}
    virtual void OnOpenItem();
    virtual void OnModifyItem() {}
    virtual void OnDeleteItems() {}

    void OnInitialUpdate() override;
    // Clipboard format, database path, the reduced menu 300, icons.
    void InitView();
    void AppendItem(const QStringList &texts, int image = -1);
    void Find();
    void FindNext();
    bool CanPrint();
    // Report (3) after the initial update; 0 large icons, 1 small icons, 2 list.
    void SetViewType(int type);
    int GetViewType() const { return m_nViewType; }

    QTreeWidget *GetListCtrl() const { return m_pList; }
    QMenu *GetPopupMenu() const { return m_popupMenu.get(); }
    void UpdatePopup();
    // The context menu at a screen point, as a right click shows it.
    void ShowContextMenu(const QPoint &globalPos);

    unsigned m_nClipFormat = 0;
    QString m_strDbPath;
    QString m_strPasteSource;
    QList<QIcon> m_largeImages;
    QList<QIcon> m_smallImages;
    int m_nIconCount = 0;
    QString m_strFindText;
    int m_nFindColumn = 0;
    int m_nLastFound = 0;
    int m_nColumnCount = 0;
    QPoint m_ptMenu;
    bool m_bMenuByMouse = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void RegisterCommands();
    // The derived view's print identity; none without a database path.
    bool ResolvePrintIdentity(int &key, QString &title);

    QTreeWidget *m_pList;
    std::unique_ptr<QMenu> m_popupMenu;
    int m_nViewType = 3;
};
