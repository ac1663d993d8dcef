// Input patterns: what an editable field accepts.
//
// "MDBSTRING", "STRING <class> [<forbidden>]", "NUMBER [lower [upper]]", "TIMESTRING" and
// "CLASSNOSTRING [separator]", each with two integer limits whose meaning depends on the kind
// (maximum length; integer digits and decimals; date parts; separators and length).
#pragma once

#include <QString>

// TRUE when oldText with typed inserted at byte offset caretPos fits the pattern. Callers
// holding the whole proposed text pass it as typed with an empty oldText and caretPos 0.
bool CheckInputPattern(const QString &typed, const QString &oldText, int caretPos, const QString &pattern,
                       int limit1, int limit2);

// The same for a text still being typed key by key: a "CLASSNOSTRING" code may also end with its
// separator, the next level being about to come ("1002-" on the way to "1002-1"). What is kept
// in the end is checked with CheckInputPattern.
bool CheckInputPatternWhileTyping(const QString &typed, const QString &oldText, int caretPos,
                                  const QString &pattern, int limit1, int limit2);

// The most GBK bytes a field of the pattern holds: limit1 for "STRING" and "MDBSTRING", limit2
// for "CLASSNOSTRING", 0 (no byte limit of its own) for the others or a limit not given.
int InputPatternByteLimit(const QString &pattern, int limit1, int limit2);
