// Path tools for report files and year folders, display texts with control sequences, tabbed
// text cells, and text-to-number.
//
// Paths may be written with "\" or "/"; every path operation works on "/" and answers with it.
#pragma once

#include <QByteArray>
#include <QString>

class CGeneralTools {
public:
    virtual ~CGeneralTools() = default;

    QString GetFileExtUpper(const QString &path) const;
    QString GetFileTitle(const QString &path) const;
    QString GetFolderOfPath(const QString &path) const;
    // The report file (".QZV") a path belongs to: the path itself or one of its folders.
    QString FindOwningReportFile(const QString &path) const;
    bool ReportHasDataFile(const QString &reportPath) const;
    // On success folder holds the full path of the first file matching pattern.
    bool FindFileRecursive(const QString &pattern, QString &folder) const;
    // Cuts the visible part (at most *maxChars GBK bytes) out of a text with ESC sequences;
    // text becomes the visible part, *maxChars its byte count; returns the bytes consumed.
    int TakeDisplayText(QString &text, int *maxChars) const;
    QString GetTabbedTextCell(const QString &text, int row, int column) const;
    // 2 report file, 3 data file, -2 other extension, 1 a folder path split into root, year, rest.
    int SplitYearPath(const QString &path, QString &root, int *year, QString &rest) const;
    void ResolveYearPath(QString &path, const QString &basePath) const;
};

// The value of a number text ("12.7" gives 12); 0 for anything that is not a number.
int TextToInt(const QString &text);
// GBK bytes without a lead byte left alone at the end.
QByteArray TrimCutDbcsChar(const QByteArray &gbk);
