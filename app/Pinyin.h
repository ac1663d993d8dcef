// Initial letters of the pinyin of Chinese text, for type-ahead find in lists.
#pragma once

#include <QString>

// The initial letter of every GB2312 first-level character of text, in order. ASCII and
// characters before the first boundary ("啊") give nothing; characters after "匝" give "Z".
QString GetPinyinInitials(const QString &text);
