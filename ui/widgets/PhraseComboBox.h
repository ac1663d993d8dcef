// A combo box whose list holds phrases the user saved (SysCsTab code 9007 under a field's
// own CsN and CsNa), with a context menu to save the current text and delete an entry.
#pragma once
#include <QComboBox>

namespace platform {
class Database;
}

enum PhraseCommand {
    ID_PHRASE_SAVE = 43023,
    ID_PHRASE_DELETE = 43024,
};

class CPhraseComboBox : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kCs = 9007;

    explicit CPhraseComboBox(QWidget *parent = nullptr);

    // Keeps the key and database and fills the list with the stored phrases in stored order.
    void LoadPhrases(int csn, int csna, platform::Database *db, const QString &text = QString());
    // 43023: saves the current text as a phrase unless the list has it (any case).
    void SavePhrase();
    // 43024: removes the entry equal to the current text (any case) and its stored rows.
    void DeletePhrase();
    void OnCommand(int commandId);
    void ShowContextMenu(const QPoint &globalPos);

    QString m_strText;
    int m_nCsN = 0;
    int m_nCsNa = 0;
    platform::Database *m_pDb = nullptr;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
