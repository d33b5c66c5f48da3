#pragma once
// One "track" element of an XSPF playlist as the reader gives it.
#include <QtCore/QFileInfo>
#include <QtCore/QList>
#include <QtCore/QString>

namespace dj::dbase {

struct XSPFTrack {
    QFileInfo location;
    QString identifier;
    QString title;
    QString creator;
    QString annotation;
    QFileInfo info;
    QFileInfo image;
    QString album;
    int trackNum = 0;
    int duration = 0;
    QFileInfo link;
};

using XSPFTrackList = QList<XSPFTrack>;

} // namespace dj::dbase
