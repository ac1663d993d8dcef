/*
 * Edits one entry-template record and stores it when OK is pressed. The constructor builds the
 * fields and limits what can be typed, OnInitDialog proposes a number for a new template and fills
 * the fields, and DoDataExchange moves values between the fields and m_rec. CommitData checks and
 * writes what is in m_rec, so the fields have to be read into it first. m_loaded keeps the record
 * as it was passed in, so that a change can be set against it.
 */
#include "accounting/widgets/EntryTemplateEditDlg.h"

#include "app/LogTask.h"
#include "app/ProductInfo.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/message/ActionReport.h"
#include "platform/shell/MessageBox.h"
#include "ui/widgets/FilterEdit.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>

CEntryTemplateEditDlg::CEntryTemplateEditDlg(platform::Database &db, bool bAdd,
                                             const CEntryTemplateRecord &rec, QWidget *parent)
    : CPlacementDlg(IDD, parent), m_db(db), m_bAdd(bAdd), m_rec(rec), m_loaded(rec) {
    auto *form = new QFormLayout(this);
    m_editNumber = new CFilterEdit(this);
    m_editNumber->SetPattern(QStringLiteral("STRING DIGIT"));
    m_editNumber->setMaxLength(3);
    m_editName = new CFilterEdit(this);
    m_editName->SetPattern(QStringLiteral("STRING NOT |[]'\""));
    m_editName->setMaxLength(40);
    m_comboFlag = new QComboBox(this);
    for (int i = 0; i <= 9; ++i)
        m_comboFlag->addItem(QString::number(i));
    form->addRow(QStringLiteral("模板序号："), m_editNumber);
    form->addRow(QStringLiteral("模板名称："), m_editName);
    form->addRow(QStringLiteral("取数标志："), m_comboFlag);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("&S.确认"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&X.取消"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    SetOkButton(ok);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
}

void CEntryTemplateEditDlg::OnInitDialog() {
    CPlacementDlg::OnInitDialog();
    if (m_bAdd)
        m_rec.N = QString::number(std::min(NextEntryTemplateNumber(m_db), 999));
    setWindowTitle(m_bAdd ? QStringLiteral("增加自动凭证模板目录...")
                          : QStringLiteral("修改自动凭证模板目录..."));
    DoDataExchange(false);
    m_editNumber->setFocus();
}

bool CEntryTemplateEditDlg::DoDataExchange(bool save) {
    if (save) {
        m_rec.N = m_editNumber->text().trimmed();
        m_rec.NA = m_editName->text();
        // The index serves as the flag itself because the combo box was filled with 0 to 9 in
        // order. With nothing selected it is -1, which CommitData turns into 0.
        m_rec.bz = m_comboFlag->currentIndex();
    } else {
        m_editNumber->setText(m_rec.N);
        m_editName->setText(m_rec.NA);
        // A flag outside 0 to 9 has no entry in the combo box and is shown as 0.
        m_comboFlag->setCurrentIndex(m_rec.bz >= 0 && m_rec.bz <= 9 ? m_rec.bz : 0);
    }
    return true;
}

bool CEntryTemplateEditDlg::CommitData() {
    // Returns false in every case, so that a failed check can show its message, move the focus and
    // end CommitData in one statement.
    const auto refuse = [this](const QString &text, CFilterEdit *edit, bool warning) {
        platform::MessageBox(text, warning ? ProductTitle() : QString(),
                             platform::MB_OK | (warning ? platform::MB_ICONWARNING : platform::MB_ICONERROR),
                             this);
        edit->setFocus();
        return false;
    };
    if (m_rec.N.isEmpty())
        return refuse(QStringLiteral("模板序号不能为空，请重输!"), m_editNumber, false);
    if (m_rec.NA.isEmpty())
        return refuse(QStringLiteral("模板名称不能为空，请重输!"), m_editName, false);
    if (m_rec.bz < 0 || m_rec.bz > 9)
        m_rec.bz = 0;
    QString refusal;
    // AddEntryTemplate answers only yes or no, so Saved is the starting value and a failed add
    // turns it into Refused. An add leaves refusal empty, which is why the message below falls
    // back on the number-in-use text.
    EntryTemplateSave saved = EntryTemplateSave::Saved;
    if (m_bAdd) {
        if (!AddEntryTemplate(m_rec, m_db))
            saved = EntryTemplateSave::Refused;
    } else {
        saved = ModifyEntryTemplate(m_loaded, m_rec, m_db, refusal);
    }
    // Every OK says what it stored, or that it stored nothing, so that an earlier "已存盘" is not
    // read as this one's.
    const QString label =
        QStringLiteral("凭证分录模板%1 %2")
            .arg(IsEntryNumber(m_rec.N) ? QString::number(m_rec.N.toInt()) : m_rec.N, m_rec.NA);
    if (saved == EntryTemplateSave::Refused) {
        platform::ReportAction(QStringLiteral("未存盘：") + label);
        return refuse(refusal.isEmpty() ? QStringLiteral("模板序号已存在，请重输!") : refusal, m_editNumber,
                      true);
    }
    // Done only after the store has accepted the record. Leading zeros go, "007" becoming "7", so
    // the comparison with m_loaded.N below sees the plain number.
    m_rec.N = QString::number(m_rec.N.toInt());
    if (saved == EntryTemplateSave::Unchanged) {
        platform::ReportAction(QStringLiteral("未存盘：") + label + QStringLiteral("（未修改）"));
        return true;
    }
    WriteAppLog(this, 1, 3,
                (m_bAdd ? QStringLiteral("增加") : QStringLiteral("修改")) + QStringLiteral("凭证分录模板"));
    QString line = QStringLiteral("已存盘：") + label;
    if (!m_bAdd && m_rec.N != m_loaded.N)
        line += QStringLiteral("（原 %1）").arg(m_loaded.N);
    platform::ReportAction(line);
    return true;
}
