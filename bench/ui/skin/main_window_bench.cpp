// The live main window, offscreen, on an engine that is built but not
// started (its monitor stopped), each figure beside a bare baseline:
//
// - BM_Construction: building the whole window (main form, two deck forms,
//   eighteen small forms, registry, status bar), 20 builds; the baseline
//   BM_ConstructionBare builds a copy of the same tree of plain QWidgets in
//   the same box and grid layouts with the same spacers.
// - BM_KillReport / BM_PositionVisualsPair: one engine report fanned out to
//   every view (a kill report through the window's relay; the position and
//   visuals reports of one monitor tick on the engine's own signals); the
//   baseline BM_ReportBare is one signal connected to as many empty slots as
//   the window's relay has receivers.
// - BM_FullRepaint/<width>: a synchronous repaint of the whole shown window at
//   1280 x 800 and 1920 x 1080 (baseline BM_FullRepaintBare: a plain widget of
//   that size filling its background); BM_Resize: a resize from 1280 x 800 to
//   1920 x 1080 and back, each one until the event queue is idle (baseline
//   BM_ResizeBare: the plain-widget copy of the tree, shown alone).
//
// Counters: median and p99 in milliseconds or microseconds per step; the
// baselines give the same counters.
#include "app/base/app_settings.h"
#include "audio/engine/engine_controller.h"
#include "audio/engine/types/visuals_source.h"
#include "support/offscreen_application.h"
#include "ui/skin/resizable_skin_view.h"

#include <benchmark/benchmark.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLayout>
#include <QtWidgets/QSpacerItem>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const auto index = std::min(values.size() - 1, static_cast<std::size_t>(share * double(values.size())));
    return values[index];
}

// Seconds each of `count` calls of `step` takes.
std::vector<double> timeSteps(int count, const std::function<void()>& step)
{
    std::vector<double> times;
    times.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const auto start = Clock::now();
        step();
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    return times;
}

void report(benchmark::State& state, const std::vector<double>& times, double unit, const char* suffix)
{
    state.counters[std::string("median_") + suffix] = percentile(times, 0.5) * unit;
    state.counters[std::string("p99_") + suffix] = percentile(times, 0.99) * unit;
    state.counters[std::string("max_") + suffix] = *std::max_element(times.begin(), times.end()) * unit;
}

void drainEvents()
{
    QApplication::processEvents();
    QApplication::processEvents();
}

// The application and an engine for the views to connect to; made once.
void stage()
{
    static const bool made = [] {
        orvane::bench::ensureOffscreenApplication();
        dj::audio::BassControlSetup setup;
        setup.arguments = {QStringLiteral("main_window_bench")};
        setup.startMonitor = false;
        dj::audio::BassControl::installInstance(new dj::audio::BassControl(std::move(setup)));
        dj::global_settings.smooth_animation = false;
        return true;
    }();
    (void)made;
}

// ---------------------------------------------------------------- construction

// A copy of a layout of the window with plain widgets: the same kind of
// layout, the same spacing, margins and stretch, the same items in order.
QLayout* copyLayout(const QLayout* source, QWidget* owner);

// Whether `widget` is an item of `layout` or of a layout nested in it.
bool holds(const QLayout* layout, const QWidget* widget)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == widget || (item->layout() && holds(item->layout(), widget)))
            return true;
    }
    return false;
}

QWidget* copyWidget(const QWidget* source, QWidget* parent)
{
    auto* copy = new QWidget(parent);
    copy->setObjectName(source->objectName());
    copy->setMinimumSize(source->minimumSize());
    copy->setMaximumSize(source->maximumSize());
    copy->setSizePolicy(source->sizePolicy());
    if (source->layout())
        copy->setLayout(copyLayout(source->layout(), copy));
    // The named children placed without a layout.
    for (QObject* child : source->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow() || widget->objectName().isEmpty() ||
            (source->layout() && holds(source->layout(), widget)))
            continue;
        copyWidget(widget, copy)->setGeometry(widget->geometry());
    }
    return copy;
}

void addItemCopy(QLayout* target, QLayoutItem* item, QWidget* owner, const QGridLayout* grid, int index)
{
    QLayoutItem* copy = nullptr;
    if (QWidget* widget = item->widget())
        copy = new QWidgetItem(copyWidget(widget, owner));
    else if (QLayout* inner = item->layout())
        copy = copyLayout(inner, owner);
    else if (QSpacerItem* spacer = item->spacerItem())
        copy = new QSpacerItem(spacer->sizeHint().width(), spacer->sizeHint().height(),
                               spacer->sizePolicy().horizontalPolicy(), spacer->sizePolicy().verticalPolicy());
    if (!copy)
        return;
    if (grid) {
        int row = 0, column = 0, rows = 1, columns = 1;
        grid->getItemPosition(index, &row, &column, &rows, &columns);
        static_cast<QGridLayout*>(target)->addItem(copy, row, column, rows, columns);
    } else {
        target->addItem(copy);
    }
}

QLayout* copyLayout(const QLayout* source, QWidget* owner)
{
    QLayout* copy = nullptr;
    const auto* grid = qobject_cast<const QGridLayout*>(source);
    if (grid)
        copy = new QGridLayout;
    else if (const auto* box = qobject_cast<const QBoxLayout*>(source))
        copy = new QBoxLayout(box->direction());
    else
        copy = new QVBoxLayout;
    copy->setSpacing(source->spacing());
    copy->setContentsMargins(source->contentsMargins());
    for (int i = 0; i < source->count(); ++i)
        addItemCopy(copy, source->itemAt(i), owner, grid, i);
    return copy;
}

struct TreeCount {
    int widgets = 0;
    int layouts = 0;
    int spacers = 0;
};

void countLayout(const QLayout* layout, TreeCount& count)
{
    ++count.layouts;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->spacerItem())
            ++count.spacers;
        else if (item->layout())
            countLayout(item->layout(), count);
    }
}

// Every widget below the root (the skin's own internals included), every
// layout and every spacer.
TreeCount countTree(const QWidget* root)
{
    TreeCount count;
    const QList<QWidget*> widgets = root->findChildren<QWidget*>();
    count.widgets = int(widgets.size());
    for (const QWidget* widget : widgets) {
        if (widget->layout())
            countLayout(widget->layout(), count);
    }
    return count;
}

void reportTree(benchmark::State& state, const TreeCount& count)
{
    state.counters["widgets"] = count.widgets;
    state.counters["layouts"] = count.layouts;
    state.counters["spacers"] = count.spacers;
}

void BM_Construction(benchmark::State& state)
{
    stage();
    std::vector<double> times;
    TreeCount count;
    for (auto _ : state) {
        times.clear();
        for (int i = 0; i < 20; ++i) {
            const auto start = Clock::now();
            auto window = std::make_unique<dj::view::resizable_skin_view>(nullptr);
            times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
            count = countTree(window->centralWidget());
        }
    }
    report(state, times, 1e3, "ms");
    state.counters["first_ms"] = times.front() * 1e3;
    reportTree(state, count);
}
BENCHMARK(BM_Construction)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ConstructionBare(benchmark::State& state)
{
    stage();
    dj::view::resizable_skin_view model(nullptr);
    std::vector<double> times;
    TreeCount count;
    for (auto _ : state) {
        times = timeSteps(20, [&] {
            std::unique_ptr<QWidget> copy(copyWidget(model.centralWidget(), nullptr));
            count = countTree(copy.get());
        });
    }
    report(state, times, 1e3, "ms");
    reportTree(state, count);
}
BENCHMARK(BM_ConstructionBare)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- report fan-out

// The window with a count of its relay's receivers.
class CountedWindow : public dj::view::resizable_skin_view {
public:
    CountedWindow() : resizable_skin_view(nullptr) {}
    int relayReceivers() const { return receivers(SIGNAL(send_audio_property_changed(dj::AUDIOEnum, int, QVariant))); }
};

CountedWindow& shownWindow(int width, int height)
{
    static CountedWindow* window = [] {
        stage();
        auto* made = new CountedWindow;
        made->show();
        return made;
    }();
    window->resize(width, height);
    drainEvents();
    return *window;
}

constexpr int kReports = 2000;

void BM_KillReport(benchmark::State& state)
{
    CountedWindow& window = shownWindow(1920, 1080);
    std::vector<double> times;
    for (auto _ : state) {
        int i = 0;
        times = timeSteps(kReports, [&] {
            window.received_audio_property_changed(dj::AUDIO_kill_bass, 1 + (i % 2), QVariant((i / 2) % 2 == 0));
            ++i;
        });
    }
    drainEvents();
    report(state, times, 1e6, "us");
    state.counters["receivers"] = window.relayReceivers();
}
BENCHMARK(BM_KillReport)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PositionVisualsPair(benchmark::State& state)
{
    CountedWindow& window = shownWindow(1920, 1080);
    dj::audio::BassControl* engine = dj::audio::BassControl::instance();
    std::vector<double> times;
    for (auto _ : state) {
        int i = 0;
        times = timeSteps(kReports, [&] {
            emit engine->send_audio_position_changed(dj::AUDIO_song_position, 0, QVariant());
            dj::VisualsSource meters;
            meters.leftLevels[0] = (i % 2) ? 0.3f : 0.7f;
            meters.leftLevels[1] = (i % 2) ? 0.7f : 0.3f;
            emit engine->send_audio_visuals_changed(dj::AUDIO_visuals, 0, QVariant::fromValue(meters));
            ++i;
        });
    }
    drainEvents();
    report(state, times, 1e6, "us");
    (void)window;
}
BENCHMARK(BM_PositionVisualsPair)->Iterations(1)->Unit(benchmark::kMillisecond);

class EmptyReceiver : public QObject {
public:
    void received(dj::AUDIOEnum, int, QVariant) {}
};

class BareRelay : public QObject {
    Q_OBJECT
signals:
    void send_audio_property_changed(dj::AUDIOEnum property, int channel, QVariant value);
};

void BM_ReportBare(benchmark::State& state)
{
    const int count = shownWindow(1920, 1080).relayReceivers();
    BareRelay relay;
    std::vector<std::unique_ptr<EmptyReceiver>> receivers;
    for (int i = 0; i < count; ++i) {
        receivers.push_back(std::make_unique<EmptyReceiver>());
        QObject::connect(&relay, &BareRelay::send_audio_property_changed, receivers.back().get(),
                         &EmptyReceiver::received);
    }
    std::vector<double> times;
    for (auto _ : state) {
        int i = 0;
        times = timeSteps(kReports, [&] {
            emit relay.send_audio_property_changed(dj::AUDIO_kill_bass, 1, QVariant(i % 2 == 0));
            ++i;
        });
    }
    report(state, times, 1e6, "us");
    state.counters["receivers"] = count;
}
BENCHMARK(BM_ReportBare)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- frames

// 300 synchronous repaints of the whole widget, each until the queue is idle.
void timeRepaints(benchmark::State& state, QWidget& widget)
{
    std::vector<double> times;
    for (auto _ : state) {
        times = timeSteps(300, [&] {
            widget.repaint();
            drainEvents();
        });
    }
    report(state, times, 1e3, "ms");
}

void BM_FullRepaint(benchmark::State& state)
{
    timeRepaints(state, shownWindow(int(state.range(0)), int(state.range(1))));
}
BENCHMARK(BM_FullRepaint)->Args({1280, 800})->Args({1920, 1080})->Iterations(1)->Unit(benchmark::kMillisecond);

// A plain widget of the same size filling its background.
void BM_FullRepaintBare(benchmark::State& state)
{
    stage();
    QWidget bare;
    bare.setAutoFillBackground(true);
    bare.resize(int(state.range(0)), int(state.range(1)));
    bare.show();
    drainEvents();
    timeRepaints(state, bare);
}
BENCHMARK(BM_FullRepaintBare)->Args({1280, 800})->Args({1920, 1080})->Iterations(1)->Unit(benchmark::kMillisecond);

// 120 resizes, alternately to 1920 x 1080 and back to 1280 x 800, each until
// the queue is idle.
void timeResizes(benchmark::State& state, QWidget& widget)
{
    std::vector<double> times;
    for (auto _ : state) {
        int i = 0;
        times = timeSteps(120, [&] {
            if (i++ % 2 == 0)
                widget.resize(1920, 1080);
            else
                widget.resize(1280, 800);
            drainEvents();
        });
    }
    report(state, times, 1e3, "ms");
}

void BM_Resize(benchmark::State& state) { timeResizes(state, shownWindow(1280, 800)); }
BENCHMARK(BM_Resize)->Iterations(1)->Unit(benchmark::kMillisecond);

// The plain-widget copy of the window's tree, shown on its own.
void BM_ResizeBare(benchmark::State& state)
{
    stage();
    std::unique_ptr<QWidget> bare;
    {
        dj::view::resizable_skin_view model(nullptr);
        bare.reset(copyWidget(model.centralWidget(), nullptr));
    }
    bare->resize(1280, 800);
    bare->show();
    drainEvents();
    timeResizes(state, *bare);
}
BENCHMARK(BM_ResizeBare)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

#include "main_window_bench.moc"
