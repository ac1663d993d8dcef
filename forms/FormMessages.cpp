/*
 * Passes text and style on unchanged and returns the service's answer.
 */
#include "forms/FormMessages.h"

#include "platform/message/MessageService.h"

namespace forms {

int Message(const QString &text, unsigned style) {
    return platform::ShowMessage(text, style);
}

} // namespace forms
