/*
 * Reads rows straight from SQLite through the handle a QSQLITE connection exposes, converting
 * values as the Qt driver would. SqliteRows prepares one statement, steps it with next() and turns
 * each column into a QVariant or QString. TEXT is decoded from its UTF-8 bytes, and SQLite's
 * UTF-16 form is asked for only when those bytes do not decode cleanly. TextPool keeps one QString
 * per repeated text, whole number or real, so the rows of a bulk load share copies.
 */
#include "library/db/sqlite_rows.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringDecoder>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlDriver>

#include <sqlite3.h>

#include <bit>
#include <cstring>

namespace dj::dbase {

namespace {

// The text as the QSQLITE driver makes it: SQLite's UTF-16 form of the value.
std::u16string_view utf16Of(sqlite3_stmt* statement, int column)
{
    // The pointer belongs to the statement and stays valid only until the next step; the byte
    // count is halved into UTF-16 units, so 10 bytes give 5 units.
    const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(statement, column));
    const int bytes = sqlite3_column_bytes16(statement, column);
    // A NULL value gives a null pointer and so an empty view.
    return text ? std::u16string_view(text, std::size_t(bytes) / sizeof(char16_t)) : std::u16string_view();
}

QString stringOf(std::u16string_view text)
{
    return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}

// The text of a TEXT value as the driver makes it. Valid UTF-8 (the stored
// form) decodes the same in Qt and in SQLite, and Qt marks every invalid
// sequence with U+FFFD; only then is SQLite's own conversion asked for.
QString textOf(sqlite3_stmt* statement, int column)
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    // Without UTF-8 bytes, SQLite's UTF-16 form is asked for instead.
    if (!bytes)
        return stringOf(utf16Of(statement, column));
    QString text = QString::fromUtf8(bytes, sqlite3_column_bytes(statement, column));
    if (text.isEmpty() || text.contains(QChar::ReplacementCharacter))
        return stringOf(utf16Of(statement, column));
    return text;
}

std::string_view utf8Of(sqlite3_stmt* statement, int column)
{
    // The raw stored bytes, without conversion, as a view into the statement's memory that lasts
    // only until the next step.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return bytes ? std::string_view(bytes, std::size_t(sqlite3_column_bytes(statement, column))) : std::string_view();
}

bool isAscii(std::string_view bytes)
{
    for (const char c : bytes) {
        // Any byte with the high bit set ends the test; an empty view counts as ASCII.
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

}  // namespace

QString TextPool::number(qint64 value)
{
    // The first use of a value stores its QString; later calls return that stored string, which
    // shares its data with each copy.
    const auto it = m_numbers.find(value);
    if (it != m_numbers.end())
        return it->second;
    return m_numbers.emplace(value, QString::number(value)).first->second;
}

QString TextPool::real(double value)
{
    // Keyed by the bit pattern, so 0.0 and -0.0 get separate entries; 'g' with 6 digits turns
    // 127.30000305175781 into "127.3".
    const quint64 bits = std::bit_cast<quint64>(value);
    const auto it = m_reals.find(bits);
    if (it != m_reals.end())
        return it->second;
    return m_reals.emplace(bits, QString::number(value, 'g', 6)).first->second;
}

sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // The handle's type name must read "sqlite3*", so another driver's handle gives nullptr rather
    // than a wrong cast.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

SqliteRows::SqliteRows(const QSqlDatabase& db, const char* statement)
{
    sqlite3* handle = sqliteHandle(db);
    // Without a handle, m_statement stays nullptr and failed() is true; after a prepare error, the
    // statement is finalized and cleared, so next() and the destructor see nullptr.
    if (handle && sqlite3_prepare_v2(handle, statement, -1, &m_statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
}

// sqlite3_finalize does nothing on nullptr, so a failed prepare needs no check here.
SqliteRows::~SqliteRows() { sqlite3_finalize(m_statement); }

bool SqliteRows::next()
{
    if (!m_statement)
        return false;
    const int result = sqlite3_step(m_statement);
    // Any code other than ROW or DONE counts as an error (SQLITE_BUSY, for one); DONE ends the
    // rows with stepFailed() false.
    m_stepFailed = result != SQLITE_ROW && result != SQLITE_DONE;
    return result == SQLITE_ROW;
}

int SqliteRows::columnCount() const { return m_statement ? sqlite3_column_count(m_statement) : 0; }

QString SqliteRows::columnName(int column) const
{
    const char* name = m_statement ? sqlite3_column_name(m_statement, column) : nullptr;
    return name ? QString::fromUtf8(name) : QString();
}

QVariant SqliteRows::value(int column) const
{
    // Needs a current row from next(); integers map to qint64, reals to double, blobs to
    // QByteArray and text through textOf().
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(m_statement, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(m_statement, column));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(m_statement, column)),
                                   sqlite3_column_bytes(m_statement, column)));
    // NULL gives a null QVariant of type QString, as the driver returns it.
    case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
    default: return QVariant(textOf(m_statement, column));
    }
}

QString SqliteRows::text(int column, TextPool* pool) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_TEXT:
        if (!pool)
            return textOf(m_statement, column);
        // The UTF-8 bytes are the pool key, so textOf() runs only the first time those bytes are
        // seen.
        return pool->text(utf8Of(m_statement, column), [this, column] { return textOf(m_statement, column); });
    case SQLITE_INTEGER: {
        const qint64 number = sqlite3_column_int64(m_statement, column);
        return pool ? pool->number(number) : QString::number(number);
    }
    default: return value(column).toString();
    }
}

QStringView SqliteRows::textView(int column, std::u16string& buffer) const
{
    if (sqlite3_column_type(m_statement, column) == SQLITE_TEXT) {
        const std::string_view bytes = utf8Of(m_statement, column);
        // Pure ASCII widens byte by byte: each byte is one UTF-16 unit, so "abc" gives 3 units.
        if (isAscii(bytes)) {
            buffer.assign(bytes.begin(), bytes.end());
            return QStringView(buffer);
        }
        // Decoded in place; a text with a mark of an invalid sequence (or a
        // byte order mark) takes the road of text().
        buffer.resize(bytes.size());
        // UTF-8 never takes more UTF-16 units than bytes, so a buffer sized to the byte count
        // holds the decode; it is then shrunk to what was written.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                         QStringDecoder::Flag::ConvertInitialBom);
        auto* start = reinterpret_cast<QChar*>(buffer.data());
        const QChar* end = decoder.appendToBuffer(start, QByteArrayView(bytes.data(), qsizetype(bytes.size())));
        buffer.resize(std::size_t(end - start));
        const QStringView decoded(buffer);
        if (!decoded.contains(QChar::ReplacementCharacter) && !decoded.contains(QChar::ByteOrderMark))
            return decoded;
    }
    // NULL, numbers, blobs and texts that failed the checks go through text() and are copied into
    // the buffer, so the returned view points at the buffer.
    const QString text = this->text(column);
    buffer.assign(text.utf16(), text.utf16() + text.size());
    return QStringView(buffer);
}

bool SqliteRows::holdsByte(int column, char byte) const
{
    const int type = sqlite3_column_type(m_statement, column);
    // Only text and blob values have bytes to search; numbers and NULL give false.
    if (type != SQLITE_TEXT && type != SQLITE_BLOB)
        return false;
    const void* bytes = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(m_statement, column))
                                            : sqlite3_column_blob(m_statement, column);
    const int size = sqlite3_column_bytes(m_statement, column);
    // An empty value or a null pointer gives false.
    return bytes && size > 0 && std::memchr(bytes, byte, std::size_t(size)) != nullptr;
}

bool SqliteRows::isReal(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_FLOAT; }

double SqliteRows::real(int column) const { return sqlite3_column_double(m_statement, column); }

}  // namespace dj::dbase
