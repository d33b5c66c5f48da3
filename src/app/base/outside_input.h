#pragma once
// Reading files that come from outside the program (settings, playlists,
// libraries of other programs): opening only regular files, without ever
// blocking, and checking the shape of an XML text before any tree is built.
#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>

class QXmlStreamReader;

namespace dj {

// How opening an outside file went.
enum class OutsideOpen {
    Opened,      // `file` is open for reading
    Unreadable,  // missing, a folder, or no permission
    NotRegular,  // a named pipe, a device or a socket: never opened for reading
};

// Opens the file at `path` (a symbolic link is followed) for reading when it
// is a regular file. The open never blocks (a pipe put in its place between
// the look and the open is found and closed). `error` names the cause.
OutsideOpen openRegularFile(const QString& path, QFile& file, QString& error);

// Reads the rest of the open `file` into `data` in pieces, so that only what
// the file holds is allocated (never the limit itself). False when it holds
// more than `maxBytes`, also when it grows beyond them while it is read; the
// read stops one piece past the limit.
bool readAtMost(QFile& file, qint64 maxBytes, QByteArray& data);

// What an XML shape check found: empty `error` when the text may be read.
struct XmlShapeFault {
    QString error;
    int line = 0;
    int column = 0;
    bool found() const { return !error.isEmpty(); }
};

// What the shape check refuses besides too deep nesting and bad XML.
enum class XmlDoctype {
    Refused,          // any document type declaration
    WithoutEntities,  // a document type that declares no entity
};

// Reads the text once without building a tree and stops at the first fault:
// nesting deeper than `maxDepth`, a document type (as `doctype` says), an
// entity declaration or reference other than the five predefined ones, one
// text longer than `maxValue` characters (0: no limit), or broken XML. So
// neither a deep file nor a declared entity used many times costs time or
// memory.
XmlShapeFault checkXmlShape(const QByteArray& data, int maxDepth, XmlDoctype doctype, qsizetype maxValue = 0);
XmlShapeFault checkXmlShape(const QString& text, int maxDepth, XmlDoctype doctype, qsizetype maxValue = 0);

// True when the reader stands on a token a guarded reader refuses: a
// document type declaring entities, or an entity reference it would expand.
bool declaresEntities(const QXmlStreamReader& reader);

}  // namespace dj
