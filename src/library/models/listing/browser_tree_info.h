#pragma once
// The result of one folder listing: the path exactly as requested (the key
// the browser tree's nodes wait under), the entries and the folder's
// modification time (invalid when the path does not exist).
#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QSharedPointer>
#include <QtCore/QString>

namespace dj::dbase {

struct BrowserTreeInfo {
    QString path;
    QList<QFileInfo> entries;
    QDateTime lastModified;
};

using BrowserTreeInfoPtr = QSharedPointer<BrowserTreeInfo>;

}  // namespace dj::dbase

Q_DECLARE_METATYPE(dj::dbase::BrowserTreeInfoPtr)
