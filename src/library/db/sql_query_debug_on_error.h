#pragma once
// The query every library statement runs through: a QSqlQuery that, when it
// is destroyed after a failed statement, writes the statement and the error
// texts to the debug output. Failures are only made visible, never reported.
#include <QtSql/QSqlQuery>

class QSqlQueryDebugOnError : public QSqlQuery {
public:
    using QSqlQuery::QSqlQuery;
    // Three debug lines when the last statement failed: the statement text,
    // the database's error text and the driver's error text.
    ~QSqlQueryDebugOnError();
};
