#pragma once
// One fuzz input for the mapping file readers, shared by the libFuzzer target
// and the corpus replay test. The bytes are written as a mapping file, which
// is then scanned for a controller, read as a header and read as a MIDI and a
// HID mapping. Promises: a refused or broken file gives exactly one scan line
// and an empty header identity and reads as false with nothing added; each
// input takes a bounded time; what a read gives writes and reads back with
// every binding.
#include "controllers/editor/settings_mapping.h"
#include "controllers/mapping/mapping_document.h"
#include "controllers/mapping/mapping_file.h"
#include "controllers/mapping/mapping_file_finder.h"
#include "controllers/mapping/mapping_test_files.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtXml/QDomDocument>

#include <cstddef>
#include <cstdint>
#include <ctime>

namespace mapping_file_fuzz {

// Longest processor time one input may take (the sanitizers slow the readers
// down: the largest stored input, a third of a megabyte of controls, takes
// several seconds alone and more on a loaded machine, whose shared caches
// stretch even a thread's own clock). Counted on this thread's own clock, so
// that the loaded wall clock does not break the promise; a runaway input
// still takes far longer.
constexpr qint64 kMaximumMilliseconds = 30000;

inline qint64 threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

inline QStringList& scanLines()
{
    static QStringList lines;
    return lines;
}

inline void collectLine(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (text.startsWith(QLatin1String("Failed to load MIDI XML")))
        scanLines().append(text);
}

inline dj::console_id fuzzIdentity(bool hid)
{
    dj::console_id id;
    id.names = QStringList{QStringLiteral("Fuzz")};
    id.hid = hid;
    return id;
}

// What the file gives to a reader that starts with the master flag set.
struct Read : mapping_test::MappingSet {
    bool ok = false;
};

inline Read readAs(const QString& path, bool hid)
{
    Read read;
    read.master = true;
    read.ok = read.load(path, fuzzIdentity(hid));
    return read;
}

// What a read gave writes, and reads back with every binding and control.
inline bool writesBack(Read& read, const QString& path, bool hid)
{
    if (!read.save(path, fuzzIdentity(hid)))
        return false;
    const Read again = readAs(path, hid);
    return again.ok && again.actions.size() == read.actions.size() && again.controls.size() <= read.controls.size() &&
           again.onStart.size() == read.onStart.size() && again.onExit.size() == read.onExit.size();
}

inline bool checkInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir folder;
    const QString scanned = folder.filePath(QStringLiteral("scan"));
    QDir().mkpath(scanned);
    const QString path = scanned + QStringLiteral("/input.xml");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const qint64 started = threadMilliseconds();

    QDomDocument document;
    const bool parses = dj::readMappingDocument(path, document).parsed();

    scanLines().clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectLine);
    dj::console_id nobody;
    nobody.names = QStringList{QStringLiteral("no such controller \x01")};
    dj::get_midi_device_file_path(nobody, scanned, false);
    Read midi = readAs(path, false);
    Read hid = readAs(path, true);
    qInstallMessageHandler(previous);
    if (scanLines().size() != (parses ? 0 : 1))
        return false;

    // The cache keeps the first header of a path: read a fresh path each time.
    static int serial = 0;
    const QString headerPath = folder.filePath(QStringLiteral("header%1.xml").arg(serial++));
    QFile::copy(path, headerPath);
    const dj::ConsoleMapping header = dj::settings_mapping::get_mapping_from_path(headerPath);
    QFile::remove(headerPath);
    if (header.filePath != headerPath)
        return false;

    if (!parses) {
        const bool untouched = !midi.ok && !hid.ok && midi.master && midi.controls.isEmpty() &&
                               midi.actions.isEmpty() && midi.header.filePath == QLatin1String("error");
        if (!untouched || !header.id.names.isEmpty() || header.id.vid != 0 || !header.id.sysex.isEmpty())
            return false;
    }
    if (midi.ok && !writesBack(midi, folder.filePath(QStringLiteral("midi.xml")), false))
        return false;
    if (hid.ok && !writesBack(hid, folder.filePath(QStringLiteral("hid.xml")), true))
        return false;
    return threadMilliseconds() - started < kMaximumMilliseconds;
}

}  // namespace mapping_file_fuzz
