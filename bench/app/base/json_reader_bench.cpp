// The JSON reader against Qt's own JSON parser on a 20 MB array of objects
// (records of the kind web services and the library exchange). Each reader
// gets its natural input: QtJson::parse the text, QJsonDocument::fromJson the
// UTF-8 bytes. ReaderAgainstQt reports the ratio of the two times ("ratio":
// ours / Qt's, below 1 means ours is faster); run it with
// --benchmark_repetitions=5 for the median.
#include "app/base/qt_json.h"

#include <QtCore/QJsonDocument>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

QByteArray arrayOfObjects(qsizetype bytes)
{
    QByteArray json("[");
    for (int i = 0; json.size() < bytes; ++i) {
        if (i > 0)
            json.append(",\n");
        json.append(QStringLiteral(R"({"id": %1, "title": "Track number %1", "artist": "Artist \u00e9 %2", )"
                                   R"("bpm": %3, "length": %4, "rating": %5, "played": %6, "comment": null, )"
                                   R"("tags": ["house", "tag %2"], "cue": {"start": %7, "end": %8}})")
                        .arg(i)
                        .arg(i % 97)
                        .arg(90.0 + (i % 600) / 10.0, 0, 'f', 2)
                        .arg(120000 + i * 13)
                        .arg(i % 6)
                        .arg(i % 2 ? QStringLiteral("true") : QStringLiteral("false"))
                        .arg(0.125 * (i % 40))
                        .arg(1e-3 * i, 0, 'g', 17)
                        .toUtf8());
    }
    json.append("]");
    return json;
}

const QByteArray& utf8Input()
{
    static const QByteArray input = arrayOfObjects(20 * 1024 * 1024);
    return input;
}

const QString& textInput()
{
    static const QString input = QString::fromUtf8(utf8Input());
    return input;
}

void QtJsonParse(benchmark::State& state)
{
    const QString& text = textInput();
    for (auto _ : state) {
        bool ok = false;
        QVariant value = QtJson::parse(text, ok);
        benchmark::DoNotOptimize(value);
        if (!ok)
            state.SkipWithError("the reader refused the input");
    }
    state.SetBytesProcessed(state.iterations() * utf8Input().size());
}
BENCHMARK(QtJsonParse)->Unit(benchmark::kMillisecond);

void QtJsonParseFromUtf8(benchmark::State& state)
{
    const QByteArray& bytes = utf8Input();
    for (auto _ : state) {
        QVariant value = QtJson::parse(QString::fromUtf8(bytes));
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(QtJsonParseFromUtf8)->Unit(benchmark::kMillisecond);

void QJsonDocumentFromJson(benchmark::State& state)
{
    const QByteArray& bytes = utf8Input();
    for (auto _ : state) {
        QJsonDocument document = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(QJsonDocumentFromJson)->Unit(benchmark::kMillisecond);

// Both readers in turn in every iteration, so that both see the same load
// of the machine; "ratio" is ours / Qt's.
void ReaderAgainstQt(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const QString& text = textInput();
    const QByteArray& bytes = utf8Input();
    Clock::duration ours{};
    Clock::duration theirs{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        {
            QVariant value = QtJson::parse(text);
            benchmark::DoNotOptimize(value);
        }
        const Clock::time_point middle = Clock::now();
        {
            QJsonDocument document = QJsonDocument::fromJson(bytes);
            benchmark::DoNotOptimize(document);
        }
        const Clock::time_point end = Clock::now();
        ours += middle - start;
        theirs += end - middle;
    }
    state.counters["ratio"] = std::chrono::duration<double>(ours).count()
        / std::chrono::duration<double>(theirs).count();
}
BENCHMARK(ReaderAgainstQt)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
