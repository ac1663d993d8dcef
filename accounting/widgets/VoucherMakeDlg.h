// The voucher-making dialog (796, "生成会计记账凭证"): the base through which a module turns the
// lines it computes into one stored voucher. The operator gives the date, the number and the
// number of attachments; the derived class builds the lines (BuildLines); the base merges,
// orders and checks them and stores header and lines through the voucher store, unreviewed,
// with the operator as maker.
#pragma once

#include "accounting/VoucherMake.h"
#include "accounting/VoucherRecord.h"
#include "ui/widgets/PlacementDlg.h"
#include "ui/widgets/WaitBox.h"

class CFilterEdit;
class QPlainTextEdit;
class QPushButton;
namespace platform {
class Database;
}

class CVoucherMakeDlg : public CPlacementDlg {
    Q_OBJECT
public:
    enum { IDD = 796 };
    // month: the business month to start from, two digits.
    CVoucherMakeDlg(platform::Database *db, const QString &month, const QString &caption = QString(),
                    QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    bool CommitData() override;

    // Merges lines of one subject and direction, puts the credit lines last and checks the
    // subjects; FALSE (the operator was told) stops the save.
    virtual bool MergeAndCheckLines();
    // Appends the voucher's lines to m_lines; the voucher's T and TT are set before. FALSE stops
    // the save (the derived class told the operator why).
    virtual bool BuildLines() { return false; }
    // Runs once the voucher is written, inside its unit of work, before the success message.
    virtual void OnVoucherSaved() {}

    // Button 1006 "最大号": the next number of the typed number's class in the business month the
    // save will store the voucher in (the typed date's, or the month field's while the day is not
    // valid); a date that tells no month of the year is refused. The number is the operator's from
    // then on: a later date edit leaves it.
    void OnMaxNumber();
    // A typed year, month or day: unless the operator chose a number (typed one or pressed
    // 最大号), the number becomes the one after the highest of its class in the month of the date.
    void OnDateEdited();

    CFilterEdit *m_editYear = nullptr;        // 1001
    CFilterEdit *m_editMonth = nullptr;       // 1002
    CFilterEdit *m_editDay = nullptr;         // 1003
    CFilterEdit *m_editNumber = nullptr;      // 1004
    CFilterEdit *m_editAttachments = nullptr; // 1005
    QPushButton *m_btnMaxNumber = nullptr;    // 1006
    QPlainTextEdit *m_editExplain = nullptr;  // 1007
    QPushButton *m_btnOk = nullptr;
    QPushButton *m_btnCancel = nullptr;

    QString m_strYear;
    QString m_strMonth;
    QString m_strDay;
    QString m_strAttachments;
    QString m_strExplain; // set by a derived class
    QString m_strMonthGiven;
    QString m_strCaption;
    CVoucherRecord m_voucher;
    CVoucherLineArray m_lines;
    platform::Database *m_pDb;

    // Tells why the voucher is not made (error icon) and puts the focus on the field to correct;
    // the wait box of the save goes first, so that nobody is told to wait beside a refusal.
    void Refuse(const QString &text, QWidget *focus);
    // The edit of a field a refusal points at.
    QWidget *FieldEdit(VoucherMakeField field) const;

private:
    CWaitBox *m_pWait = nullptr; // the save's wait box while the lines are built and stored
    // The operator typed a number or pressed 最大号: the number no longer follows the date.
    bool m_bNumberChosen = false;
};
