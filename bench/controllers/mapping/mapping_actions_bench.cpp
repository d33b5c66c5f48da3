// Reading the compiled-in catalogue of mappable actions, as the mapping page
// does once when it is built (script engine created, value lists evaluated,
// entries appended), beside the bare DOM parse of the same resource.
#include "controllers/mapping/mapping_action.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtXml/QDomDocument>

#include <benchmark/benchmark.h>

namespace {

void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "mapping_actions_bench";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

// The first load in a process: run it alone (--benchmark_filter=FirstLoad)
// for the cost the mapping page pays once, the script engine's first start
// included.
void BM_FirstLoadMappingActions(benchmark::State& state)
{
    ensureApplication();
    for (auto _ : state)
        dj::loadMappingActions();
    if (dj::globalMappingActionList.size() != 130)
        state.SkipWithError("the catalogue did not load");
    dj::globalMappingActionList.clear();
}
BENCHMARK(BM_FirstLoadMappingActions)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LoadMappingActions(benchmark::State& state)
{
    ensureApplication();
    for (auto _ : state) {
        dj::loadMappingActions();
        state.PauseTiming();
        if (dj::globalMappingActionList.size() != 130)
            state.SkipWithError("the catalogue did not load");
        dj::globalMappingActionList.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadMappingActions)->Unit(benchmark::kMillisecond);

void BM_ParseCatalogueDocument(benchmark::State& state)
{
    ensureApplication();
    dj::loadMappingActions();  // makes the resource reachable
    dj::globalMappingActionList.clear();
    for (auto _ : state) {
        QFile file(QStringLiteral(":/midi/mapping/mappingActions.xml"));
        if (!file.open(QIODevice::ReadOnly))
            state.SkipWithError("the catalogue resource did not open");
        QDomDocument document;
        const bool parsed = bool(document.setContent(file.readAll()));
        benchmark::DoNotOptimize(parsed);
    }
}
BENCHMARK(BM_ParseCatalogueDocument)->Unit(benchmark::kMillisecond);

}  // namespace
