// The save-as-text wizard; see the header.
#include "forms/widgets/SaveAsTextSheet.h"

#include "app/PathChecker.h"
#include "forms/GridText.h"
#include "forms/TqDoc.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/ModalDialog.h"
#include "platform/shell/ResourceRegistry.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/WaitBox.h"

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

constexpr int kCaptionString = 102;
// One limit serves twice on page 3: in the path's input pattern and as the edit's maximum length.
constexpr int kMaxPath = 260;

QString Hint() {
    return QStringLiteral("\r\n\t操 作 提 示\r\n\r\n"
                          "    请在下面的编辑框中输入文本文件的完整路径和文件名，然后按“完成”按钮。\r\n"
                          "    保存的文件可以用记事本或其它能打开文本文件的程序打开；文件中各栏之间以"
                          "制表符分隔，各行之间以换行符分隔。");
}

// Turns each CR LF pair into one line feed for the edit controls; a carriage return or line feed
// standing alone stays as it is.
QString ForDisplay(const QString &crlf) {
    QString text = crlf;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

} // namespace

CSaveAsTextColumnList::CSaveAsTextColumnList(QWidget *parent) : CTqListCtrl(parent) {}

void CSaveAsTextColumnList::CustomizePopup(QMenu *popup) {
    // New, open, modify, delete, the separator, cut, copy, paste and select all do not apply.
    const QList<QAction *> actions = popup->actions();
    // The actions were copied into a list beforehand, so removing one does not shift the others'
    // indexes. A popup with fewer than nine actions just loses all it has.
    for (int i = 0; i < 9 && i < actions.size(); ++i)
        popup->removeAction(actions[i]);
}

CSaveAsTextPage1::CSaveAsTextPage1(CTqDoc *doc, QWidget *parent) : QWizardPage(parent), m_pDoc(doc) {
    setTitle(QStringLiteral("选择输出栏"));
    m_pList = new CSaveAsTextColumnList(this);
    m_pList->setObjectName("1002");
    m_pList->SetSingleSelection(true);
    m_pList->AddExtendedStyle(CTqListCtrl::LVS_EX_CHECKBOXES | CTqListCtrl::LVS_EX_FULLROWSELECT |
                              CTqListCtrl::LVS_EX_GRIDLINES);
    m_pList->InitList();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pList);
    // Check marks belong to column 0, so changes in other columns are ignored. Until m_bFilled is
    // set the changes come from initializePage filling the list, and they must not count as the
    // user's.
    connect(m_pList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *, int column) {
        if (column != 0 || !m_bFilled)
            return;
        m_bTouched = true;
        emit completeChanged();
    });
}

// The touched mark is cleared on every call, but the list is filled only on the first. Filling it
// again would append the rows twice and put the stored choice over the user's marks.
void CSaveAsTextPage1::initializePage() {
    m_bTouched = false;
    if (m_bFilled)
        return;
    m_pList->InsertColumns(gridtext::ColumnListWidths(), gridtext::ColumnListTitles());
    const QString choice = m_pDoc->m_pDatabase ? gridtext::LoadChoice(m_pDoc->m_pDatabase, m_pDoc->m_nFlag,
                                                                      m_pDoc->m_formItem.nForm)
                                               : QString();
    // Rows are appended in display order, one for each displayed column, so a row's number is also
    // its column's position. CheckedColumns and IsChosen rely on that.
    for (int column = 0; column < m_pDoc->m_nDisplayCols; ++column) {
        m_pList->AppendItem(gridtext::ColumnListRow(*m_pDoc, column));
        m_pList->SetCheck(column, gridtext::IsChosen(choice, column));
    }
    // Set last: from here on itemChanged counts as a change by the user.
    m_bFilled = true;
}

// Walks the rows from the top, so the positions come out ascending and without duplicates: marks
// on rows 0, 2 and 3 give 0, 2, 3.
QList<int> CSaveAsTextPage1::CheckedColumns() const {
    QList<int> checked;
    for (int row = 0; row < m_pList->GetItemCount(); ++row)
        if (m_pList->GetCheck(row))
            checked.append(row);
    return checked;
}

// The wizard asks again each time completeChanged is emitted. With no rows and two checked columns
// the answer is false at first; clearing one mark sets m_bTouched, and the column left makes it
// true.
bool CSaveAsTextPage1::isComplete() const {
    // On showing, a document without rows has nothing to write; a change of the check marks
    // asks only for a column.
    return !CheckedColumns().isEmpty() && (m_bTouched || m_pDoc->RowCount() > 0);
}

CSaveAsTextPage2::CSaveAsTextPage2(CTqDoc *doc, CSaveAsTextPage1 *columns, QWidget *parent)
    : QWizardPage(parent), m_pDoc(doc), m_pColumns(columns) {
    setTitle(QStringLiteral("预览"));
    m_pPreview = new QPlainTextEdit(this);
    m_pPreview->setObjectName("1003");
    m_pPreview->setReadOnly(true);
    m_pPreview->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pPreview);
}

// Runs each time the page is reached with Next, so marks changed after going back are taken into
// the text. m_strText keeps the built text for page 3, while the preview shows only a converted
// copy.
void CSaveAsTextPage2::initializePage() {
    m_strText = gridtext::BuildText(*m_pDoc, m_pColumns->CheckedColumns());
    m_pPreview->setPlainText(ForDisplay(gridtext::ToCrLf(m_strText)));
}

CSaveAsTextPage3::CSaveAsTextPage3(CTqDoc *doc, CSaveAsTextPage1 *columns, CSaveAsTextPage2 *text,
                                   QWidget *parent)
    : QWizardPage(parent), m_pDoc(doc), m_pColumns(columns), m_pText(text) {
    setTitle(QStringLiteral("保存"));
    m_pHint = new QPlainTextEdit(this);
    m_pHint->setObjectName("1004");
    m_pHint->setReadOnly(true);
    m_pPath = new CFilterEdit(this);
    m_pPath->setObjectName("1005");
    m_pPath->SetPattern(QStringLiteral("STRING NOT ?*\"<>|"), kMaxPath);
    m_pPath->setMaxLength(kMaxPath);
    auto *label = new QLabel(QStringLiteral("保存成："), this);
    label->setBuddy(m_pPath);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pHint);
    layout->addWidget(label);
    layout->addWidget(m_pPath);
}

// Filled once, so a path the user has typed is still there after going back to the preview and
// forward again.
void CSaveAsTextPage3::initializePage() {
    if (m_bFilled)
        return;
    m_bFilled = true;
    m_pPath->setText(gridtext::ProposedPath(m_pDoc->GetTextFileName()));
    m_pHint->setPlainText(ForDisplay(Hint()));
}

bool CSaveAsTextPage3::validatePage() {
    // Becomes true only as the last step below, so each early return leaves it false and the
    // wizard stays open for another path.
    bool done = false;
    platform::GuardDbErrors([this, &done] {
        const QString path = m_pPath->text();
        QString message;
        {
            // The inner block ends the wait box's life before the success message. The failing
            // branches show their message while the box still exists, so they hide it first.
            CWaitBox wait;
            const CPathChecker checker(path);
            // Status 1 is the only one that lets the path through; with another status, the text
            // put in message is shown as the error.
            if (checker.GetStatusText(message) != 1) {
                wait.Hide();
                platform::ShowMessage(message, platform::MB_ICONERROR);
                return;
            }
            // Writes the text page 2 built, without building it again, so the file has the content
            // that was previewed.
            if (gridtext::WriteFile(path, m_pText->m_strText, &message) != gridtext::WriteResult::Written) {
                wait.Hide();
                platform::ShowMessage(message, platform::MB_ICONERROR);
                return;
            }
        }
        platform::ReportAction(QStringLiteral("已保存为文本文件：") + QDir::toNativeSeparators(path));
        platform::ShowMessage(QStringLiteral("保存完毕！"), platform::MB_ICONINFORMATION);
        // The choice is stored only once the file is written, under the same flag and form number
        // that page 1 loads it from.
        if (m_pDoc->m_pDatabase)
            gridtext::SaveChoice(m_pDoc->m_pDatabase, m_pDoc->m_nFlag, m_pDoc->m_formItem.nForm,
                                 m_pColumns->CheckedColumns());
        done = true;
    });
    return done;
}

CSaveAsTextSheet::CSaveAsTextSheet(CTqDoc *doc, QWidget *parent) : QWizard(parent) {
    setObjectName(QStringLiteral("SaveAsTextSheet"));
    const QString caption = resources::LoadString(kCaptionString);
    // The caption comes from the string resources; the built-in text stands in when that string is
    // empty.
    setWindowTitle(caption.isEmpty() ? QStringLiteral("保存为文本文档") : caption);
    setWizardStyle(QWizard::ClassicStyle);
    // Back stays visible on the first page, disabled, instead of being left out of the button row.
    setOption(QWizard::NoBackButtonOnStartPage, false);
    setOption(QWizard::HaveHelpButton, false);
    setButtonText(QWizard::BackButton, QStringLiteral("< 上一步(&B)"));
    setButtonText(QWizard::NextButton, QStringLiteral("下一步(&N) >"));
    setButtonText(QWizard::FinishButton, QStringLiteral("完成"));
    setButtonText(QWizard::CancelButton, QStringLiteral("取消"));
    // The order matters: page 2 takes page 1, and page 3 takes both. All are children of the
    // sheet, so the plain pointers between them last as long as the wizard. addPage below numbers
    // them in the order they are shown.
    m_pPage1 = new CSaveAsTextPage1(doc, this);
    m_pPage2 = new CSaveAsTextPage2(doc, m_pPage1, this);
    m_pPage3 = new CSaveAsTextPage3(doc, m_pPage1, m_pPage2, this);
    addPage(m_pPage1);
    addPage(m_pPage2);
    addPage(m_pPage3);
}

void RunSaveAsText(CTqDoc *doc, QWidget *parent) {
    if (!doc)
        return;
    // The pages keep the document pointer, so the document has to outlive this modal run.
    CSaveAsTextSheet sheet(doc, parent);
    platform::RunModalDialog(sheet);
}
