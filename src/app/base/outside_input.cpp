/*
 * Reads files from outside the program in three steps: openRegularFile opens the file without
 * blocking and rechecks what it opened, readAtMost reads it with a byte limit, and checkXmlShape
 * walks the XML tokens once to find faults. Both checkXmlShape overloads only build the reader and
 * share checkShape.
 */
#include "app/base/outside_input.h"

#include <QtCore/QXmlStreamReader>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dj {

namespace {

const QString kNotRegular = QStringLiteral("it is not a regular file");

XmlShapeFault fault(const QXmlStreamReader& xml, const QString& error)
{
    return XmlShapeFault{error, int(xml.lineNumber()), int(xml.columnNumber())};
}

// `depth` counts open elements: with maxDepth 2, the third nested start tag makes it 3 and returns
// a fault at that position.
XmlShapeFault checkShape(QXmlStreamReader& xml, int maxDepth, XmlDoctype doctype, qsizetype maxValue)
{
    int depth = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > maxDepth)
                return fault(xml, QStringLiteral("the elements nest deeper than %1 levels").arg(maxDepth));
            break;
        case QXmlStreamReader::EndElement: --depth; break;
        case QXmlStreamReader::DTD:
            // With WithoutEntities a document type passes only when declaresEntities finds no
            // entity in it.
            if (doctype == XmlDoctype::Refused || declaresEntities(xml))
                return fault(xml, QStringLiteral("the file declares a document type or entities"));
            break;
        case QXmlStreamReader::EntityReference:
            // Any entity reference token is refused, whatever `doctype` says.
            return fault(xml, QStringLiteral("the file declares a document type or entities"));
        case QXmlStreamReader::Characters:
            if (maxValue > 0 && xml.text().size() > maxValue)
                return fault(xml, QStringLiteral("a text is longer than %1 characters").arg(maxValue));
            break;
        default: break;
        }
    }
    // A reader error ends the loop through atEnd(), so broken XML is reported only here.
    if (xml.hasError())
        return fault(xml, xml.errorString());
    return XmlShapeFault();
}

}  // namespace

OutsideOpen openRegularFile(const QString& path, QFile& file, QString& error)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat status {};
    // stat follows a symbolic link, so the type of its target decides.
    if (::stat(native.constData(), &status) != 0) {
        error = qt_error_string(errno);
        return OutsideOpen::Unreadable;
    }
    // A folder counts as Unreadable, not as NotRegular.
    if (S_ISDIR(status.st_mode)) {
        error = qt_error_string(EISDIR);
        return OutsideOpen::Unreadable;
    }
    if (!S_ISREG(status.st_mode)) {
        error = kNotRegular;
        return OutsideOpen::NotRegular;
    }
    // O_NONBLOCK keeps the open from waiting on a pipe that replaced the file since the stat;
    // O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = qt_error_string(errno);
        return OutsideOpen::Unreadable;
    }
    // Replaced between the two looks: check what was opened.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        error = kNotRegular;
        return OutsideOpen::NotRegular;
    }
    // After a successful open the QFile closes the descriptor; on failure it is closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        error = file.errorString();
        return OutsideOpen::Unreadable;
    }
    return OutsideOpen::Opened;
}

bool readAtMost(QFile& file, qint64 maxBytes, QByteArray& data)
{
    data.clear();
    // A regular file's size is known: one allocation then holds it all, and
    // the pieces only grow it for a file that grows while it is read.
    const qint64 size = file.size() - file.pos();
    if (size > 0)
        data.reserve(qsizetype(std::min(size, maxBytes) + 1));
    char piece[16 * 1024];
    qint64 got = 0;
    // Example: with maxBytes 10 and a 25-byte file, the first read returns 25 bytes and the loop
    // stops. With a 10-byte file, one more read returns 0 to confirm the end, and the result is
    // true.
    while (data.size() <= maxBytes && (got = file.read(piece, qint64(sizeof piece))) > 0)
        data.append(piece, qsizetype(got));
    return data.size() <= maxBytes;
}

XmlShapeFault checkXmlShape(const QByteArray& data, int maxDepth, XmlDoctype doctype, qsizetype maxValue)
{
    QXmlStreamReader xml(data);
    return checkShape(xml, maxDepth, doctype, maxValue);
}

XmlShapeFault checkXmlShape(const QString& text, int maxDepth, XmlDoctype doctype, qsizetype maxValue)
{
    QXmlStreamReader xml(text);
    return checkShape(xml, maxDepth, doctype, maxValue);
}

bool declaresEntities(const QXmlStreamReader& reader)
{
    if (reader.tokenType() == QXmlStreamReader::EntityReference)
        return true;
    // Besides the declarations the reader reports, it also searches the document type text for the
    // entity keyword.
    return reader.tokenType() == QXmlStreamReader::DTD &&
           (!reader.entityDeclarations().isEmpty() || reader.text().contains(QLatin1String("<!ENTITY")));
}

}  // namespace dj
