// What the operator is told when a field refuses what he typed or pasted: a text longer than
// the field's input pattern allows, or a pasted value the pattern does not take. Fields refuse
// such input whole and say so, rather than dropping it or keeping part of it in silence.
#pragma once

#include <QString>

// "输入的内容太长：“<field>”最多<n>个字节（一个汉字占两个字节），现有<m>个字节，未能输入！" when
// the proposed text is longer than the pattern allows; empty when it fits. A field without a
// name is left out of the sentence.
QString InputLengthRefusal(const QString &field, const QString &proposed, const QString &pattern, int limit1,
                           int limit2);

// The same for a field that holds at most maxCharacters characters, a Chinese one counting as
// one: "输入的内容太长：“<field>”最多<n>个字符，现有<m>个字符，未能输入！"; empty when it fits or
// maxCharacters is not positive.
QString InputCharacterRefusal(const QString &field, const QString &proposed, int maxCharacters);

// The refusal of a number with more integer digits than a field takes, when that is why the
// proposed text breaks the "NUMBER" pattern: "输入的数字太大：“<field>”最多<limit1>位整数（<reason>），
// 未能输入！"; empty when the text fits, or breaks the pattern for another reason.
QString IntegerDigitsRefusal(const QString &field, const QString &proposed, const QString &pattern,
                             int limit1, int limit2, const QString &reason);

// The refusal of a minus a field that takes a sign cannot put where it was typed (after the first
// character, or a second one): "负号只能输在“<field>”的最前面，且只能有一个，未能输入！".
QString SignRefusal(const QString &field);

// The refusal of a pasted value: the length refusal when it is too long, otherwise
// "粘贴的内容“<value>”不符合“<field>”的输入要求，未能粘贴！".
QString PasteRefusal(const QString &field, const QString &value, const QString &proposed,
                     const QString &pattern, int limit1, int limit2);

// The refusal of a value the program offers for a field on the operator's behalf (the
// calculator's result) that the field would not take from him: the length refusal when it is too
// long, otherwise "“<value>”不符合<field>的输入要求（<limit>），未能输入！", the limit it passes
// (integer digits, decimals) given when that is why.
QString OfferedValueRefusal(const QString &field, const QString &value, const QString &pattern, int limit1,
                            int limit2, int maxCharacters);

// The refusal of a text a field holds as the program set it (what the file holds) that its pattern
// or its maximum of characters would not take from the operator, when a window is to go on with
// it: "<field>中的“<text>”不符合此栏的输入要求（<limit>），请先改正此栏！", the limit it passes
// (characters, bytes, integer digits, decimals) given when that is why. Without showText (a
// field that hides what is typed) the text is left out. Empty when the text fits.
QString HeldTextRefusal(const QString &field, const QString &text, bool showText, const QString &pattern,
                        int limit1, int limit2, int maxCharacters);

// A caption as a field's name: accelerators ("&N." or "&"), a closing colon and blanks removed
// ("账户名称：" and "摘      要" give 账户名称 and 摘要).
QString FieldNameFromCaption(const QString &caption);
