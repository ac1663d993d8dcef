/*
 * Lets the operator add or change one numbered line of a voucher entry template: number, summary,
 * subject pattern, side, and the amount and quantity formulas. m_rec is the working copy that
 * everything passes through: DoDataExchange moves it to and from the controls, the subject chart
 * replaces one field of it, and Store checks and writes it. For a change, m_loaded keeps the line
 * as read when the dialog was built, and the save is compared with that. CommitData wraps Store
 * and reports the outcome, so Store expects the typed values to be in m_rec already.
 */
#include "accounting/widgets/EntryLineEditDlg.h"

#include "accounting/widgets/ZwSubtDlg.h"
#include "app/LogTask.h"
#include "app/ProductInfo.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/message/ActionReport.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/FilterEdit.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// A formula edit of several lines that keeps to 250 characters without | [ ] or '.
void LimitFormula(QPlainTextEdit *edit) {
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit] {
        QString text = edit->toPlainText();
        QString kept;
        for (QChar c : text)
            if (c != u'|' && c != u'[' && c != u']' && c != u'\'')
                kept += c;
        // Cut after the filtering, so refused characters do not use up the limit: 252 typed
        // characters with 3 brackets among them keep 249.
        kept.truncate(250);
        if (kept != text) {
            // setPlainText emits textChanged, which would run this handler again from inside
            // itself. It also puts the cursor at the start, hence the move to the end, even when
            // the refused character was typed in the middle.
            const QSignalBlocker block(edit);
            edit->setPlainText(kept);
            edit->moveCursor(QTextCursor::End);
        }
    });
}

// The line as typed with its number as the store keeps it ("01" is line 1).
CEntryLineRecord Normalized(CEntryLineRecord line) {
    // Text that is no number becomes "0" here, so callers test with IsEntryNumber first.
    line.RN = QString::number(line.RN.toInt());
    return line;
}

} // namespace

CEntryLineEditDlg::CEntryLineEditDlg(platform::Database &db, const CEntryTemplateRecord &shownTemplate,
                                     bool bAdd, const CEntryLineRecord &rec, QWidget *parent)
    : CPlacementDlg(IDD, parent), m_db(db), m_template(shownTemplate), m_strTemplate(shownTemplate.N),
      m_bAdd(bAdd), m_rec(rec), m_strOldLine(rec.RN) {
    // m_loaded is filled only for a change; Store dereferences it only when m_bAdd is false. If
    // the line is gone from the store, Get() is empty and m_rec keeps the row the list passed in.
    if (!bAdd) {
        // The line as stored now, not as the list read it before: what the dialog shows is what
        // its save may replace.
        m_loaded.emplace(LoadEntryLineForSave(m_strTemplate, rec.RN, db));
        if (!m_loaded->Get().isEmpty())
            m_rec = m_loaded->Get().first();
    }
    auto *form = new QFormLayout(this);
    m_editLine = new CFilterEdit(this);
    m_editLine->SetPattern(QStringLiteral("STRING DIGIT"));
    m_editLine->setMaxLength(3);
    m_editSummary = new CFilterEdit(this);
    m_editSummary->SetPattern(QStringLiteral("STRING NOT |[]'"));
    m_editSummary->setMaxLength(40);
    m_editSubject = new CFilterEdit(this);
    m_editSubject->SetPattern(QStringLiteral("STRING 0123456789-\\;\"*?"));
    m_editSubject->setMaxLength(200);
    m_pick = new QPushButton(QStringLiteral("…"), this);
    auto *subjectRow = new QHBoxLayout;
    subjectRow->addWidget(m_editSubject);
    subjectRow->addWidget(m_pick);
    m_allChildren = new QRadioButton(QStringLiteral("所有子目"), this);
    m_usedChildren = new QRadioButton(QStringLiteral("在使用子目"), this);
    // Radio buttons under one parent exclude each other, so without the two groups, choosing a
    // side would clear the choice of children.
    auto *childGroup = new QButtonGroup(this);
    childGroup->addButton(m_allChildren);
    childGroup->addButton(m_usedChildren);
    auto *childRow = new QHBoxLayout;
    childRow->addWidget(new QLabel(QStringLiteral("若此科目有子目，则取它的"), this));
    childRow->addWidget(m_allChildren);
    childRow->addWidget(m_usedChildren);
    m_debit = new QRadioButton(QStringLiteral("借方"), this);
    m_credit = new QRadioButton(QStringLiteral("贷方"), this);
    auto *sideGroup = new QButtonGroup(this);
    sideGroup->addButton(m_debit);
    sideGroup->addButton(m_credit);
    auto *sideRow = new QHBoxLayout;
    sideRow->addWidget(m_debit);
    sideRow->addWidget(m_credit);
    m_editAmount = new QPlainTextEdit(this);
    m_editQuantity = new QPlainTextEdit(this);
    // Connected before OnInitDialog fills the edits, so the limit also applies to formulas set
    // from m_rec, not only to typing.
    LimitFormula(m_editAmount);
    LimitFormula(m_editQuantity);
    form->addRow(QStringLiteral("&1.序号："), m_editLine);
    form->addRow(QStringLiteral("&2.摘要："), m_editSummary);
    form->addRow(QStringLiteral("&3.会计\n科目："), subjectRow);
    form->addRow(childRow);
    form->addRow(QStringLiteral("&4.方向："), sideRow);
    form->addRow(QStringLiteral("&5.金额\n取数\n公式："), m_editAmount);
    form->addRow(QStringLiteral("&6.数量\n外币数\n公式："), m_editQuantity);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("&S.确认"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&X.取消"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    SetOkButton(ok);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    connect(m_pick, &QPushButton::clicked, this, [this] { OnPickSubject(); });
}

void CEntryLineEditDlg::OnPickSubject() {
    // What is typed so far stays; the chart opens at the typed pattern, and any subject, of any
    // level, may be picked to replace the whole pattern.
    DoDataExchange(true);
    CZwSubtDlg dlg(1, &m_db, 2, m_rec.KNO.trimmed(), false, false, false, true, false, false, this);
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return;
    const QString code = dlg.m_strCode.trimmed();
    if (code.isEmpty())
        return;
    m_rec.KNO = code;
    // Rewrites every control from m_rec; the exchange at the top of this method is what keeps the
    // other fields' unsaved typing from being lost here.
    DoDataExchange(false);
    m_editSubject->setFocus();
}

void CEntryLineEditDlg::OnInitDialog() {
    CPlacementDlg::OnInitDialog();
    // Only the number is replaced; the other fields of the record passed in stay as a starting
    // point. The cap matches the three digits the edit accepts: a next number of 1000 is proposed
    // as 999, and the save decides whether it is free.
    if (m_bAdd)
        m_rec.RN = QString::number(std::min(NextEntryLineNumber(m_strTemplate, m_db), 999));
    setWindowTitle((m_bAdd ? QStringLiteral("增加模板(") : QStringLiteral("修改模板(")) + m_strTemplate +
                   QStringLiteral(")分录取数公式..."));
    DoDataExchange(false);
    m_editLine->setFocus();
}

bool CEntryLineEditDlg::DoDataExchange(bool save) {
    if (save) {
        m_rec.RN = m_editLine->text().trimmed();
        m_rec.MRY = m_editSummary->text();
        m_rec.KNO = m_editSubject->text();
        m_rec.FML = m_editAmount->toPlainText();
        m_rec.FMLNU = m_editQuantity->toPlainText();
        // The record holds 1 for debit and -1 for credit. Loading shows anything but -1 as debit,
        // so a 0 comes back from here as 1; likewise a child choice other than 1 comes back as 0.
        m_rec.nDirection = m_debit->isChecked() ? 1 : -1;
        m_rec.nChildChoice = m_usedChildren->isChecked() ? 1 : 0;
    } else {
        m_editLine->setText(m_rec.RN);
        m_editSummary->setText(m_rec.MRY);
        m_editSubject->setText(m_rec.KNO);
        m_editAmount->setPlainText(m_rec.FML);
        m_editQuantity->setPlainText(m_rec.FMLNU);
        (m_rec.nDirection == -1 ? m_credit : m_debit)->setChecked(true);
        (m_rec.nChildChoice == 1 ? m_usedChildren : m_allChildren)->setChecked(true);
    }
    return true;
}

bool CEntryLineEditDlg::CommitData() {
    // Every OK says in the status bar and the information box what it stored, or that it stored
    // nothing, so that an earlier "已存盘" is not read as this one's.
    bool stored = false;
    m_bUnchanged = false;
    // stored is set only when Store returns, so a database error caught here counts as not stored.
    platform::GuardDbErrors([&] { stored = Store(); });
    const QString line = stored ? m_rec.RN : m_bAdd ? QString() : m_strOldLine;
    const QString label = line.isEmpty()
                              ? QStringLiteral("凭证分录模板%1的新分录").arg(m_strTemplate)
                              : QStringLiteral("凭证分录模板%1的第%2号分录").arg(m_strTemplate, line);
    // Tested first because Store also returns true for an unchanged line.
    if (m_bUnchanged)
        platform::ReportAction(QStringLiteral("未存盘：") + label + QStringLiteral("（未修改）"));
    else
        platform::ReportAction((stored ? QStringLiteral("已存盘：") : QStringLiteral("未存盘：")) + label);
    return stored;
}

bool CEntryLineEditDlg::Store() {
    // Returns false so that a check can show its message, move the focus and leave Store in one
    // statement.
    const auto refuse = [this](const QString &text, QWidget *control) {
        platform::MessageBox(text, ProductTitle(), platform::MB_OK | platform::MB_ICONWARNING, this);
        control->setFocus();
        return false;
    };
    // The checks follow the order of the form and stop at the first failure, so one OK shows one
    // message.
    if (m_rec.RN.isEmpty())
        return refuse(QStringLiteral("分录序号不能为空，请重输!"), m_editLine);
    if (m_rec.MRY.isEmpty())
        return refuse(QStringLiteral("分录摘要不能为空，请重输!"), m_editSummary);
    if (m_rec.KNO.isEmpty())
        return refuse(QStringLiteral("会计科目不能为空，请重输!"), m_editSubject);
    // Trimmed for the test only; the formula is stored with its spaces.
    if (m_rec.FML.trimmed().isEmpty())
        return refuse(QStringLiteral("分录金额取数分式不能为空，请重输!"), m_editAmount);
    if (m_bAdd) {
        QString refusal;
        if (!AddEntryLine(m_template, m_rec, m_db, &refusal)) {
            // Set only when the add itself is turned down, not by the field checks above, and not
            // cleared by a later OK.
            m_bStoreRefused = true;
            return refuse(refusal.isEmpty() ? QStringLiteral("分录序号已存在，请重输!") : refusal,
                          m_editLine);
        }
    } else if (!m_loaded->Get().isEmpty() && IsEntryNumber(m_rec.RN) &&
               Normalized(m_rec) == m_loaded->Get().first()) {
        // Left as loaded: nothing is written, and nothing is logged.
        m_rec = m_loaded->Get().first();
        m_bUnchanged = true;
        return true;
    } else {
        QString refusal;
        // The old number goes in separately because m_rec.RN may already hold a new one. Only
        // Saved goes on to the common end below.
        switch (ModifyEntryLine(m_strTemplate, m_strOldLine, m_rec, *m_loaded, m_db, refusal)) {
        case EntryLineSave::Saved:
            break;
        case EntryLineSave::NumberTaken:
            return refuse(QStringLiteral("分录序号已存在，请重输!"), m_editLine);
        case EntryLineSave::ChangedElsewhere:
            return refuse(refusal, m_editAmount);
        }
    }
    // Shared by add and change. Brings the number to its stored form, "007" to "7", so that
    // CommitData reports the line under that number.
    m_rec.RN = QString::number(m_rec.RN.toInt());
    WriteAppLog(this, 1, 3,
                (m_bAdd ? QStringLiteral("增加") : QStringLiteral("修改")) +
                    QStringLiteral("凭证分录模板记录"));
    return true;
}
