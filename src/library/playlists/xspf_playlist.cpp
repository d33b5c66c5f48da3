/*
 * Keeps an XSPF playlist as an in-memory DOM document; the object is itself the QDomDocument. The
 * skeleton is a "playlist" root holding an empty "trackList". Playlist-level setters put text
 * elements ahead of the track list and may save at once through saveIfNotWritable. setTrackList
 * turns the TrackPtr list into "track" elements, and savePlaylist runs it before writing. loadXSPF
 * checks the XML's shape before parsing, trackList() reads records back out of the document, and
 * all written text passes through xmlSafeText.
 */
#include "library/playlists/xspf_playlist.h"

#include "library/db/track/playlist_path.h"

#include "app/base/block.h"
#include "app/base/outside_input.h"
#include "library/playlists/playlist_io.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>

namespace dj::dbase {

namespace {

// The one name used both to look up and to create the track list element.
const QString kTrackListName = QStringLiteral("trackList");
// A playlist nests four levels; anything far deeper is no playlist.
constexpr int kXspfMaximumDepth = 64;
// One text (a location, a title) longer than this is no playlist entry.
constexpr qsizetype kXspfMaximumValue = kPlaylistMaxBytes;

// Follows the XML 1.0 character rule. Below U+0020 only tab, LF and CR are allowed; above it,
// U+FFFE and U+FFFF are refused. The caller handles surrogates before this check.
bool xmlCharacterAllowed(char32_t c)
{
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    return c != 0xFFFE && c != 0xFFFF;
}

// Text that is not a base-10 int gives 0: "07" gives 7, while "3/12" and an overflowing number
// give 0.
int xspfNumber(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

// The first direct child of that name. A missing child or a null parent gives a null element.
QDomElement childElement(const QDomNode& parent, const QString& name)
{
    return parent.firstChildElement(name);
}

} // namespace

QString xmlSafeText(const QString& text)
{
    QString safe;
    safe.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A valid pair is copied as two code units, so U+1F3B5 (D83C DFB5) is kept. A lone D83C
        // followed by 'a' becomes U+FFFD then 'a'.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            safe.append(c);
            safe.append(text.at(++i));
        } else if (c.isSurrogate() || !xmlCharacterAllowed(c.unicode())) {
            safe.append(QChar::ReplacementCharacter);
        } else {
            safe.append(c);
        }
    }
    return safe;
}

XSPFPlaylist::XSPFPlaylist()
{
    buildSkeleton();
}

// The QFile closes when `in` leaves scope. The flag is only stored in m_fileFlag.
XSPFPlaylist::XSPFPlaylist(const QFileInfo& file, bool flag)
    : m_file(file)
    , m_fileFlag(flag)
{
    Block block("dj::dbase::XSPFPlaylist::XSPFPlaylist(const QFileInfo &, bool)");
    QFile in;
    QString error;
    if (openRegularFile(file.absoluteFilePath(), in, error) != OutsideOpen::Opened)
        qDebug() << "cannot open file";
}

// Marked current, so tracks() returns these tracks without looking at the document.
XSPFPlaylist::XSPFPlaylist(TrackList tracks)
    : m_tracksCurrent(true)
    , m_tracks(std::move(tracks))
{
    Block block("dj::dbase::XSPFPlaylist::XSPFPlaylist(TrackList)");
    buildSkeleton();
}

XSPFPlaylist::~XSPFPlaylist() = default;

void XSPFPlaylist::buildSkeleton()
{
    QDomElement root = createElement(QStringLiteral("playlist"));
    root.setAttribute(QStringLiteral("version"), 1);
    root.setAttribute(QStringLiteral("xmlns"), QStringLiteral("http://xspf.org/ns/0/"));
    root.appendChild(createElement(kTrackListName));
    // The root becomes the document element, which documentElement() later finds.
    appendChild(root);
}

QString XSPFPlaylist::name() const
{
    return title();
}

QString XSPFPlaylist::prettyName() const
{
    return name();
}

QString XSPFPlaylist::path() const
{
    return m_file.filePath();
}

QString XSPFPlaylist::description() const
{
    // Empty covers both a missing and an empty annotation element.
    const QString text = annotation();
    return text.isEmpty() ? QStringLiteral("xspf") : text;
}

void XSPFPlaylist::setName(const QString& name)
{
    Block block("virtual void dj::dbase::XSPFPlaylist::setName(const QString &)");
    // Goes through setPlaylistElement, so naming can write the file.
    setTitle(name);
}

TrackList XSPFPlaylist::tracks()
{
    if (!m_tracksCurrent) {
        trackList();
        m_tracksCurrent = true;
    }
    return m_tracks;
}

QStringList XSPFPlaylist::GetTracksPaths()
{
    return m_trackPaths;
}

void XSPFPlaylist::addTrack(QSharedPointer<Track> track, int index)
{
    TrackList list = tracks();
    // With three tracks, index 7 or -1 becomes 3 and the track is appended.
    if (index < 0 || index > list.size())
        index = int(list.size());
    list.insert(index, track);
    // The document's track list is rebuilt from the whole list before m_tracks takes the new list.
    setTrackList(list, false);
    m_tracks = list;
    m_tracksCurrent = true;
}

void XSPFPlaylist::removeTrack(int index)
{
    TrackList list = tracks();
    // An index out of range changes neither the document nor m_tracks.
    if (index < 0 || index >= list.size())
        return;
    list.removeAt(index);
    setTrackList(list, false);
    m_tracks = list;
}

bool XSPFPlaylist::isWritable()
{
    m_file.refresh();
    if (m_file.isWritable())
        return false;
    return QFileInfo(m_file.path()).isWritable();
}

bool XSPFPlaylist::load(QTextStream& stream)
{
    return loadXSPF(stream);
}

QDomElement XSPFPlaylist::textElement(const QString& name, const QString& text)
{
    QDomElement element = createElement(name);
    element.appendChild(createTextNode(xmlSafeText(text)));
    return element;
}

QDomElement XSPFPlaylist::trackElement(const TrackPtr& track)
{
    QDomElement element = createElement(QStringLiteral("track"));
    if (!track)
        return element;
    const TrackSnapshot values = track->snapshot();
    const QString location = currentFilePath(values);
    // The location is written only when the path has a file name, so an empty path or one ending
    // in '/' is left out.
    if (!QFileInfo(location).fileName().isEmpty())
        element.appendChild(textElement(QStringLiteral("location"), location));
    // Each pair maps a tag to a track column; empty columns are left out.
    const std::pair<const char*, int> texts[] = {
        {"title", COLUMN_title}, {"creator", COLUMN_artist}, {"annotation", COLUMN_comment}, {"album", COLUMN_album}};
    for (const auto& [tag, column] : texts) {
        const QString text = values.column(column);
        if (!text.isEmpty())
            element.appendChild(textElement(QString::fromLatin1(tag), text));
    }
    const QString number = values.column(COLUMN_tracknumber);
    if (!number.isEmpty())
        element.appendChild(textElement(QStringLiteral("trackNum"), QString::number(xspfNumber(number))));
    const qint64 seconds = wholeSeconds(values.column(COLUMN_length));
    if (seconds > 0)
        element.appendChild(textElement(QStringLiteral("duration"), QString::number(seconds * 1000)));
    return element;
}

void XSPFPlaylist::setTrackList(TrackList tracks, bool append)
{
    Block block("void dj::dbase::XSPFPlaylist::setTrackList(TrackList, bool)");
    QDomElement root = documentElement();
    // A document without a root, such as one from the file constructor, is left untouched.
    if (root.isNull())
        return;
    QDomElement existing = childElement(root, kTrackListName);
    if (existing.isNull())
        existing = root.appendChild(createElement(kTrackListName)).toElement();
    if (append) {
        for (const TrackPtr& track : std::as_const(tracks))
            existing.appendChild(trackElement(track));
        return;
    }
    QDomElement list = createElement(kTrackListName);
    for (const TrackPtr& track : std::as_const(tracks))
        list.appendChild(trackElement(track));
    // replaceChild keeps the track list at its place among the root's children.
    root.replaceChild(list, existing);
}

bool XSPFPlaylist::savePlaylist(const QFileInfo& file, bool)
{
    Block block("bool dj::dbase::XSPFPlaylist::savePlaylist(const QFileInfo &, bool)");
    // The entries are rebuilt from m_tracks before the binding changes. When there is no root this
    // does nothing, and the check below then refuses to write.
    setTrackList(m_tracks, false);
    m_file = file;
    // A document read from nothing would replace the user's playlist by an
    // empty file.
    if (documentElement().isNull())
        return false;
    // toByteArray(2) indents nested elements by two spaces.
    return writePlaylistFile(file.filePath(), toByteArray(2));
}

bool XSPFPlaylist::loadXSPF(QTextStream& stream)
{
    Block block("bool dj::dbase::XSPFPlaylist::loadXSPF(QTextStream &)");
    const QString text = stream.readAll();
    // The shape check runs before setContent, so a document that breaks the depth, doctype or
    // value-size limits is never parsed. Its error, line and column are what gets logged.
    const XmlShapeFault fault = checkXmlShape(text, kXspfMaximumDepth, XmlDoctype::WithoutEntities, kXspfMaximumValue);
    QString message = fault.error;
    int line = fault.line;
    int column = fault.column;
    // setContent replaces the document only on success, and on failure fills in message, line and
    // column itself.
    if (!fault.found() && setContent(text, false, &message, &line, &column))
        return true;
    qDebug() << "[XSPFPlaylist]: Error loading xml file: (" << message << ")"
             << " at line " << line << ", column " << column;
    return false;
}

XSPFTrackList XSPFPlaylist::trackList()
{
    Block block("XSPFTrackList dj::dbase::XSPFPlaylist::trackList()");
    XSPFTrackList records;
    const QDomElement list = childElement(documentElement(), kTrackListName);
    // Every child node gives a record, so a comment or other non-track node inside the list gives
    // an empty record with both numbers 0.
    for (QDomNode node = list.firstChild(); !node.isNull(); node = node.nextSibling()) {
        XSPFTrack record;
        if (node.nodeName() == QLatin1String("track")) {
            for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
                const QString field = child.nodeName();
                // Only the field's first child is read, so an element with no text gives an empty
                // string. A repeated field overwrites the earlier one.
                const QString text = child.firstChild().nodeValue();
                if (field == QLatin1String("location"))
                    record.location = QFileInfo(text);
                else if (field == QLatin1String("identifier"))
                    record.identifier = text;
                else if (field == QLatin1String("title"))
                    record.title = text;
                else if (field == QLatin1String("creator"))
                    record.creator = text;
                else if (field == QLatin1String("annotation"))
                    record.annotation = text;
                else if (field == QLatin1String("info"))
                    record.info = QFileInfo(text);
                else if (field == QLatin1String("image"))
                    record.image = QFileInfo(text);
                else if (field == QLatin1String("album"))
                    record.album = text;
                else if (field == QLatin1String("trackNum"))
                    record.trackNum = xspfNumber(text);
                else if (field == QLatin1String("duration"))
                    record.duration = xspfNumber(text);
                else if (field == QLatin1String("link"))
                    record.link = QFileInfo(text);
            }
        }
        records.append(record);
    }
    qDebug() << "returning " << records.size() << "tracks";
    return records;
}

void XSPFPlaylist::saveIfNotWritable()
{
    m_file.refresh();
    // QFileInfo reports a file that does not exist as not writable, so this also writes a file
    // that is not there yet.
    if (!m_file.isWritable())
        savePlaylist(m_file, false);
}

void XSPFPlaylist::setPlaylistElement(const QString& name, const QString& text)
{
    QDomElement root = documentElement();
    QDomElement element = childElement(root, name);
    // An existing but empty title element is not filled in place; a new title element is inserted
    // before the track list instead.
    const bool titleWithoutContent = name == QLatin1String("title") && !element.isNull() && !element.hasChildNodes();
    if (element.isNull() || titleWithoutContent) {
        root.insertBefore(textElement(name, text), childElement(root, kTrackListName));
    } else if (element.hasChildNodes()) {
        // Only the first child is replaced; any further children stay.
        element.replaceChild(createTextNode(xmlSafeText(text)), element.firstChild());
    } else {
        element.appendChild(createTextNode(xmlSafeText(text)));
    }
    saveIfNotWritable();
}

QString XSPFPlaylist::playlistElementText(const QString& name) const
{
    // Empty for a missing element or for one without a child node.
    return childElement(documentElement(), name).firstChild().nodeValue();
}

void XSPFPlaylist::setTitle(const QString& title)
{
    setPlaylistElement(QStringLiteral("title"), title);
}

QString XSPFPlaylist::title() const
{
    return playlistElementText(QStringLiteral("title"));
}

void XSPFPlaylist::setCreator(const QString& creator)
{
    setPlaylistElement(QStringLiteral("creator"), creator);
}

QString XSPFPlaylist::creator() const
{
    return playlistElementText(QStringLiteral("creator"));
}

void XSPFPlaylist::setAnnotation(const QString& annotation)
{
    setPlaylistElement(QStringLiteral("annotation"), annotation);
}

QString XSPFPlaylist::annotation() const
{
    return playlistElementText(QStringLiteral("annotation"));
}

void XSPFPlaylist::setInfo(const QFileInfo& info)
{
    setPlaylistElement(QStringLiteral("info"), info.absoluteFilePath());
}

QFileInfo XSPFPlaylist::info() const
{
    return QFileInfo(playlistElementText(QStringLiteral("info")));
}

void XSPFPlaylist::setLocation(const QFileInfo& location)
{
    setPlaylistElement(QStringLiteral("location"), location.absoluteFilePath());
}

QFileInfo XSPFPlaylist::location() const
{
    return QFileInfo(playlistElementText(QStringLiteral("location")));
}

void XSPFPlaylist::setIdentifier(const QString& identifier)
{
    setPlaylistElement(QStringLiteral("identifier"), identifier);
}

QString XSPFPlaylist::identifier() const
{
    return playlistElementText(QStringLiteral("identifier"));
}

void XSPFPlaylist::setImage(const QFileInfo& image)
{
    setPlaylistElement(QStringLiteral("image"), image.absoluteFilePath());
}

QFileInfo XSPFPlaylist::image() const
{
    return QFileInfo(playlistElementText(QStringLiteral("image")));
}

void XSPFPlaylist::setDate(const QDateTime& date)
{
    // Written without a time zone and read back as ISO 8601.
    setPlaylistElement(QStringLiteral("date"), date.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")));
}

QDateTime XSPFPlaylist::date() const
{
    return QDateTime::fromString(playlistElementText(QStringLiteral("date")), Qt::ISODate);
}

void XSPFPlaylist::setLicense(const QFileInfo& license)
{
    setPlaylistElement(QStringLiteral("license"), license.absoluteFilePath());
}

QFileInfo XSPFPlaylist::license() const
{
    return QFileInfo(playlistElementText(QStringLiteral("license")));
}

void XSPFPlaylist::setAttribution(const QFileInfo& location, bool append)
{
    const QString name = QStringLiteral("attribution");
    QDomElement root = documentElement();
    if (childElement(root, name).isNull())
        root.insertBefore(createElement(name), childElement(root, kTrackListName));
    const QDomElement entry = textElement(QStringLiteral("location"), location.absoluteFilePath());
    QDomElement attribution = childElement(root, name);
    if (append) {
        // The new location goes first, so the locations read newest first.
        attribution.insertBefore(entry, attribution.firstChild());
    } else {
        QDomElement replacement = createElement(name);
        replacement.appendChild(entry);
        // Replacing drops every earlier location and leaves exactly this one.
        root.replaceChild(replacement, attribution);
    }
    saveIfNotWritable();
}

void XSPFPlaylist::setLink(const QFileInfo& link)
{
    setPlaylistElement(QStringLiteral("link"), link.absoluteFilePath());
}

QFileInfo XSPFPlaylist::link() const
{
    return QFileInfo(playlistElementText(QStringLiteral("link")));
}

} // namespace dj::dbase

#include "moc_xspf_playlist.cpp"
