// How the form logic tells the user something or asks a question: one place that hands the
// text to the program's message service, so that the logic itself holds no window and tests
// script the answers.
#pragma once

#include <QString>

namespace forms {

// Button sets and icons as the message service numbers them (MB_OK 0, MB_YESNO 4,
// MB_YESNOCANCEL 3; icons error 0x10, question 0x20, warning 0x30, information 0x40) and its
// answers (IDYES 6, IDNO 7, IDCANCEL 2, IDOK 1).
// Plain constants rather than enumerators, so that a button set and an icon combine with `|`.
inline constexpr unsigned kOk = 0x0, kYesNoCancel = 0x3, kYesNo = 0x4;
inline constexpr unsigned kIconError = 0x10, kIconQuestion = 0x20, kIconWarning = 0x30,
                          kIconInformation = 0x40;
inline constexpr int kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7;

int Message(const QString &text, unsigned style = kOk);

} // namespace forms
