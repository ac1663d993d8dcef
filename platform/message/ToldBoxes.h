// Every command leaves its line, wherever it finds its refusal (before any write, in a dialog's
// OK, in the logic it calls): the box that tells it also leaves its line. A command (the outermost
// ScopedOutcomeDelivery, which every command runs inside) that told something in a box without a
// question (MB_OK, MB_OKSTOP) and reported no line of its own (ReportAction) leaves the last such
// box's text, on one line (RefusalLine), as its line when it ends. A box told outside any command
// of its own (a modal dialog's own button) counts for the command under way once the dialog has
// closed. A box with a question leaves nothing: the user answered it and knows what he chose; the
// command says what it then did or did not do.
#pragma once

#include <QString>

namespace platform {

// Called for every box, scripted or shown (the message service's one gate for boxes).
void NoteToldBox(const QString &text, unsigned style);
// A line shown in the information box by other means than ReportAction (a document writes its
// save's lines there itself) is the command's line as well.
void NoteLineShown();

} // namespace platform
