// The second view level: a grid view laid out and decorated from its form definition.
#include "forms/widgets/SecondView.h"

CSecondView::CSecondView(QWidget *parent) : CTqFormView(parent) {
    setObjectName(QStringLiteral("SecondView"));
}

CSecondView::~CSecondView() = default;

void CSecondView::OnDraw(CGridDC &dc) {
    CTqFormView::OnDraw(dc);
}

bool CSecondView::OnPreparePrinting(platform::PrintInfo &info) {
    return CTqFormView::OnPreparePrinting(info);
}

void CSecondView::DefineLayout() {
    CTqFormView::DefineLayout();
}

int CSecondView::GetRowsPerPage(bool printing) const {
    return CTqFormView::GetRowsPerPage(printing);
}

int CSecondView::GetColumnX(int col, bool printing, const QString &region, int line,
                            bool byCellPosition) const {
    return CTqFormView::GetColumnX(col, printing, region, line, byCellPosition);
}

int CSecondView::GetColumnLineX(int col, bool printing, const QString &region, int line) const {
    return CTqFormView::GetColumnLineX(col, printing, region, line);
}

int CSecondView::GetRowY(int row, const CGridDC &dc, const QString &region) const {
    return CTqFormView::GetRowY(row, dc, region);
}

void CSecondView::DrawTextRows(CGridDC &dc) {
    CTqFormView::DrawTextRows(dc);
}

void CSecondView::DrawAlignedText(int line, CGridDC &dc, const QString &s, const QString &align,
                                  const QString &region) {
    CTqFormView::DrawAlignedText(line, dc, s, align, region);
}

void CSecondView::DrawHeadFootText(int, int, CGridDC &, const QString &, const QString &, const QString &,
                                   int) {}

void CSecondView::InitFromAppSettings() {
    CTqFormView::InitFromAppSettings();
}

void CSecondView::InvalidateLayout() {
    CTqFormView::InvalidateLayout();
}

void CSecondView::DrawTitleAndNotes(CGridDC &) {}

void CSecondView::DrawDecorations(CGridDC &dc) {
    DrawTitleAndNotes(dc);
}

int CSecondView::GetCellColor(int, int, const QString &region) {
    return GetRegionColor(region);
}

void CSecondView::DrawHeaderBlocks(CGridDC &, const CFormDefinition &, const QString &, const QString &) {}

void CSecondView::DrawBlockText(CGridDC &, const QRect &, const QString &, const QString &, const QString &) {
}

void CSecondView::PrepareGeometryCache(const CGridDC &) {}

void CSecondView::LayoutFromDefinition() {}

void CSecondView::OnPreprintedPrint() {}
void CSecondView::OnDeleteCells() {}
void CSecondView::OnSelectAll() {}
void CSecondView::OnPasteMany() {}
void CSecondView::OnFillColumn() {}
void CSecondView::OnBlankRow(bool) {}
void CSecondView::OnFind() {}
void CSecondView::OnFindNext() {}
void CSecondView::OnReplace() {}
bool CSecondView::FindNext(bool) {
    return false;
}
int CSecondView::ReplaceAll() {
    return 0;
}

bool CSecondView::OnKeyDown(QKeyEvent *event) {
    return CTqFormView::OnKeyDown(event);
}

void CSecondView::OnInitialUpdate() {
    CTqFormView::OnInitialUpdate();
    AfterInitialUpdate1();
    AfterInitialUpdate2();
}

QString CSecondView::GetSeedText() const {
    return QString();
}

platform::Database *CSecondView::GetHistoryDatabase() const {
    return m_pDatabase;
}

void CSecondView::TakeFindRequest(const CFindRequest &) {}

void CSecondView::StoreSearchRect() {}
bool CSecondView::HasTextRange() const {
    return false;
}
QString CSecondView::CellText(int, int, const QString &) {
    return QString();
}
bool CSecondView::PutCellValue(int, int, const QString &, const QString &) {
    return false;
}
int CSecondView::CachedCharWidth(const QString &region, bool printing) const {
    return GetCharWidth(region, printing);
}
