#pragma once
// Small file helpers for the mapping file tests: writing a file whole,
// reading one back, a root element with identity attributes, a mapping set
// with its reading and writing, and texts printed readably in failures.
#include "controllers/mapping/mapping_file.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QString>

#include <ostream>

// Test failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace mapping_test {

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("could not write %s", qPrintable(path));
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A mapping document with the given root attributes and nothing else.
inline QByteArray rootOnly(const QByteArray& attributes) { return "<!DOCTYPE VivoZI>\n<midi " + attributes + "/>\n"; }

// The containers of one mapping set, read and written whole.
struct MappingSet {
    QString picture;
    QString sysex;
    QStringList onStart;
    QStringList onExit;
    QHash<QString, dj::ConsoleControl> controls;
    QList<dj::ConsoleAction> actions;
    dj::ConsoleMapping header;
    bool master = false;

    bool load(const QString& path, const dj::console_id& id, bool updateHeader = true)
    {
        return dj::load_midi_device(picture, sysex, onStart, onExit, controls, actions, header, master, id, path,
                                    updateHeader);
    }
    bool save(const QString& path, const dj::console_id& id, dj::ConsoleMapping* withHeader = nullptr)
    {
        return dj::save_midi_device(picture, sysex, onStart, onExit, controls, actions, master, id, path, withHeader);
    }
};

}  // namespace mapping_test
