// The document properties sheet; see the header.
#include "forms/widgets/TqPublicSheet.h"

#include "forms/FormMessages.h"
#include "forms/TqDoc.h"
#include "forms/widgets/BuddySpin.h"
#include "forms/widgets/TqPublicPage1.h"
#include "forms/widgets/TqPublicPage2.h"
#include "forms/widgets/TqPublicPage3.h"
#include "forms/widgets/TqPublicPage4.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/FilterEdit.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// The page keeps the address of the sheet's working copy. The sheet must therefore have its model
// before it creates pages, and the address stays good because the model is a member of the sheet.
CTqPublicPage::CTqPublicPage(CTqPublicSheet *sheet, int templateId)
    : m_pSheet(sheet), m_pDoc(sheet->Document()), m_pDef(&sheet->Working()), m_nTemplateId(templateId) {
    setObjectName(QString::number(templateId));
}

// Pages are created in the body, after m_model, since each one asks the sheet for its document and
// working copy.
CTqPublicSheet::CTqPublicSheet(CTqDoc *doc, const QString &caption, QWidget *parent, int firstPage)
    : CTqDlg(0, parent), m_model(doc), m_pTabs(new QTabWidget(this)) {
    setWindowTitle(caption);
    m_bEnterMovesFocus = true;
    m_pages = {new CTqPublicPage1(this), new CTqPublicPage2(this), new CTqPublicPage3(this),
               new CTqPublicPage4(this)};
    const QStringList titles = {QStringLiteral("综合设置"), QStringLiteral("栏 属 性  "),
                                QStringLiteral("栏头属性"), QStringLiteral("表头表尾属性")};
    for (int i = 0; i < m_pages.size(); ++i)
        m_pTabs->addTab(m_pages[i], titles[i]);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    QPushButton *cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    ok->setObjectName(QStringLiteral("1"));
    cancel->setObjectName(QStringLiteral("2"));
    // Without auto-default a focused button does not take Enter as a click, which would get in the
    // way of Enter moving the focus.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    SetOkButton(ok);
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pTabs);
    layout->addWidget(buttons);
    resize(720, 460);

    // Connected after the tabs were added: the first addTab already changes the current index, and
    // that change must not start a page.
    connect(m_pTabs, &QTabWidget::currentChanged, this,
            [this](int index) { platform::GuardDbErrors([this, index] { OnPageChanged(index); }); });
    SetActivePage(std::clamp(firstPage, 0, int(m_pages.size()) - 1));
    // No signal comes when the wanted page is already current, as with page 0, so the start is
    // made by hand. For another first page this is a second call; it finds the page initialized
    // and only repeats OnSetActive.
    OnPageChanged(m_pTabs->currentIndex());
}

CTqPublicSheet::~CTqPublicSheet() = default;

// Null for an index outside the list, such as the -1 that m_nActive starts with.
CTqPublicPage *CTqPublicSheet::Page(int index) const {
    return m_pages.value(index);
}

void CTqPublicSheet::SetActivePage(int index) {
    m_pTabs->setCurrentIndex(index);
}

// Order matters: the page left saves, then the new page is initialized if needed, then activated,
// so OnSetActive sees the data just saved.
void CTqPublicSheet::OnPageChanged(int index) {
    // The page left gives its data to the working copy first, as the pages share it.
    if (CTqPublicPage *old = Page(m_nActive); old && old->m_bInitDone && m_nActive != index)
        old->DoDataExchange(true);
    m_nActive = index;
    CTqPublicPage *page = Page(index);
    if (!page)
        return;
    if (!page->m_bInitDone) {
        // Set before the call, so that a page change caused by OnInitDialog would not initialize
        // the page twice.
        page->m_bInitDone = true;
        page->OnInitDialog();
    }
    page->OnSetActive();
}

// Only the general page is saved here, because the three list pages change the working copy
// directly.
void CTqPublicSheet::OnOK() {
    auto *general = static_cast<CTqPublicPage1 *>(Page(0));
    // The sheet can open on another page. Without this, empty controls of a general page that was
    // not yet shown would be written over the definition.
    if (!general->m_bInitDone) {
        general->m_bInitDone = true;
        general->OnInitDialog();
    }
    // A title the definition holds that the field would not take typed is named on its page.
    if (!general->m_pTitle->UnfitRefusal().isEmpty()) {
        SetActivePage(0);
        RefuseUnfitFields(general);
        return;
    }
    if (!general->DoDataExchange(true))
        return;
    CFormDefinition &def = Working();
    // Trailing blanks are cut before the test, so a title made of blanks alone counts as empty.
    while (def.sFna.endsWith(QLatin1Char(' ')))
        def.sFna.chop(1);
    if (def.sFna.isEmpty()) {
        forms::Message(QStringLiteral("标题名称不能为空，返回修改。"), forms::kIconWarning);
        SetActivePage(0);
        general->m_pTitle->setFocus();
        return;
    }
    int lines = 0;
    // DoDataExchange passes over a line count out of range without a word; here it stops the OK.
    if (!general->m_pTopNum->InRange(lines)) {
        forms::Message(QStringLiteral("栏头行数不合适，返回修改。"), forms::kIconWarning);
        SetActivePage(0);
        general->m_pTopNum->Edit()->setFocus();
        return;
    }
    def.nTopNum = lines;
    // The sheet closes only on kClosed. In the other cases it stays open with the working copy
    // kept, for a form number at fault with the focus in that field.
    switch (m_model.Commit()) {
    case CTqPublicSheetModel::kClosed:
        EndOK();
        return;
    case CTqPublicSheetModel::kStayOnFormNumber:
        SetActivePage(0);
        general->m_pNumber->setFocus();
        return;
    case CTqPublicSheetModel::kStay:
        return;
    }
}

// The result starts as cancel, so a database error that breaks off the block is reported to the
// caller as a cancelled sheet. A null document gives the same.
int RunPropertiesSheet(CTqDoc *doc, QWidget *parent) {
    if (!doc)
        return platform::IDCANCEL;
    int result = platform::IDCANCEL;
    platform::GuardDbErrors([&] {
        CTqPublicSheet sheet(doc, QStringLiteral("文档属性"), parent, 0);
        result = platform::RunModalDialog(sheet);
    });
    return result;
}
