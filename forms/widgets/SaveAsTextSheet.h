// Save as text: the three-page wizard of a grid document's command "保存为文本文档 ...".
//
// Page 1 (选择输出栏) lists the displayed columns with their properties and check marks, the
// form's last choice checked; page 2 (预览) shows the text; page 3 (保存) takes the file's full
// path and writes the text in the grid text format (tabs, CRLF, GBK). Finishing stores the
// column choice for the form; cancel writes nothing.
#pragma once

#include "ui/widgets/TqListCtrl.h"

#include <QWizard>
#include <QWizardPage>

class CFilterEdit;
class CTqDoc;
class QPlainTextEdit;

// The column list of page 1: check marks, one row selected at a time, no row commands.
class CSaveAsTextColumnList : public CTqListCtrl {
    Q_OBJECT
public:
    explicit CSaveAsTextColumnList(QWidget *parent = nullptr);
    void CustomizePopup(QMenu *popup) override;
};

class CSaveAsTextPage1 : public QWizardPage {
    Q_OBJECT
public:
    enum { IDD = 847 };
    explicit CSaveAsTextPage1(CTqDoc *doc, QWidget *parent = nullptr);

    void initializePage() override;
    bool isComplete() const override;
    // The checked columns (positions among the displayed columns), in order.
    QList<int> CheckedColumns() const;

    CTqDoc *m_pDoc;
    CSaveAsTextColumnList *m_pList; // 1002

private:
    bool m_bFilled = false;
    bool m_bTouched = false; // a check mark changed since the page was shown
};

class CSaveAsTextPage2 : public QWizardPage {
    Q_OBJECT
public:
    enum { IDD = 848 };
    CSaveAsTextPage2(CTqDoc *doc, CSaveAsTextPage1 *columns, QWidget *parent = nullptr);

    void initializePage() override;

    CTqDoc *m_pDoc;
    CSaveAsTextPage1 *m_pColumns;
    QPlainTextEdit *m_pPreview; // 1003
    QString m_strText;          // lines ended by a line feed
};

class CSaveAsTextPage3 : public QWizardPage {
    Q_OBJECT
public:
    enum { IDD = 849 };
    CSaveAsTextPage3(CTqDoc *doc, CSaveAsTextPage1 *columns, CSaveAsTextPage2 *text,
                     QWidget *parent = nullptr);

    void initializePage() override;
    // Finish: checks the path, writes the file, says so and stores the column choice; false
    // keeps the wizard open.
    bool validatePage() override;

    CTqDoc *m_pDoc;
    CSaveAsTextPage1 *m_pColumns;
    CSaveAsTextPage2 *m_pText;
    CFilterEdit *m_pPath;    // 1005
    QPlainTextEdit *m_pHint; // 1004

private:
    bool m_bFilled = false;
};

class CSaveAsTextSheet : public QWizard {
    Q_OBJECT
public:
    explicit CSaveAsTextSheet(CTqDoc *doc, QWidget *parent = nullptr);

    CSaveAsTextPage1 *m_pPage1;
    CSaveAsTextPage2 *m_pPage2;
    CSaveAsTextPage3 *m_pPage3;
};

// The document's command 43409: runs the wizard modally.
void RunSaveAsText(CTqDoc *doc, QWidget *parent = nullptr);
