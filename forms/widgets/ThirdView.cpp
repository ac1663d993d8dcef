// The third view level: notes, page numbers, the odd/even page filter, context menu and keys.
#include "forms/widgets/ThirdView.h"

#include "platform/print/PrintLoop.h"

CThirdView::CThirdView(QWidget *parent) : CSecondView(parent) {
    setObjectName(QStringLiteral("ThirdView"));
}

CThirdView::~CThirdView() = default;

void CThirdView::OnPrepareDC(platform::PrintContext &dc, platform::PrintInfo *info) {
    CSecondView::OnPrepareDC(dc, info);
}

int CThirdView::GetPrintFirstRow(const platform::PrintInfo &info) const {
    return CSecondView::GetPrintFirstRow(info);
}

void CThirdView::DefineLayout() {
    CSecondView::DefineLayout();
}

void CThirdView::DrawBody(CGridDC &) {}

void CThirdView::InitFromAppSettings() {
    m_bDeleting = false;
    CSecondView::InitFromAppSettings();
}

void CThirdView::DrawDecorations(CGridDC &) {}

bool CThirdView::OnKeyDown(QKeyEvent *event) {
    return CSecondView::OnKeyDown(event);
}

void CThirdView::DrawTitleText(int line, CGridDC &dc, const QString &s, const QString &align,
                               const QString &region) {
    DrawAlignedText(line, dc, s, align, region);
}

void CThirdView::DrawCellText(int line, int position, CGridDC &dc, const QString &s, const QString &align,
                              const QString &region, int yOffset) {
    DrawHeadFootText(line, position, dc, s, align, region, yOffset);
}

void CThirdView::FillNoteValue(CGridDC &, CFormHeadNote &) {}
void CThirdView::FillPageNumber(CGridDC &, CFormHeadNote &) {}
void CThirdView::DrawNotes(CGridDC &) {}

void CThirdView::SetColumnWidthArray(const QList<int> &) {}
void CThirdView::SetLineCellsFromArray(const QString &, int, const QList<CLineCell> &) {}

void CThirdView::OnPrintCommand() {}
void CThirdView::OnPrintOdd() {}
void CThirdView::OnPrintEven() {}
bool CThirdView::IsContextItemEnabled(int) {
    return true;
}

void CThirdView::OnInitialUpdate() {
    CSecondView::OnInitialUpdate();
}

void CThirdView::OnSize(int width, int height) {
    CSecondView::OnSize(width, height);
}

void CThirdView::contextMenuEvent(QContextMenuEvent *event) {
    CSecondView::contextMenuEvent(event);
}

CNoteContext CThirdView::NoteContext(const CGridDC &) const {
    return CNoteContext();
}

void CThirdView::BuildContextMenu() {}
