// The list control under every list of the program.
//
// A report-style list (one row per top-level item, column 0 holding the row's key) with one
// behaviour everywhere: the context menu 300 and shortcut keys for new, open, modify, delete,
// cut, copy, paste, select all, invert, find and print; a private copy-and-paste record that
// carries the keys of the selected rows with the path of their database, so rows can be pasted
// from one year data file into another; a find dialog with a remembered history; type-ahead by
// the pinyin initials of the find column; check boxes; icons. Derived lists fill the rows and
// do the work of each command by overriding the virtual operations.
#pragma once

#include <QHash>
#include <QIcon>
#include <QList>
#include <QPoint>
#include <QSet>
#include <QStringList>
#include <QTreeWidget>
#include <functional>
#include <memory>

class QMenu;

class CTqListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    // Column formats returned by GetColumnFormat.
    enum { LVCFMT_LEFT = 0, LVCFMT_RIGHT = 1, LVCFMT_CENTER = 2 };
    // Extended style bits understood by AddExtendedStyle.
    enum : unsigned { LVS_EX_GRIDLINES = 0x1, LVS_EX_CHECKBOXES = 0x4, LVS_EX_FULLROWSELECT = 0x20 };
    // View types of the commands 43008..43011.
    enum ViewType { LargeIcon = 0, SmallIcon = 1, ListView = 2, Report = 3 };

    explicit CTqListCtrl(QWidget *parent = nullptr);
    ~CTqListCtrl() override;

    // --- Contract for derived lists (defaults as the base behaves) ---
    // Column-0 texts of the selected rows, top to bottom.
    virtual int GetSelectedKeys(QStringList &keys);
    virtual void CopyToClipboard(bool cut);
    // Keeps the code (column 0) and name (column 1) of each selected row as the cut of this list
    // kind in the file at dbPath, so that its paste moves only rows still stored so.
    void RememberCutRows(const QString &dbPath);
    // Reads a record of this list kind; sets m_strPasteSource. 0 when there is none.
    virtual int GetClipboardItems(QStringList &items, bool &isCut);
    virtual void CustomizePopup(QMenu *popup);
    // The derived list's own veto, asked after the built-in rules.
    virtual bool IsCommandAllowed(int id);
    // The veto of a list whose rows are copied but never cut: open and modify need one selected
    // row, delete and copy at least one; cut is never allowed.
    bool IsAllowedWithoutCut(int id) const;
    virtual bool IsCommandEnabled(int id);
    // Each list kind returns its own number from 0x200 on, so records paste only into their kind.
    virtual unsigned GetClipboardFormat();
    virtual QString GetDatabasePath();
    virtual int GetColumnFormat(int column);
    virtual void GetIconIds(QList<unsigned> &ids);
    virtual bool GetPrintIdentity(int &key, QString &title);
    virtual void OnNewItem() {}
    virtual void OnOpenItem() {}
    virtual void OnModifyItem() {}
    virtual void OnDeleteItems() {}
    virtual void CutSelection();
    virtual void CopySelection();
    virtual void PasteItems() {}
    virtual void SelectAll();
    virtual void InvertSelection();
    virtual void GoUp() {}
    virtual void GoDown() {}
    virtual void PrintList();
    virtual void PageSetup();
    virtual void PrintSetup();

    // --- Operations for derived lists and their dialogs ---
    // Once the control exists: clipboard format, database path, menu 300, icons.
    void InitList();
    void LoadIcons();
    void InsertColumns(const QList<int> &widths, const QStringList &titles);
    // Appends a row: texts[0] is the key, the rest the sub-items; image < 0 for none.
    void AppendItem(const QStringList &texts, int image = -1);
    // Appends many rows at once (a long list fills in one step instead of one per row).
    void AppendItems(const QList<QStringList> &rows, int image = -1);
    // The same for rows handed over one at a time by produce (a text list may be reused): no
    // list of all the texts is kept while the rows are made.
    using RowSink = std::function<void(const QStringList &)>;
    void AppendItems(const std::function<void(const RowSink &)> &produce, int image = -1);
    // The rows whose key is one of keys take in place the texts rows holds under their key; one
    // rows holds nothing for is taken out. The other rows stay as they are; the selection is cleared.
    void ReplaceRows(const QSet<QString> &keys, const QHash<QString, QStringList> &rows, int image = -1);
    // A row to put in a list: its texts (the key first) and its image (< 0 for none).
    struct ListRow {
        QStringList texts;
        int image = -1;
    };
    // Whether the row of texts a stands before the row of texts b in the list's order.
    using RowOrder = std::function<bool(const QStringList &a, const QStringList &b)>;
    // Takes out every row whose key is one of keys and puts each of rows where it belongs among
    // the rows left, which stand in the order before gives (by key when it is empty); the other
    // rows keep their place and their selection. A named row that comes back alone, at its place,
    // takes its new texts where it stands and keeps its selection. The items of rows, in rows'
    // order.
    QList<QTreeWidgetItem *> PutRows(const QSet<QString> &keys, const QList<ListRow> &rows,
                                     const RowOrder &before = {});
    // The rows whose key is key, from a look-up kept beside the rows: no walk over the list.
    QList<QTreeWidgetItem *> ItemsOfKey(const QString &key) const;
    // The texts of every column of row.
    QStringList GetRowTexts(int row) const;
    // Selects every row whose key is one of keys in one pass; the first one found becomes
    // current. The number selected.
    int SelectKeys(const QStringList &keys);
    void SetCheck(int row, bool checked);
    bool GetCheck(int row) const;
    void AddExtendedStyle(unsigned bits);
    unsigned GetExtendedStyle() const { return m_nExtendedStyle; }
    // Multiple selection is the default; single-selection lists refuse select all and invert.
    void SetSingleSelection(bool single);
    bool AllowsMultipleSelection() const;
    // sorted FALSE: first row whose key equals text; TRUE: first row whose key is not less than
    // text (byte order), else the last row. -1 when nothing matched.
    int SelectItemByText(const QString &text, bool sorted);
    // Selects every row whose key is one of keys (each key used up by its first row).
    int SelectItems(const QStringList &keys);
    void GetSelectedIndices(QList<int> &indices) const;
    int GetFirstSelectedItem() const;
    int GetItemCount() const { return topLevelItemCount(); }
    QString GetItemText(int row, int column) const;
    void FindNext();
    // The find command (57636): asks for a text with the find dialog, then FindNext.
    void Find();
    // Carries out a command as the menu, the keys and the frame send it.
    virtual void OnCommand(int id);
    bool CanPrint();
    bool ResolvePrintIdentity(int &key, QString &title);
    void SetViewType(ViewType type);
    ViewType GetViewType() const { return m_viewType; }
    // Menu 300's first popup with its items enabled for the current state (built by InitList).
    QMenu *GetPopupMenu() const { return m_popupMenu.get(); }
    void UpdatePopup();

    unsigned m_nClipFormat = 0;
    QString m_strDbPath;
    QString m_strPasteSource;
    QList<QIcon> m_largeImages;
    QList<QIcon> m_smallImages;
    int m_nIconCount = 0;
    bool m_bInitialsSearch = true;
    QString m_strFindText;
    int m_nFindColumn = 1;
    int m_nLastFound = 0;
    int m_nColumnCount = 0;
    QPoint m_ptMenu;
    bool m_bMenuByMouse = false;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyboardSearch(const QString &search) override;

private:
    class RowMaker;
    // The command a key sends (0 for none).
    static int KeyCommand(const QKeyEvent *event);
    // Type-ahead of one typed character; true when it was a letter.
    bool TypeAhead(const QString &text);

    // The rows by key. AppendItems, AppendItem and PutRows keep it as they change the rows; any
    // other change of the rows or of a key marks it stale, and its next use reads it again from
    // the rows.
    void UseKeys() const;
    // The rows by the hash of their key, each found row's key compared: a long fill keeps no copy
    // of a key and adds one small slot a row. The first row of a hash by itself, the rare further
    // rows of a hash (a key twice, two keys of one hash) beside.
    class RowsByKey {
    public:
        void Insert(const QString &key, QTreeWidgetItem *item);
        QList<QTreeWidgetItem *> Items(const QString &key) const;
        qsizetype Count(const QString &key) const { return Items(key).size(); }
        void Remove(const QString &key);
        void Clear();
        void Reserve(qsizetype size) { m_first.reserve(size); }
        qsizetype Size() const { return m_first.size() + m_more.size(); }
        void Add(size_t hash, QTreeWidgetItem *item);

    private:
        QHash<size_t, QTreeWidgetItem *> m_first;
        QMultiHash<size_t, QTreeWidgetItem *> m_more;
    };
    mutable RowsByKey m_keyed;
    mutable bool m_keyedStale = false;
    int m_keyedChanging = 0; // > 0 while a change that keeps the look-up runs

    std::unique_ptr<QMenu> m_popupMenu;
    unsigned m_nExtendedStyle = 0;
    ViewType m_viewType = Report;
};
