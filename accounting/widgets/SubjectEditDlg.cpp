// The subject edit dialog; see the header.
#include "accounting/widgets/SubjectEditDlg.h"

#include "accounting/Currencies.h"
#include "accounting/OpeningBalance.h"
#include "accounting/SubjectClass.h"
#include "accounting/SubjectSetup.h"
#include "accounting/VoucherClasses.h"
#include "accounting/ZwSubt.h"
#include "app/AmountText.h"
#include "app/FrameworkApp.h"
#include "app/Money.h"
#include "app/StorableValues.h"
#include "frame/widgets/OutBox.h"
#include "frame/widgets/TqMainFrm.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/db/DbError.h"
#include "platform/message/ActionReport.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/MessageBox.h"
#include "ui/InputRefusal.h"
#include "ui/widgets/FilterEdit.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

template <class W> W *Named(W *widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}

// A number for an edit field: no thousands separators; zero gives an empty text.
QString EditNumber(double value, int minDecimals, int maxDecimals) {
    return ReplaceAll(FormatAmount(value, 0, minDecimals, maxDecimals), QStringLiteral(","), QString());
}

QString OperatorNo(const QObject *window) {
    CFrameworkApp *app = AppOf(window);
    return app ? app->GetLoginSession().GetOperatorNo() : QString();
}

} // namespace

CSubjectEditDlg::CSubjectEditDlg(int nTableFlag, platform::Database *db, const QString &parentCode,
                                 const QString &code, bool bAdd, QWidget *parent)
    : CPlacementDlg(IDD, parent), m_nTableFlag(nTableFlag), m_pDb(db), m_bAdd(bAdd),
      m_strPrefix(parentCode.isEmpty() ? QString() : parentCode + QLatin1Char('-')), m_strGivenCode(code) {
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("账户代码："), this), 0, 0);
    auto *codeRow = new QHBoxLayout;
    m_labelPrefix = Named(new QLabel(this), 1037);
    m_labelPrefix->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_editCode = Named(new CFilterEdit(this), 1023);
    codeRow->addWidget(m_labelPrefix);
    codeRow->addWidget(m_editCode, 1);
    grid->addLayout(codeRow, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("账户名称："), this), 1, 0);
    m_editName = Named(new CFilterEdit(this), 1024);
    grid->addWidget(m_editName, 1, 1, 1, 2);

    m_labelDirection = Named(new QLabel(QStringLiteral("金额方向："), this), 1036);
    grid->addWidget(m_labelDirection, 2, 0);
    m_groupDirection = Named(new QGroupBox(this), 1035);
    auto *dir = new QHBoxLayout(m_groupDirection);
    m_radioDebit = Named(new QRadioButton(QStringLiteral("借方"), m_groupDirection), 1025);
    m_radioCredit = Named(new QRadioButton(QStringLiteral("贷方"), m_groupDirection), 1026);
    dir->addWidget(m_radioDebit);
    dir->addWidget(m_radioCredit);
    grid->addWidget(m_groupDirection, 2, 1, 1, 2);

    m_labelRow1 = Named(new QLabel(QStringLiteral("数    量："), this), 1032);
    m_editQuantity = Named(new CFilterEdit(this), 1027);
    m_labelUnit = Named(new QLabel(this), 1031);
    grid->addWidget(m_labelRow1, 3, 0);
    grid->addWidget(m_editQuantity, 3, 1);
    grid->addWidget(m_labelUnit, 3, 2);
    m_labelRow2 = Named(new QLabel(QStringLiteral("单    价："), this), 1033);
    m_editPrice = Named(new CFilterEdit(this), 1028);
    grid->addWidget(m_labelRow2, 4, 0);
    grid->addWidget(m_editPrice, 4, 1);
    m_labelRow3 = Named(new QLabel(QStringLiteral("金    额："), this), 1034);
    m_editAmount = Named(new CFilterEdit(this), 1029);
    grid->addWidget(m_labelRow3, 5, 0);
    grid->addWidget(m_editAmount, 5, 1);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("&S.确认"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("1"));
    QPushButton *cancel = buttons->addButton(QStringLiteral("&X.取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("2"));
    grid->addWidget(buttons, 6, 0, 1, 3);
    SetOkButton(ok);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });

    // A new subject's side follows its code's class until the operator picks one himself.
    connect(m_radioDebit, &QRadioButton::clicked, this, [this] { m_bDirectionChosen = true; });
    connect(m_radioCredit, &QRadioButton::clicked, this, [this] { m_bDirectionChosen = true; });
    connect(m_editCode, &QLineEdit::textChanged, this, [this](const QString &part) {
        if (!m_bAdd || m_bDirectionChosen)
            return;
        m_nDirection = ClassDirection(m_strPrefix + part);
        m_radioDebit->setChecked(m_nDirection == 1);
        m_radioCredit->setChecked(m_nDirection != 1);
    });
    connect(m_editQuantity, &QLineEdit::editingFinished, this,
            [this] { Leave(CQuantityPriceAmount::Quantity); });
    connect(m_editAmount, &QLineEdit::editingFinished, this, [this] { Leave(CQuantityPriceAmount::Amount); });
    connect(m_editPrice, &QLineEdit::editingFinished, this, [this] { Leave(CQuantityPriceAmount::Price); });
    // An amount the operator types himself is his, whatever product was refused before.
    connect(m_editAmount, &QLineEdit::textEdited, this, [this] { ForgetUnstorableProduct(); });
}

void CSubjectEditDlg::OnInitDialog() {
    CPlacementDlg::OnInitDialog();
    m_editName->SetPattern(QStringLiteral("MDBSTRING"), 30);
    m_editName->setMaxLength(30);
    // The opening amount and quantity take no more integer digits than the year file keeps exactly,
    // and a digit typed beyond them is said. The unit price or rate is never stored: it takes its
    // 16 integer digits (a large price of a fraction of a unit), and the amount it works out is
    // checked against what the file keeps when it is worked out.
    m_editAmount->SetPattern(QStringLiteral("NUMBER"), StorableIntegerDigits<Amount::kDecimals>(), 2);
    m_editPrice->SetPattern(QStringLiteral("NUMBER"), 16, 4);
    m_editQuantity->SetPattern(QStringLiteral("NUMBER"), StorableIntegerDigits<Quantity::kDecimals>(), 4);
    m_editAmount->SetDigitLimitReason(StorableDigitsReason(Amount::kDecimals));
    m_editQuantity->SetDigitLimitReason(StorableDigitsReason(Quantity::kDecimals));
    m_editCode->SetPattern(QStringLiteral("STRING DIGIT"), 25 - int(m_strPrefix.size()));
    m_editCode->setMaxLength(std::max(1, 25 - int(m_strPrefix.size())));
    m_labelPrefix->setText(m_strPrefix);
    if (!platform::GuardDbErrors([this] { Prepare(); })) {
        HideBalance();
    }
    DoDataExchange(false);
    m_figures.Shown(CQuantityPriceAmount::Quantity, m_editQuantity->text());
    m_figures.Shown(CQuantityPriceAmount::Price, m_editPrice->text());
    m_figures.Shown(CQuantityPriceAmount::Amount, m_editAmount->text());
    if (!m_bAdd && m_nFocusKind == 1)
        m_editAmount->setFocus();
    else if (!m_bAdd && m_nFocusKind == 2)
        m_editQuantity->setFocus();
    else
        m_editCode->setFocus();
    adjustSize();
}

int CSubjectEditDlg::ClassDirection(const QString &code) const {
    // The classes are those of the chart of accounts; a single-entry account's balance is a
    // debit unless its stored row says otherwise.
    const CSubjectClass subjectClass = m_nTableFlag == 1 ? SubjectClassOf(code) : CSubjectClass();
    return subjectClass.IsKnown() ? subjectClass.nDirection : 1;
}

void CSubjectEditDlg::HideBalance() {
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_labelDirection, m_groupDirection, m_labelRow1, m_editQuantity,
                                          m_labelUnit, m_labelRow2, m_editPrice, m_labelRow3, m_editAmount})
        w->hide();
    m_nFocusKind = 0;
}

void CSubjectEditDlg::Prepare() {
    const QString parent = m_strPrefix.isEmpty() ? QString() : m_strPrefix.left(m_strPrefix.size() - 1);
    CZwSubt subject(m_nTableFlag);
    bool hasChildren = false;
    if (m_bAdd) {
        m_strCodePart =
            ProposeSubjectCodePart(*m_pDb, m_nTableFlag, m_strPrefix, 25 - int(m_strPrefix.size()));
        subject.SetCode(m_strGivenCode);
        if (!m_strGivenCode.isEmpty() && subject.LoadFirst(m_pDb, CTqData::ExactRecord, false) > 0) {
            m_strName = subject.Text(CZwSubt::NA);
            // The new subject keeps the selected one's subsidiary accounting, so the quantity
            // rows it shows belong to the subject that is written.
            if (!m_bShownAccounting) {
                m_strFz = subject.Text(CZwSubt::FZ);
                m_strFzn = subject.Text(CZwSubt::FZN);
            }
        }
        if (m_strFz.isEmpty())
            m_strFz = QStringLiteral("0");
        if (!parent.isEmpty() && m_strParentName.isEmpty()) {
            CZwSubt shownParent(m_nTableFlag);
            shownParent.SetCode(parent);
            if (shownParent.LoadFirst(m_pDb, CTqData::ExactRecord, false) > 0)
                m_strParentName = shownParent.Text(CZwSubt::NA);
        }
        QString subject;
        if (m_strFz == QLatin1String("2") && !m_bShownAccounting)
            LookupCurrency(m_strFzn.trimmed(), m_strFznName, subject, *m_pDb);
        m_bBalanceAllowed = NewSubjectMayTakeBalance(*m_pDb, m_nTableFlag, parent);
    } else {
        subject.SetCode(m_strGivenCode);
        const int rows = subject.LoadFirst(m_pDb, CTqData::CodeAndBelow, true);
        subject.SetCode(m_strGivenCode);
        subject.LoadFirst(m_pDb, CTqData::ExactRecord, false);
        m_strName = m_strOldName = subject.Text(CZwSubt::NA);
        m_strCodePart = m_strGivenCode.mid(m_strPrefix.size());
        m_strFz = subject.Text(CZwSubt::FZ);
        m_strFzn = subject.Text(CZwSubt::FZN);
        hasChildren = rows > 1;
        m_bBalanceAllowed = rows == 1;
    }
    const QString op = subject.Text(CZwSubt::OP);
    const bool generatorMark = !m_bAdd && op.compare(QLatin1String("a"), Qt::CaseInsensitive) == 0;
    const bool disabled = !m_bBalanceFlag || generatorMark || hasChildren;
    for (QWidget *w : std::initializer_list<QWidget *>{m_radioDebit, m_radioCredit, m_editQuantity,
                                                       m_editPrice, m_editAmount})
        w->setEnabled(!disabled);
    if (!m_bBalanceFlag || !m_bBalanceAllowed) {
        HideBalance();
    } else {
        double quantity = 0.0, amount = 0.0;
        // The side proposed is the stored row's, else the one the subject's class stands on:
        // the side chosen for the subject before (a liability's credit, say) would put a bank
        // balance typed next on the wrong side unseen.
        m_nDirection = ClassDirection(m_strPrefix + m_strCodePart);
        if (!m_bAdd) {
            COpeningBalance balance(m_nTableFlag);
            m_loadedBalance.emplace(balance.LoadOpeningRowsForSave(m_strGivenCode, *m_pDb));
            // The balance the books hold: every own row of the subject, summed.
            const int f = balance.TakeOpeningBalance(m_loadedBalance->Get());
            if (f != 0)
                m_nDirection = f;
            quantity = balance.m_quantity.ToDouble();
            amount = balance.m_amount.ToDouble();
        }
        // A new subject starts without a balance: the selected subject's belongs to that one.
        m_strQuantity = EditNumber(quantity, 2, 4);
        m_strAmount = EditNumber(amount, 2, 0);
        m_strPrice.clear();
        if (Quantity::FromDouble(quantity).Sign() * Amount::FromDouble(amount).Sign() > 0)
            m_strPrice = EditNumber(amount / quantity, 2, 4);
        if (m_strFz == QLatin1String("1")) {
            m_labelRow1->setText(QStringLiteral("数    量："));
            m_labelRow2->setText(QStringLiteral("单    价："));
            m_labelRow3->setText(QStringLiteral("金    额："));
            m_labelUnit->setText(m_strFzn);
            m_nFocusKind = 2;
        } else if (m_strFz == QLatin1String("2")) {
            m_labelRow1->setText(QStringLiteral("外 币 数："));
            m_labelRow2->setText(QStringLiteral("汇    率："));
            m_labelRow3->setText(QStringLiteral("本 位 币："));
            m_labelUnit->setText(m_bAdd ? m_strFznName : CZwSubt::GetCurrencyName(m_strFzn, m_pDb));
            m_nFocusKind = 2;
        } else {
            m_labelRow3->setText(QStringLiteral("金    额："));
            for (QWidget *w : std::initializer_list<QWidget *>{m_labelRow1, m_editQuantity, m_labelUnit,
                                                               m_labelRow2, m_editPrice})
                w->hide();
            m_editQuantity->setEnabled(false);
            m_editPrice->setEnabled(false);
            m_nFocusKind = 1;
        }
    }
    if (m_bAdd)
        setWindowTitle(QStringLiteral("增加新账户..."));
    else if (m_bBalanceFlag && m_bBalanceAllowed)
        setWindowTitle(QStringLiteral("修改账户代码、名称和期初数..."));
    else
        setWindowTitle(QStringLiteral("修改账户代码和名称..."));
}

bool CSubjectEditDlg::DoDataExchange(bool save) {
    if (save) {
        m_strCodePart = m_editCode->text();
        m_strName = m_editName->text();
        m_strQuantity = m_editQuantity->text();
        m_strPrice = m_editPrice->text();
        m_strAmount = m_editAmount->text();
        m_nDirection = m_radioCredit->isChecked() ? -1 : 1;
        return true;
    }
    m_editCode->setText(m_strCodePart);
    m_editName->setText(m_strName);
    m_editQuantity->setText(m_strQuantity);
    m_editPrice->setText(m_strPrice);
    m_editAmount->setText(m_strAmount);
    m_radioDebit->setChecked(m_nDirection == 1);
    m_radioCredit->setChecked(m_nDirection != 1);
    return true;
}

void CSubjectEditDlg::Leave(CQuantityPriceAmount::Field field) {
    const CFilterEdit *edit = field == CQuantityPriceAmount::Quantity ? m_editQuantity
                              : field == CQuantityPriceAmount::Price  ? m_editPrice
                                                                      : m_editAmount;
    // After a refused product the price stays what was typed: a quantity put right works the
    // amount out from it. An amount emptied by a refused product is no amount of the operator's:
    // leaving it keeps the price he typed.
    const bool refused =
        m_bProductUnstorable && (field != CQuantityPriceAmount::Quantity || !m_editPrice->text().isEmpty());
    switch (m_figures.Leave(field, edit->text(), refused)) {
    case CQuantityPriceAmount::Work::Price:
        RecalcPrice();
        break;
    case CQuantityPriceAmount::Work::Amount:
        RecalcAmount();
        break;
    case CQuantityPriceAmount::Work::Nothing:
        break;
    }
}

void CSubjectEditDlg::RecalcPrice() {
    DoDataExchange(true);
    const double quantity = TextToDouble(m_strQuantity);
    const double amount = TextToDouble(m_strAmount);
    m_strPrice.clear();
    if (Quantity::FromDouble(quantity).Sign() * Amount::FromDouble(amount).Sign() > 0)
        m_strPrice = EditNumber(amount / quantity, 4, 4);
    // A price with more integer digits than the field takes (a large amount over a fraction of a
    // unit) is left out rather than the last one kept beside the new quantity.
    if (!m_editPrice->Fits(m_strPrice))
        m_strPrice.clear();
    m_editPrice->setText(m_strPrice);
    m_figures.Shown(CQuantityPriceAmount::Price, m_strPrice);
}

void CSubjectEditDlg::RecalcAmount() {
    DoDataExchange(true);
    if (m_strPrice.isEmpty()) {
        // Without a price there is no product: one refused before no longer stands, and the
        // empty amount is what is shown and saved.
        ForgetUnstorableProduct();
        return;
    }
    // Price × quantity, rounded once to the cent.
    const Amount amount = Amount::ProductOf(TextToDouble(m_strPrice), TextToDouble(m_strQuantity));
    if (!IsStorable(amount)) {
        // The amount shown before belongs to another quantity or price: it goes, and OK is
        // refused until the price, the quantity or the amount is put right.
        m_bProductUnstorable = true;
        m_unstorableProduct = amount;
        m_strAmount.clear();
        m_editAmount->clear();
        m_figures.Shown(CQuantityPriceAmount::Amount, QString());
        m_editAmount->setPlaceholderText(QStringLiteral("超出范围"));
        platform::ReportActionNote(UnstorableProductText(QStringLiteral("，金额未能算出")));
        return;
    }
    ForgetUnstorableProduct();
    m_strAmount = EditNumber(amount.ToDouble(), 2, 2);
    m_editAmount->setText(m_strAmount);
    m_figures.Shown(CQuantityPriceAmount::Amount, m_strAmount);
}

void CSubjectEditDlg::ForgetUnstorableProduct() {
    m_bProductUnstorable = false;
    m_editAmount->setPlaceholderText(QString());
}

QString CSubjectEditDlg::UnstorableProductText(const QString &consequence) const {
    const QString price = FieldNameFromCaption(m_labelRow2->text());
    const QString quantity = FieldNameFromCaption(m_labelRow1->text());
    QString why = UnstorableLineValue(m_unstorableProduct);
    // A product past the largest count of cents has no figure to show.
    const std::int64_t units = m_unstorableProduct.Units();
    if (units == std::numeric_limits<std::int64_t>::max() ||
        units == -std::numeric_limits<std::int64_t>::max())
        why.remove(m_unstorableProduct.Format());
    return price + QStringLiteral("×") + quantity + QStringLiteral("的") + why + consequence +
           QStringLiteral("！请改正") + price + QStringLiteral("或") + quantity + QStringLiteral("。");
}

bool CSubjectEditDlg::CommitData() {
    // A save that stores nothing says so in the status bar and the information box, so that an
    // earlier "已存盘" (of another subject, maybe) is not read as this one's; what was stored is said
    // by the save itself.
    if (Store())
        return true;
    const QString code = m_bAdd ? m_strPrefix + m_editCode->text().trimmed() : m_strGivenCode;
    const QString name = m_bAdd ? m_editName->text().trimmed() : m_strOldName;
    platform::ReportAction(QStringLiteral("未存盘：科目 %1 %2").arg(code, name).trimmed());
    return false;
}

bool CSubjectEditDlg::Store() {
    DoDataExchange(true);
    const long long part = ScanDecimal(m_strCodePart);
    if (m_strCodePart.isEmpty() || part <= 0) {
        platform::MessageBox(QStringLiteral("账户代码不能为空值或小于1！"), QString(),
                             platform::MB_OK | platform::MB_ICONEXCLAMATION, this);
        m_editCode->setFocus();
        return false;
    }
    m_strCodePart = QString::number(part);
    m_editCode->setText(m_strCodePart);
    const bool shown = m_nFocusKind != 0 && m_editAmount->isEnabled();
    if (shown && m_bProductUnstorable) {
        platform::MessageBox(UnstorableProductText(QStringLiteral("，不能存盘")), QString(),
                             platform::MB_OK | platform::MB_ICONEXCLAMATION, this);
        m_editPrice->setFocus();
        m_editPrice->selectAll();
        return false;
    }

    // A figure that is no number, a lone "-" or "." as its field lets through, is refused: read
    // as 0 it would store a balance of 0 (a price, the amount worked out from it).
    if (shown) {
        const std::pair<CFilterEdit *, QLabel *> figures[] = {
            {m_editQuantity, m_labelRow1}, {m_editPrice, m_labelRow2}, {m_editAmount, m_labelRow3}};
        for (const auto &[edit, label] : figures) {
            const QString text = edit->text().trimmed();
            if (edit->isEnabled() && !text.isEmpty() && !TextIsNumber(text)) {
                platform::MessageBox(FieldNameFromCaption(label->text()) + QStringLiteral("“") + text +
                                         QStringLiteral("”不是数字！"),
                                     QString(), platform::MB_OK | platform::MB_ICONEXCLAMATION, this);
                edit->setFocus();
                edit->selectAll();
                return false;
            }
        }
    }

    CSubjectSave save;
    save.nTableFlag = m_nTableFlag;
    save.bAdd = m_bAdd;
    save.strGivenCode = m_strGivenCode;
    save.strFullCode = m_strPrefix + m_strCodePart;
    save.strName = m_strName;
    save.strLoadedName = m_strOldName;
    save.strParentName = m_strParentName;
    save.strFz = m_strFz;
    save.strFzn = m_strFzn;
    save.strFznName = m_strFznName;
    save.nDirection = m_nDirection;
    save.strOperatorNo = OperatorNo(this);
    // Quantities belong only to subjects with quantity or currency accounting.
    const bool withQuantity = m_strFz != QLatin1String("0") && !m_strFz.isEmpty();
    save.quantity = withQuantity ? Quantity::FromDouble(TextToDouble(m_strQuantity)) : Quantity();
    save.amount = Amount::FromDouble(TextToDouble(m_strAmount));
    save.strAmountText = m_strAmount;
    if (m_bAdd)
        save.bSaveBalance = shown && !(save.amount.IsZero() && save.quantity.IsZero());
    else
        // The rows are written only when the operator changed the balance they show: a rename
        // keeps them as stored (two rows stay two, whatever another window stored since).
        save.bSaveBalance = m_bBalanceFlag && shown &&
                            (!m_loadedBalance ||
                             !COpeningBalance::IsOpeningBalanceOf(m_loadedBalance->Get(), save.nDirection,
                                                                  save.quantity, save.amount, withQuantity));

    SubjectSaveResult result = SubjectSaveResult::Refused;
    QString message;
    CLoadedOpeningRows *loaded = m_loadedBalance ? &*m_loadedBalance : nullptr;
    if (!platform::GuardDbErrors([&] {
            result = SaveSubjectWithBalance(*m_pDb, save, loaded, message, AppLog(this), AppModules(this));
        }))
        return false;
    if (result != SubjectSaveResult::Saved) {
        m_bStoreRefused = true;
        // A balance stored elsewhere since is told, and what was typed stays for the operator to
        // note before he opens the subject again.
        platform::MessageBox(message, QString(), platform::MB_OK | platform::MB_ICONEXCLAMATION, this);
        if (result == SubjectSaveResult::NoBusinessMonths || result == SubjectSaveResult::BalanceChanged)
            m_editAmount->setFocus();
        else
            m_editCode->setFocus();
        return false;
    }
    // A balance that removed the stray own rows of its ancestors says so where the voucher
    // checks are listed.
    if (!message.isEmpty()) {
        if (CTqMainFrm *frame = GetTqMainFrm(); frame && frame->OutBox()) {
            frame->OutBox()->GetInfoList()->addItem(message);
            frame->Bars().Show(CTqMainFrm::ID_INFO_BOX, true);
        }
    }
    m_strPrefix = save.strFullCode;
    return true;
}
