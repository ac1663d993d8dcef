#include "accounting/widgets/CurrencyEditDlg.h"

#include "accounting/SetupChecks.h"
#include "app/LogTask.h"
#include "app/ProductInfo.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/message/ActionReport.h"
#include "platform/shell/MessageBox.h"
#include "ui/widgets/FilterEdit.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>

namespace {
const QString kCaption = ProductTitle();
constexpr int kCurrencyEditDlgLogCurrencies = 20; // 外币账户设置
} // namespace

CCurrencyEditDlg::CCurrencyEditDlg(platform::Database *pDb, bool bAdd, const CCurrencyRecord &rec,
                                   QWidget *parent)
    : CPlacementDlg(IDD, parent), m_pDb(pDb), m_bAdd(bAdd), m_strOldCode(rec.WNO), m_loaded(rec), m_rec(rec) {
    m_nPlaceMode = 10; // without a remembered place, the main window's bottom-right corner
    auto *form = new QFormLayout(this);
    m_editCode = new CFilterEdit(this);
    m_editName = new CFilterEdit(this);
    m_editSubject = new CFilterEdit(this);
    form->addRow(QStringLiteral("币种代码"), m_editCode);
    form->addRow(QStringLiteral("币种名称"), m_editName);
    form->addRow(QStringLiteral("汇兑损益科目"), m_editSubject);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("&S.确认"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&X.取消"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    SetOkButton(ok);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
    m_editCode->SetPattern(QStringLiteral("STRING DIGIT"));
    m_editCode->setMaxLength(4);
    m_editName->SetPattern(QStringLiteral("STRING NOT |[]'\""));
    m_editName->setMaxLength(10);
    // Digits and the level separator; the code rule would refuse the "-" typed before a part.
    m_editSubject->SetPattern(QStringLiteral("STRING 0123456789-"));
    m_editSubject->setMaxLength(25);
}

void CCurrencyEditDlg::OnInitDialog() {
    CPlacementDlg::OnInitDialog();
    if (m_bAdd) {
        setWindowTitle(QStringLiteral("增加外币币种..."));
        m_rec.Clear();
        m_rec.WNO = QString::number(std::min(NextCurrencyCode(*m_pDb), 9999));
    } else {
        setWindowTitle(QStringLiteral("修改外币币种..."));
        // The dialog starts from what the file holds now, not from the list's older reading: what
        // it compares an OK with is what it showed. A currency gone meanwhile keeps the listed row,
        // and the save refuses it.
        CCurrencyRecord stored;
        stored.WNO = m_rec.WNO;
        if (LookupCurrency(stored.WNO, stored.NA, stored.HO, *m_pDb))
            m_loaded = m_rec = stored;
    }
    DoDataExchange(false);
    m_editCode->setFocus();
}

bool CCurrencyEditDlg::DoDataExchange(bool save) {
    if (save) {
        m_rec.WNO = m_editCode->text();
        m_rec.NA = m_editName->text();
        m_rec.HO = m_editSubject->text();
    } else {
        m_editCode->setText(m_rec.WNO);
        m_editName->setText(m_rec.NA);
        m_editSubject->setText(m_rec.HO);
    }
    return true;
}

bool CCurrencyEditDlg::Refuse(const QString &message, QWidget *field) {
    platform::MessageBox(message, kCaption, platform::MB_OK | platform::MB_ICONWARNING, this);
    field->setFocus();
    return false;
}

bool CCurrencyEditDlg::CommitData() {
    // Every OK says what it stored, or that it stored nothing, so that an earlier "已存盘" is not
    // read as this one's.
    const CurrencySave saved = Store();
    // A change not stored names the currency it was to change.
    const QString label = saved == CurrencySave::Saved || m_bAdd
                              ? QStringLiteral("外币 %1 %2").arg(m_rec.WNO, m_rec.NA)
                              : QStringLiteral("外币 %1 %2").arg(m_loaded.WNO, m_loaded.NA);
    switch (saved) {
    case CurrencySave::Refused:
        platform::ReportAction(QStringLiteral("未存盘：") + label);
        return false;
    case CurrencySave::Unchanged:
        platform::ReportAction(QStringLiteral("未存盘：") + label + QStringLiteral("（未修改）"));
        return true;
    case CurrencySave::Saved:
        break;
    }
    // Named as the file now holds it: a name another copy gave meanwhile stays when this change
    // left the name alone.
    QString name, subject;
    if (!LookupCurrency(m_rec.WNO, name, subject, *m_pDb))
        name = m_rec.NA;
    QString line = QStringLiteral("已存盘：外币 %1 %2").arg(m_rec.WNO, name);
    if (!m_bAdd && m_rec.WNO != m_strOldCode)
        line += QStringLiteral("（原 %1）").arg(m_strOldCode);
    platform::ReportAction(line);
    return true;
}

CurrencySave CCurrencyEditDlg::Store() {
    const QString code = NormalizeCurrencyCode(m_rec.WNO);
    if (code.isEmpty()) {
        Refuse(QStringLiteral("币种代码不能小于1或大于9999，请重输！"), m_editCode);
        return CurrencySave::Refused;
    }
    m_rec.WNO = code;
    m_editCode->setText(code);
    m_rec.NA = m_rec.NA.trimmed();
    if (m_rec.NA.isEmpty()) {
        Refuse(QStringLiteral("币名不能为空，请重输!"), m_editName);
        return CurrencySave::Refused;
    }
    // Told early, with no lock held; the save looks again under its write lock. A subject the
    // operator left as loaded is not his to answer for: the change does not write it.
    if ((m_bAdd || m_rec.HO != m_loaded.HO) && !CheckGainLossSubject(m_rec.HO, *m_pDb)) {
        Refuse(QStringLiteral("汇兑损益科目不存在或非最低明细科目，请重输！"), m_editSubject);
        return CurrencySave::Refused;
    }
    m_editSubject->setText(m_rec.HO);
    QString refusal;
    const CurrencySave saved =
        m_bAdd ? SaveNewCurrency(m_rec, *m_pDb, refusal) : ModifyCurrency(m_loaded, m_rec, *m_pDb, refusal);
    if (saved == CurrencySave::Refused) {
        platform::MessageBox(refusal, kCaption, platform::MB_OK | platform::MB_ICONWARNING, this);
        m_editCode->setFocus();
        return saved;
    }
    if (saved == CurrencySave::Saved)
        WriteAppLog(this, kCurrencyEditDlgLogCurrencies,
                    m_bAdd ? QStringLiteral("设置外币(") + code + QStringLiteral(")：") + m_rec.NA
                           : QStringLiteral("修改外币(") + m_strOldCode + QStringLiteral(")为：") + code);
    return saved;
}
