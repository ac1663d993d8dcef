/*
 * Each of the two dialogs edits a working copy of a set-up record and stores it as soon as OK is
 * accepted. OnInitDialog proposes a code for a new record and fills the fields, DoDataExchange
 * moves values between fields and members, and CommitData checks the members and saves them.
 * CommitData reads the members and not the fields, so DoDataExchange(true) has to run before it.
 * The caller's record is held by reference: it must outlive the dialog, and it is assigned only
 * after a successful save.
 */
#include "payroll/widgets/GzFmtEditDlg.h"

#include "payroll/GzSetupActions.h"
#include "payroll/widgets/GzDialogParts.h"
#include "platform/db/Database.h"
#include "ui/widgets/FilterEdit.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

// ---------------------------------------------------------------------------------------------
// Format

CGzFmtEditDlg::CGzFmtEditDlg(platform::Database *db, const CLoginSession *login, CGzFmtRecord &record,
                             bool bNew, QWidget *parent)
    : CPlacementDlg(IDD, parent), m_pDatabase(db), m_pLogin(login), m_record(record), m_old(record),
      m_bNew(bNew), m_strCode(record.m_strCode), m_strName(record.m_strName) {
    auto *form = new QFormLayout(this);
    m_editCode = GzPatternEdit(this, QStringLiteral("1004"), QStringLiteral("STRING DIGIT"), 1);
    m_editName = GzPatternEdit(this, QStringLiteral("1005"), QStringLiteral("STRING NOT |[]' "), 40);
    form->addRow(QStringLiteral("格式号："), m_editCode);
    form->addRow(QStringLiteral("格式名："), m_editName);
    GzAddOkCancel(this, form);
}

void CGzFmtEditDlg::OnInitDialog() {
    CPlacementDlg::OnInitDialog();
    if (m_bNew) {
        setWindowTitle(QStringLiteral("新增工资表格式"));
        // The proposed code must be in the member before DoDataExchange(false) runs, because that
        // call is what puts it into the field.
        m_strCode = GzProposedFormatCode(*m_pDatabase);
    } else {
        setWindowTitle(QStringLiteral("修改工资表格式"));
    }
    DoDataExchange(false);
    m_editName->setFocus();
}

bool CGzFmtEditDlg::DoDataExchange(bool save) {
    if (save) {
        // The code loses blanks on both sides, since a blank beside the digit would fail the
        // one-character check in CommitData. The name is taken as typed and shortened only there.
        m_strCode = m_editCode->text().trimmed();
        m_strName = m_editName->text();
    } else {
        m_editCode->setText(m_strCode);
        m_editName->setText(m_strName);
    }
    return true;
}

bool CGzFmtEditDlg::CommitData() {
    // The length test must stand beside the comparisons, which work on text: "12" sorts between
    // "1" and "9" and would pass them alone. With exactly one character left, "0" falls below the
    // range and a letter above it.
    if (m_strCode.size() != 1 || m_strCode < u"1" || m_strCode > u"9")
        return GzRefuseAt(QStringLiteral("格式号必须是１～９之一!"), m_editCode);
    // Trimming comes before the empty test and the length test, so a name made only of blanks is
    // refused and the 40 is measured on the text that is stored.
    m_strName = GzTrimmedRight(m_strName);
    if (m_strName.isEmpty())
        return GzRefuseAt(QStringLiteral("格式名不能为空!"), m_editName);
    if (GzRefuseTooLong(QStringLiteral("格式名"), m_strName, 40, m_editName))
        return false;
    CGzFmtRecord written{m_strCode, m_strName};
    // Only what the operator changed is written: an OK that changed nothing writes nothing and says
    // so, and a new code keeps a name another copy gave the format meanwhile.
    const bool ok = GzSaveFormat(written, m_bNew ? CGzFmtRecord() : m_old, *m_pDatabase, m_pLogin);
    // m_old and m_record are untouched at this point, so another OK after a failed save compares
    // with the same starting values.
    if (!ok) {
        m_editCode->setFocus();
        return false;
    }
    m_record = written;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Item

CGzColEditDlg::CGzColEditDlg(platform::Database *db, const CLoginSession *login, CGzColRecord &record,
                             const CGzFmtRecord &format, bool bNew, QWidget *parent)
    : CPlacementDlg(IDD, parent), m_pDatabase(db), m_pLogin(login), m_record(record), m_format(format),
      m_old(record), m_bNew(bNew), m_edit(record) {
    // m_loaded is filled only for an existing item, and CommitData dereferences it only in that
    // mode; both places must keep testing m_bNew the same way.
    if (!bNew) {
        m_loaded.emplace(LoadGzItem(*db, record.m_strFormat, record.m_strCode));
        // If the item is no longer stored, m_old and m_edit keep the caller's copy for display.
        // m_loaded still holds the result of the load, so CommitData can pass it on.
        if (const std::optional<CGzColRecord> &stored = m_loaded->Get()) {
            m_old = *stored;
            m_edit = *stored;
        }
    }
    auto *form = new QFormLayout(this);
    m_labelFormat = new QLabel(this);
    m_labelFormat->setObjectName(QStringLiteral("1006"));
    form->addRow(m_labelFormat);
    m_editCode = GzPatternEdit(this, QStringLiteral("1007"), QStringLiteral("STRING DIGIT"), 2);
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(m_editCode);
    codeRow->addWidget(new QLabel(QStringLiteral("注：序号为：01～96"), this));
    form->addRow(QStringLiteral("序号："), codeRow);
    m_editName = GzPatternEdit(this, QStringLiteral("1008"), QStringLiteral("STRING NOT |[]'"), 20);
    form->addRow(QStringLiteral("名称："), m_editName);
    m_editFormula = GzPatternEdit(this, QStringLiteral("1009"), QStringLiteral("MDBSTRING"), 240);
    form->addRow(QStringLiteral("公式："), m_editFormula);
    m_checkCopy = new QCheckBox(QStringLiteral("向下月复制工资数吗？"), this);
    m_checkCopy->setObjectName(QStringLiteral("1010"));
    form->addRow(m_checkCopy);
    m_radioNumber = new QRadioButton(QStringLiteral("数值型"), this);
    m_radioNumber->setObjectName(QStringLiteral("1031"));
    m_radioText = new QRadioButton(QStringLiteral("文字型"), this);
    m_radioText->setObjectName(QStringLiteral("1032"));
    auto *kindRow = new QHBoxLayout;
    kindRow->addWidget(m_radioNumber);
    kindRow->addWidget(m_radioText);
    form->addRow(kindRow);
    GzAddOkCancel(this, form);
    // Only the width is chosen here; the layout's minimum size raises the height from 0.
    resize(420, 0);
}

void CGzColEditDlg::OnInitDialog() {
    CPlacementDlg::OnInitDialog();
    if (m_bNew) {
        setWindowTitle(QStringLiteral("新增工资表项目"));
        m_edit.m_strCode = GzProposedItemCode(m_edit.m_strFormat, *m_pDatabase);
    } else {
        setWindowTitle(QStringLiteral("修改工资表项目"));
    }
    m_labelFormat->setText(QStringLiteral("工资表格式：") + m_edit.m_strFormat);
    DoDataExchange(false);
    m_editName->setFocus();
}

// The flags are narrowed on the way through the controls. Any non-zero m_nText shows as text and
// comes back as 1, and any m_strCopy other than "1" shows unchecked and comes back as "0".
bool CGzColEditDlg::DoDataExchange(bool save) {
    if (save) {
        m_edit.m_strCode = m_editCode->text().trimmed();
        m_edit.m_strName = m_editName->text();
        m_edit.m_strFormula = m_editFormula->text();
        m_edit.m_strCopy = m_checkCopy->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        m_edit.m_nText = m_radioText->isChecked() ? 1 : 0;
    } else {
        m_editCode->setText(m_edit.m_strCode);
        m_editName->setText(m_edit.m_strName);
        m_editFormula->setText(m_edit.m_strFormula);
        m_checkCopy->setChecked(m_edit.m_strCopy == u"1");
        m_radioText->setChecked(m_edit.m_nText != 0);
        m_radioNumber->setChecked(m_edit.m_nText == 0);
    }
    return true;
}

bool CGzColEditDlg::CommitData() {
    bool isNumber = false;
    // Empty or non-numeric text leaves isNumber false and is refused even though number is then 0;
    // 97 parses but fails the range.
    const int number = m_edit.m_strCode.toInt(&isNumber);
    if (!isNumber || number < 1 || number > 96)
        return GzRefuseAt(QStringLiteral("序号必须是 1～96之一!"), m_editCode);
    m_edit.m_strName = GzTrimmedRight(m_edit.m_strName);
    if (m_edit.m_strName.isEmpty())
        return GzRefuseAt(QStringLiteral("名称不能为空!"), m_editName);
    // The first refusal ends the test, so the operator gets one message at a time even when both
    // texts are too long.
    if (GzRefuseTooLong(QStringLiteral("名称"), m_edit.m_strName, 20, m_editName) ||
        GzRefuseTooLong(QStringLiteral("公式"), m_edit.m_strFormula, 240, m_editFormula))
        return false;
    // The stored code has two digits: a typed "7" becomes "07", while "12" stays as it is. The
    // field is updated too, so it shows the same code if the save fails and the dialog stays open.
    m_edit.m_strCode = QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
    m_editCode->setText(m_edit.m_strCode);
    CGzColRecord written = m_edit;
    written.m_strFormat = m_record.m_strFormat; // an item never leaves its format here
    // An OK that changed nothing writes nothing and says so.
    const bool ok = m_bNew ? GzSaveItem(written, m_format, *m_pDatabase, m_pLogin)
                           : GzSaveItem(written, *m_loaded, *m_pDatabase, m_pLogin);
    if (!ok) {
        m_editCode->setFocus();
        return false;
    }
    m_record = written;
    return true;
}
