#include "forms/widgets/FormView.h"

#include "forms/TqDoc.h"
#include "forms/widgets/FormDocument.h"

#include <QHash>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
QHash<int, FormViewFactory> &ViewFactories() {
    static QHash<int, FormViewFactory> factories;
    return factories;
}
} // namespace

CFormView::CFormView() : m_pTable(new QTableWidget(this)) {
    setObjectName(QStringLiteral("FormView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pTable);
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_pTable);
}

void CFormView::OnInitialUpdate() {
    Reload();
}

void CFormView::OnUpdate(platform::View *, long, QObject *) {
    Reload();
}

void CFormView::Reload() {
    CTqDoc *doc = FormModelOf(GetDocument());
    m_pTable->clear();
    if (!doc) {
        m_pTable->setRowCount(0);
        m_pTable->setColumnCount(0);
        return;
    }
    const int columns = doc->m_nDisplayCols;
    m_pTable->setColumnCount(columns);
    QStringList captions;
    for (int c = 0; c < columns; ++c) {
        const int data = doc->m_dataIndexes.value(c);
        captions << doc->m_definition.m_columns.value(data).sFormula.section(QLatin1Char('/'), 0, 0);
    }
    m_pTable->setHorizontalHeaderLabels(captions);
    m_pTable->setRowCount(doc->RowCount());
    const QFontMetrics metrics(m_pTable->font());
    for (int c = 0; c < columns; ++c)
        m_pTable->setColumnWidth(c, std::max(40, doc->m_displayWidths.value(c) * metrics.averageCharWidth()));
    for (int r = 0; r < doc->RowCount(); ++r)
        for (int c = 0; c < columns; ++c) {
            QString text, type;
            int size1 = 0, size2 = 0;
            doc->GetCellInfo(r, c, QStringLiteral("TEXT"), text, type, size1, size2);
            auto *item = new QTableWidgetItem(text);
            const QString align = doc->m_alignments.value(doc->m_dataIndexes.value(c));
            item->setTextAlignment(align == QLatin1String("RIGHT") ? Qt::AlignRight | Qt::AlignVCenter
                                   : align == QLatin1String("MID") ? Qt::AlignCenter
                                                                   : Qt::AlignLeft | Qt::AlignVCenter);
            m_pTable->setItem(r, c, item);
        }
}

void RegisterFormView(int nFlag, FormViewFactory factory) {
    ViewFactories().insert(nFlag, std::move(factory));
}

platform::View *CreateFormView(int nFlag) {
    const FormViewFactory factory = ViewFactories().value(nFlag);
    return factory ? factory() : new CFormView();
}
