/*
 * Logs a query's statement and error texts when the query object is destroyed after a failure; a
 * query without an error writes nothing.
 */
#include "library/db/sql_query_debug_on_error.h"

#include <QtCore/QDebug>
#include <QtSql/QSqlError>

QSqlQueryDebugOnError::~QSqlQueryDebugOnError()
{
    const QSqlError error = lastError();
    if (error.type() == QSqlError::NoError)
        return;
    qDebug() << "~QSqlQueryDebugOnError" << "Query failed:" << lastQuery();
    qDebug() << "~QSqlQueryDebugOnError" << "database error text:" << error.databaseText();
    qDebug() << "~QSqlQueryDebugOnError" << "driver error text:" << error.driverText();
}
