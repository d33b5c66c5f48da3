#pragma once
// A connection of its own, read-only, to the database file another
// connection has open: made, used and closed in one thread (a reader of
// the load working beside the library's thread). Only a plain database file
// is opened; in-memory and URI databases are not, and nothing is created.
#include <QtCore/QString>
#include <QtSql/QSqlDatabase>

namespace dj::dbase {

class ReadOnlyConnection {
public:
    // Opens `file`; isOpen() tells whether it could.
    explicit ReadOnlyConnection(const QString& file);
    ~ReadOnlyConnection();
    ReadOnlyConnection(const ReadOnlyConnection&) = delete;
    ReadOnlyConnection& operator=(const ReadOnlyConnection&) = delete;

    bool isOpen() const { return m_db.isOpen(); }
    QSqlDatabase* db() { return &m_db; }

    // Whether `db` is open on a plain database file another connection can
    // open too.
    static bool canShare(const QSqlDatabase& db);

private:
    QString m_name;
    QSqlDatabase m_db;
};

}  // namespace dj::dbase
