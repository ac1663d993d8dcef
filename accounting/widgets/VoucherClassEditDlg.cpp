// The voucher-class edit dialog; see the header.
#include "accounting/widgets/VoucherClassEditDlg.h"

#include "accounting/VoucherClassSetup.h"
#include "accounting/VoucherSourceLinks.h"
#include "app/FrameworkApp.h"
#include "app/ProductInfo.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/MessageBox.h"
#include "ui/widgets/FilterEdit.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>

// Edits the letters and the name of one voucher class, for a new class or an existing one.
// OnInitDialog asks the database how long the letters must be and fills the fields, DoDataExchange
// moves texts between the fields and the members, and CommitData saves from the members, so the
// exchange has to run before it. A refused save returns false with the caret on the field
// concerned; m_record takes the new values only after a successful one.
CVoucherClassEditDlg::CVoucherClassEditDlg(platform::Database *db, const CVoucherClassRecord &record,
                                           bool bAdd, QWidget *parent)
    : CPlacementDlg(IDD, parent), m_pDb(db), m_record(record), m_loaded(record), m_bAdd(bAdd) {
    auto *form = new QFormLayout(this);
    m_editLetters = new CFilterEdit(this);
    m_editLetters->setObjectName(QStringLiteral("1011"));
    m_editName = new CFilterEdit(this);
    m_editName->setObjectName(QStringLiteral("1012"));
    form->addRow(QStringLiteral("类别字："), m_editLetters);
    form->addRow(QStringLiteral("类别名称："), m_editName);
    auto *buttons = new QDialogButtonBox(this);
    m_btnConfirm = buttons->addButton(QStringLiteral("&S.确认"), QDialogButtonBox::AcceptRole);
    m_btnConfirm->setObjectName(QStringLiteral("1010"));
    buttons->addButton(QStringLiteral("&X.取消"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("2"));
    form->addRow(buttons);
    // No connection is made here for the accepted signal of the button box; the confirm button is
    // handed to the base class as its OK button instead.
    SetOkButton(m_btnConfirm);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    connect(m_editLetters, &QLineEdit::textChanged, this, [this] { UpdateConfirm(); });
    connect(m_editName, &QLineEdit::textChanged, this, [this] { UpdateConfirm(); });
}

void CVoucherClassEditDlg::OnInitDialog() {
    CPlacementDlg::OnInitDialog();
    m_editLetters->SetPattern(QStringLiteral("STRING 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    m_editName->SetPattern(QStringLiteral("STRING NOT |[]'\""), 20);
    m_editName->setMaxLength(20);
    m_strName = m_record.NA;
    // A new class gets the offered name but no letters, so the confirm button starts disabled
    // until letters are typed.
    if (!m_bAdd)
        m_strLetters = m_strOldLetters = m_record.CNO;
    // If this read fails, m_nRequiredLength keeps its initial 2 and the field still gets a usable
    // limit.
    platform::GuardDbErrors([this] { m_nRequiredLength = VoucherClassRequiredLength(*m_pDb, m_bAdd); });
    m_editLetters->setMaxLength(m_nRequiredLength);
    setWindowTitle(m_bAdd ? QStringLiteral("增加凭证类别...") : QStringLiteral("修改凭证类别..."));
    DoDataExchange(false);
    UpdateConfirm();
    m_editLetters->setFocus();
}

bool CVoucherClassEditDlg::DoDataExchange(bool save) {
    if (save) {
        m_strLetters = m_editLetters->text();
        m_strName = m_editName->text();
    } else {
        m_editLetters->setText(m_strLetters);
        m_editName->setText(m_strName);
    }
    return true;
}

void CVoucherClassEditDlg::UpdateConfirm() {
    m_btnConfirm->setEnabled(!m_editLetters->text().isEmpty() && !m_editName->text().isEmpty());
}

bool CVoucherClassEditDlg::CommitData() {
    CVoucherClassRecord rec;
    rec.CNO = m_strLetters;
    rec.NA = m_strName;
    VoucherClassSaveResult result = VoucherClassSaveResult::Duplicate;
    // The starting value of result is not shown to the operator after a database error: the guard
    // then gives false and the function leaves before result is looked at.
    if (!platform::GuardDbErrors([&] {
            CFrameworkApp *app = AppOf(this);
            // m_loaded still holds the class as it was passed in, which lets the save tell the old
            // values from the new ones in rec.
            result = SaveVoucherClass(*m_pDb, m_bAdd, m_loaded, rec, m_nRequiredLength, AppLog(this),
                                      app ? app->GetWindowServices().Get<IVoucherSourceLinks>() : nullptr,
                                      AppModules(this));
        }))
        return false;
    // The field limit is set again after the save and before the refusal text, so both use the
    // same length.
    m_editLetters->setMaxLength(m_nRequiredLength);
    if (result != VoucherClassSaveResult::Saved) {
        platform::MessageBox(VoucherClassSaveText(result, m_nRequiredLength), ProductTitle(),
                             platform::MB_OK | platform::MB_ICONEXCLAMATION, this);
        (result == VoucherClassSaveResult::EmptyName ? m_editName : m_editLetters)->setFocus();
        return false;
    }
    // The list compares this record with the one it passed in, and selects by its letters, so it
    // must hold what was saved.
    m_record = rec;
    return true;
}
