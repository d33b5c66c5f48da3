// The PLS reader's structure rules and the warnings it writes.
#include "library/playlists/pls_playlist.h"
#include "playlist_test_support.h"

namespace {

using namespace dj::dbase;
using namespace playlist_test;

// name labels failures, text is the file's bytes, and entries and warnings are the exact paths and
// warning texts expected, in order.
struct PlsCase {
    const char* name;
    QByteArray text;
    QStringList entries;
    QStringList warnings;
};

QString unrecognized(const char* line)
{
    // The expected message wraps the line in doubled quotes and is compared whole, so the quoting
    // must match exactly.
    return QStringLiteral(".pls playlist: Unrecognized line: \"\"%1\"\"").arg(QLatin1String(line));
}

QString countWarning(int declared, int counted)
{
    // The parts are separated by three spaces, and the comparison is exact.
    return QStringLiteral(".pls playlist: Invalid \"NumberOfEntries\" value.   NumberOfEntries=%1   counted=%2")
        .arg(declared)
        .arg(counted);
}

QList<PlsCase> plsCases()
{
    // The rows expect lines before [playlist] to be dropped, and numbers 0 or above
    // NumberOfEntries to be dropped without a warning. With count 3, File0 and File4 go and only
    // /one.mp3 stays. A repeated number keeps both files in order.
    return {
        {"section as the third line", "File1=/ignored.mp3\nTitle1=x\n[playlist]\nFile1=/a.mp3\nNumberOfEntries=2\n",
         {QStringLiteral("/a.mp3")}, {}},
        {"entry numbers 0 and above the count",
         "[playlist]\nFile0=/zero.mp3\nFile1=/one.mp3\nFile4=/four.mp3\nTitle0=z\nLength9=3\nNumberOfEntries=3\n",
         {QStringLiteral("/one.mp3")}, {}},
        {"keys in any case",
         "[playlist]\nfile1=/lower.mp3\nTITLE1=x\nlength1=3\nFILE2=/upper.mp3\nnumberofentries=2\nversion=3\n",
         {QStringLiteral("/lower.mp3"), QStringLiteral("/upper.mp3")},
         {QStringLiteral(".pls playlist: Unsupported version.")}},
        {"a negative length, blanks around =",
         "[playlist]\nFile1 = /spaced.mp3\nLength1=-5\nLength1 = 20\nNumberOfEntries=1\n",
         {QStringLiteral("/spaced.mp3")},
         {unrecognized("Length1=-5")}},
        {"count and version", "[playlist]\nFile1=/a.mp3\nFile2=/b.mp3\nNumberOfEntries=3\nVersion=3\n",
         {QStringLiteral("/a.mp3"), QStringLiteral("/b.mp3")},
         {countWarning(3, 2), QStringLiteral(".pls playlist: Unsupported version.")}},
        {"a value holding =", "[playlist]\nFile1=/a=b.mp3\nTitle1=x=y\nNumberOfEntries=1\nVersion=2\n",
         {QStringLiteral("/a=b.mp3")}, {}},
        {"no file entries", "[playlist]\nNumberOfEntries=3\n", {}, {countWarning(3, 0)}},
        {"two entries with one number", "[playlist]\nFile2=/b.mp3\nFile2=/c.mp3\nNumberOfEntries=2\n",
         {QStringLiteral("/b.mp3"), QStringLiteral("/c.mp3")}, {}},
    };
}

// The empty subclass gives the PLS tests their own fixture name with a fresh folder.
class PlsRules : public PlaylistFolder {};

TEST_F(PlsRules, EntriesAndWarningsOfEachCase)
{
    // Every row rewrites the same file. The capture is built before the playlist, so warnings
    // written while the file is read in the constructor are caught, and they are reset for each
    // row.
    for (const PlsCase& row : plsCases()) {
        const QString path = file(QStringLiteral("rules.pls"));
        writeBytes(path, row.text);
        MessageCapture messages;
        PLSPlaylist playlist{QFileInfo(path)};
        EXPECT_EQ(playlist.GetTracksPaths(), row.entries) << row.name;
        EXPECT_EQ(playlist.tracks().size(), row.entries.size()) << row.name;
        EXPECT_EQ(MessageCapture::warnings(), row.warnings) << row.name;
    }
}

TEST_F(PlsRules, TheFileIsReadOnce)
{
    const QString path = file(QStringLiteral("once.pls"));
    writeBytes(path, "[playlist]\nFile1=/a.mp3\nNumberOfEntries=1\n");
    // The file is read here. Rewriting it afterwards leaves the paths from the first content.
    PLSPlaylist playlist{QFileInfo(path)};
    EXPECT_EQ(playlist.tracks().size(), 1);
    writeBytes(path, "[playlist]\nFile1=/a.mp3\nFile2=/b.mp3\nNumberOfEntries=2\n");
    EXPECT_EQ(playlist.GetTracksPaths(), QStringList{QStringLiteral("/a.mp3")});
}

TEST(PlsIndex, NumberOfAKeyLine)
{
    // No file is needed: the index is taken from the given line alone.
    const PLSPlaylist playlist{TrackList()};
    // The rows expect the digits after the key, up to '=', with blanks allowed around them. No
    // digits, a letter or a number too large gives 0, and an '=' in the value does not matter.
    const std::pair<const char*, unsigned int> cases[] = {
        {"File12=/a", 12}, {"Title 3 = x", 3}, {"File=/a", 0}, {"Filex=/a", 0}, {"File99999999999=/a", 0},
        {"File1=/a=2", 1},
    };
    for (const auto& [line, index] : cases)
        EXPECT_EQ(playlist.loadPls_extractIndex(QLatin1String(line)), index) << line;
}

} // namespace
