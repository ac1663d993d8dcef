// The words of the notes a books document does not fill; see the header.
#include "books/NoteWords.h"

#include "app/LoginSession.h"
#include "forms/FormDefinition.h"

void FillUnfilledNote(CFormHeadNote &note, CLoginSession *login) {
    if (note.sNote == QStringLiteral("主管名"))
        note.sWords = login && login->IsOpen() ? login->GetSupervisor() : QString();
    else if (note.sWords == QStringLiteral("系统生成"))
        note.sWords.clear();
}
