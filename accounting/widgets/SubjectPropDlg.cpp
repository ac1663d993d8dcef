// The subject property dialog; see the header.
#include "accounting/widgets/SubjectPropDlg.h"

#include "accounting/SubjectSetup.h"
#include "app/LogTask.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/db/Recordset.h"
#include "platform/message/ActionReport.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/MessageBox.h"
#include "ui/widgets/FilterEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace {

// The control number becomes the Qt object name, 1038 giving "1038", and the widget is handed back
// so that creating, naming and storing it fit in one expression.
template <class W> W *SubjectPropDlgNamed(W *widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}

// These two texts play two parts: as values they are the settings FZ and DL, in a mask they say
// whether a property is applied ("1") or left alone ("0").
const QString kOne = QStringLiteral("1");
const QString kZero = QStringLiteral("0");

// An indeterminate box becomes a plain one when clicked.
void MakeTwoStateOnClick(QCheckBox *box) {
    // Qt sends clicked for the user's clicks but not for setChecked or setCheckState, so Prepare
    // can show the indeterminate state without this handler undoing it. The first click gives a
    // checked box, and after that the mixed state can't be reached again by clicking.
    QObject::connect(box, &QCheckBox::clicked, box, [box] {
        if (box->isTristate()) {
            box->setTristate(false);
            box->setChecked(true);
        }
    });
}

} // namespace

// Builds and connects the controls only; the database is first read in OnInitDialog, through
// Prepare. The db pointer is kept and used again by Store, so the database must outlive the
// dialog.
CSubjectPropDlg::CSubjectPropDlg(int nTableFlag, platform::Database *db, const QString &parentCode,
                                 const QStringList &codes, const QStringList &names, QWidget *parent)
    : CPlacementDlg(IDD, parent), m_nTableFlag(nTableFlag), m_pDb(db), m_strParent(parentCode),
      m_codes(codes), m_names(names), m_mask(nTableFlag) {
    auto *grid = new QGridLayout(this);
    auto *aux = new QGroupBox(QStringLiteral("辅助核算"), this);
    auto *auxGrid = new QGridLayout(aux);
    m_checkQuantity = SubjectPropDlgNamed(new QCheckBox(QStringLiteral("数量金额"), aux), 1038);
    m_editUnit = SubjectPropDlgNamed(new CFilterEdit(aux), 1001);
    m_checkCurrency = SubjectPropDlgNamed(new QCheckBox(QStringLiteral("外币核算"), aux), 1039);
    m_comboCurrency = SubjectPropDlgNamed(new QComboBox(aux), 1040);
    auxGrid->addWidget(m_checkQuantity, 0, 0);
    auxGrid->addWidget(new QLabel(QStringLiteral("数量单位："), aux), 0, 1);
    auxGrid->addWidget(m_editUnit, 0, 2);
    auxGrid->addWidget(m_checkCurrency, 1, 0);
    auxGrid->addWidget(new QLabel(QStringLiteral("币种："), aux), 1, 1);
    auxGrid->addWidget(m_comboCurrency, 1, 2);
    grid->addWidget(aux, 0, 0);

    auto *multi = new QGroupBox(QStringLiteral("多栏式账页"), this);
    auto *multiRow = new QHBoxLayout(multi);
    m_checkMulti = SubjectPropDlgNamed(new QCheckBox(QStringLiteral("需要"), multi), 1041);
    m_checkDebit = SubjectPropDlgNamed(new QCheckBox(QStringLiteral("借方栏"), multi), 1048);
    m_spinWidth = SubjectPropDlgNamed(new QSpinBox(multi), 1044);
    multiRow->addWidget(m_checkMulti);
    multiRow->addWidget(m_checkDebit);
    multiRow->addWidget(m_spinWidth);
    multiRow->addWidget(new QLabel(QStringLiteral("个汉字"), multi));
    grid->addWidget(multi, 1, 0);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("&S.确认"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("1"));
    buttons->addButton(QStringLiteral("&X.取消"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("2"));
    grid->addWidget(buttons, 2, 0);
    SetOkButton(ok);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });

    // Quantity and currency exclude each other. Checking one unchecks the other, whose own
    // toggled(false) only refreshes the edits, so the two handlers don't call each other
    // endlessly. toggled also fires for setChecked, so the rule holds while Prepare fills the
    // boxes.
    connect(m_checkQuantity, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_checkCurrency->setChecked(false);
        UpdateEdits();
    });
    connect(m_checkCurrency, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_checkQuantity->setChecked(false);
        UpdateEdits();
    });
    MakeTwoStateOnClick(m_checkMulti);
    MakeTwoStateOnClick(m_checkDebit);
}

// An edit is open only while its box is both enabled and checked; testing isChecked alone would
// open the unit or currency of a box that Prepare has locked.
void CSubjectPropDlg::UpdateEdits() {
    m_editUnit->setEnabled(m_checkQuantity->isEnabled() && m_checkQuantity->isChecked());
    m_comboCurrency->setEnabled(m_checkCurrency->isEnabled() && m_checkCurrency->isChecked());
}

void CSubjectPropDlg::OnInitDialog() {
    CPlacementDlg::OnInitDialog();
    m_editUnit->SetPattern(QStringLiteral("STRING NOT |[]'\""), 10);
    m_editUnit->setMaxLength(10);
    setWindowTitle(QStringLiteral("账户属性设置、修改"));
    platform::GuardDbErrors([this] { Prepare(); });
    // Needed besides the toggled handlers: a box that Prepare leaves unchecked or merely disables
    // sends no toggled signal.
    UpdateEdits();
    // Taken after Prepare has filled the boxes, because Store passes it on as the state to compare
    // with. An earlier snapshot would make loaded values look like the operator's changes.
    m_loaded = ShownValues();
}

// Turns the boxes into record values. m_loaded and the values of Store both come from here, so the
// same boxes give the same values and the two can be compared.
CZwSubt CSubjectPropDlg::ShownValues() const {
    CZwSubt values(m_nTableFlag);
    values.Int(CZwSubt::DLW) = m_spinWidth->value();
    // FZ is "1" for quantity, "2" for currency and "0" for neither.
    values.Text(CZwSubt::FZ) = m_checkQuantity->isChecked()   ? kOne
                               : m_checkCurrency->isChecked() ? QStringLiteral("2")
                                                              : kZero;
    // FZN depends on FZ: the trimmed unit for quantity, or the currency number for currency. An
    // entry such as "USD  Dollar" is cut at its first space and gives "USD"; with no currency
    // selected the text is empty.
    if (m_checkQuantity->isChecked())
        values.Text(CZwSubt::FZN) = m_editUnit->text().trimmed();
    else if (m_checkCurrency->isChecked())
        values.Text(CZwSubt::FZN) = m_comboCurrency->currentText().section(QLatin1Char(' '), 0, 0);
    // 2 is no side but a marker for a box still indeterminate, and a null DL below says the same
    // of the multi-column box. Store takes both out of the mask when several subjects are
    // selected.
    const Qt::CheckState side = m_checkDebit->checkState();
    values.Int(CZwSubt::DLF) = side == Qt::Checked ? 1 : side == Qt::PartiallyChecked ? 2 : -1;
    const Qt::CheckState multi = m_checkMulti->checkState();
    values.Text(CZwSubt::DL) = multi == Qt::Checked ? kOne : multi == Qt::Unchecked ? kZero : QString();
    return values;
}

// Fills the boxes from the database, locks what can't be set and records in m_mask which
// properties an OK may apply. The currency list comes first, since both branches below select from
// it.
void CSubjectPropDlg::Prepare() {
    platform::Recordset rs(m_pDb);
    // Val sorts by number, so 10 follows 9. Each entry is the number padded to four characters, a
    // space and the name; ShownValues and selectCurrency get the number back as the text before
    // the first space.
    for (rs.Open(QStringLiteral("Select RTrim(WNO),RTrim(NA) From WBT Order By Val(WNO)")); !rs.IsEOF();
         rs.MoveNext())
        m_comboCurrency->addItem(rs.GetText(0).trimmed().leftJustified(4) + QLatin1Char(' ') + rs.GetText(1));
    rs.Close();
    m_bCurrencies = m_comboCurrency->count() > 0;
    if (!m_bCurrencies) {
        m_checkCurrency->setEnabled(false);
        m_comboCurrency->setEnabled(false);
    }
    // Qt selects the first entry added to an empty combo box. Clearing that lets Store see, by an
    // index below 0, that no currency was chosen.
    m_comboCurrency->setCurrentIndex(-1);
    // The range has to stand before any setValue below, which clamps to it: a stored width of 60
    // is shown as 50.
    m_spinWidth->setRange(0, 50);
    m_mask.ClearValues();
    for (QString &t : m_mask.m_texts)
        t = kZero;

    CZwSubt parent(m_nTableFlag);
    if (!m_strParent.isEmpty()) {
        parent.SetCode(m_strParent);
        parent.LoadFirst(m_pDb, CTqData::ExactRecord, false);
    }
    // A subject without a parent never gets side and width, nor does one whose parent has no
    // multi-column page.
    m_bColumns = !m_strParent.isEmpty() && parent.Text(CZwSubt::DL) == kOne;
    if (!m_bColumns) {
        m_checkDebit->setEnabled(false);
        m_spinWidth->setEnabled(false);
    }
    // A number that isn't in the list leaves the selection empty. The loop runs to the end, so of
    // two equal numbers the last one is selected.
    const auto selectCurrency = [this](const QString &no) {
        for (int i = 0; i < m_comboCurrency->count(); ++i) {
            if (m_comboCurrency->itemText(i).section(QLatin1Char(' '), 0, 0) == no.trimmed())
                m_comboCurrency->setCurrentIndex(i);
        }
    };

    if (m_codes.size() == 1) {
        CZwSubt subject(m_nTableFlag);
        subject.SetCode(m_codes.first());
        // The first load only counts the records of the code and those below it. The second reads
        // the code's own record, so that the fields used from here on belong to the subject
        // itself.
        const int rows = subject.LoadFirst(m_pDb, CTqData::CodeAndBelow, false);
        subject.SetCode(m_codes.first());
        subject.LoadFirst(m_pDb, CTqData::ExactRecord, false);
        const QString fz = subject.Text(CZwSubt::FZ);
        // A subject with nothing below it may choose its subsidiary accounting but not the
        // multi-column page; one with subjects below has it the other way round.
        if (rows <= 1) {
            if (fz == kOne) {
                m_checkQuantity->setChecked(true);
                m_editUnit->setText(subject.Text(CZwSubt::FZN));
            } else if (fz == QLatin1String("2") && m_bCurrencies) {
                m_checkCurrency->setChecked(true);
                selectCurrency(subject.Text(CZwSubt::FZN));
            }
            m_checkMulti->setEnabled(false);
        } else {
            for (QWidget *w : std::initializer_list<QWidget *>{m_checkQuantity, m_editUnit, m_checkCurrency,
                                                               m_comboCurrency})
                w->setEnabled(false);
        }
        m_checkMulti->setChecked(subject.Text(CZwSubt::DL) == kOne);
        if (m_bColumns) {
            m_checkDebit->setChecked(subject.Int(CZwSubt::DLF) != -1);
            m_spinWidth->setValue(subject.Int(CZwSubt::DLW));
        }
        // Marked even where the boxes are locked. The operator can't change a locked box, so its
        // value stays equal to the one in m_loaded.
        m_mask.Text(CZwSubt::FZ) = m_mask.Text(CZwSubt::FZN) = m_mask.Text(CZwSubt::DL) = kOne;
    } else {
        // common is read as marks, "1" or 1 where the subjects agree on a property, and first
        // supplies the value to show for it.
        CZwSubt prototype(m_nTableFlag), common(m_nTableFlag), first(m_nTableFlag);
        QList<CTqData> items;
        prototype.MakeRecordsForCodes(m_pDb, m_codes, items);
        prototype.ReloadAndMarkCommon(m_pDb, common, first, items);
        const bool sameFz = common.Text(CZwSubt::FZ) == kOne;
        const bool sameFzn = common.Text(CZwSubt::FZN) == kOne;
        const QString fz = first.Text(CZwSubt::FZ);
        m_checkQuantity->setEnabled(sameFz);
        m_checkCurrency->setEnabled(sameFz && m_bCurrencies);
        // The kind may be shared while the unit is not: with units "kg", "kg" and "t" the quantity
        // box is checked and the unit stays empty, which Store takes as leaving each unit alone.
        if (sameFz && fz == kOne) {
            m_checkQuantity->setChecked(true);
            if (sameFzn)
                m_editUnit->setText(first.Text(CZwSubt::FZN));
        } else if (sameFz && fz == QLatin1String("2") && m_bCurrencies) {
            m_checkCurrency->setChecked(true);
            if (sameFzn)
                selectCurrency(first.Text(CZwSubt::FZN));
        }
        if (common.Text(CZwSubt::DL) == kOne) {
            m_checkMulti->setChecked(first.Text(CZwSubt::DL) == kOne);
        } else {
            m_checkMulti->setTristate(true);
            m_checkMulti->setCheckState(Qt::PartiallyChecked);
        }
        if (m_bColumns) {
            // As for one subject, the list and the books: every side but -1 is the debit side.
            // An OK writes the side only when its user changed the box from what it shows here.
            if (common.Int(CZwSubt::DLF) == 1) {
                m_checkDebit->setChecked(first.Int(CZwSubt::DLF) != -1);
            } else {
                m_checkDebit->setTristate(true);
                m_checkDebit->setCheckState(Qt::PartiallyChecked);
            }
            // Widths that differ leave the spin box at 0, which Store reads as not set.
            if (common.Int(CZwSubt::DLW) == 1)
                m_spinWidth->setValue(first.Int(CZwSubt::DLW));
        }
        // If the shared kind is "2" but there are no currencies to list, the currency box stays
        // unchecked and FZ reads "0"; the mark "0" keeps that reading from being applied over the
        // stored kind.
        const bool fzApplied = sameFz && !(fz == QLatin1String("2") && !m_bCurrencies);
        m_mask.Text(CZwSubt::FZ) = m_mask.Text(CZwSubt::FZN) = fzApplied ? kOne : kZero;
        m_mask.Text(CZwSubt::DL) = kOne;
    }
    // Side and width are not touched where the parent has no multi-column page to show them.
    m_mask.Int(CZwSubt::DLF) = m_mask.Int(CZwSubt::DLW) = m_bColumns ? 1 : 0;
}

bool CSubjectPropDlg::CommitData() {
    // A save that stores nothing says so in the status bar and the information box, so that an
    // earlier "已存盘" is not read as this one's.
    bool unchanged = false;
    if (Store(unchanged))
        return true;
    // value(0) gives an empty text for an empty selection, where first() must not be called. Two
    // or more subjects read as "1001、1002等".
    QString subjects = m_codes.value(0);
    if (m_codes.size() > 1)
        subjects += QStringLiteral("、") + m_codes.at(1) + QStringLiteral("等");
    platform::ReportAction(QStringLiteral("未存盘：科目 ") + subjects + QStringLiteral("的属性") +
                           (unchanged ? QStringLiteral("（未修改）") : QString()));
    // An OK that changed nothing closes the dialog as one that stored.
    return unchanged;
}

// Runs in a fixed order: reread the first subject, check the entries, narrow the mask, then apply.
// unchanged is set on one path only, so CommitData can tell it from a refusal.
bool CSubjectPropDlg::Store(bool &unchanged) {
    if (m_codes.isEmpty())
        return false;
    CZwSubt first(m_nTableFlag);
    bool exists = false;
    if (!platform::GuardDbErrors([&] {
            first.SetCode(m_codes.first());
            exists = first.LoadFirst(m_pDb, CTqData::ExactRecord, false) > 0;
        }))
        return false;
    if (!exists) {
        platform::MessageBox(SubjectVanishedText(), QString(), platform::MB_OK | platform::MB_ICONEXCLAMATION,
                             this);
        reject();
        return false;
    }
    CZwSubt values = ShownValues();
    const QString fz = values.Text(CZwSubt::FZ);
    // A stored unit or currency counts only while the kind stays the same. Going from currency
    // "USD" to quantity clears it here, so the checks below ask for a unit.
    QString firstFzn = first.Text(CZwSubt::FZN);
    if (fz != first.Text(CZwSubt::FZ))
        firstFzn.clear();
    // With several subjects an empty unit or currency passes if the first subject already has one
    // of the same kind, since it then means that each keeps its own.
    if (m_codes.size() == 1 || firstFzn.isEmpty()) {
        if (m_checkQuantity->isChecked() && m_editUnit->text().trimmed().isEmpty()) {
            platform::MessageBox(QStringLiteral("你已设置了数量金额式核算，请确定计量单位。"), QString(),
                                 platform::MB_OK | platform::MB_ICONEXCLAMATION, this);
            m_editUnit->setFocus();
            return false;
        }
        if (m_checkCurrency->isChecked() && m_comboCurrency->currentIndex() < 0) {
            platform::MessageBox(QStringLiteral("你已设置了外币核算，请选择币种。"), QString(),
                                 platform::MB_OK | platform::MB_ICONEXCLAMATION, this);
            m_comboCurrency->setFocus();
            return false;
        }
    }

    // Narrowed on a copy: after a refusal the dialog may stay open, and the next OK has to start
    // from the full m_mask again.
    CZwSubt mask(m_mask);
    if (m_codes.size() > 1) {
        // For several subjects an empty or indeterminate value means leave alone, so its mark is
        // taken out. For a single subject the same values, a width of 0 for instance, go through
        // with the marks of m_mask.
        if (fz == kZero || values.Text(CZwSubt::FZN).isEmpty())
            mask.Text(CZwSubt::FZN) = kZero;
        if (values.Text(CZwSubt::DL).isEmpty())
            mask.Text(CZwSubt::DL) = kZero;
        if (values.Int(CZwSubt::DLF) == 2)
            mask.Int(CZwSubt::DLF) = 0;
        if (values.Int(CZwSubt::DLW) == 0)
            mask.Int(CZwSubt::DLW) = 0;
    }
    QString message;
    SubjectPropertiesSave saved = SubjectPropertiesSave::Refused;
    if (!platform::GuardDbErrors([&] {
            saved = ApplySubjectProperties(*m_pDb, m_nTableFlag, m_codes, m_names, mask, values, m_loaded,
                                           message);
        }))
        return false;
    // Left before the log entry and the "已存盘" report, as nothing was written; CommitData turns
    // this false into a closing true.
    if (saved == SubjectPropertiesSave::Unchanged) {
        unchanged = true;
        return false;
    }
    // The vanished case is told from other refusals by comparing the message text, so
    // ApplySubjectProperties has to answer with exactly SubjectVanishedText() for the dialog to
    // close.
    if (saved == SubjectPropertiesSave::Refused) {
        platform::MessageBox(message, QString(), platform::MB_OK | platform::MB_ICONEXCLAMATION, this);
        // A subject deleted elsewhere since it was shown has no settings left to set.
        if (message == SubjectVanishedText())
            reject();
        return false;
    }
    QString note = QStringLiteral("修改科目：") + m_codes.first();
    if (m_codes.size() > 1)
        note += QStringLiteral("、") + m_codes.at(1) + QStringLiteral("等");
    WriteAppLog(this, SubjectLogModule(m_nTableFlag), 0, note + QStringLiteral("的属性。"));
    // mid(5) drops the five characters of "修改科目：" and keeps the codes; a change to that prefix
    // needs the same change here.
    platform::ReportAction(QStringLiteral("已存盘：科目 ") + note.mid(5) + QStringLiteral("的属性"));
    return true;
}
