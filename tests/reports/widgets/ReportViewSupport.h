// Helpers of the report view's widget tests: a view over a report of its own, and the scripting
// of a modal dialog the view opens.
#pragma once

#include "platform/shell/ModalDialog.h"
#include "reports/TqbbDoc.h"
#include "reports/widgets/ReportWindows.h"
#include "reports/widgets/TqbbView.h"

#include <QApplication>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace reporttest {

// A report of rows × cols, every column 300 wide and every row 70 high.
inline void MakeGrid(CTqbbData &d, int rows, int cols) {
    d.nRowNum = rows;
    d.nColNum = cols;
    d.ResetFormats();
    d.arColWidth = QList<qint32>(cols, 300);
    d.arRowHeight = QList<qint32>(rows, 70);
}

// A view on its own (no window around it) over a report of its own.
struct ViewOnReport {
    explicit ViewOnReport(int rows = 30, int cols = 8, QSize size = QSize(640, 400)) {
        MakeGrid(doc.m_data, rows, cols);
        view.SetReport(&doc);
        view.resize(size);
        view.OnInitialUpdate();
    }
    QPoint CellCentre(int col, int row) { return view.LogicalToClient(view.GetCellRect(col, row).center()); }
    void Click(int col, int row, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mouseClick(&view, Qt::LeftButton, mods, CellCentre(col, row));
    }
    CTqbbData &d() { return doc.m_data; }
    CTqbbDoc doc{nullptr, nullptr};
    CTqbbView view;
};

// A step of a platform::ScriptedDialogs script that runs step on the dialog shown, which must
// be of type T.
template <typename T> platform::ScriptedDialogs::Step OnModal(std::function<void(T &)> step) {
    return [step](QDialog &shown) {
        auto *dlg = qobject_cast<T *>(&shown);
        ASSERT_NE(dlg, nullptr) << shown.metaObject()->className();
        step(*dlg);
    };
}

// Closes the report windows a test left open and lets Qt delete every window it closed (the
// frame, then its document). The report window service lasts the whole run: a report still
// listed there would count as open in the next test, over a year file that is gone.
inline void CloseReportWindows() {
    for (const CTqbbDoc *doc : TheReportWindows().OpenReports())
        TheReportWindows().DestroyFrame(const_cast<CTqbbDoc *>(doc));
    for (int round = 0; round < 2; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace reporttest
