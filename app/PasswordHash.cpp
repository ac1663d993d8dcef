// argon2id through libsodium; its stored text carries algorithm, settings and salt.
#include "app/PasswordHash.h"

#include <QByteArray>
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

} // namespace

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
    if (!InitSodium())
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
