// The grid window of a grid document.
#include "forms/widgets/FormView.h"

#include "forms/TqDoc.h"
#include "forms/widgets/FormDocument.h"

#include <QHash>

namespace {
QHash<int, FormViewFactory> &ViewFactories() {
    static QHash<int, FormViewFactory> factories;
    return factories;
}
} // namespace

CFormView::CFormView() {
    setObjectName(QStringLiteral("FormView"));
}

CTqDoc *CFormView::Model() const {
    return FormModelOf(GetDocument());
}

void CFormView::OnInitialUpdate() {
    // The layout comes from the document, so the settings are taken once it is attached.
    InitFromAppSettings();
    if (CTqDoc *doc = Model())
        m_bEditable = !doc->m_bReadOnly && !doc->IsReadOnly();
    CTqFormView::OnInitialUpdate();
}

void CFormView::OnUpdate(platform::View *, long, QObject *) {
    if (CTqDoc *doc = Model())
        m_nRows = std::max(1, doc->RowCount());
    if (m_nCurRow >= m_nRows)
        SetCurrentCell(m_nRows - 1, m_nCurCol, 0, QStringLiteral("TEXT"));
    UpdateScrollSizes(true);
}

void CFormView::DefineLayout() {
    CTqDoc *doc = Model();
    m_nMarginLeft = 10;
    m_nMarginTop = 10;
    m_nMarginRight = 10;
    m_nMarginBottom = 20;
    m_bFullHeightColumnLines = true;
    if (!doc) {
        CTqFormView::DefineLayout();
        return;
    }
    m_nFlag = doc->m_nFlag;
    m_page.m_strFieldMode = QString::number(doc->m_formItem.nForm);
    SetLayout(doc->RowCount(), 1, 0, int(doc->m_headTexts.size()), int(doc->m_footTexts.size()));
    QList<int> widths;
    for (int c = 0; c < doc->m_nDisplayCols; ++c) {
        const int w = doc->m_displayWidths.value(c);
        widths << (w > 0 ? w : 14);
    }
    if (widths.isEmpty())
        widths << 14;
    SetColumnWidths(widths);
    const auto cellsOf = [doc](const QList<int> &indexes) {
        QList<CLineCell> cells;
        for (int note : indexes) {
            const int code = doc->m_definition.m_headNotes.value(note).nColPecent;
            cells.append({(code % 100) * 10, code / 100});
        }
        return cells;
    };
    for (int line = 0; line < doc->m_headNoteIndexes.size(); ++line)
        SetLineCells(QStringLiteral("HEAD"), line, cellsOf(doc->m_headNoteIndexes[line]));
    for (int line = 0; line < doc->m_footNoteIndexes.size(); ++line)
        SetLineCells(QStringLiteral("FOOT"), line, cellsOf(doc->m_footNoteIndexes[line]));
}

void CFormView::GetCellInfo(int row, int col, const QString &region, QString &cellText, QString &pattern,
                            int &size1, int &size2, bool entering) {
    if (CTqDoc *doc = Model()) {
        doc->GetCellInfo(row, col, region, cellText, pattern, size1, size2, entering);
        return;
    }
    CTqFormView::GetCellInfo(row, col, region, cellText, pattern, size1, size2, entering);
}

void CFormView::SetCellText(int row, int col, const QString &region, const QString &text) {
    if (CTqDoc *doc = Model()) {
        doc->SetCellText(row, col, region, text);
        if (platform::Document *d = GetDocument())
            d->SetModifiedFlag(true);
    }
}

void CFormView::AddRows(int n) {
    if (CTqDoc *doc = Model())
        doc->AddRows(n);
}

void CFormView::InsertDeleteRows(int row, int lastOldRow, int count) {
    // The document moves the count blank rows that follow lastOldRow to row.
    if (CTqDoc *doc = Model())
        doc->InsertDeleteRows(row, lastOldRow, count);
}

void CFormView::DrawBody(CGridDC &dc) {
    CTqDoc *doc = Model();
    if (!doc)
        return;
    DrawAlignedText(0, dc, doc->GetTitle(), QStringLiteral("MID"), QStringLiteral("TOPIC"));
    for (int c = 0; c < m_nCols; ++c) {
        const int data = doc->m_dataIndexes.value(c, -1);
        const QString caption =
            data >= 0 ? doc->m_definition.m_columns.value(data).sFormula.section(QLatin1Char('/'), 0, 0)
                      : QString();
        DrawCellText(dc, 0, c, QStringLiteral("FORMHEAD"), caption, QStringLiteral("MID"));
    }
}

void CFormView::DrawCell(CGridDC &dc, int row, int col, const QString &region) {
    CTqDoc *doc = Model();
    if (!doc)
        return;
    QString text, pattern;
    int size1 = 0, size2 = 0;
    doc->GetCellInfo(row, col, region, text, pattern, size1, size2, false);
    const QString align = region == QLatin1String("TEXT")
                              ? doc->m_alignments.value(doc->m_dataIndexes.value(col, -1))
                              : QStringLiteral("LEFT");
    DrawCellText(dc, row, col, region, text, align);
}

void RegisterFormView(int nFlag, FormViewFactory factory) {
    ViewFactories().insert(nFlag, std::move(factory));
}

platform::View *CreateFormView(int nFlag) {
    const FormViewFactory factory = ViewFactories().value(nFlag);
    return factory ? factory() : new CFormView();
}
