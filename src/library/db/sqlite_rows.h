#pragma once
// A statement stepped directly on the SQLite handle of a QSQLITE connection,
// for the bulk read of the library's tables: every value gives the same
// QVariant and text as a QSqlQuery over the same row would, without building
// a variant per column. Same-text values may come from a TextPool, so that
// the many tracks of a load share one copy of each repeated text.
#include <QtCore/QString>
#include <QtCore/QStringView>
#include <QtCore/QVariant>

#include <string>
#include <string_view>
#include <unordered_map>

class QSqlDatabase;
struct sqlite3;
struct sqlite3_stmt;

namespace dj::dbase {

// One shared QString per distinct text (by its UTF-8 bytes) or whole
// number; one thread.
class TextPool {
public:
    // The pooled text of `utf8`, made by `make` the first time.
    template <typename Make>
    QString text(std::string_view utf8, Make make)
    {
        const auto it = m_texts.find(utf8);
        if (it != m_texts.end())
            return it->second;
        std::string key(utf8);  // before make(), which may convert the value
        QString made = make();
        return m_texts.emplace(std::move(key), std::move(made)).first->second;
    }
    QString number(qint64 value);
    // QString::number(value, 'g', 6), one text per distinct value.
    QString real(double value);

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> m_texts;
    std::unordered_map<qint64, QString> m_numbers;
    std::unordered_map<quint64, QString> m_reals;  // by the bits of the value
};

class SqliteRows {
public:
    // Prepares `statement` on the open connection `db`; failed() tells
    // whether it could not (no handle, a statement error).
    SqliteRows(const QSqlDatabase& db, const char* statement);
    ~SqliteRows();
    SqliteRows(const SqliteRows&) = delete;
    SqliteRows& operator=(const SqliteRows&) = delete;

    bool failed() const { return m_statement == nullptr; }
    // The next row; false at the end or on an error.
    bool next();
    // The last next() ended on an error (a damaged page, an interrupt), not
    // at the end of the rows.
    bool stepFailed() const { return m_stepFailed; }
    // The result columns and their names as the statement gives them.
    int columnCount() const;
    QString columnName(int column) const;

    // What QSqlQuery::value(column) gives: qint64, double, QString,
    // QByteArray, or a null QString for NULL.
    QVariant value(int column) const;
    // value(column).toString(), with texts and whole numbers from `pool`
    // when one is given.
    QString text(int column, TextPool* pool = nullptr) const;
    // text(column) as a view of `buffer`, valid until the buffer changes;
    // an ASCII text (the usual path) needs no string of its own.
    QStringView textView(int column, std::u16string& buffer) const;
    // Whether the bytes of a text or blob value hold `byte` (as SQLite's
    // instr() finds it).
    bool holdsByte(int column, char byte) const;
    // Whether the column holds a floating-point value.
    bool isReal(int column) const;
    double real(int column) const;

private:
    sqlite3_stmt* m_statement = nullptr;
    bool m_stepFailed = false;
};

// The SQLite handle of an open QSQLITE connection; nullptr otherwise.
sqlite3* sqliteHandle(const QSqlDatabase& db);

}  // namespace dj::dbase
