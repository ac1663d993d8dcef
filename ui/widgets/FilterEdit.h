// An edit field bound to an input pattern: every typed character and every change of the text
// is checked against the pattern (a refused key is dropped, a refused change undone), and F12
// opens the calculator on the field's value.
#pragma once
#include <QLineEdit>

class CFilterEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CFilterEdit(QWidget *parent = nullptr);

    // "MDBSTRING" is kept as "STRING NOT |[]'" (any text without the characters the data
    // files reserve). An empty pattern accepts everything.
    void SetPattern(const QString &pattern, int limit1 = -1, int limit2 = -1);
    QString GetPattern() const { return m_strPattern; }

    // Whether a character typed at the caret (replacing the selection) is accepted.
    bool CheckChar(const QString &typed) const;
    // Whether a whole text fits the pattern.
    bool Fits(const QString &text) const;
    // F12: the calculator with the field's value; its result replaces the text when sent.
    void RunCalculator();
    // The field can take the calculator's result.
    bool CanTakeResult() const;

    QString m_strPattern;
    int m_nLimit1 = -1;
    int m_nLimit2 = -1;
    QString m_strLastGood;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void OnUpdate(const QString &text);
    bool m_bUndoing = false;
};
