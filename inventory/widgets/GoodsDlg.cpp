// The goods dialog and its edit dialog; see the header.
#include "inventory/widgets/GoodsDlg.h"

#include "app/BusyFileWait.h"
#include "app/DbErrorText.h"
#include "app/Money.h"
#include "app/ShownRow.h"
#include "app/TextChecks.h"
#include "inventory/widgets/ListDialogParts.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/message/ActionReport.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/ListRereader.h"
#include "ui/widgets/ListServices.h"
#include "ui/widgets/ListSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

namespace {

// ListCmd::New stands for a new class group in this list, so a new goods item needs a command of
// its own. OnCommand, CustomizePopup, the button row, IsAllowed and Run all have to know it.
constexpr int kNewGoods = 44218;

// The unit price of a balance with two to four decimals; empty without a quantity.
QString PriceText(const CStockBalance &b, int minDecimals) {
    // Figures of opposite sign have no meaningful unit price, so a price shown is never negative.
    // The test for a zero quantity also keeps the division below from dividing by zero.
    if (b.quantity.IsZero() || b.amount.IsZero() || b.quantity.Sign() != b.amount.Sign())
        return QString();
    // 10.00 yuan for 3 units is 1000 cents over 30000 ten-thousandths: 1000 × 1000000 / 30000
    // rounds to 33333, shown as 3.3333. The product is taken in 128 bits because an amount of some
    // ten billion yuan times a million comes close to the limit of 64 bits, and larger ones pass
    // it.
    std::int64_t units = 0;
    // cents / ten-thousandths of a unit, as ten-thousandths of a yuan per unit.
    if (!DivideRoundingHalfAway(__int128(b.amount.Cents()) * 1000000, b.quantity.Units(), units))
        return QString();
    // The thousands separators go because this text is also put into the price field, whose text
    // is read back as a number.
    return Quantity::FromUnits(units).Format(0, minDecimals, 4).remove(QLatin1Char(','));
}

// A figure field: besides its number pattern, a key it does not take is said in the status line
// with the field's name and why (with a beep), not dropped without a word; a held key says it once.
class CFigureEdit : public CFilterEdit {
public:
    explicit CFigureEdit(QWidget *parent) : CFilterEdit(parent) {
        // Once the text has changed, the same refusal is news again. While a refused key is held
        // the text stays as it is, so the sentence is remembered and not reported a second time.
        connect(this, &QLineEdit::textChanged, this, [this] { m_strSaid.clear(); });
    }

protected:
    // The refusal is worked out before the base class handles the key, since afterwards the caret
    // and the selection it depends on may have moved. It is spoken only if the text really stayed
    // the same.
    void keyPressEvent(QKeyEvent *event) override {
        const QString typed = event->text();
        // Backspace, Enter and the like arrive as control characters, and shortcuts carry a
        // modifier. Neither is an attempt to type something into the field, so neither may cause a
        // refusal.
        const bool character =
            !typed.isEmpty() && typed.at(0).category() != QChar::Other_Control &&
            !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        const QString refusal = character ? Refusal(typed) : QString();
        const QString before = text();
        CFilterEdit::keyPressEvent(event);
        if (!refusal.isEmpty() && text() == before)
            Say(refusal);
    }
    // Text from an input method arrives as one committed string, possibly of several characters,
    // and is judged as a whole. An event that only updates the composition commits nothing and is
    // passed on without a check.
    void inputMethodEvent(QInputMethodEvent *event) override {
        const QString refusal = event->commitString().isEmpty() ? QString() : Refusal(event->commitString());
        const QString before = text();
        CFilterEdit::inputMethodEvent(event);
        if (!refusal.isEmpty() && text() == before)
            Say(refusal);
    }

private:
    // Why typed cannot go in at the caret (over the selection), empty when it can.
    QString Refusal(const QString &typed) const {
        if (isReadOnly() || CheckChar(typed))
            return QString();
        // Builds the text as it would be with the input in place, a selection being replaced. With
        // "2.3" selected in "12.34", typing 5 proposes "1" + "5" + "4", that is "154".
        int start = cursorPosition(), end = start;
        if (hasSelectedText()) {
            start = selectionStart();
            end = start + int(selectedText().size());
        }
        const QString proposed = text().left(start) + typed + text().mid(end);
        if (proposed.size() > maxLength())
            return QString(); // said by the field itself
        const QString field = QStringLiteral("“") + FieldName() + QStringLiteral("”");
        // The tests run from the general to the particular, and the last message rests on that
        // order: text that is a number and has few enough integer digits can only fail on its
        // decimals. In a field with two decimals, "1.255" passes the first two tests and gets the
        // third message.
        if (!IsNumericText(proposed, 0, 0))
            return QStringLiteral("%1须为数字，“%2”未能输入！").arg(field, typed);
        if (!IsNumericText(proposed, m_nLimit1, 0))
            return QStringLiteral("%1最多%2位整数，“%3”未能输入！")
                .arg(field, QString::number(m_nLimit1), typed);
        return QStringLiteral("%1最多%2位小数，“%3”未能输入！").arg(field, QString::number(m_nLimit2), typed);
    }
    void Say(const QString &refusal) {
        // The beep comes with each refused key, while the sentence is reported only when it
        // differs from the last one said.
        QApplication::beep();
        if (refusal != m_strSaid)
            platform::ReportActionNote(refusal);
        m_strSaid = refusal;
    }
    QString m_strSaid;
};

// The value of a figure's text (empty: 0), read as a double for a product; nullopt when the text
// is no number.
std::optional<double> FigureValue(const QString &text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    bool ok = false;
    const double value = QLocale::c().toDouble(t, &ok);
    return ok && IsNumericText(t, 0, 0) ? std::optional<double>(value) : std::nullopt;
}

// The figure typed in edit, to its type's unit (an empty field is 0); nullopt with the refusal
// when it is no number or more than the type holds.
template <int Decimals>
std::optional<ExactDecimal<Decimals>> TypedFigure(const CFilterEdit *edit, QString &refusal) {
    // Parse decides whether the exact type can hold the figure. The double of FigureValue is used
    // below merely to choose the message and is never what gets stored.
    const QString text = edit->text().trimmed();
    if (const std::optional<ExactDecimal<Decimals>> value = ExactDecimal<Decimals>::Parse(text))
        return value;
    // Text that Parse refuses but FigureValue can read is a number beyond the type's range;
    // anything else is no number. The limit quoted follows the type: two decimals mean an amount
    // in yuan, otherwise the limit for quantities is named.
    refusal = FigureValue(text) ? QStringLiteral("%1“%2”超出了能精确保存的范围（须小于%3），不能存盘！")
                                      .arg(edit->FieldName(), text,
                                           Decimals == Amount::kDecimals ? QStringLiteral("10万亿元")
                                                                         : QStringLiteral("1000亿"))
                                : QStringLiteral("%1“%2”不是数字，不能存盘！").arg(edit->FieldName(), text);
    return std::nullopt;
}

} // namespace

// Both the dialog's rule and the base class have to agree. Without an m_allowed callback the base
// class decides alone.
bool CGoodsListCtrl::IsCommandAllowed(int id) {
    return (!m_allowed || m_allowed(id)) && CTqListCtrl::IsCommandAllowed(id);
}

void CGoodsListCtrl::OnCommand(int id) {
    // The check is made here because Ctrl+N calls OnCommand directly, without having asked whether
    // the command is allowed. The button row, by contrast, asks IsAllowed itself before it calls
    // Run.
    if (id == kNewGoods) {
        if (IsCommandAllowed(id) && m_run)
            m_run(id);
        return;
    }
    CTqListCtrl::OnCommand(id);
}

int CGoodsListCtrl::GetColumnFormat(int column) {
    // Without warehouse mode column 3 is the reference cost. In warehouse mode the columns from 2
    // on are quantity, unit price and balance, all of them figures.
    return column == 3 || (m_bWarehouseMode && column >= 2) ? LVCFMT_RIGHT : LVCFMT_LEFT;
}

void CGoodsListCtrl::CustomizePopup(QMenu *popup) {
    for (QAction *action : popup->actions()) {
        if (action->isSeparator() || action->data().toInt() != ListCmd::New)
            continue;
        // The standard entry for a new item becomes the one for a class group, and the goods entry
        // is put in front of it. The "Ctrl+N" in its caption is text only; the key itself is
        // caught by CGoodsDlg::eventFilter.
        action->setText(QStringLiteral("增类组(&Z)"));
        auto *goods = new QAction(QStringLiteral("增存货(&N)\tCtrl+N"), popup);
        // The action carries its command number as data, as the standard entries do, which is how
        // the loop above recognises them.
        goods->setData(kNewGoods);
        popup->insertAction(action, goods);
        break;
    }
}

// This handler and the four like it only pass the command on to m_run, which CGoodsDlg sets to its
// Run. They check no right themselves, and without a callback they do nothing.
void CGoodsListCtrl::OnNewItem() {
    if (m_run)
        m_run(ListCmd::New);
}
void CGoodsListCtrl::OnOpenItem() {
    if (m_run)
        m_run(ListCmd::Open);
}
void CGoodsListCtrl::OnModifyItem() {
    if (m_run)
        m_run(ListCmd::Modify);
}
void CGoodsListCtrl::OnDeleteItems() {
    if (m_run)
        m_run(ListCmd::Delete);
}
void CGoodsListCtrl::PasteItems() {
    if (m_run)
        m_run(ListCmd::Paste);
}

// --- the edit dialog ---

CGoodsEditDlg::CGoodsEditDlg(platform::Database &inv, const CInvOperator &op, const QString &groupCode,
                             const QString &code, bool isNew, bool isGoods, QWidget *parent)
    : CPlacementDlg(918, parent), m_strCode(code), m_inv(inv), m_op(op), m_strGroup(groupCode), m_bNew(isNew),
      m_bGoods(isGoods) {
    setWindowTitle(isNew ? (isGoods ? QStringLiteral("新增存货...") : QStringLiteral("新增类组..."))
                         : (isGoods ? QStringLiteral("修改存货...") : QStringLiteral("修改类组...")));
    // The group's code stands in front as a fixed label and the field holds just the item's own
    // last part. Below group "12" the label reads "12-", and CommitData joins the two again.
    m_prefix = new QLabel(groupCode.isEmpty() ? QString() : groupCode + QLatin1Char('-'), this);
    m_code = new QLineEdit(this);
    m_name = new QLineEdit(this);
    m_name->setMaxLength(50);
    m_cost = new CFigureEdit(this);
    m_taxRate = new CFigureEdit(this);
    m_taxRate->setMaxLength(8);
    // Quantity, price and amount are held to their integer digits and decimals by their patterns,
    // not to a count of characters, which would cut a worked-out figure with its sign.
    m_quantity = new CFigureEdit(this);
    m_price = new CFigureEdit(this);
    m_amount = new CFigureEdit(this);
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(m_prefix);
    codeRow->addWidget(m_code, 1);
    m_form = new QFormLayout;
    m_form->addRow(QStringLiteral("代码"), codeRow);
    m_form->addRow(QStringLiteral("名称"), m_name);
    m_form->addRow(QStringLiteral("参考成本"), m_cost);
    m_form->addRow(QStringLiteral("税率％"), m_taxRate);
    // The extra fields follow here once their captions are read (Load).
    m_form->addRow(QStringLiteral("期初数量"), m_quantity);
    m_form->addRow(QStringLiteral("单价"), m_price);
    m_form->addRow(QStringLiteral("期初金额"), m_amount);
    // A class group has no reference cost. Field and label are hidden rather than left out, so
    // that the rest of the dialog can use m_cost without asking. labelForField finds the label
    // only once the row has been added.
    if (!isGoods) {
        m_cost->setEnabled(false);
        m_cost->hide();
        m_form->labelForField(m_cost)->hide();
    }
    // The opening figures start out disabled. OnInitDialog enables them when a warehouse was set
    // and the operator holds the right to opening stock.
    for (QLineEdit *e : {m_quantity, m_price, m_amount})
        e->setEnabled(false);
    // editingFinished comes on Enter and when the field loses the focus, so the dependent figure
    // is worked out once per visit to a field and not with each key.
    connect(m_quantity, &QLineEdit::editingFinished, this, [this] { Leave(CQuantityPriceAmount::Quantity); });
    connect(m_price, &QLineEdit::editingFinished, this, [this] { Leave(CQuantityPriceAmount::Price); });
    connect(m_amount, &QLineEdit::editingFinished, this, [this] { Leave(CQuantityPriceAmount::Amount); });
    // An amount the operator types himself is his.
    connect(m_amount, &QLineEdit::textEdited, this, [this] { m_bProductTooLarge = false; });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    SetOkButton(buttons->button(QDialogButtonBox::Ok));
    connect(buttons, &QDialogButtonBox::rejected, this, &CGoodsEditDlg::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_form);
    layout->addWidget(buttons);
}

void CGoodsEditDlg::SetWarehouse(const QString &warehouse, const QString &warehouseName,
                                 const CGoodsBalanceContext &context) {
    // For a class group the warehouse stays empty, and Load, OnInitDialog and CommitData all take
    // an empty warehouse to mean that there is no opening stock. This has to be called before
    // Load, which reads the balance of the warehouse set here.
    if (!m_bGoods)
        return;
    m_strWarehouse = warehouse;
    m_strWarehouseName = warehouseName;
    m_context = context;
}

bool CGoodsEditDlg::Load() {
    // EditItem loads before it shows the dialog, so that a refused load shows no dialog at all,
    // and OnInitDialog then asks once more. The second call must not read again or add the extra
    // fields twice.
    if (m_bLoaded)
        return true;
    const QString kind = m_bGoods ? QStringLiteral("存货") : QStringLiteral("类组");
    const QString what = m_bNew ? QStringLiteral("新") + kind : kind + QStringLiteral("“%1”").arg(m_strCode);
    const QString notOpened = what + QStringLiteral("未能打开。");
    const bool warehouseMode = !m_strWarehouse.isEmpty();
    QStringList captions;
    std::optional<CLoadedGoods> record;
    std::optional<CLoadedOpeningStock> stock;
    std::optional<CChSubt> group;
    QString proposal;
    int longest = 0;
    FileWaitResult state = FileWaitResult::Done;
    try {
        // The body may be run again after a wait for a held file, so it has to start afresh each
        // time: the captions are cleared and the other results replaced. Nothing reaches the
        // members until the reading is done.
        state = RunOnInventoryFile(notOpened, m_op, m_inv, [&] {
            captions.clear();
            if (m_bGoods)
                GoodsExtraCaptions(captions, m_inv);
            // For a new record m_strCode is the item selected in the list, which serves as a
            // template. It may be empty or name no row.
            record.emplace(LoadGoodsRecord(m_strCode, m_inv));
            if (m_bNew) {
                QString reason;
                proposal = ProposeGoodsCode(m_strGroup, reason, m_inv);
                // The parent group is kept as it was read now and goes along with the save in
                // CGoodsEdit::parent. At the top level there is none.
                group = m_strGroup.isEmpty() ? std::nullopt : LoadGoodsRecord(m_strGroup, m_inv).Get().row;
            } else if (record->Get().row) {
                CChSubt stored = *record->Get().row;
                longest = stored.GetMaxCodeLength(&m_inv);
                if (warehouseMode)
                    stock.emplace(LoadOpeningStock(m_strWarehouse, m_strCode, m_inv));
            }
        });
    } catch (const platform::DbError &e) {
        WarnRefusal(DbFailureText(notOpened, e), this);
        return false;
    }
    // Each way of failing is told apart, since the operator should learn whether the wait was
    // cancelled, the file could not be read or the item is gone. All of them return before any
    // member has been changed.
    if (state == FileWaitResult::Cancelled) {
        WarnRefusal(QStringLiteral("已取消等待存货数据文件“%1”，%2")
                        .arg(QDir::toNativeSeparators(m_inv.GetName()), notOpened),
                    this);
        return false;
    }
    if (state != FileWaitResult::Done) // the operator answered 取消 to the file in use
        return false;
    // An existing item must still be there to be edited. For a new one a missing row only means
    // that the fields start empty.
    if (!m_bNew && !record->Get().row) {
        WarnRefusal(QStringLiteral("“%1”已不存在！").arg(m_strCode), this);
        return false;
    }
    // The balance goes into the warehouse the goods window shows: one another window or program
    // renamed, or deleted and made anew under its code, since the window listed it is not it.
    if (stock && stock->Get().warehouseName != m_strWarehouseName.trimmed()) {
        const QString refusal =
            ChangedElsewhere(QStringLiteral("仓库“%1”").arg(m_strWarehouse),
                             QStringLiteral("请关闭存货窗口，重新打开后再录入期初余额。"));
        WarnRefusal(refusal, this);
        platform::ReportWriteOutcome({GoodsRows(), {m_strCode}, platform::RefusalLine(refusal)});
        return false;
    }
    // A new record starts from the one selected, when there is one.
    m_old = record->Get().row.value_or(CChSubt());
    m_strProposal = proposal;
    m_parent = group;
    m_nLongest = longest;
    // For a new record the row read was only a template, so m_loaded stays empty, and CommitData
    // may use it only when m_bNew is false. The move has to come after m_old was copied from the
    // record.
    if (!m_bNew) {
        m_loaded = std::move(record);
        m_loadedStock = std::move(stock);
    }
    for (const QString &caption : captions) {
        auto *e = new QLineEdit(this);
        e->setMaxLength(50);
        int row = 0;
        QFormLayout::ItemRole role;
        // The quantity's row is looked up for each caption because every insertion pushes it one
        // down. That way the extra fields stand above the quantity in the order of their captions,
        // the order in which m_extras is later matched to the texts from NT0 on.
        m_form->getWidgetPosition(m_quantity, &row, &role);
        m_form->insertRow(row, caption, e);
        m_extras << e;
    }
    m_bLoaded = true;
    return true;
}

void CGoodsEditDlg::OnInitDialog() {
    CPlacementDlg::OnInitDialog();
    if (!Load()) {
        // Nothing was read, so nothing may be stored: the dialog can only be closed.
        for (QWidget *w : findChildren<QLineEdit *>())
            w->setEnabled(false);
        OkButton()->setEnabled(false);
        return;
    }
    const int prefixLength = int(m_prefix->text().size());
    if (m_bNew) {
        // The proposal is a whole code, so the part already shown in the label is cut off: "12-7"
        // below "12-" leaves "7". The length limit likewise leaves room for the label's
        // characters.
        m_code->setText(m_strProposal.mid(prefixLength));
        m_code->setMaxLength(qMax(1, CChSubt::kMaxCodeLength - prefixLength));
    } else {
        m_code->setText(m_strCode.mid(prefixLength));
        // Renaming an item also lengthens the codes below it, so the limit is set by the longest
        // of them. If that has 7 characters and the item's own part has 1, the other 6 are taken
        // off kMaxCodeLength. At least one character can always be typed.
        m_code->setMaxLength(qMax(1, CChSubt::kMaxCodeLength - (m_nLongest - int(m_code->text().size()))));
    }
    m_name->setText(m_old.Text(CChSubt::NA));
    m_cost->setText(m_old.Cost().Format(0, 2, 2).remove(QLatin1Char(',')).trimmed());
    m_taxRate->setText(m_old.TaxRate().Format(0, 2, 4).remove(QLatin1Char(',')).trimmed());
    // The texts as shown are remembered so that CommitData can tell an untouched field from an
    // edited one. Otherwise a stored value finer than the decimals shown would be rounded just by
    // pressing OK.
    m_strCostShown = m_cost->text();
    m_strRateShown = m_taxRate->text();
    for (int i = 0; i < m_extras.size(); ++i)
        m_extras[i]->setText(m_old.m_texts.value(CChSubt::NT0 + i));
    // The two rights are independent: an operator with only the right to opening stock sees the
    // record's fields disabled but can still edit the three figures, and the reverse holds as
    // well.
    const bool balances = !m_strWarehouse.isEmpty() && m_op.HasRight(inv_rights::kOpeningStock);
    for (QLineEdit *e : {m_quantity, m_price, m_amount})
        e->setEnabled(balances);
    if (!m_op.HasRight(inv_rights::kGoods))
        for (QLineEdit *e : QList<QLineEdit *>{m_code, m_name, m_cost, m_taxRate} + m_extras)
            e->setEnabled(false);
    if (m_loadedStock) {
        const CStockBalance &b = m_loadedStock->Get().balance;
        m_quantity->setText(b.quantity.Format(0, 0, 4).remove(QLatin1Char(',')).trimmed());
        // The price is not read from the file but derived from quantity and amount, so it is only
        // as exact as its four decimals. It is blank when the balance has no quantity.
        m_price->setText(PriceText(b, 2));
        m_amount->setText(b.amount.Format(0, 2, 2).remove(QLatin1Char(',')).trimmed());
    }
    // m_figures gets the loaded texts, blanks included, as its starting point for judging later
    // what the operator changed. This has to follow the setText calls above.
    m_figures.Shown(CQuantityPriceAmount::Quantity, m_quantity->text());
    m_figures.Shown(CQuantityPriceAmount::Price, m_price->text());
    m_figures.Shown(CQuantityPriceAmount::Amount, m_amount->text());
    // Set on the texts as loaded, so that a stored figure beyond a pattern is still shown as it is.
    m_cost->SetPattern(QStringLiteral("NUMBER"), 14, -1);
    m_taxRate->SetPattern(QStringLiteral("NUMBER"), 8, 4);
    m_quantity->SetPattern(QStringLiteral("NUMBER"), 16, 4);
    m_price->SetPattern(QStringLiteral("NUMBER"), 16, 4);
    m_amount->SetPattern(QStringLiteral("NUMBER"), 16, 2);
}

void CGoodsEditDlg::Leave(CQuantityPriceAmount::Field field) {
    // Leave only passes the text on and carries out the answer; which of the figures gives way is
    // decided by m_figures.
    const CFilterEdit *edit = field == CQuantityPriceAmount::Quantity ? m_quantity
                              : field == CQuantityPriceAmount::Price  ? m_price
                                                                      : m_amount;
    // While price × quantity is too large for the amount, a quantity put right works the amount
    // out from the price typed, and leaving the emptied amount keeps that price.
    switch (m_figures.Leave(field, edit->text(), m_bProductTooLarge)) {
    case CQuantityPriceAmount::Work::Price:
        RecomputePrice();
        break;
    case CQuantityPriceAmount::Work::Amount:
        RecomputeAmount();
        break;
    case CQuantityPriceAmount::Work::Nothing:
        break;
    }
}

// Puts a worked-out figure into its field and tells m_figures, so that it does not count as typed
// by the operator when the field is left. It is meant for price and amount only, as any other
// value of field would write to the amount.
void CGoodsEditDlg::ShowFigure(CQuantityPriceAmount::Field field, const QString &text) {
    (field == CQuantityPriceAmount::Price ? m_price : m_amount)->setText(text);
    m_figures.Shown(field, text);
}

// Works the price out from quantity and amount: 10 yuan for 4 units gives 2.5000, always with four
// decimals. If either text cannot be parsed, the old price stays; with a quantity of zero the
// price becomes blank.
void CGoodsEditDlg::RecomputePrice() {
    const std::optional<Quantity> quantity = Quantity::Parse(m_quantity->text());
    const std::optional<Amount> amount = Amount::Parse(m_amount->text());
    if (!quantity || !amount)
        return;
    const QString price = PriceText({*quantity, *amount}, 4);
    // A price with more integer digits than the field takes (a large amount over a fraction of a
    // unit) is left out rather than the last one kept beside the new figures.
    ShowFigure(CQuantityPriceAmount::Price, m_price->Fits(price) ? price : QString());
}

void CGoodsEditDlg::RecomputeAmount() {
    // The flag is cleared first, so that it describes this calculation only. Without a price there
    // is nothing to multiply, and the amount is left as the operator has it.
    m_bProductTooLarge = false;
    if (m_price->text().trimmed().isEmpty())
        return;
    const std::optional<double> price = FigureValue(m_price->text());
    // An empty quantity counts as 0 here, whereas an empty price has already ended the method
    // above.
    const std::optional<double> quantity = FigureValue(m_quantity->text());
    if (!price || !quantity)
        return;
    const QString amount = Amount::ProductOf(*price, *quantity).Text();
    if (m_amount->Fits(amount)) {
        ShowFigure(CQuantityPriceAmount::Amount, amount);
        return;
    }
    // The amount field is emptied, and the flag is what remembers that the blank is not a zero.
    // CommitData refuses to save while it is set. setText does not emit textEdited, so emptying
    // the field here does not clear the flag again.
    m_bProductTooLarge = true;
    ShowFigure(CQuantityPriceAmount::Amount, QString());
    platform::ReportActionNote(
        ProductRefusal(QStringLiteral("超出了“%1”能容纳的%2位整数，金额未能算出！")
                           .arg(m_amount->FieldName(), QString::number(m_amount->m_nLimit1))));
}

// Gives the common beginning of the sentence, price × quantity named by their captions, for both
// the note in RecomputeAmount and the refusal in CommitData. The caller supplies the rest.
QString CGoodsEditDlg::ProductRefusal(const QString &consequence) const {
    return m_price->FieldName() + QStringLiteral("×") + m_quantity->FieldName() + QStringLiteral("的金额") +
           consequence;
}

// Checks the fields from top to bottom and gathers the record, the opening stock or both in one
// CGoodsEdit, which SaveGoodsEdit then stores. The first field that fails ends the attempt and
// gets the focus, before anything has been written.
bool CGoodsEditDlg::CommitData() {
    // Nothing is stored unless all of it is: the dialog stays open with what was typed and says
    // why, and OK tries again.
    if (!m_bLoaded)
        return false;
    // The record as typed; without the goods right only the opening stock of the item as it is.
    CChSubt typed = m_old;
    const bool writeRecord = m_op.HasRight(inv_rights::kGoods);
    if (writeRecord) {
        // The code part is a whole number above 0, written without leading zeros ("007" is 7);
        // anything else would become the code 0 or a code no list can open.
        const QString part = m_code->text().trimmed();
        // Only the digits 0 to 9 are accepted, as QChar::isDigit would also take those of other
        // scripts. An empty part is refused too.
        bool isNumber = !part.isEmpty();
        for (QChar c : part)
            isNumber = isNumber && c >= u'0' && c <= u'9';
        // toLongLong sets isNumber to false when the digits exceed 64 bits, so an overlong code is
        // refused by the same test as a text that is no number.
        const qlonglong number = isNumber ? part.toLongLong(&isNumber) : 0;
        if (!isNumber || number <= 0) {
            RefuseSave(QStringLiteral("代码“%1”不是正整数，不能存盘！").arg(part));
            m_code->setFocus();
            return false;
        }
        // A new record starts blank and not from m_old, which holds the template: only what stands
        // in the dialog's fields is taken over. A changed record starts from m_old, so whatever
        // the dialog does not show is kept.
        CChSubt record = m_bNew ? CChSubt() : m_old;
        record.Text(CChSubt::KNO) = m_prefix->text() + QString::number(number);
        record.Text(CChSubt::NA) = m_name->text().trimmed();
        record.Text(CChSubt::ISGOODS) = m_bGoods ? QStringLiteral("1") : QStringLiteral("0");
        QString refusal;
        // A class group's cost field is hidden, so its text is not examined and the cost counts as
        // zero.
        const std::optional<Amount> cost = m_bGoods ? TypedFigure<2>(m_cost, refusal) : Amount();
        if (!cost) {
            RefuseSave(refusal);
            m_cost->setFocus();
            return false;
        }
        // In a class group that already exists the hidden field keeps the text it was loaded with,
        // so this test also leaves its stored cost alone.
        if (m_bNew || m_cost->text() != m_strCostShown)
            record.Double(CChSubt::BEN) = cost->ToDouble();
        const QString rateText = m_taxRate->text().trimmed();
        // An empty tax rate means 0. A text that cannot be parsed and a rate outside the range of
        // TaxRateFits get the same refusal.
        const std::optional<Quantity> rate =
            rateText.isEmpty() ? std::optional<Quantity>(Quantity()) : Quantity::Parse(rateText);
        if (!rate || !TaxRateFits(*rate)) {
            RefuseSave(QStringLiteral("税率不合理！"));
            m_taxRate->setFocus();
            return false;
        }
        if (m_bNew || m_taxRate->text() != m_strRateShown)
            record.SetTaxRate(*rate);
        for (int i = 0; i < m_extras.size(); ++i)
            record.m_texts[CChSubt::NT0 + i] = m_extras.at(i)->text().trimmed();
        typed = record;
    } else if (m_bNew) {
        // A new item cannot be stored without the right to goods, even by an operator who may
        // enter opening stock. CheckInventoryRight is called here for the wording of the reason.
        QString reason;
        CheckInventoryRight(m_op, inv_rights::kGoods, reason);
        RefuseSave(reason);
        return false;
    }
    // A change takes along the record as Load read it. With writeRecord false the edit is there
    // only for the opening stock, and typed is still the same as m_old.
    CGoodsEdit edit = m_bNew ? CGoodsEdit(typed) : CGoodsEdit(typed, *m_loaded, writeRecord);
    if (m_bNew)
        edit.parent = m_parent;
    if (!m_strWarehouse.isEmpty() && m_op.HasRight(inv_rights::kOpeningStock)) {
        QString refusal;
        const std::optional<Quantity> quantity = TypedFigure<4>(m_quantity, refusal);
        // The amount is parsed only when the quantity was good. So refusal speaks of the first
        // wrong field, and the focus below goes to that same field.
        const std::optional<Amount> amount = quantity ? TypedFigure<2>(m_amount, refusal) : std::nullopt;
        if (!quantity || !amount) {
            RefuseSave(refusal);
            (quantity ? m_amount : m_quantity)->setFocus();
            return false;
        }
        // At this point the amount field is usually blank and would be read as 0, which would
        // store a quantity without its value. The flag stops that until the price or quantity is
        // corrected or an amount is typed by hand.
        if (m_bProductTooLarge) {
            RefuseSave(
                ProductRefusal(QStringLiteral("超出了能精确保存的范围（须小于10万亿元），不能存盘！请改正") +
                               m_price->FieldName() + QStringLiteral("或") + m_quantity->FieldName() +
                               QStringLiteral("。")));
            m_price->setFocus();
            m_price->selectAll();
            return false;
        }
        const COpeningRowContext row{m_context.yearStart, m_context.accountingYearStart,
                                     m_context.carriedFromLastYear};
        // The rows stored stay as they are unless the operator changed the figures: the dialog
        // shows their sum, and writing it back unchanged would merge them into one row under
        // whoever pressed OK.
        const CStockBalance shown = m_loadedStock ? m_loadedStock->Get().balance : CStockBalance();
        // A new item has no earlier balance to compare with, so its figures are passed on as they
        // are. For an existing one the parsed values are compared, not the texts: "5.00" over a
        // stored 5 is no change. m_loadedStock is set there because Load reads it whenever there
        // is a warehouse.
        if (m_bNew)
            edit.SetNewStock(m_strWarehouse, row, *quantity, *amount);
        else if (*quantity != shown.quantity || *amount != shown.amount)
            edit.SetStock(row, *quantity, *amount, *m_loadedStock);
    }
    // A change that leaves the record as loaded writes nothing of it, and says so.
    const bool recordChanged = edit.writeRecord && (m_bNew || !m_loaded->Get().row ||
                                                    !GoodsRecordUnchanged(typed, *m_loaded->Get().row));
    // Returning true closes the dialog as after a save, though the file was not touched. The
    // message tells the operator that nothing was stored.
    if (!recordChanged && !edit.stock) {
        platform::ReportAction(QStringLiteral("未存盘：") + ItemLabel(m_strCode, m_name->text().trimmed()) +
                               QStringLiteral("（未修改）"));
        return true;
    }
    QString reason;
    if (!SaveGoodsEdit(edit, m_op, reason, m_inv)) {
        RefuseSave(reason);
        (edit.writeRecord ? m_code : m_quantity)->setFocus();
        return false;
    }
    // From here m_strCode is the code as stored, which may differ from the one opened. EditItem
    // selects the row by it, and in a series starts the next record from it.
    m_strCode = edit.record.Text(CChSubt::KNO);
    QString stored = ItemLabel(m_strCode, edit.record.Text(CChSubt::NA));
    if (edit.stock)
        stored += (recordChanged ? QStringLiteral("及其") : QString()) +
                  QStringLiteral("在仓库“%1”的期初余额").arg(edit.stock->warehouse);
    platform::ReportAction(QStringLiteral("已存盘：") + stored);
    return true;
}

QString CGoodsEditDlg::ItemLabel(const QString &code, const QString &name) const {
    const QString item = name.isEmpty() ? code : code + QLatin1Char(' ') + name;
    return (m_bGoods ? QStringLiteral("存货“") : QStringLiteral("类组“")) + item + QStringLiteral("”");
}

void CGoodsEditDlg::RefuseSave(const QString &why) {
    WarnRefusal(why, this);
    // For a new record m_strCode is still the code of the template, so the code is put together
    // from the label and what was typed, even where that is not a valid number.
    const QString code = m_bNew ? m_prefix->text() + m_code->text().trimmed() : m_strCode;
    platform::ReportAction(QStringLiteral("未存盘：") + ItemLabel(code, m_name->text().trimmed()));
}

// --- the goods dialog ---

CGoodsDlg::CGoodsDlg(platform::Database &inv, const CInvOperator &op, int mode, const QString &startCode,
                     const QString &warehouseCode, CGoodsDlgView view, QWidget *parent)
    : CTqDlg(917, parent), m_strWarehouse(warehouseCode), m_nMode(mode),
      m_bWarehouseMode(view == CGoodsDlgView::Warehouse), m_bPeriodMode(view == CGoodsDlgView::Period),
      m_inv(inv), m_op(op) {
    const bool warehouseMode = m_bWarehouseMode;
    m_bEnterMovesFocus = false;
    // A start code may come with the separator of a group still attached: "12-" is taken as "12".
    m_strStart = startCode.endsWith(QLatin1Char('-')) ? startCode.chopped(1) : startCode;
    setWindowTitle(warehouseMode ? QStringLiteral("存货期初余额") : QStringLiteral("存货"));
    m_title = new QLabel(this);
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(QStringLiteral("按名称查找"));
    m_search->setEnabled(!warehouseMode);
    m_warehouses = new QComboBox(this);
    m_warehouses->setVisible(warehouseMode || m_bPeriodMode);
    m_warehouses->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_periodCaption = new QLabel(this);
    m_firstMonth = new QLineEdit(this);
    m_lastMonth = new QLineEdit(this);
    for (QLineEdit *e : {m_firstMonth, m_lastMonth}) {
        e->setMaxLength(2);
        e->setMaximumWidth(40);
    }
    m_list = new CGoodsListCtrl(this);
    // After every delete, done or refused, the goods as stored now, those shown selected kept
    // selected by code and name.
    auto *rereader = new CListRereader(*m_list, GoodsRows(), {0, 1}, [this] { FillList(); });
    rereader->SetRowsReader([this](const QStringList &codes) { return RereadRows(codes); });
    // The list knows nothing of rights or of the level shown, so it asks back here. The callbacks
    // capture the dialog, which is the list's parent and therefore outlives it in use.
    m_list->m_allowed = [this](int id) { return IsAllowed(id); };
    m_list->m_run = [this](int id) { Run(id); };
    m_list->m_strDatabasePath = inv.GetName();
    m_list->m_bWarehouseMode = m_bWarehouseMode;
    m_list->installEventFilter(this);
    m_total = new QLabel(this);
    m_total->setVisible(warehouseMode);
    auto *top = new QHBoxLayout;
    top->addWidget(m_title, 1);
    if (m_bPeriodMode) {
        top->addWidget(m_periodCaption);
        top->addWidget(m_firstMonth);
        top->addWidget(new QLabel(QStringLiteral("月至"), this));
        top->addWidget(m_lastMonth);
        top->addWidget(new QLabel(QStringLiteral("月"), this));
    } else {
        // Outside period mode these fields are in no layout, and as children of the dialog they
        // would otherwise be drawn over its top left corner. They exist in every mode so that
        // other methods need no null check.
        for (QWidget *w : {static_cast<QWidget *>(m_periodCaption), static_cast<QWidget *>(m_firstMonth),
                           static_cast<QWidget *>(m_lastMonth)}) {
            w->setEnabled(false);
            w->hide();
        }
    }
    if (warehouseMode || m_bPeriodMode)
        top->addWidget(new QLabel(QStringLiteral("  仓库："), this));
    top->addWidget(m_warehouses);
    top->addWidget(m_search);
    auto *buttons = new QHBoxLayout;
    const struct {
        const char16_t *text;
        int id;
    } commands[] = {{u"增类组", ListCmd::New},
                    {u"增存货", kNewGoods},
                    {u"修改", ListCmd::Modify},
                    {u"删除", ListCmd::Delete},
                    {u"进入", ListCmd::Open}};
    for (const auto &c : commands) {
        auto *b = new QPushButton(QString::fromUtf16(c.text), this);
        const int id = c.id;
        // A button is enabled once, by right alone, so whether the current selection suits the
        // command is checked at the click. The number is copied into id because the loop variable
        // is gone by then.
        connect(b, &QPushButton::clicked, this, [this, id] {
            if (IsAllowed(id))
                Run(id);
        });
        b->setEnabled(m_op.HasRight(inv_rights::kGoods) || id == ListCmd::Open);
        buttons->addWidget(b);
    }
    m_back = new QPushButton(QStringLiteral("&X.关闭"), this);
    connect(m_back, &QPushButton::clicked, this, &CGoodsDlg::Back);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    SetOkButton(ok);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(m_back);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_total);
    layout->addLayout(buttons);
    // The list is read again with each change of the search text. Database errors are caught
    // inside the slot, since an exception must not travel through Qt's event handling.
    connect(m_search, &QLineEdit::textChanged, this,
            [this] { platform::GuardDbErrors([this] { FillList(); }); });
    // activated is sent only for a choice made by the operator, so the setCurrentIndex calls in
    // OnInitDialog do not cause a reading of their own.
    connect(m_warehouses, &QComboBox::activated, this, [this](int index) {
        if (m_bPeriodMode) {
            // In period mode the warehouse is merely part of the answer and the goods listed do
            // not depend on it, so nothing is read again. Entry 0 stands for all warehouses and
            // gives an empty code.
            m_strWarehouse =
                index > 0 ? m_warehouses->itemText(index).section(QLatin1Char('_'), 0, 0) : QString();
            return;
        }
        // The code is what stands before the first underscore: "01_Main" gives "01". Choosing the
        // same warehouse again is no reason to read.
        const QString code = m_warehouses->itemText(index).section(QLatin1Char('_'), 0, 0);
        if (code != m_strWarehouse) {
            m_strWarehouse = code;
            platform::GuardDbErrors([this] { FillList(); });
        }
    });
    resize(760, 480);
}

bool CGoodsDlg::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_list &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The modifiers must be exactly Ctrl, so Ctrl+Shift+N goes on to the base class. Both
        // events are swallowed here, but only the key press runs the command, otherwise it would
        // run twice.
        if (key->key() == Qt::Key_N && key->modifiers() == Qt::ControlModifier) {
            // The override is taken so that the key arrives here rather than at a shortcut.
            event->accept();
            if (event->type() == QEvent::KeyPress)
                m_list->OnCommand(kNewGoods);
            return true;
        }
    }
    return CTqDlg::eventFilter(watched, event);
}

void CGoodsDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    m_list->InitList();
    m_list->AddExtendedStyle(CTqListCtrl::LVS_EX_GRIDLINES | CTqListCtrl::LVS_EX_FULLROWSELECT);
    CWarehouseArray warehouses;
    CChSubt start;
    bool exists = false;
    FileWaitResult state = FileWaitResult::Done;
    // Two results are needed: read is false when a database error was caught, and state says how
    // the wait for the file ended. The list is filled only if both are good.
    const bool read = platform::GuardDbErrors([&] {
        state = RunOnInventoryFile(QStringLiteral("存货列表未能读出。"), m_op, m_inv, [&] {
            // What is filled by appending is emptied first, as the body can be run again after a
            // wait.
            warehouses.clear();
            m_captions.clear();
            if (m_bWarehouseMode || m_bPeriodMode)
                LoadWarehouses(warehouses, m_inv);
            if (!m_bWarehouseMode)
                GoodsExtraCaptions(m_captions, m_inv);
            start = CChSubt();
            start.Text(CChSubt::KNO) = m_strStart;
            exists = !m_strStart.isEmpty() && start.LoadFirst(&m_inv, CTqData::ExactRecord, false) > 0;
        });
    });
    if (m_bWarehouseMode) {
        m_list->InsertColumns({100, 180, 90, 90, 120},
                              {QStringLiteral("代码"), QStringLiteral("名称"), QStringLiteral("数  量"),
                               QStringLiteral("单  价"), QStringLiteral("余  额")});
        for (const CWarehouseRecord &w : warehouses)
            m_warehouses->addItem(w.code + QLatin1Char('_') + w.name);
        // A warehouse code that is unknown or empty falls back to the first warehouse.
        // m_strWarehouse is then set to the one shown, so the balances read belong to the name in
        // the combo box.
        int index = 0;
        for (int i = 0; i < warehouses.size(); ++i)
            if (!m_strWarehouse.isEmpty() && warehouses.at(i).code == m_strWarehouse)
                index = i;
        if (!warehouses.isEmpty()) {
            m_warehouses->setCurrentIndex(index);
            m_strWarehouse = warehouses.at(index).code;
        }
    } else {
        if (m_bPeriodMode) {
            // The year is shown; the months are edited; the warehouse is one of all or "全部".
            m_periodCaption->setText(QStringLiteral("时间：") + m_strPeriod.left(4) + QStringLiteral(" 年"));
            // The period is one string of year, first month and last month: "20240103" shows 2024
            // in the caption and 01 and 03 in the fields.
            m_firstMonth->setText(m_strPeriod.mid(4, 2));
            m_lastMonth->setText(m_strPeriod.mid(6, 2));
            m_warehouses->addItem(QStringLiteral("全部"));
            int index = 0;
            for (const CWarehouseRecord &w : warehouses) {
                m_warehouses->addItem(w.code + QLatin1Char('_') + w.name);
                if (!m_strWarehouse.isEmpty() && w.code == m_strWarehouse)
                    index = m_warehouses->count() - 1;
            }
            // A warehouse that is not in the list selects the entry for all, and its code is
            // dropped, so that the dialog does not answer with a warehouse it never showed.
            m_warehouses->setCurrentIndex(index);
            if (index == 0)
                m_strWarehouse.clear();
        }
        // The order of the titles is the order in which RowTexts builds its cells, with the extra
        // captions at the end. A column added here needs its cell there.
        QList<int> widths = {90, 180, 50, 90, 70};
        QStringList titles = {QStringLiteral("代码"), QStringLiteral("名称"), QStringLiteral("属性"),
                              QStringLiteral("参考成本"), QStringLiteral("税率％")};
        for (const QString &c : m_captions) {
            widths << 90;
            titles << c;
        }
        m_list->InsertColumns(widths, titles);
    }
    if (!read || state != FileWaitResult::Done) {
        // Read at all only once the file can be read: the operator closes the list and opens it again.
        m_title->setText((read ? InventoryFileStopText(state, m_inv) : QString()) +
                         QStringLiteral("存货未能列出。"));
        return;
    }
    // The start code: a class group picked in mode 1 opens itself, otherwise its parent opens with
    // the code selected; an unknown code opens the top level.
    m_strCurrent = !exists                              ? QString()
                   : (m_nMode == 1 && !start.IsGoods()) ? m_strStart
                                                        : CTqData::ParentCode(m_strStart);
    // The start code is not found in the list when it is a group that has just been opened itself;
    // the first row is selected instead.
    platform::GuardDbErrors([this] { FillList(); });
    if (!exists || m_list->SelectItemByText(m_strStart, false) < 0)
        m_list->SelectItemByText(m_list->GetItemText(0, 0), false);
}

// Reads the current level or the search result into local variables and then replaces the members
// and the rows together. m_rows must match the list row for row, because Run and CommitData look
// up the selected row by its index. Returns false if the file could not be read.
bool CGoodsDlg::FillList() {
    const QString search = m_search->text().trimmed();
    QString groupName;
    QList<CChSubt> read;
    QList<CRowName> below;
    QList<CStockBalance> balances;
    // A list read in part, or not at all, is never shown as the goods there are.
    const FileWaitResult state = RunOnInventoryFile(QStringLiteral("存货列表未能读出。"), m_op, m_inv, [&] {
        // A second run of the body must not add to what a first, broken-off one left behind.
        groupName.clear();
        below.clear();
        if (search.isEmpty()) {
            if (!m_strCurrent.isEmpty()) {
                CChSubt group;
                group.Text(CChSubt::KNO) = m_strCurrent;
                if (group.LoadFirst(&m_inv, CTqData::ExactRecord, false) > 0)
                    groupName = group.Text(CChSubt::NA);
            }
            // below receives the rows underneath the children, which DeleteSelected needs for
            // comparison. A search leaves it empty, and deleting is not allowed then.
            read = LoadGoodsChildren(m_strCurrent, m_inv, &below);
        } else {
            read = SearchGoods(search, m_inv);
        }
        if (m_bWarehouseMode) {
            QList<CGoodsBalanceItem> items;
            // The items are passed in the order of read, and the balances are used below by the
            // same index. The flag marks class groups, as opposed to single goods.
            for (const CChSubt &r : read)
                items.append({r.Text(CChSubt::KNO), !r.IsGoods()});
            balances = SumGoodsOpeningBalances(m_strWarehouse, search.isEmpty() ? m_strCurrent : QString(),
                                               items, m_inv);
        }
    });
    // After a failed reading m_rows is empty rather than old. The commands then find no row to
    // work on, and the loop below never reaches for a balance that was not read.
    m_rows = state == FileWaitResult::Done ? read : QList<CChSubt>();
    m_below = state == FileWaitResult::Done ? below : QList<CRowName>();
    if (state != FileWaitResult::Done)
        m_title->setText(InventoryFileStopText(state, m_inv) + QStringLiteral("存货未能列出。"));
    else
        m_title->setText(search.isEmpty() && !m_strCurrent.isEmpty()
                             ? m_strCurrent + QStringLiteral("  ") + groupName
                             : QString());
    m_back->setText(m_strCurrent.isEmpty() ? QStringLiteral("&X.关闭") : QStringLiteral("&X.后退"));
    m_list->clear();
    if (m_bWarehouseMode) {
        Amount total;
        QList<QStringList> rows;
        for (int i = 0; i < m_rows.size(); ++i) {
            const CStockBalance &b = balances.at(i);
            rows << QStringList{m_rows.at(i).Text(CChSubt::KNO), m_rows.at(i).Text(CChSubt::NA),
                                b.quantity.Format(0, 0, 4), PriceText(b, 2), b.amount.Format(0, 2, 2)};
            total += b.amount;
        }
        // Image 0 for class groups, 1 for goods, each run of rows of one kind in one step.
        for (int first = 0; first < rows.size();) {
            // AppendItems takes one image for all the rows it is given, so the list is cut
            // wherever the kind changes and keeps its order. Two groups followed by one goods item
            // make two calls, for rows 0 to 1 and for row 2.
            const bool goods = m_rows.at(first).IsGoods();
            int end = first;
            while (end < rows.size() && m_rows.at(end).IsGoods() == goods)
                ++end;
            m_list->AppendItems(rows.mid(first, end - first), goods ? 1 : 0);
            first = end;
        }
        m_total->setText(state == FileWaitResult::Done ? QStringLiteral("合计: ") + total.Format(17, 2, 2)
                                                       : QString());
    } else {
        // Image 0 for class groups, 1 for goods, each run of rows of one kind in one step.
        for (int first = 0; first < m_rows.size();) {
            const bool goods = m_rows.at(first).IsGoods();
            int end = first;
            while (end < m_rows.size() && m_rows.at(end).IsGoods() == goods)
                ++end;
            m_list->AppendItems(
                [this, first, end](const CTqListCtrl::RowSink &sink) {
                    for (int i = first; i < end; ++i)
                        sink(RowTexts(m_rows.at(i)));
                },
                goods ? 1 : 0);
            first = end;
        }
    }
    // While a search text is being typed the focus has to stay in the search field, as this method
    // runs after each character.
    if (search.isEmpty())
        m_list->setFocus();
    return state == FileWaitResult::Done;
}

std::optional<QList<QTreeWidgetItem *>> CGoodsDlg::RereadRows(const QStringList &codes) {
    // Rows cannot be exchanged singly here: in warehouse mode the balances and their total would
    // have to follow, and search results are not the children of one group. An empty result leaves
    // the work to a full FillList.
    if (m_bWarehouseMode || !m_search->text().trimmed().isEmpty())
        return std::nullopt;
    // If the group shown, or one above it, is among the codes, the level itself may have been
    // renamed or deleted. The separator is part of the comparison so that code "1" is not taken
    // for a parent of "12-3", while "12" is.
    for (const QString &code : codes)
        if (!m_strCurrent.isEmpty() && (m_strCurrent == code || m_strCurrent.startsWith(code + u'-')))
            return std::nullopt;
    QList<CChSubt> read;
    QList<CRowName> below;
    const FileWaitResult state = RunOnInventoryFile(QStringLiteral("存货列表未能读出。"), m_op, m_inv, [&] {
        below.clear();
        read = LoadGoodsChildrenOf(m_strCurrent, codes, m_inv, &below);
    });
    if (state != FileWaitResult::Done)
        return std::nullopt;
    // What a delete compares follows the list: the rows named, and every row under them, as read now.
    const auto named = [&codes](const QString &code) {
        for (const QString &c : codes)
            if (code == c || code.startsWith(c + u'-'))
                return true;
        return false;
    };
    // Everything known under the named rows is dropped before the new reading is added, so rows
    // deleted elsewhere disappear and none is held twice.
    m_below.erase(
        std::remove_if(m_below.begin(), m_below.end(), [&](const CRowName &r) { return named(r.code); }),
        m_below.end());
    m_below += below;
    // For m_rows an exact match is enough, since it holds only the rows of the level shown and
    // none from below them.
    const QSet<QString> keys(codes.begin(), codes.end());
    m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(),
                                [&](const CChSubt &r) { return keys.contains(r.Text(CChSubt::KNO)); }),
                 m_rows.end());
    QList<CTqListCtrl::ListRow> rows;
    for (const CChSubt &r : std::as_const(read))
        rows.append({RowTexts(r), r.IsGoods() ? 1 : 0});
    const QList<QTreeWidgetItem *> put =
        m_list->PutRows(keys, rows, [](const QStringList &a, const QStringList &b) {
            return GoodsListedBefore(a.value(0), b.value(0));
        });
    // m_rows stays in the list's order, row for row: each row read goes where its item went.
    QList<std::pair<int, CChSubt>> placed;
    for (qsizetype i = 0; i < put.size() && i < read.size(); ++i)
        placed.append({m_list->indexOfTopLevelItem(put.at(i)), read.at(i)});
    // The rows go in by ascending final index, so each insertion already finds those before it in
    // place. For indices 4 and 1, inserting at 4 first would let the later insertion at 1 push
    // that row on to 5.
    std::sort(placed.begin(), placed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[index, row] : placed)
        m_rows.insert(qBound(0, index, int(m_rows.size())), row);
    return put;
}

// The cells stand in the order of the columns set up in OnInitDialog, with code and name first,
// the two columns by which the rereader finds selected rows again. An extra text the record lacks
// gives an empty cell, so the row still has all its columns.
QStringList CGoodsDlg::RowTexts(const CChSubt &r) const {
    QStringList row = {r.Text(CChSubt::KNO), r.Text(CChSubt::NA),
                       r.IsGoods() ? QStringLiteral("存货") : QStringLiteral("类组"),
                       r.Cost().Format(0, 2, 2).remove(QLatin1Char(',')).trimmed(),
                       r.TaxRate().Format(0, 0, 4).remove(QLatin1Char(',')).trimmed()};
    for (int c = 0; c < m_captions.size(); ++c)
        row << r.m_texts.value(CChSubt::NT0 + c);
    return row;
}

// Opens a level, the empty code being the top one, and selects its first row.
void CGoodsDlg::Enter(const QString &code) {
    m_strCurrent = code;
    platform::GuardDbErrors([this] { FillList(); });
    m_list->SelectItemByText(m_list->GetItemText(0, 0), false);
}

void CGoodsDlg::Back() {
    if (m_strCurrent.isEmpty() || !m_search->text().trimmed().isEmpty()) {
        reject();
        return;
    }
    // Enter overwrites m_strCurrent and selects the first row, so the group being left is
    // remembered beforehand and selected afterwards. Going back from "12-3" opens "12" with "12-3"
    // selected.
    const QString was = m_strCurrent;
    Enter(CTqData::ParentCode(m_strCurrent));
    m_list->clearSelection();
    m_list->SelectItemByText(was, false);
}

bool CGoodsDlg::IsAllowed(int id) {
    // During a search the rows come from different groups, while the editor and the paste take
    // m_strCurrent as the group they work in. So changes are refused until the search field is
    // empty.
    const bool searching = !m_search->text().trimmed().isEmpty();
    QList<int> selected;
    m_list->GetSelectedIndices(selected);
    switch (id) {
    case ListCmd::New:
    case kNewGoods:
    case ListCmd::Delete:
    case ListCmd::Cut:
    case ListCmd::Paste:
        return !searching && m_op.HasRight(inv_rights::kGoods) &&
               (id != ListCmd::Delete || !selected.isEmpty());
    case ListCmd::Modify:
        // The right to opening stock is enough in warehouse mode, because only there does the
        // editor offer the figures it covers.
        return !searching && selected.size() == 1 &&
               (m_op.HasRight(inv_rights::kGoods) ||
                (m_bWarehouseMode && m_op.HasRight(inv_rights::kOpeningStock)));
    case ListCmd::Open:
        return selected.size() == 1;
    // The dialog has no objection to other commands; for those sent through the list, the base
    // class still applies its own rule.
    default:
        return true;
    }
}

void CGoodsDlg::Run(int id) {
    // Each item of a deletion or a paste is its own transaction with its own wait for a held
    // file: a retry of the whole command would do the items done before once more.
    if (id == ListCmd::Delete) {
        DeleteSelected();
        return;
    }
    if (id == ListCmd::Paste) {
        PasteFromClipboard();
        return;
    }
    platform::GuardDbErrors([this, id] {
        const int row = m_list->GetFirstSelectedItem();
        // For a new record the selected row is only the template, and without a selection an empty
        // code is passed on. Changing needs a row, hence the extra test there.
        const CChSubt selected = row >= 0 ? m_rows.value(row) : CChSubt();
        switch (id) {
        case ListCmd::New:
        case kNewGoods:
            EditItem(selected.Text(CChSubt::KNO), true, id == kNewGoods);
            break;
        case ListCmd::Modify:
            if (row >= 0)
                EditItem(selected.Text(CChSubt::KNO), false, selected.IsGoods());
            break;
        case ListCmd::Open:
            // Opening a row is the same as pressing OK, so that a double click and the button
            // cannot come to different results.
            OnOK();
            break;
        default:
            break;
        }
    });
}

void CGoodsDlg::EditItem(const QString &code, bool isNew, bool isGoods) {
    if (!m_op.HasRight(inv_rights::kGoods) && !m_op.HasRight(inv_rights::kOpeningStock))
        return;
    // For a new item the loop opens one editor after another until the operator cancels. Each
    // round makes a new dialog, which reads the file again and so proposes a code that takes the
    // last save into account. A change ends after one round.
    for (QString start = code;;) {
        CGoodsEditDlg dlg(m_inv, m_op, m_strCurrent, start, isNew, isGoods, this);
        if (m_bWarehouseMode) {
            // The combo shows a warehouse as its code, "_" and its name.
            const QString shown = m_warehouses->currentText();
            dlg.SetWarehouse(m_strWarehouse,
                             shown.startsWith(m_strWarehouse + u'_') ? shown.mid(m_strWarehouse.size() + 1)
                                                                     : QString(),
                             m_context);
        }
        if (!dlg.Load() || platform::RunModalDialog(dlg) != platform::IDOK)
            return;
        // An item cut and renamed here is moved by its next paste under the name stored.
        if (!isNew && dlg.m_strCode == code)
            listsupport::FollowCutRename(m_list->GetClipboardFormat(), m_list->m_strDbPath, code,
                                         dlg.LoadedName(), dlg.m_name->text().trimmed());
        // The save's outcome, heard as the editor ended, has put the row in the list.
        platform::DeliverPendingOutcomes();
        m_list->clearSelection();
        m_list->SelectItemByText(dlg.m_strCode, false);
        if (!isNew)
            return;
        start = dlg.m_strCode; // a series: the next record starts from the one just written
    }
}

void CGoodsDlg::DeleteSelected() {
    QStringList keys;
    QString reason;
    if (m_list->GetSelectedKeys(keys) <= 0 || !ConfirmDeletion(keys, m_op, inv_rights::kGoods, reason)) {
        WarnRefusal(reason, this);
        return;
    }
    // The delete reports what it did and the list reads the goods again (CListRereader). When
    // every selected item went, the row at the first selected index.
    const int first = m_list->GetFirstSelectedItem();
    // The delete is given the rows as this window listed them, the named ones and those below
    // them, to compare with what the file holds now.
    const CGoodsSeries deleted = DeleteGoodsItems(
        InvRowsOfKeys(keys, m_rows, [](const CChSubt &row) { return row.Text(CChSubt::KNO); }), m_below, m_op,
        m_inv);
    WarnRefusal(deleted.Report(QStringLiteral("删除")), this);
    // Stopped at a held file: read once it is told.
    if (!deleted.notDone.isEmpty() && !deleted.done.isEmpty())
        platform::GuardDbErrors([this] { FillList(); });
    else if (!deleted.done.isEmpty() && deleted.refusals.isEmpty() && deleted.notDone.isEmpty()) {
        // Reached only when every item went. If some were refused, the selection is left as it is,
        // so the operator sees which ones remain.
        CListRereader::SelectAfterDelete(*m_list, first);
        // The last row of a class group went: the group's own level, the group selected.
        if (m_list->GetItemCount() == 0 && !m_strCurrent.isEmpty() && m_search->text().trimmed().isEmpty())
            Back();
    }
}

void CGoodsListCtrl::CopyToClipboard(bool cut) {
    CTqListCtrl::CopyToClipboard(cut);
    // The rows of a cut are remembered as they were listed. PasteFromClipboard fetches them with
    // CutNames and hands them to a move.
    if (cut)
        RememberCutRows(m_strDbPath);
}

void CGoodsDlg::PasteFromClipboard() {
    QStringList keys;
    bool isCut = false;
    if (!IsAllowed(ListCmd::Paste) || m_list->GetClipboardItems(keys, isCut) <= 0)
        return;
    const QString source = m_list->m_strPasteSource;
    // Only a cut from this same file is a move; one from another inventory file is pasted as a
    // copy. The canonical paths are compared because the same file can be reached by different
    // spellings or through a link.
    const bool move =
        isCut && QFileInfo(source).canonicalFilePath() == QFileInfo(m_inv.GetName()).canonicalFilePath();
    // A move takes each row only as the cut read it.
    const CGoodsSeries pasted = PasteGoodsItems(
        keys, source, move, m_strCurrent, m_op, m_inv,
        move ? listsupport::CutNames(m_list->GetClipboardFormat(), source) : QHash<QString, QString>());
    // What the file stopped stays on the clipboard, to be pasted again: a cut, which reading took
    // from the clipboard, goes back; a copy is narrowed to it, so that pasting again does nothing
    // twice.
    QString note;
    if (pasted.mayRetry && !pasted.notDone.isEmpty() &&
        listsupport::PutRecord(isCut, source, pasted.notDone, m_list->GetClipboardFormat()))
        note = QStringLiteral("（仍在剪贴板中，可以再次粘贴）");
    WarnRefusal(pasted.Report(move ? QStringLiteral("移动") : QStringLiteral("粘贴"), note), this);
    // The list is read anew even after a partial paste, and only then can the new rows be
    // selected. Items that were refused or not reached are not selected.
    platform::GuardDbErrors([this] { FillList(); });
    m_list->clearSelection();
    m_list->SelectItems(pasted.done);
}

bool CGoodsDlg::CommitData() {
    QList<int> selected;
    m_list->GetSelectedIndices(selected);
    // OK needs exactly one selected row; with none or several the dialog stays open.
    if (selected.size() != 1)
        return false;
    const CChSubt row = m_rows.value(selected.first());
    // In warehouse mode and in mode 0 there is nothing to pick: OK enters a class group or opens a
    // goods item for editing, and the dialog stays open. In mode 1 a goods item is the answer and
    // a group is only entered. In other modes either kind is an answer. A group found by searching
    // is not entered.
    if (m_bWarehouseMode || m_nMode == 0 || (m_nMode == 1 && !row.IsGoods())) {
        if (!row.IsGoods() && m_search->text().trimmed().isEmpty())
            Enter(row.Text(CChSubt::KNO));
        else if (row.IsGoods() && (m_bWarehouseMode || m_nMode == 0) && IsAllowed(ListCmd::Modify))
            Run(ListCmd::Modify);
        return false;
    }
    m_strCode = row.Text(CChSubt::KNO);
    // In period mode the choice counts only once the months are valid, so a wrong month keeps the
    // dialog open with the row still selected.
    return !m_bPeriodMode || CheckPeriod();
}

bool CGoodsDlg::CheckPeriod() {
    bool firstRead = false, lastRead = false;
    // An empty or non-numeric text leaves its flag false and so counts as an invalid month.
    const int first = m_firstMonth->text().trimmed().toInt(&firstRead);
    const int last = m_lastMonth->text().trimmed().toInt(&lastRead);
    const bool firstValid = firstRead && first >= 1 && first <= 12;
    const bool lastValid = lastRead && last >= 1 && last <= 12;
    // Equal months are accepted as a period of one month. When both months are valid but in the
    // wrong order, the focus goes to the last one.
    if (!firstValid || !lastValid || first > last) {
        platform::MessageBox(QStringLiteral("无效月份！重输。"), QString(), platform::MB_OK, this);
        (firstValid ? m_lastMonth : m_firstMonth)->setFocus();
        return false;
    }
    // A month typed as "3" is handed back as "03", the two-digit form in which the period string
    // also holds its months.
    m_strFirstMonth = QString::number(first).rightJustified(2, u'0');
    m_strLastMonth = QString::number(last).rightJustified(2, u'0');
    m_firstMonth->setText(m_strFirstMonth);
    m_lastMonth->setText(m_strLastMonth);
    const int index = m_warehouses->currentIndex();
    m_strWarehouse = index > 0 ? m_warehouses->itemText(index).left(2) : QString();
    return true;
}
