/*
 * Reads and writes PLS playlists, reading the bound file lazily. tracks() and GetTracksPaths() go
 * through readOnce, which reads the file's text and hands it to loadPls. It does so only until one
 * read succeeds. A playlist built from tracks counts as already read, so its file is never parsed.
 * loadPls makes two passes: the first keeps the non-empty trimmed lines and counts the File keys;
 * the second turns each accepted File entry after the section header into a track and a path. save
 * writes the tracks back as numbered File, Title and Length lines.
 */
#include "library/playlists/pls_playlist.h"

#include "library/db/track/playlist_path.h"

#include "app/base/block.h"
#include "library/models/types/playlist_formats.h"
#include "library/playlists/playlist_io.h"

#include <QtCore/QDebug>
#include <QtCore/QRegularExpression>

namespace dj::dbase {

namespace {

// Keys are read in any case ("file1=" as "File1="), as other programs write
// them.
QRegularExpression plsKey(const char* pattern)
{
    return QRegularExpression(QLatin1String(pattern), QRegularExpression::CaseInsensitiveOption);
}

// One pattern per line kind. The count, length and version patterns require only digits after "=",
// so "Length3=-1" or "Version=2a" matches none of them and is reported as unrecognized. File and
// title lines only need the key.
struct PlsLineKinds {
    QRegularExpression count = plsKey("^NumberOfEntries\\s*=\\s*\\d+$");
    QRegularExpression file = plsKey("^File\\d+\\s*=");
    QRegularExpression title = plsKey("^Title\\d+\\s*=");
    QRegularExpression length = plsKey("^Length\\d+\\s*=\\s*\\d+$");
    QRegularExpression version = plsKey("^Version\\s*=\\s*\\d+$");
};

const PlsLineKinds& plsLineKinds()
{
    // A function-local static is built once, on first use, and C++ makes that initialisation
    // thread-safe; every load shares it.
    static const PlsLineKinds kinds;
    return kinds;
}

QString plsValueAfterFirstEquals(const QString& line)
{
    // With "File1= a.mp3 " this gives "a.mp3". Only the first '=' splits, so an '=' inside the
    // value stays in it.
    return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
}

bool plsMatches(const QRegularExpression& kind, const QString& line)
{
    return kind.match(line).hasMatch();
}

// Matched against the trimmed line by exact, case-sensitive comparison, unlike the keys.
const QLatin1String kPlsSection("[playlist]");

} // namespace

// m_tracksRead stays false, so the first tracks() call tries to read this new path.
PLSPlaylist::PLSPlaylist()
    : m_file(newPlaylistFilePath(QStringLiteral("pls")))
{
    m_name = m_file.fileName();
}

// Marked as read, so tracks() returns exactly these tracks, null entries included, and the file is
// never parsed.
PLSPlaylist::PLSPlaylist(QList<QSharedPointer<Track>> tracks)
    : m_tracks(std::move(tracks))
    , m_file(newPlaylistFilePath(QStringLiteral("pls")))
    , m_tracksRead(true)
{
    m_name = m_file.fileName();
}

PLSPlaylist::PLSPlaylist(const QFileInfo& file)
    : m_file(file)
{
    Block block("dj::dbase::PLSPlaylist::PLSPlaylist(const QFileInfo &)");
    m_name = m_file.fileName();
}

QString PLSPlaylist::name() const
{
    // Follows m_file, so after save() to another file the name is the new file's name.
    return m_file.fileName();
}

QString PLSPlaylist::prettyName() const
{
    return m_file.fileName();
}

QString PLSPlaylist::path() const
{
    return m_file.filePath();
}

QString PLSPlaylist::description() const
{
    return QStringLiteral("pls");
}

int PLSPlaylist::trackCount() const
{
    return -1;
}

TrackList PLSPlaylist::tracks()
{
    readOnce();
    return m_tracks;
}

QStringList PLSPlaylist::GetTracksPaths()
{
    readOnce();
    return m_paths;
}

bool PLSPlaylist::isWritable()
{
    // refresh() drops cached file information, so a file created or removed since construction is
    // seen. Only the folder's writability decides the result.
    m_file.refresh();
    return QFileInfo(m_file.absolutePath()).isWritable();
}

bool PLSPlaylist::load(QTextStream& stream)
{
    // Parses into the current lists without the readOnce guard and without setting m_tracksRead. A
    // later tracks() call still reads the file and appends its entries too.
    loadPls(stream);
    return true;
}

void PLSPlaylist::readOnce()
{
    if (m_tracksRead)
        return;
    QString text;
    // On a failed read m_tracksRead stays false, so the next call tries again.
    if (!readPlaylistText(m_file, text))
        return;
    QTextStream stream(&text, QIODevice::ReadOnly);
    loadPls(stream);
    m_tracksRead = true;
}

unsigned int PLSPlaylist::loadPls_extractIndex(const QString& line) const
{
    // "File12 = a.mp3" gives key "File12 ", then "12 " and 12. "Version=2" gives "" and 0. A
    // number too large for unsigned int also fails toUInt and gives 0.
    static const QRegularExpression leadingNonDigits(QStringLiteral("^\\D*"));
    QString key = line.section(QLatin1Char('='), 0, 0);
    key.remove(leadingNonDigits);
    bool ok = false;
    const unsigned int index = key.trimmed().toUInt(&ok);
    return ok ? index : 0;
}

unsigned int PLSPlaylist::acceptedIndex(const QString& line, unsigned int count) const
{
    const unsigned int index = loadPls_extractIndex(line);
    // Number 0 is never an entry. `count` is the number of File lines counted, so with three File
    // lines "File5=" is rejected.
    return (index >= 1 && index <= count) ? index : 0;
}

void PLSPlaylist::addEntry(const QString& value, const QString& baseFolder)
{
    // An empty result skips the entry, so m_tracks and m_paths stay the same length and in the
    // same order.
    const QString path = playlistEntryPath(value, baseFolder);
    if (path.isEmpty())
        return;
    m_tracks.append(TrackPtr::create(QFileInfo(path), false, false));
    m_paths.append(path);
}

bool PLSPlaylist::loadPls(QTextStream& stream)
{
    Block block("bool dj::dbase::PLSPlaylist::loadPls(QTextStream &)");
    const PlsLineKinds& kinds = plsLineKinds();

    QStringList kept;
    unsigned int counted = 0;
    unsigned int declared = 0;
    bool hasSection = false;
    for (const QString& raw : playlistLines(stream.readAll())) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        kept.append(line);
        // File lines are counted anywhere in the text, also before the section header.
        if (plsMatches(kinds.file, line))
            ++counted;
        if (line == kPlsSection)
            hasSection = true;
        // The last NumberOfEntries line wins. The value is the text after the last '='.
        if (plsMatches(kinds.count, line))
            declared = line.section(QLatin1Char('='), -1).trimmed().toUInt();
    }

    // A mismatch only warns. Entries are accepted against the counted number, not the declared
    // one.
    if (declared != counted) {
        qWarning().noquote() << ".pls playlist: Invalid \"NumberOfEntries\" value.  "
                             << QStringLiteral("NumberOfEntries=%1").arg(declared)
                             << QStringLiteral("  counted=%1").arg(counted);
    }
    // With no File lines the second pass is skipped, so no version or unrecognized-line warnings
    // are given.
    if (counted == 0)
        return true;
    const QString base = m_file.absolutePath();

    // Without a section header every kept line is handled. With one, the lines up to and including
    // the header are skipped without warnings.
    bool inSection = !hasSection;
    for (const QString& line : std::as_const(kept)) {
        if (!inSection) {
            inSection = (line == kPlsSection);
            continue;
        }
        if (plsMatches(kinds.file, line)) {
            // Entries are added in file order, not by number, and duplicate numbers are all added:
            // "File2=b" then "File1=a" gives b, a.
            if (acceptedIndex(line, counted) != 0)
                addEntry(plsValueAfterFirstEquals(line), base);
        } else if (plsMatches(kinds.title, line) || plsMatches(kinds.length, line)) {
            // Titles and lengths come from the library, not from the file.
        } else if (plsMatches(kinds.count, line)) {
        } else if (plsMatches(kinds.version, line)) {
            // Any version other than 2 warns, but reading goes on.
            if (plsValueAfterFirstEquals(line).toUInt() != 2)
                qWarning().noquote() << ".pls playlist: Unsupported version.";
        } else {
            qWarning().noquote() << QStringLiteral(".pls playlist: Unrecognized line: \"\"%1\"\"").arg(line);
        }
    }
    return true;
}

bool PLSPlaylist::save(const QFileInfo& file, bool)
{
    // The playlist is bound to `file` before writing, and stays bound to it when the write fails.
    m_file = file;
    QByteArray bytes("[Playlist]\nNumberOfEntries=");
    TrackList written;
    // Null tracks are dropped first, so the numbers run from 1 without gaps and NumberOfEntries
    // equals the entries written.
    for (const TrackPtr& track : std::as_const(m_tracks)) {
        if (track)
            written.append(track);
    }
    bytes += QByteArray::number(written.size()) + '\n';
    for (int i = 0; i < written.size(); ++i) {
        const TrackSnapshot values = written.at(i)->snapshot();
        // Entry i is numbered i + 1: File1, Title1, Length1 for the first track.
        const QByteArray number = QByteArray::number(i + 1);
        bytes += "File" + number + '=' + playlistEntryText(currentFilePath(values)).toUtf8() + '\n';
        bytes += "Title" + number + '=' + playlistTitleText(values.column(COLUMN_title)).toUtf8() + '\n';
        bytes += "Length" + number + '=' + QByteArray::number(wholeSeconds(values.column(COLUMN_length))) + '\n';
    }
    bytes += "Version=2\n";
    if (!writePlaylistFile(m_file.filePath(), bytes)) {
        qDebug() << "Unable to write to playlist " << m_file.absolutePath();
        return false;
    }
    return true;
}

} // namespace dj::dbase

#include "moc_pls_playlist.cpp"
