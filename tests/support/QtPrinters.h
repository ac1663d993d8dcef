// How a failing test shows Qt's texts: as they read, in quotes, instead of the bytes of the
// object ("2-byte object <D1-79>"). GoogleTest finds PrintTo beside the type (in Qt's namespace);
// a QStringList and other lists of texts print each element through it.
//
// Every test suite sees this header before its own code: the suites' precompiled header holds it
// (cmake/TqBuildSpeed.cmake), and without precompiled headers each suite is compiled with
// -include of it (cmake/TqTargets.cmake). A test file never includes it or defines another.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

#include <ostream>

QT_BEGIN_NAMESPACE

// A control character shows as ^A, ^J ...
inline void PrintTo(const QString &text, std::ostream *os) {
    QString shown;
    shown.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (c.unicode() < 32) {
            shown += u'^';
            shown += QChar(c.unicode() + 64);
        } else {
            shown += c;
        }
    }
    *os << '"' << shown.toStdString() << '"';
}

inline void PrintTo(const QChar &c, std::ostream *os) {
    PrintTo(QString(c), os);
}

// Bytes of printable ASCII as they are, every other byte as \xNN.
inline void PrintTo(const QByteArray &bytes, std::ostream *os) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    *os << '"';
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        if (u >= 32 && u < 127 && u != '\\')
            *os << b;
        else
            *os << "\\x" << kHex[u >> 4] << kHex[u & 15];
    }
    *os << '"';
}

QT_END_NAMESPACE
