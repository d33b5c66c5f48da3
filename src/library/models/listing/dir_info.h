#pragma once
// One queued folder listing request: the folder and the QDir filters, sort
// flags and name filters to list it with.
#include <QtCore/QDir>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <utility>

namespace dj::dbase {

struct DirInfo {
    DirInfo() = default;
    DirInfo(QString path, QFlags<QDir::Filter> filters, QFlags<QDir::SortFlag> sort, QStringList nameFilters)
        : path(std::move(path)), filters(filters), sort(sort), nameFilters(std::move(nameFilters))
    {}

    QString path;
    QDir::Filters filters;
    QDir::SortFlags sort = QDir::Name;
    QStringList nameFilters;
};

}  // namespace dj::dbase
