// First-level GB2312 characters are ordered by pinyin, so a table of the first character of
// each initial letter is enough to find the letter of any of them.
#include "app/Pinyin.h"

#include "platform/text/GbkText.h"

namespace {

struct Boundary {
    unsigned short code; // GBK of the first character of the letter
    char letter;
};

constexpr Boundary kBoundaries[] = {
    {0xB0A1, 'A'}, {0xB0CA, 'B'}, {0xB2C1, 'C'}, {0xB4EE, 'D'}, {0xB6EA, 'E'}, {0xB7A2, 'F'},
    {0xB8C1, 'G'}, {0xB9FE, 'H'}, {0xBBF7, 'J'}, {0xBFA6, 'K'}, {0xC0AC, 'L'}, {0xC2E8, 'M'},
    {0xC4C3, 'N'}, {0xC5B6, 'O'}, {0xC5BE, 'P'}, {0xC6DA, 'Q'}, {0xC8BB, 'R'}, {0xC8F6, 'S'},
    {0xCBFA, 'T'}, {0xCDDA, 'W'}, {0xCEF4, 'X'}, {0xD1B9, 'Y'}, {0xD4D1, 'Z'},
};

char LetterOf(unsigned short code) {
    char letter = 0; // before "啊": no letter
    for (const Boundary &b : kBoundaries) {
        if (code < b.code)
            break;
        letter = b.letter;
    }
    return letter;
}

} // namespace

QString GetPinyinInitials(const QString &text) {
    const QByteArray bytes = platform::ToGbk(text);
    QString result;
    for (int i = 0; i < bytes.size(); ++i) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80)
            continue;
        if (i + 1 >= bytes.size())
            break; // a lead byte without its trail byte
        const unsigned char trail = static_cast<unsigned char>(bytes[i + 1]);
        if (const char letter = LetterOf(static_cast<unsigned short>((lead << 8) | trail)))
            result += QLatin1Char(letter);
        ++i;
    }
    return result;
}
