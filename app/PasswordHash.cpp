// argon2id through libsodium; its stored text carries algorithm, settings and salt.
#include "app/PasswordHash.h"

#include <QByteArray>
#include <QStringList>
#include <sodium.h>
#include <stdexcept>

namespace {

bool InitSodium() {
    static const bool ok = sodium_init() >= 0;
    return ok;
}

// Interactive settings: a login stays well under a second while guessing stays expensive.
constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

// The most a stored hash may ask of one check: four times the memory, four times the passes
// and four times the work (memory times passes) of the settings above. A value written into the file by hand
// with a far higher cost (1 GiB, many passes) would make every login attempt take seconds; it is refused
// instead.
constexpr unsigned long long kMaxMemKiB = 4 * (kMemLimit / 1024);
constexpr unsigned long long kMaxOps = 4 * kOpsLimit;
constexpr unsigned long long kMaxWork = 4 * (kMemLimit / 1024) * kOpsLimit;

// The cost settings of a stored hash "$argon2id$v=19$m=<KiB>,t=<passes>,p=<lanes>$salt$hash";
// false when the text is not of that form.
bool ReadHashCost(const QString &stored, unsigned long long &memKiB, unsigned long long &ops, int &lanes) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    // "", "argon2id", "v=19", "m=..,t=..,p=..", salt, hash
    if (parts.size() != 6 || parts[2] != QLatin1String("v=19"))
        return false;
    const QStringList settings = parts[3].split(QLatin1Char(','));
    if (settings.size() != 3 || !settings[0].startsWith(QLatin1String("m=")) ||
        !settings[1].startsWith(QLatin1String("t=")) || !settings[2].startsWith(QLatin1String("p=")))
        return false;
    bool okM = false, okT = false, okP = false;
    memKiB = settings[0].mid(2).toULongLong(&okM);
    ops = settings[1].mid(2).toULongLong(&okT);
    lanes = settings[2].mid(2).toInt(&okP);
    return okM && okT && okP;
}

} // namespace

bool IsPasswordHashCostAcceptable(const QString &stored) {
    unsigned long long memKiB = 0, ops = 0;
    int lanes = 0;
    return ReadHashCost(stored, memKiB, ops, lanes) && memKiB <= kMaxMemKiB && ops <= kMaxOps &&
           memKiB * ops <= kMaxWork && lanes == 1;
}

QString HashPassword(const QString &password) {
    if (password.isEmpty())
        return QString();
    if (!InitSodium())
        throw std::runtime_error("libsodium cannot be initialised");
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()), kOpsLimit,
                          kMemLimit) != 0)
        throw std::runtime_error("password hash failed");
    const QString stored = QString::fromLatin1(out);
    sodium_memzero(out, sizeof out);
    return stored;
}

bool IsPasswordHash(const QString &stored) {
    return stored.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX)) ||
           stored.startsWith(QLatin1String(crypto_pwhash_argon2i_STRPREFIX));
}

bool VerifyPassword(const QString &stored, const QString &entered) {
    if (stored.isEmpty())
        return entered.isEmpty();
    if (!IsPasswordHash(stored)) {
        // A plain value of an earlier version; compared in constant time all the same.
        const QByteArray a = stored.toUtf8();
        const QByteArray b = entered.toUtf8();
        return a.size() == b.size() && sodium_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
    }
    if (!IsPasswordHashCostAcceptable(stored) || !InitSodium())
        return false;
    const QByteArray hash = stored.toLatin1();
    const QByteArray utf8 = entered.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

bool PasswordNeedsRehash(const QString &stored) {
    if (stored.isEmpty())
        return false;
    if (!IsPasswordHash(stored))
        return true;
    if (!InitSodium())
        return false;
    const QByteArray hash = stored.toLatin1();
    return crypto_pwhash_str_needs_rehash(hash.constData(), kOpsLimit, kMemLimit) != 0;
}
