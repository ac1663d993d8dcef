// Jet's functions on SQLite: what they return for texts, numbers and NULL follows Jet.
#include "platform/db/JetFunctions.h"

#include "platform/db/JetSql.h"
#include "platform/text/CFormat.h"
#include "platform/text/DecimalRounding.h"

#include <QString>
#include <cmath>
#include <cstdint>
#include <sqlite3.h>
#include <string_view>
#include <utility>

namespace platform::jet {

namespace {

QString TextArg(sqlite3_value *v) {
    const void *p = sqlite3_value_text16(v);
    return p ? QString::fromUtf16(static_cast<const char16_t *>(p), sqlite3_value_bytes16(v) / 2) : QString();
}

void ResultText(sqlite3_context *ctx, const QString &s) {
    sqlite3_result_text16(ctx, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
}

bool AnyNull(int argc, sqlite3_value **argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    return false;
}

// How Jet writes a number as text: integers plainly, other values with up to 15 digits.
QString JetFunctionsNumberText(sqlite3_value *v) {
    if (sqlite3_value_numeric_type(v) == SQLITE_INTEGER)
        return QString::number(sqlite3_value_int64(v));
    const double d = sqlite3_value_double(v);
    if (d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    return QString::number(d, 'g', 15).toUpper();
}

bool JetFunctionsIsNumber(sqlite3_value *v) {
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

// Banker's rounding as Jet's CLng and Round do: a half goes to the even neighbour.
double RoundHalfEven(double x) {
    const double r = std::nearbyint(x); // default rounding mode is to nearest, ties to even
    return r;
}

void ResultNumber(sqlite3_context *ctx, double d) {
    if (d == std::floor(d) && std::fabs(d) < 9e15)
        sqlite3_result_int64(ctx, sqlite3_int64(d));
    else
        sqlite3_result_double(ctx, d);
}

double Val(const QString &s) {
    // Leading blanks skipped, blanks inside the number ignored, as Jet's Val does.
    QByteArray digits;
    int i = 0;
    const int n = int(s.size());
    const auto skip = [&] {
        while (i < n && (s[i] == QLatin1Char(' ') || s[i] == QLatin1Char('\t') || s[i] == QLatin1Char('\n') ||
                         s[i] == QLatin1Char('\r')))
            ++i;
    };
    skip();
    if (i < n && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
        digits += char(s[i++].unicode());
    bool point = false, any = false;
    for (;;) {
        skip();
        if (i < n && s[i].isDigit() && s[i].unicode() < 128) {
            digits += char(s[i++].unicode());
            any = true;
        } else if (i < n && s[i] == QLatin1Char('.') && !point) {
            digits += '.';
            point = true;
            ++i;
        } else
            break;
    }
    if (any && i < n &&
        (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E') || s[i] == QLatin1Char('d') ||
         s[i] == QLatin1Char('D'))) {
        QByteArray exp = "e";
        int j = i + 1;
        if (j < n && (s[j] == QLatin1Char('-') || s[j] == QLatin1Char('+')))
            exp += char(s[j++].unicode());
        bool expDigits = false;
        while (j < n && s[j].isDigit() && s[j].unicode() < 128) {
            exp += char(s[j++].unicode());
            expDigits = true;
        }
        if (expDigits)
            digits += exp;
    }
    if (!any)
        return 0.0;
    // Read in the C locale: plain strtod follows the process locale, which Qt takes from the
    // environment, and would stop at the "." of 12.5 where the decimal sign is a comma.
    return CStrToDouble(digits.constData());
}

bool ClassMatch(const char16_t *p, int plen, int *used, char16_t c, bool *ok) {
    // p points after '['; returns whether c is in the class, *used = characters up to and with ']'.
    int i = 0;
    bool negate = false;
    if (i < plen && p[i] == u'!') {
        negate = true;
        ++i;
    }
    bool in = false;
    bool first = true;
    while (i < plen && (p[i] != u']' || first)) {
        first = false;
        char16_t lo = p[i];
        if (i + 2 < plen && p[i + 1] == u'-' && p[i + 2] != u']') {
            const char16_t hi = p[i + 2];
            if (c >= lo && c <= hi)
                in = true;
            i += 3;
        } else {
            if (c == lo)
                in = true;
            ++i;
        }
    }
    if (i >= plen) {
        *ok = false;
        return false;
    }
    *ok = true;
    *used = i + 1;
    return in != negate;
}

bool Match(const char16_t *t, int tl, const char16_t *p, int pl) {
    while (pl > 0) {
        const char16_t pc = p[0];
        if (pc == u'*') {
            while (pl > 0 && p[0] == u'*') {
                ++p;
                --pl;
            }
            if (pl == 0)
                return true;
            for (int k = 0; k <= tl; ++k)
                if (Match(t + k, tl - k, p, pl))
                    return true;
            return false;
        }
        if (tl == 0)
            return false;
        if (pc == u'?') {
        } else if (pc == u'#') {
            if (t[0] < u'0' || t[0] > u'9')
                return false;
        } else if (pc == u'[') {
            int used = 0;
            bool ok = false;
            const bool in = ClassMatch(p + 1, pl - 1, &used, t[0], &ok);
            if (ok) {
                if (!in)
                    return false;
                p += used + 1;
                pl -= used + 1;
                ++t;
                --tl;
                continue;
            }
            if (t[0] != pc)
                return false;
        } else if (t[0] != pc) {
            return false;
        }
        ++p;
        --pl;
        ++t;
        --tl;
    }
    return tl == 0;
}

void FnLike(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const QString t = TextArg(argv[0]).toUpper(), p = TextArg(argv[1]).toUpper();
    sqlite3_result_int(ctx, LikeMatch(reinterpret_cast<const char16_t *>(t.utf16()), int(t.size()),
                                      reinterpret_cast<const char16_t *>(p.utf16()), int(p.size()))
                                ? 1
                                : 0);
}

// + when the types were not known when the statement was translated: two texts are joined,
// anything else is added.
void FnAdd(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && sqlite3_value_type(argv[1]) == SQLITE_TEXT)
        return ResultText(ctx, TextArg(argv[0]) + TextArg(argv[1]));
    if (sqlite3_value_numeric_type(argv[0]) == SQLITE_INTEGER &&
        sqlite3_value_numeric_type(argv[1]) == SQLITE_INTEGER)
        return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]) + sqlite3_value_int64(argv[1]));
    sqlite3_result_double(ctx, sqlite3_value_double(argv[0]) + sqlite3_value_double(argv[1]));
}

// A value that does not fit its column: the statement fails with the database's message.
void Refuse(sqlite3_context *ctx, const QString &message) {
    const QByteArray u = message.toUtf8();
    sqlite3_result_error(ctx, u.constData(), int(u.size()));
    sqlite3_result_error_code(ctx, SQLITE_CONSTRAINT);
}

// A value written into a CHAR(n) column: refused when longer than n GBK bytes, stored without
// trailing blanks so that comparisons ignore them (see JetSql.h).
void FnText(sqlite3_context *ctx, int, sqlite3_value **argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    QString s = JetFunctionsIsNumber(argv[0]) ? JetFunctionsNumberText(argv[0]) : TextArg(argv[0]);
    const QString error = FitText(&s, sqlite3_value_int(argv[1]), TextArg(argv[2]));
    if (!error.isEmpty())
        return Refuse(ctx, error);
    ResultText(ctx, s);
}

// A value written into a number column: numbers and number texts; anything else is refused as
// Jet refuses it. Whole-number columns round halves to even and hold 32 bits.
template <bool Whole> void FnFitNumber(sqlite3_context *ctx, int, sqlite3_value **argv) {
    double d = 0;
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        return sqlite3_result_null(ctx);
    case SQLITE_INTEGER:
        if (!Whole)
            return sqlite3_result_value(ctx, argv[0]);
        d = double(sqlite3_value_int64(argv[0]));
        break;
    case SQLITE_FLOAT:
        if (!Whole)
            return sqlite3_result_value(ctx, argv[0]);
        d = sqlite3_value_double(argv[0]);
        break;
    case SQLITE_TEXT: {
        const QString error = FitNumberText(TextArg(argv[0]), TextArg(argv[1]), &d);
        if (!error.isEmpty())
            return Refuse(ctx, error);
        break;
    }
    default:
        return Refuse(ctx, TypeMismatchMessage(TextArg(argv[1])));
    }
    if (!Whole)
        return sqlite3_result_double(ctx, d);
    qint64 whole = 0;
    const QString error = FitWhole(d, TextArg(argv[1]), &whole);
    if (!error.isEmpty())
        return Refuse(ctx, error);
    sqlite3_result_int64(ctx, whole);
}

void FnVal(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    if (JetFunctionsIsNumber(argv[0]))
        return sqlite3_result_value(ctx, argv[0]);
    sqlite3_result_double(ctx, Val(TextArg(argv[0])));
}

void FnRight(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const QString s = TextArg(argv[0]);
    const qint64 n = sqlite3_value_int64(argv[1]);
    ResultText(ctx, n <= 0 ? QString() : s.right(int(std::min<qint64>(n, s.size()))));
}

void FnStr(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const QString s = JetFunctionsNumberText(argv[0]);
    ResultText(ctx, s.startsWith(QLatin1Char('-')) ? s : QLatin1Char(' ') + s);
}

void FnCStr(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    ResultText(ctx, JetFunctionsIsNumber(argv[0]) ? JetFunctionsNumberText(argv[0]) : TextArg(argv[0]));
}

void FnInStr(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    int start = 1, a = 0;
    if (argc >= 3 && JetFunctionsIsNumber(argv[0])) {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
            return sqlite3_result_null(ctx);
        start = sqlite3_value_int(argv[0]);
        a = 1;
    }
    if (start < 1) {
        sqlite3_result_error(ctx, "Invalid procedure call or argument (InStr start).", -1);
        return;
    }
    if (sqlite3_value_type(argv[a]) == SQLITE_NULL || sqlite3_value_type(argv[a + 1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const bool binary = a + 2 < argc && sqlite3_value_int(argv[a + 2]) == 0;
    if (binary && start == 1) {
        // A search of exact characters from the start: on the UTF-8 bytes, made into a position
        // only when found (a search over many rows does not convert each one).
        const auto *sp = reinterpret_cast<const char *>(sqlite3_value_text(argv[a]));
        const int sn = sqlite3_value_bytes(argv[a]);
        const auto *fp = reinterpret_cast<const char *>(sqlite3_value_text(argv[a + 1]));
        const int fn = sqlite3_value_bytes(argv[a + 1]);
        if (sp && fp && fn > 0) {
            const size_t at = std::string_view(sp, size_t(sn)).find(std::string_view(fp, size_t(fn)));
            if (at == std::string_view::npos)
                return sqlite3_result_int(ctx, 0);
            return sqlite3_result_int64(ctx, QString::fromUtf8(sp, qsizetype(at)).size() + 1);
        }
    }
    const QString s = TextArg(argv[a]), f = TextArg(argv[a + 1]);
    if (start > s.size() + (f.isEmpty() ? 1 : 0))
        return sqlite3_result_int(ctx, 0);
    const qsizetype i = s.indexOf(f, start - 1, binary ? Qt::CaseSensitive : Qt::CaseInsensitive);
    sqlite3_result_int64(ctx, i < 0 ? 0 : i + 1);
}

void FnSpace(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    ResultText(ctx, QString(std::max(0, sqlite3_value_int(argv[0])), QLatin1Char(' ')));
}

void FnString(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    QChar c = JetFunctionsIsNumber(argv[1]) ? QChar(char16_t(sqlite3_value_int(argv[1]))) : [&] {
        const QString t = TextArg(argv[1]);
        return t.isEmpty() ? QChar(u' ') : t[0];
    }();
    ResultText(ctx, QString(std::max(0, sqlite3_value_int(argv[0])), c));
}

double NumberArg(sqlite3_value *v) {
    if (sqlite3_value_type(v) == SQLITE_TEXT)
        return Val(TextArg(v));
    return sqlite3_value_double(v);
}

double Floor(double x) {
    return std::floor(x);
}
double Trunc(double x) {
    return std::trunc(x);
}
double Sgn(double x) {
    return x > 0 ? 1 : x < 0 ? -1 : 0;
}
double Sqrt(double x) {
    return std::sqrt(x);
}

template <double (*F)(double)> void FnNumber(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    if (sqlite3_value_numeric_type(argv[0]) == SQLITE_INTEGER && F != &Sqrt)
        return sqlite3_result_int64(ctx, sqlite3_int64(F(double(sqlite3_value_int64(argv[0])))));
    ResultNumber(ctx, F(NumberArg(argv[0])));
}

void FnRound(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const double x = NumberArg(argv[0]);
    const int digits = argc > 1 ? sqlite3_value_int(argv[1]) : 0;
    const double scale = std::pow(10.0, digits);
    // The scaled value is read back through its shortest decimal text so that 2.675 counts as a
    // half, as a person reading the amount would.
    const double scaled = QString::number(x * scale, 'g', 15).toDouble();
    const double r = RoundHalfEven(scaled) / scale;
    if (digits <= 0)
        ResultNumber(ctx, r);
    else
        sqlite3_result_double(ctx, r);
}

// money_cents(x), money_units(x): a stored amount in whole cents, a quantity in ten-thousandths,
// rounded half away from zero as the exact money types round (the function's user data holds the
// decimals). NULL stays NULL; a text counts as the number Val reads from it. The summary triggers
// call these for every line written, so the common case (a stored double or an integer) takes
// no detour.
void FnMoneyUnits(sqlite3_context *ctx, int, sqlite3_value **argv) {
    const int decimals = int(reinterpret_cast<std::intptr_t>(sqlite3_user_data(ctx)));
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        return sqlite3_result_null(ctx);
    case SQLITE_INTEGER: {
        const sqlite3_int64 whole = sqlite3_value_int64(argv[0]);
        const sqlite3_int64 scale = decimals == 2 ? 100 : 10000;
        // Whole numbers beyond the range saturate, as the exact types do.
        const sqlite3_int64 limit = INT64_MAX / scale;
        return sqlite3_result_int64(ctx, whole > limit    ? INT64_MAX
                                         : whole < -limit ? -INT64_MAX
                                                          : whole * scale);
    }
    case SQLITE_TEXT:
        return sqlite3_result_int64(ctx, UnitsFromDouble(Val(TextArg(argv[0])), decimals));
    default:
        return sqlite3_result_int64(ctx, UnitsFromDouble(sqlite3_value_double(argv[0]), decimals));
    }
}

void FnCLng(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const double r = RoundHalfEven(NumberArg(argv[0]));
    if (r > 2147483647.0 || r < -2147483648.0) {
        sqlite3_result_error(ctx, "Overflow.", -1);
        return;
    }
    sqlite3_result_int64(ctx, sqlite3_int64(r));
}

void FnCDbl(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    sqlite3_result_double(ctx, NumberArg(argv[0]));
}

void FnStrComp(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    if (AnyNull(2, argv))
        return sqlite3_result_null(ctx);
    // Trailing blanks count for nothing, as in every comparison of texts: stored texts have
    // none, so strcomp(CER,'    ',0)=0 finds the rows whose CER was written as four blanks.
    const bool binary = argc > 2 && sqlite3_value_int(argv[2]) == 0;
    const int c = RTrimmed(TextArg(argv[0]))
                      .compare(RTrimmed(TextArg(argv[1])), binary ? Qt::CaseSensitive : Qt::CaseInsensitive);
    sqlite3_result_int(ctx, c < 0 ? -1 : c > 0 ? 1 : 0);
}

void FnChr(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    ResultText(ctx, QString(QChar(char16_t(sqlite3_value_int(argv[0])))));
}

void FnAsc(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const QString s = TextArg(argv[0]);
    if (s.isEmpty()) {
        sqlite3_result_error(ctx, "Invalid procedure call or argument (Asc of an empty text).", -1);
        return;
    }
    sqlite3_result_int(ctx, s[0].unicode());
}

// A zero divisor is Jet's error, not SQLite's NULL.
bool NonZeroDivisor(sqlite3_context *ctx, double b) {
    if (b != 0)
        return true;
    sqlite3_result_error(ctx, "Division by zero.", -1);
    return false;
}

void FnIDiv(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const double b = RoundHalfEven(NumberArg(argv[1]));
    if (!NonZeroDivisor(ctx, b))
        return;
    sqlite3_result_int64(ctx, sqlite3_int64(std::trunc(RoundHalfEven(NumberArg(argv[0])) / b)));
}

// Jet's /: never truncates, and a zero divisor is an error, not NULL.
void FnDiv(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const double b = NumberArg(argv[1]);
    if (!NonZeroDivisor(ctx, b))
        return;
    sqlite3_result_double(ctx, NumberArg(argv[0]) / b);
}

// Jet's Mod: both operands rounded to whole numbers first (halves to even), the remainder takes
// the sign of the dividend, and a zero divisor is an error.
void FnMod(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const double b = RoundHalfEven(NumberArg(argv[1]));
    if (!NonZeroDivisor(ctx, b))
        return;
    sqlite3_result_int64(ctx, sqlite3_int64(std::fmod(RoundHalfEven(NumberArg(argv[0])), b)));
}

void FnPow(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    sqlite3_result_double(ctx, std::pow(NumberArg(argv[0]), NumberArg(argv[1])));
}

// First and Last: the value of the first and of the last row of the group.
struct Kept {
    sqlite3_value *value;
    bool set;
};

template <bool Last> void StepKeep(sqlite3_context *ctx, int, sqlite3_value **argv) {
    auto *k = static_cast<Kept *>(sqlite3_aggregate_context(ctx, sizeof(Kept)));
    if (!k)
        return sqlite3_result_error_nomem(ctx);
    if (k->set && !Last)
        return;
    if (k->value)
        sqlite3_value_free(k->value);
    k->value = sqlite3_value_dup(argv[0]);
    k->set = true;
}

void FinalKeep(sqlite3_context *ctx) {
    auto *k = static_cast<Kept *>(sqlite3_aggregate_context(ctx, 0));
    if (!k || !k->value)
        return sqlite3_result_null(ctx);
    sqlite3_result_value(ctx, k->value);
    sqlite3_value_free(k->value);
    k->value = nullptr;
}

} // namespace

bool LikeMatch(const char16_t *text, int textLength, const char16_t *pattern, int patternLength) {
    return Match(text, textLength, pattern, patternLength);
}

int RegisterFunctions(sqlite3 *db) {
    using Fn = void (*)(sqlite3_context *, int, sqlite3_value **);
    static const struct {
        const char *name;
        int args;
        Fn fn;
    } fns[] = {
        {"jet_like", 2, FnLike},
        {"jet_add", 2, FnAdd},
        {"jet_text", 3, FnText},
        {"jet_whole", 2, FnFitNumber<true>},
        {"jet_number", 2, FnFitNumber<false>},
        {"jet_val", 1, FnVal},
        {"jet_right", 2, FnRight},
        {"jet_str", 1, FnStr},
        {"jet_cstr", 1, FnCStr},
        {"jet_instr", 2, FnInStr},
        {"jet_instr", 3, FnInStr},
        {"jet_instr", 4, FnInStr},
        {"jet_space", 1, FnSpace},
        {"jet_string", 2, FnString},
        {"jet_int", 1, FnNumber<Floor>},
        {"jet_fix", 1, FnNumber<Trunc>},
        {"jet_sgn", 1, FnNumber<Sgn>},
        {"jet_sqr", 1, FnNumber<Sqrt>},
        {"jet_round", 1, FnRound},
        {"jet_round", 2, FnRound},
        {"jet_clng", 1, FnCLng},
        {"jet_cdbl", 1, FnCDbl},
        {"jet_strcomp", 2, FnStrComp},
        {"jet_strcomp", 3, FnStrComp},
        {"jet_chr", 1, FnChr},
        {"jet_asc", 1, FnAsc},
        {"jet_idiv", 2, FnIDiv},
        {"jet_pow", 2, FnPow},
        {"jet_div", 2, FnDiv},
        {"jet_mod", 2, FnMod},
    };
    for (const auto &f : fns) {
        const int rc = sqlite3_create_function_v2(db, f.name, f.args, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                                  nullptr, f.fn, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return rc;
    }
    // Money into whole units by the one rounding rule. The summary triggers of the year files call
    // them: a connection without them cannot write voucher lines, so every connection the program
    // opens registers them here.
    for (const auto &[name, decimals] : {std::pair{"money_cents", 2}, std::pair{"money_units", 4}}) {
        const int rc = sqlite3_create_function_v2(
            db, name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
            reinterpret_cast<void *>(std::intptr_t(decimals)), FnMoneyUnits, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return rc;
    }
    int rc = sqlite3_create_function_v2(db, "jet_first", 1, SQLITE_UTF8, nullptr, nullptr, StepKeep<false>,
                                        FinalKeep, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "jet_last", 1, SQLITE_UTF8, nullptr, nullptr, StepKeep<true>,
                                        FinalKeep, nullptr);
    return rc;
}

} // namespace platform::jet
