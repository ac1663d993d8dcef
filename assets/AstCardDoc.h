// The fixed-asset card form (固定资产卡片, form kind 111): the cards below one group subject of
// the chart of accounts in a list, and the card of the selected asset as 42 framed cells that
// are filled in place. The document keeps the group, the card shown (current), the card as last
// loaded or stored (saved; a stored card as read back from the file, which the window then shows)
// and the row of its code as the file held it then (loaded), which is all a save may replace; it
// counts as changed while current and saved differ. It loads, checks, stores and deletes cards;
// the windows (assets/widgets) show it and read their controls into the current card through the
// host before a save or a question.
#pragma once

#include "assets/AssetCardRecord.h"
#include "forms/TqCardDoc.h"
#include "platform/message/ActionReport.h"

#include <functional>
#include <optional>

// What the document asks of its windows.
class IAstCardHost {
public:
    virtual ~IAstCardHost() = default;
    // Reads the card's controls into the current card.
    virtual void ReadControls() = 0;
    // Shows the current card in the controls (after a save, the card as stored).
    virtual void WriteControls() = 0;
    // The id of the first figure control whose text is no number, and message saying so
    // ("残值“-”不是数字！"); 0 when every figure is a number or empty. ReadControls takes such
    // a figure as none, so a save asks this first.
    virtual int UnreadableFigure(QString & /*message*/) const { return 0; }
    // Puts the focus on the control with that id after a refused save.
    virtual void FocusControl(int id) = 0;
    // The list was filled again; select the row of code.
    virtual void ListChanged(const QString &code) = 0;
    // A save found the cards stored other than the window loaded them: the list, filled again,
    // shows them with no row selected and the row of code (when listed) current, so that choosing
    // any card, that one too, shows it as stored.
    virtual void ShowStoredCards(const QString &code) = 0;
    // Shows the card list's context menu at the screen point x, y.
    virtual void ShowListMenu(int x, int y) = 0;
};

class CAstCardDoc : public CTqCardDoc {
public:
    static constexpr int kFlag = 111;

    void InitParameters() override;
    bool IsReadOnly() override { return !CanEditCards(); }
    bool AskConditions(int openMode) override;
    void LoadRows() override;
    // Stores the card (SaveCard); a save that stores nothing says so in the information box.
    bool SaveData(bool saveAs) override;
    // Checks and stores the card shown; false when refused (said).
    bool SaveCard();
    bool GetSaveQuestion(QString &question) override;
    // "已存盘：固定资产卡片 1501-1 固定资产/房屋": the card the last save stored, by its code;
    // "未存盘：固定资产卡片 1501-1 固定资产/房屋（未修改）" when it found the card stored as shown and
    // wrote nothing. "未存盘：固定资产卡片 1501-1" the card shown, closed without saving.
    QString SavedReport() const override { return m_strSavedReport; }
    QString UnsavedReport() const override { return QStringLiteral("未存盘：固定资产卡片 ") + m_current.KNO; }
    bool CanSaveAs() override { return false; }
    void OnCloseDocument() override;
    QString GetCardCaption(int) override { return QStringLiteral("固定资产卡片"); }
    // A right click on the card offers the card list's commands.
    void OnCardContextMenu(QObject *, int x, int y) override {
        if (m_pHost)
            m_pHost->ShowListMenu(x, y);
    }
    int GetCardTitleHeight(int) override { return 10; }

    // Editing needs the right 0130.
    bool CanEditCards() const;
    // Rebuilds the 42 cells; the printed values of the controls' cells with withValues.
    void BuildCardCells(bool withValues);
    // The cards of the group into the list arrays.
    void FillList();
    // Shows the card of code (with its books) as current and saved.
    void SelectCard(const QString &code);
    // The card shown becomes the saved one, as loaded.
    void KeepCurrentAsSaved();
    // The full names and balances of the card's codes again, after one was typed.
    void RefreshNames();
    // Deletes the cards after the operator's confirmation, each only while it is stored as the list
    // shows it (the card shown: as loaded or stored last); false when nothing was deleted (said).
    // The card shown, deleted here, is no longer stored: saving it again makes it anew.
    bool DeleteCards(const QStringList &codes);
    // The kind of rows a delete of cards reports its outcome on (platform::ReportWriteOutcome),
    // keyed by the cards' codes.
    static const platform::RowKind &CardRows() { return AssetCardRows(); }
    // Sets the group subject; false when the code is the group already.
    bool SetGroup(const QString &code);

    // Picks the group subject (any code, starting at code); false when cancelled.
    using GroupPicker = WindowHook<CAstCardDoc, bool(platform::Database &db, QString &code)>;
    bool PickGroup(platform::Database &db, QString &code) const;

    QString m_strGroupCode, m_strGroupName;
    CAssetCardRecord m_current, m_saved;
    // The row of the card's code as the file held it when the card was loaded or stored last (none
    // before the first load): a save replaces only that row, and only while it is stored so.
    std::optional<CLoadedCard> m_loaded;
    QString m_strSavedReport;
    QStringList m_listCodes, m_listNames;
    // The card of each listed code as the list read it, or as the window loaded or stored it
    // since: what a delete from the list removes.
    QHash<QString, CStoredCard> m_listedCards;
    IAstCardHost *m_pHost = nullptr;
};
