// The words of the head and foot notes a books document does not fill from its own data.
#pragma once

class CFormHeadNote;
class CLoginSession;

// "主管名" takes the supervisor's name (none without an open login); a note still saying
// "系统生成" shows nothing; any other note keeps its words.
void FillUnfilledNote(CFormHeadNote &note, CLoginSession *login);
