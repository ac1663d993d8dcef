// A printer for tests: a fixed paper list, resolution and unprintable border; every page is
// recorded as a picture, together with the texts and straight lines drawn on it, so tests can
// check what a layout printed without a printer or a file.
#pragma once

#include "platform/print/Printer.h"

#include <QColor>
#include <QLineF>
#include <QList>
#include <QPicture>
#include <QPointF>
#include <QStringList>

namespace platform {

class FakePrinter : public Printer {
public:
    struct PlacedText {
        QString text;
        QPointF at; // where its base line starts, in printer dots
    };
    struct DrawnLine {
        QLineF line; // in printer dots
        QColor colour;
        qreal width = 0;
    };
    struct Page {
        QPicture picture;
        // The texts drawn on the page, in drawing order.
        QStringList Texts() const;
        QList<PlacedText> PlacedTexts() const;
        // The straight lines drawn on the page (not rectangles or paths), in drawing order.
        QList<DrawnLine> Lines() const;
    };
    struct Document {
        QString name;
        QString outputFile;
        PrinterMode mode;
        QList<Page> pages;
        bool ended = false;
        bool aborted = false;
    };

    explicit FakePrinter(QString name = QStringLiteral("Fake"), int dpi = 600);

    QString Name() const override { return m_name; }
    QString Port() const override { return m_port; }
    QList<PaperSize> Papers() const override { return m_papers; }
    PrinterMode DefaultMode() const override { return m_defaultMode; }
    QPair<int, int> UnprintableBorder(const PrinterMode &) const override { return m_border; }
    std::unique_ptr<PrintOutput> StartDoc(const PrinterMode &mode, const QString &docName,
                                          const QString &outputFile) override;

    // Set-up.
    void SetPapers(QList<PaperSize> papers) { m_papers = std::move(papers); }
    void SetBorder(int x, int y) { m_border = {x, y}; }
    void SetPort(const QString &port) { m_port = port; }
    void SetDefaultMode(const PrinterMode &mode) { m_defaultMode = mode; }
    // Failures to simulate: the document cannot start; starting page n (from 1) fails.
    bool failStartDoc = false;
    int failStartPage = 0;

    const QList<Document> &Documents() const { return m_documents; }

private:
    friend class FakePrintOutput;
    QString m_name;
    QString m_port = QStringLiteral("LPT1:");
    QList<PaperSize> m_papers;
    PrinterMode m_defaultMode;
    QPair<int, int> m_border{50, 50};
    QList<Document> m_documents;
};

} // namespace platform
