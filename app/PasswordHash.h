// Operator passwords as stored in OPR.PSD.
//
// A password is stored as a salted, deliberately slow one-way hash (argon2id) in the
// self-describing text "$argon2id$v=19$m=...,t=...,p=...$salt$hash", so it can be told apart
// from a plain value written by earlier versions. A plain stored value is still accepted
// (compared as text) and the caller replaces it by a hash after the next successful login.
// An empty stored value means no password: only an empty entry is accepted.
#pragma once

#include <QString>

// A new stored value for the password; the empty password gives the empty text (no password).
// Throws std::runtime_error when the hash cannot be computed (out of memory).
QString HashPassword(const QString &password);
// Whether a stored value is a hash made by HashPassword (not a plain value).
bool IsPasswordHash(const QString &stored);
// Whether a stored hash asks no more memory and time of a check than a login can afford (at
// most four times the memory, passes and work of the settings HashPassword uses; one lane); a
// crafted costly hash is refused.
bool IsPasswordHashCostAcceptable(const QString &stored);
// Whether the entered password matches the stored value (hash, plain or empty). A hash whose
// cost is not acceptable matches nothing.
bool VerifyPassword(const QString &stored, const QString &entered);
// Whether a stored value that matched should be stored again as a fresh hash (a plain value,
// or a hash made with weaker settings than today's).
bool PasswordNeedsRehash(const QString &stored);
