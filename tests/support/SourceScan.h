// Reading the program's own sources, for the tests that hold a rule over all of them (no chained
// QString::arg calls, no hand-made code filters, ...).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The source with its comments blanked out, and with them the insides of text and character
// literals when blankLiterals; line breaks are kept, so positions still give line numbers.
QString BlankComments(const QString &source, bool blankLiterals);

// Calls visit(path relative to the source tree, text) for every .cpp and .h of the program's
// folders (not the tests, which build texts from their own fixed data); returns how many.
int ForEachProgramSource(const std::function<void(const QString &relative, const QString &text)> &visit);

// The places ("path:line") where lines finds something, over every program source but those
// named in skipped; a test fails when fewer than 50 files were read (the tree was not found).
QStringList FindInProgramSources(const std::function<QList<int>(const QString &text)> &lines,
                                 const QStringList &skipped = {});
