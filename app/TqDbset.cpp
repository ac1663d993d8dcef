// Recordset binding by name, one-value queries and the zero-padding helpers.
#include "app/TqDbset.h"

#include <cstdlib>
#include <functional>

// Reads query results into typed arrays that callers index directly. The constructor sizes the
// value, name and null arrays. The caller fills in the column names before Open, which resolves
// each name to a field index, and Exchange then copies the current row into the value arrays. Each
// move repeats that copy, so the arrays hold one row at a time. The free functions below read a
// single value by position without any names, or pad numbers with zeros.
TQ_Dbset::TQ_Dbset(int nIntCols, int nDoubleCols, int nStringCols, platform::Database *db)
    : m_nIntCols(nIntCols), m_nDoubleCols(nDoubleCols), m_nStringCols(nStringCols), m_db(db), m_rs(db) {
    m_lValues.fill(0, nIntCols);
    m_dValues.fill(0.0, nDoubleCols);
    for (int i = 0; i < nStringCols; ++i)
        m_strValues.append(QString());
    for (int i = 0; i < nIntCols; ++i)
        m_intNames.append(QString());
    for (int i = 0; i < nDoubleCols; ++i)
        m_doubleNames.append(QString());
    for (int i = 0; i < nStringCols; ++i)
        m_strNames.append(QString());
    m_intNull.fill(false, nIntCols);
    m_doubleNull.fill(false, nDoubleCols);
}

TQ_Dbset::~TQ_Dbset() {
    if (m_rs.IsOpen())
        m_rs.Close();
}

void TQ_Dbset::Open(const QString &sql) {
    OpenWith(sql, nullptr);
}

void TQ_Dbset::Open(const QString &sql, const QVariantList &values) {
    OpenWith(sql, &values);
}

// Names are resolved to positions once per Open; a name changed while the set is open takes effect
// only at the next Open.
void TQ_Dbset::OpenWith(const QString &sql, const QVariantList *values) {
    if (m_rs.IsOpen())
        m_rs.Close();
    if (values)
        m_rs.Open(sql, *values);
    else
        m_rs.Open(sql);
    try {
        // The indexes are appended, so without this clearing a second Open would leave the first
        // statement's positions in front, and Exchange would read those.
        m_intIdx.clear();
        m_doubleIdx.clear();
        m_strIdx.clear();
        for (int i = 0; i < m_nIntCols; ++i)
            m_intIdx.append(m_rs.FieldIndex(m_intNames.value(i)));
        for (int i = 0; i < m_nDoubleCols; ++i)
            m_doubleIdx.append(m_rs.FieldIndex(m_doubleNames.value(i)));
        for (int i = 0; i < m_nStringCols; ++i)
            m_strIdx.append(m_rs.FieldIndex(m_strNames.value(i)));
    } catch (const platform::DbError &) {
        // The recordset's error names the statement already; nothing stays open behind it.
        m_rs.Close();
        throw;
    }
    Exchange();
}

void TQ_Dbset::Close() {
    if (m_rs.IsOpen())
        m_rs.Close();
}

bool TQ_Dbset::IsOpen() const {
    return m_rs.IsOpen();
}
// A closed set counts as at its end, so a loop running until IsEOF stops instead of reading.
bool TQ_Dbset::IsEOF() const {
    return !m_rs.IsOpen() || m_rs.IsEOF();
}

// Stepping past the last row leaves that row's values in the arrays; test IsEOF before using them.
void TQ_Dbset::MoveNext() {
    m_rs.MoveNext();
    Exchange();
}

void TQ_Dbset::MoveFirst() {
    m_rs.MoveFirst();
    Exchange();
}

void TQ_Dbset::MoveLast() {
    m_rs.MoveLast();
    Exchange();
}

long TQ_Dbset::GetRecordCount() const {
    return m_rs.IsOpen() ? m_rs.GetRecordCount() : 0;
}

// Without a current row nothing is reset: after a reopen with an empty result, the values and null
// flags of the earlier statement remain.
void TQ_Dbset::Exchange() {
    if (!m_rs.IsOpen() || m_rs.IsEOF())
        return;
    for (int i = 0; i < m_nIntCols; ++i) {
        const bool isNull = m_rs.IsNull(m_intIdx[i]);
        m_intNull[i] = isNull;
        m_lValues[i] = isNull ? kNullLongMarker : m_rs.GetLong(m_intIdx[i]);
    }
    for (int i = 0; i < m_nDoubleCols; ++i) {
        const bool isNull = m_rs.IsNull(m_doubleIdx[i]);
        m_doubleNull[i] = isNull;
        m_dValues[i] = isNull ? kNullDoubleMarker : m_rs.GetDouble(m_doubleIdx[i]);
    }
    for (int i = 0; i < m_nStringCols; ++i) {
        QString text = m_rs.GetText(m_strIdx[i]);
        int n = text.size();
        // Only trailing blanks go: "ab  " becomes "ab" and a text of blanks becomes empty, while
        // leading blanks and tabs stay.
        while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
            --n;
        text.truncate(n);
        m_strValues[i] = text;
    }
}

namespace {

// The one-value queries read the first column of the first row by its position, whatever the
// column is (an expression or a plain column); NULL reads as the recordset's markers.
template <typename T>
T QueryFirstValue(platform::Database *db, const QString &sql, const QVariantList &values,
                  const std::function<T(platform::Recordset &)> &read) {
    platform::Recordset rs(db);
    if (values.isEmpty())
        rs.Open(sql);
    else
        rs.Open(sql, values);
    // A missing row never reaches read, so it differs from a NULL: an integer query gives 0 for no
    // row, but kNullLongMarker for a NULL.
    return rs.IsEOF() ? T() : read(rs);
}

} // namespace

int QueryIntValue(platform::Database *db, const QString &sql, const QVariantList &values) {
    return QueryFirstValue<int>(db, sql, values, [](platform::Recordset &rs) {
        return rs.IsNull(0) ? kNullLongMarker : rs.GetLong(0);
    });
}

double QueryDoubleValue(platform::Database *db, const QString &sql, const QVariantList &values) {
    return QueryFirstValue<double>(db, sql, values, [](platform::Recordset &rs) {
        return rs.IsNull(0) ? kNullDoubleMarker : rs.GetDouble(0);
    });
}

QString QueryStringValue(platform::Database *db, const QString &sql, const QVariantList &values) {
    return QueryFirstValue<QString>(db, sql, values, [](platform::Recordset &rs) {
        QString text = rs.GetText(0);
        int n = int(text.size());
        while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
            --n;
        text.truncate(n);
        return text;
    });
}

int QueryCount(const QString &sql, platform::Database *db, const QVariantList &values) {
    return QueryIntValue(db, sql, values);
}

// With width 4, 42 gives "0042" and true, while -42 gives the same text and false.
bool FormatZeroPadded(int value, QString &out, int width, bool keepZero) {
    if (!keepZero && value == 0) {
        out.clear();
        return false;
    }
    bool result = true;
    // Widened before the sign is dropped, because -2147483648 has no positive counterpart in 32
    // bits.
    qint64 v = value;
    if (v < 0) {
        result = false;
        v = -v;
    }
    out = QString::number(v);
    if (out.size() > width) {
        // 12345 at width 3 gives "345". A negative width is raised to 0, since right() would
        // return the whole text for it.
        out = out.right(qMax(width, 0));
        return false;
    }
    while (out.size() < width)
        out.prepend(QLatin1Char('0'));
    return result;
}

// Parsing stops at the first character that is no digit: "12a" at width 4 becomes "0012". Text
// without a leading number counts as 0, so without keepZero it is emptied.
bool ZeroPadNumberText(QString &text, int width, bool keepZero) {
    const QByteArray bytes = text.toLatin1();
    const int value = int(std::strtol(bytes.constData(), nullptr, 10));
    return FormatZeroPadded(value, text, width, keepZero);
}

void CStringArrayEx::ClearAll() {
    // Iterating by reference detaches the list first, so another list sharing its data keeps its
    // texts.
    for (QString &s : *this)
        s.clear();
}
