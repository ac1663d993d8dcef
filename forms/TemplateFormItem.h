// One form a document template offers in the template list: its number within the form kind,
// name, caption, right code and icon, and the flags the list keeps for it.
#pragma once

#include <QString>

struct CTemplateFormItem {
    int nForm = 0;       // form number within the kind (TqFormList.nForm); 0 the built-in form
    int bPageTotals = 0; // a document's copy takes its definition's page-totals flag
    QString strName;     // shown in the list's first column, the document title, the log line
    QString strCaption;  // the list's 功能说明 column
    int bOpenOnly = 0;   // the form cannot be created new, only opened
    QString strRight;    // four-character right code; empty: every operator
    int nImage = 0;      // icon resource of the form's row
    int bEnabled = 1;    // the operator holds the right (set each time the list is filled)
    int bUserForm = 0;   // one of the operator's own copies, rebuilt from the year data file
};
