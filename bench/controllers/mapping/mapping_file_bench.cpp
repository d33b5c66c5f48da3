// Mapping files on the GUI thread: reading and writing a file of 300 controls
// and 600 bindings beside a bare DOM parse of the same file, and listing the
// headers of 200 files with the header cache cold (every file parsed) and
// warm (modification times only).
#include "app/base/app_settings.h"
#include "controllers/editor/settings_mapping.h"
#include "controllers/mapping/mapping_file.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtXml/QDomDocument>

#include <benchmark/benchmark.h>

namespace {

// Gives 600 bindings in all, because largeSet makes two bindings per control; BM_ReadMappingFile
// checks the count it reads against 2 * kControls.
constexpr int kControls = 300;
// Number of copies of large.xml that the header listings read on each pass.
constexpr int kFiles = 200;

// Holds the arguments that save_midi_device reads and load_midi_device fills in by reference. Only
// the load fills the header.
struct MappingSet {
    QString picture = QStringLiteral("controller picture");
    QString sysex;
    QStringList onStart{QStringLiteral("F07E7F0601F7")};
    QStringList onExit{QStringLiteral("B07F00")};
    QHash<QString, dj::ConsoleControl> controls;
    QList<dj::ConsoleAction> actions;
    dj::ConsoleMapping header;
    bool master = true;
};

// Used for the settings entry, for every save and for every load, so the files and the settings
// hub agree on one console.
dj::console_id benchIdentity()
{
    dj::console_id id;
    id.names = QStringList{QStringLiteral("Bench Controller")};
    id.vid = 0x1234;
    id.pid = 0x5678;
    return id;
}

// 300 controls, each with an input, an LSB input and an output, and two
// bindings each.
MappingSet largeSet()
{
    MappingSet set;
    for (int i = 0; i < kControls; ++i) {
        dj::ConsoleControl control;
        control.name = QStringLiteral("control %1").arg(i);
        dj::InputConsoleMessage input;
        input.type = dj::CONSOLE_MESSAGE_interval;
        // Channel nibble from i % 16 and the data byte from i % 128, both in hex. For example, i =
        // 20 gives "B414{value}".
        input.midiMessage = QStringLiteral("B%1%2{value}").arg(i % 16, 1, 16).arg(i % 128, 2, 16, QLatin1Char('0'));
        control.inputs = {input};
        dj::ConsoleMessage lsb;
        // The LSB is always on channel 0, with the data byte shifted by 32. For example, i = 100
        // gives (132 % 128) = 4, so "B004{value}".
        lsb.midiMessage = QStringLiteral("B0%1{value}").arg((i + 32) % 128, 2, 16, QLatin1Char('0'));
        control.lsbInputs = {lsb};
        dj::OutputConsoleMessage output;
        output.midiMessage = QStringLiteral("90%1{value}").arg(i % 128, 2, 16, QLatin1Char('0'));
        output.name = QStringLiteral("led");
        control.outputs = {output};
        // Each name comes from a distinct i, so the hash ends with exactly kControls entries.
        set.controls.insert(control.name, control);
        for (int b = 0; b < 2; ++b) {
            dj::ConsoleAction action;
            action.action = dj::ACTION_play;
            action.channel = b + 1;
            // Binding b goes on channel b + 1, with its first condition b (0 or 1) and the other
            // three at -1.
            action.conditions = {b, -1, -1, -1};
            action.control = control;
            set.actions.append(action);
        }
    }
    return set;
}

// Built once through fixture(). It makes sure a QCoreApplication exists, writes large.xml into a
// fresh temporary directory, and copies it kFiles times as header0.xml to header199.xml.
struct Fixture {
    Fixture()
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "mapping_file_bench";
            static char* argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
        path = dir.filePath(QStringLiteral("large.xml"));
        set = largeSet();
        // The console gets an empty entry in the global mappings before the save, which is passed
        // the same identity.
        dj::global_settings.controller_mappings.update(
            [](dj::SlowMap<dj::console_id, dj::ConsoleMapping>& map) { map[benchIdentity()] = dj::ConsoleMapping(); });
        dj::save_midi_device(set.picture, set.sysex, set.onStart, set.onExit, set.controls, set.actions, set.master,
                             benchIdentity(), path, nullptr);
        for (int i = 0; i < kFiles; ++i) {
            const QString file = dir.filePath(QStringLiteral("header%1.xml").arg(i));
            // QFile::copy does not overwrite an existing file, but the temporary directory starts
            // empty, so each name is new.
            QFile::copy(path, file);
            headerFiles.append(file);
        }
    }
    // QTemporaryDir deletes the directory when destroyed. The static Fixture holds it until the
    // process ends.
    QTemporaryDir dir;
    QString path;
    MappingSet set;
    QStringList headerFiles;
};

Fixture& fixture()
{
    // A function-local static, so the set-up runs on the first benchmark that calls fixture(), not
    // at static initialisation.
    static Fixture f;
    return f;
}

void BM_ReadMappingFile(benchmark::State& state)
{
    const Fixture& f = fixture();
    for (auto _ : state) {
        // A fresh set on each pass, so every load starts from empty containers.
        MappingSet read;
        if (!dj::load_midi_device(read.picture, read.sysex, read.onStart, read.onExit, read.controls, read.actions,
                                  read.header, read.master, benchIdentity(), f.path, true) ||
            read.actions.size() != 2 * kControls)
            state.SkipWithError("the file did not read");
        benchmark::DoNotOptimize(read.actions.data());
    }
}
BENCHMARK(BM_ReadMappingFile)->Unit(benchmark::kMillisecond);

// The baseline of the reader: the same file read and parsed, nothing more.
void BM_BareDomParse(benchmark::State& state)
{
    const Fixture& f = fixture();
    for (auto _ : state) {
        QFile file(f.path);
        file.open(QIODevice::ReadOnly);
        QDomDocument document;
        if (!document.setContent(file.readAll()))
            state.SkipWithError("the file did not parse");
        benchmark::DoNotOptimize(document.documentElement().childNodes().size());
    }
}
BENCHMARK(BM_BareDomParse)->Unit(benchmark::kMillisecond);

void BM_WriteMappingFile(benchmark::State& state)
{
    Fixture& f = fixture();
    // Writes to its own file, so large.xml and its copies stay as the readers expect.
    const QString target = f.dir.filePath(QStringLiteral("written.xml"));
    for (auto _ : state) {
        if (!dj::save_midi_device(f.set.picture, f.set.sysex, f.set.onStart, f.set.onExit, f.set.controls,
                                  f.set.actions, f.set.master, benchIdentity(), target, nullptr))
            state.SkipWithError("the file was not written");
    }
}
BENCHMARK(BM_WriteMappingFile)->Unit(benchmark::kMillisecond);

void clearHeaderCache()
{
    // Takes the cache's mutex and clears both maps together, so no lookup can see one map cleared
    // and the other not.
    std::lock_guard<std::mutex> lock(dj::settings_mapping::_cache_mutex);
    dj::settings_mapping::_mapping_cache.clear();
    dj::settings_mapping::_date_mod_cache.clear();
}

void listHeaders(benchmark::State& state, const QStringList& files)
{
    for (const QString& file : files) {
        // An empty name list counts as a failed read.
        if (dj::settings_mapping::get_mapping_from_path(file).id.names.isEmpty())
            state.SkipWithError("a header did not read");
    }
}

void BM_HeaderListingCold(benchmark::State& state)
{
    const Fixture& f = fixture();
    for (auto _ : state) {
        // Clearing is left out of the timing, so each timed pass parses all kFiles files.
        state.PauseTiming();
        clearHeaderCache();
        state.ResumeTiming();
        listHeaders(state, f.headerFiles);
    }
}
BENCHMARK(BM_HeaderListingCold)->Unit(benchmark::kMillisecond);

void BM_HeaderListingWarm(benchmark::State& state)
{
    const Fixture& f = fixture();
    // The untimed pass before the loop fills the cache, so the timed passes find every file
    // already in it.
    clearHeaderCache();
    listHeaders(state, f.headerFiles);
    for (auto _ : state)
        listHeaders(state, f.headerFiles);
}
BENCHMARK(BM_HeaderListingWarm)->Unit(benchmark::kMillisecond);

}  // namespace
