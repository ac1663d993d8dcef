/*
 * Takes the values of one department or one employee, checks them and saves them at OK. In both
 * dialogs OnInitDialog loads the controls through DoDataExchange(false), and CommitData checks the
 * members that DoDataExchange(true) reads back, so that exchange has to run before it. The checks
 * refuse one field at a time, and the database is asked only after they pass. The department
 * dialog hands its result back through the caller's record, the employee dialog through its own
 * m_record.
 */
#include "payroll/widgets/GzDwEditDlg.h"

#include "payroll/GzSetupActions.h"
#include "payroll/widgets/GzDialogParts.h"

#include "platform/db/Database.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "ui/widgets/FilterEdit.h"

#include <QComboBox>
#include <QFormLayout>

// ---------------------------------------------------------------------------------------------
// Department

CGzDwEditDlg::CGzDwEditDlg(platform::Database *db, const CLoginSession *login, CGzDwRecord &record, bool bNew,
                           QWidget *parent)
    : CPlacementDlg(IDD, parent), m_pDatabase(db), m_pLogin(login), m_record(record), m_old(record),
      m_bNew(bNew), m_strCode(record.m_strCode), m_strName(record.m_strName) {
    auto *form = new QFormLayout(this);
    m_editCode = GzPatternEdit(this, QStringLiteral("1011"), QStringLiteral("STRING DIGIT"), 2);
    m_editName = GzPatternEdit(this, QStringLiteral("1012"), QStringLiteral("MDBSTRING"), 40);
    form->addRow(QStringLiteral("序  号："), m_editCode);
    form->addRow(QStringLiteral("名  称："), m_editName);
    GzAddOkCancel(this, form);
}

void CGzDwEditDlg::OnInitDialog() {
    CPlacementDlg::OnInitDialog();
    if (m_bNew) {
        setWindowTitle(QStringLiteral("新增部门"));
        // The code handed in is dropped here, while the name handed in stays as the starting
        // value.
        m_strCode = CGzDwRecord::NextCode(m_pDatabase);
        // With 01 to 99 all taken nothing is offered, and the operator is told why.
        if (m_strCode.isEmpty())
            platform::ShowMessage(QStringLiteral("部门代码01～99都已使用，没有可用的部门代码！"),
                                  platform::MB_OK | platform::MB_ICONINFORMATION);
    } else {
        setWindowTitle(QStringLiteral("修改部门"));
    }
    DoDataExchange(false);
    m_editName->setFocus();
}

bool CGzDwEditDlg::DoDataExchange(bool save) {
    if (save) {
        m_strCode = m_editCode->text().trimmed();
        m_strName = m_editName->text();
    } else {
        m_editCode->setText(m_strCode);
        m_editName->setText(m_strName);
    }
    return true;
}

bool CGzDwEditDlg::CommitData() {
    // toInt gives 0 for an empty or unreadable text, so the range check below refuses these too.
    const int code = m_strCode.toInt();
    if (code < 1 || code > 99)
        return GzRefuseAt(QStringLiteral("代码必须是 01～99之一!"), m_editCode);
    // Cut before the checks, so a name of blanks counts as empty and trailing blanks do not count
    // towards the 40 characters.
    m_strName = GzTrimmedRight(m_strName);
    if (m_strName.isEmpty())
        return GzRefuseAt(QStringLiteral("名称不能为空!"), m_editName);
    if (GzRefuseTooLong(QStringLiteral("名称"), m_strName, 40, m_editName))
        return false;
    // The code is stored with two digits: 7 becomes “07”. The field shows it as well, so a refused
    // save leaves the padded code on view.
    m_strCode = QStringLiteral("%1").arg(code, 2, 10, QLatin1Char('0'));
    m_editCode->setText(m_strCode);
    const CGzDwRecord written{m_strCode, m_strName};
    // Only what the operator changed is written: an OK that changed nothing writes nothing and says
    // so, and a new code keeps a name another copy gave the department meanwhile.
    const bool ok = GzSaveDepartment(written, m_bNew ? CGzDwRecord() : m_old, *m_pDatabase, m_pLogin);
    if (!ok) {
        // Set only when the save itself fails, not by the input checks above, and not reset by a
        // later attempt.
        m_bRefused = true;
        m_editCode->setFocus();
        return false;
    }
    // m_record refers to the caller's record, so the caller sees the new values only after a
    // successful save.
    m_record = written;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Employee

CGzMenEditDlg::CGzMenEditDlg(platform::Database *db, const CLoginSession *login, const CGzMenRecord &record,
                             int codeLength, QWidget *parent)
    : CGzMenEditDlg(db, login, record, codeLength, true, parent) {}

CGzMenEditDlg::CGzMenEditDlg(platform::Database *db, const CLoginSession *login,
                             const CLoadedRows<CGzMenRecord> &loaded, int codeLength, QWidget *parent)
    : CGzMenEditDlg(db, login, loaded.Get(), codeLength, false, parent) {
    // m_loaded is set only here; its presence is what makes CommitData save a change instead of a
    // new employee.
    m_loaded = loaded;
}

CGzMenEditDlg::CGzMenEditDlg(platform::Database *db, const CLoginSession *login, const CGzMenRecord &record,
                             int codeLength, bool bNew, QWidget *parent)
    : CPlacementDlg(IDD, parent), m_pDatabase(db), m_pLogin(login), m_record(record),
      m_strOldCode(record.m_strCode), m_nCodeLength(codeLength), m_bNew(bNew) {
    auto *form = new QFormLayout(this);
    m_editCode = GzPatternEdit(this, QStringLiteral("1014"), QStringLiteral("STRING DIGIT"), codeLength);
    m_editName = GzPatternEdit(this, QStringLiteral("1015"), QStringLiteral("MDBSTRING"), 20);
    m_editBank = GzPatternEdit(this, QStringLiteral("1016"), QStringLiteral("MDBSTRING"), 30);
    m_comboDw = new QComboBox(this);
    m_comboDw->setObjectName(QStringLiteral("1032"));
    m_comboFormat = new QComboBox(this);
    m_comboFormat->setObjectName(QStringLiteral("1033"));
    form->addRow(QStringLiteral("&N.代    码："), m_editCode);
    form->addRow(QStringLiteral("&M.姓    名："), m_editName);
    form->addRow(QStringLiteral("&Y.银行账号："), m_editBank);
    form->addRow(QStringLiteral("&D.单    位："), m_comboDw);
    form->addRow(QStringLiteral("&F.表 格 式："), m_comboFormat);
    GzAddOkCancel(this, form);
    resize(360, 0);
}

void CGzMenEditDlg::OnInitDialog() {
    CPlacementDlg::OnInitDialog();
    if (m_bNew) {
        setWindowTitle(QStringLiteral("新增员工"));
        // Only the code is replaced; the other values handed in stay as the starting entries of
        // the new employee.
        m_record.m_strCode = CGzMenRecord::NextCode(m_nCodeLength, m_pDatabase);
    } else {
        setWindowTitle(QStringLiteral("修改员工"));
    }
    // Both boxes need their entries before DoDataExchange selects in them by code.
    m_comboFormat->addItems(CGzFmtRecord::ComboEntries(m_pDatabase));
    m_comboDw->addItems(CGzDwRecord::ComboEntries(m_pDatabase));
    DoDataExchange(false);
    m_editName->setFocus();
}

bool CGzMenEditDlg::DoDataExchange(bool save) {
    if (save) {
        m_record.m_strCode = m_editCode->text().trimmed();
        m_record.m_strName = m_editName->text();
        m_record.m_strBank = m_editBank->text();
        const int fmt = m_comboFormat->currentIndex(), dw = m_comboDw->currentIndex();
        // The entries read "1 干部" and "01办公室": code and name as the boxes were filled.
        const QString fmtEntry = fmt >= 0 ? m_comboFormat->itemText(fmt) : QString();
        const QString dwEntry = dw >= 0 ? m_comboDw->itemText(dw) : QString();
        // A format code has one character and a blank after it, so the name starts at position 2:
        // “1 干部” gives “1” and “干部”. A department code has two characters and no blank: “01办公室”
        // gives “01” and “办公室”. Without a selection both code and name are empty, which CommitData
        // refuses.
        m_place.fmt = {fmtEntry.left(1), fmtEntry.mid(2)};
        m_place.dw = {dwEntry.left(2), dwEntry.mid(2)};
        m_record.m_strFmt = m_place.fmt.m_strCode;
        m_record.m_strDw = m_place.dw.m_strCode;
    } else {
        m_editCode->setText(m_record.m_strCode);
        m_editName->setText(m_record.m_strName);
        m_editBank->setText(m_record.m_strBank);
        // An empty code, or one that no entry starts with, gives -1 and leaves the box without a
        // selection.
        m_comboFormat->setCurrentIndex(GzEntryStartingWith(m_comboFormat, m_record.m_strFmt));
        m_comboDw->setCurrentIndex(GzEntryStartingWith(m_comboDw, m_record.m_strDw));
    }
    return true;
}

bool CGzMenEditDlg::CommitData() {
    // A refused OK stores nothing, and says so where an earlier save's "已存盘" line would stand.
    const auto refuse = [this](const QString &text, QWidget *at) {
        GzRefuseAt(text, at);
        platform::ReportAction(QStringLiteral("未存盘：") + GzEmployeeSaveLabel(m_record));
        return false;
    };
    // toLongLong gives 0 for a text that is no number or too large for it, so such codes are
    // refused along with “0” and “000”.
    if (m_record.m_strCode.isEmpty() || m_record.m_strCode.toLongLong() < 1)
        return refuse(QStringLiteral("代码不能为空或小于1!"), m_editCode);
    m_record.m_strName = GzTrimmedRight(m_record.m_strName);
    if (m_record.m_strName.isEmpty())
        return refuse(QStringLiteral("姓名不能为空!"), m_editName);
    m_record.m_strBank = GzTrimmedRight(m_record.m_strBank);
    // GzRefuseTooLong has shown the message and set the focus, so only the report line is added.
    // The || stops at the first field that is too long, so one message appears.
    if (GzRefuseTooLong(QStringLiteral("姓名"), m_record.m_strName, 20, m_editName) ||
        GzRefuseTooLong(QStringLiteral("银行账号"), m_record.m_strBank, 30, m_editBank)) {
        platform::ReportAction(QStringLiteral("未存盘：") + GzEmployeeSaveLabel(m_record));
        return false;
    }
    // Zeros fill the code on the left to the set length: with length 4, “12” becomes “0012”. A
    // longer code is not cut.
    m_record.m_strCode = m_record.m_strCode.rightJustified(m_nCodeLength, u'0');
    m_editCode->setText(m_record.m_strCode);
    if (m_record.m_strFmt.isEmpty())
        return refuse(QStringLiteral("未选择工资表格式!"), m_comboFormat);
    if (m_record.m_strDw.isEmpty())
        return refuse(QStringLiteral("未选择部门!"), m_comboDw);
    // The save says what it stored, or that it stored nothing.
    const bool ok = m_loaded ? GzSaveEmployee(m_record, *m_loaded, *m_pDatabase, m_pLogin, &m_place)
                             : GzSaveEmployee(m_record, m_place, *m_pDatabase, m_pLogin);
    if (!ok) {
        m_editCode->setFocus();
        return false;
    }
    return true;
}
