#include "forms/FormMessages.h"

#include "platform/shell/MessageBox.h"

namespace forms {

int Message(const QString &text, unsigned style) {
    return platform::MessageBox(text, QString(), style);
}

} // namespace forms
