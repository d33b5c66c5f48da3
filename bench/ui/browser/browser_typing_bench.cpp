// Typing into the browser's search field as a user does, over a generated
// library of 100,000 tracks, in a shown top-level window of 1920 x 1080
// (under X when DISPLAY or QT_QPA_PLATFORM says so, offscreen otherwise).
// The browser is built as the main window builds it, over the library
// singleton, with All Songs chosen in its tree.
//   BM_TypeIntoSearch  "night" typed one key at a time, then five
//                      backspaces, each a real key event on the focused
//                      field; the next key is sent only when the last one
//                      has been answered. A keystroke's time runs from its
//                      key press to the end of the event delivery that
//                      painted the track table's viewport after the
//                      model's new rows arrived (a reset, a layout change
//                      or inserted or removed rows): median_ms and max_ms
//                      with the typing pause, after_pause_median_ms and
//                      after_pause_max_ms from the pause timer's firing
//                      instead (the field emptied by the last backspace
//                      is searched without a pause). The pause itself as
//                      pause_median_ms and pause_max_ms; the first
//                      keystroke (the browser's first search) on its own
//                      as first_key_ms and first_key_after_pause_ms;
//                      rows_found after the whole word.
#include "generated_library_shown.h"

#include "ui/browser/browser_view.h"
#include "ui/browser/explorer_tree_view.h"
#include "ui/browser/track_list_view.h"

#include "library/db/playlist_database.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTableView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace dj::dbase;
using Clock = std::chrono::steady_clock;

constexpr int kTracks = 100000;
constexpr int kAnswerBoundMs = 120000;
const QString kDescriptor = QStringLiteral("default;Arial,8,-1,5,50,0,0,0,0,0;#000000");
const QString kWord = QStringLiteral("night");

// The application: it stamps the end of the outermost event delivery in
// which the watched viewport was painted (the paint and its flush done).
class StampingApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        ++m_depth;
        const bool handled = QApplication::notify(receiver, event);
        if (--m_depth == 0 && m_painted && !m_paintEnd) {
            m_paintEnd = Clock::now();
            if (m_loop)
                m_loop->quit();
        }
        return handled;
    }

    // From now on, waits for a paint of the viewport that `loop` ends
    // (none with null).
    void expect(QEventLoop* loop)
    {
        m_loop = loop;
        m_painted = false;
        m_paintEnd.reset();
    }
    void paintSeen() { m_painted = true; }
    std::optional<Clock::time_point> paintEnd() const { return m_paintEnd; }

private:
    int m_depth = 0;
    bool m_painted = false;
    std::optional<Clock::time_point> m_paintEnd;
    QEventLoop* m_loop = nullptr;
};

// The application, made before the library so that it is the one the
// library helpers find; X when asked for, offscreen otherwise.
StampingApplication* application()
{
    static StampingApplication* app = [] {
        static QTemporaryDir home;
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qputenv(name, home.path().toLocal8Bit());
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "browser_typing_bench";
        static char* argv[] = {name, nullptr};
        return new StampingApplication(argc, argv);
    }();
    return app;
}

bool libraryReady()
{
    application();
    return orvane::bench::generatedLibraryShown(kTracks);
}

// Watches one keystroke's answer: the pause timer's firing, the model's
// new rows and the first paint of the viewport after them.
class AnswerWatch : public QObject {
public:
    AnswerWatch(QTimer* pause, QTableView* table) : m_table(table)
    {
        pause->installEventFilter(this);
        table->viewport()->installEventFilter(this);
        QAbstractItemModel* model = table->model();
        connect(model, &QAbstractItemModel::modelReset, this, &AnswerWatch::rowsArrived);
        connect(model, &QAbstractItemModel::layoutChanged, this, &AnswerWatch::rowsArrived);
        connect(model, &QAbstractItemModel::rowsInserted, this, &AnswerWatch::rowsArrived);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &AnswerWatch::rowsArrived);
    }

    void arm()
    {
        m_rows = false;
        m_pauseEnd.reset();
    }
    std::optional<Clock::time_point> pauseEnd() const { return m_pauseEnd; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Timer && watched != m_table->viewport() && !m_pauseEnd)
            m_pauseEnd = Clock::now();
        else if (event->type() == QEvent::Paint && watched == m_table->viewport() && m_rows)
            application()->paintSeen();
        return false;
    }

private:
    void rowsArrived() { m_rows = true; }

    QTableView* m_table;
    bool m_rows = false;
    std::optional<Clock::time_point> m_pauseEnd;
};

// Runs the event loop until `done` holds (false after the bound).
template <typename Done>
bool waitUntil(Done done)
{
    QElapsedTimer bound;
    bound.start();
    while (!done()) {
        if (bound.elapsed() > kAnswerBoundMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// A browser built as the main window builds its own, shown top-level with
// All Songs chosen; null when it did not show the library.
std::unique_ptr<dj::view::browser_view> shownBrowser()
{
    auto browser = std::make_unique<dj::view::browser_view>(nullptr, kDescriptor);
    browser->resize(1920, 1080);
    browser->show();
    if (!QTest::qWaitForWindowExposed(browser.get(), kAnswerBoundMs))
        return nullptr;
    // The tree's own first choice, then All Songs as the user picks it.
    if (!waitUntil([&] { return !browser->tree()->updateTimer()->isActive(); }))
        return nullptr;
    emit browser->tree()->updateTracksTable(QString(), CATEGORY_all_songs, QVariant());
    if (!waitUntil([&] { return browser->table()->model()->rowCount() == kTracks; }))
        return nullptr;
    browser->activateWindow();
    browser->searchEdit()->setFocus();
    QCoreApplication::processEvents();
    return browser;
}

struct Keystroke {
    double totalSeconds = 0.0;
    double pauseSeconds = 0.0;
};

// Sends one key to the focused field and waits for its answer.
std::optional<Keystroke> typeKey(QLineEdit* field, Qt::Key key, AnswerWatch& watch)
{
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    watch.arm();
    application()->expect(&loop);
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : field;
    const Clock::time_point start = Clock::now();
    QTest::keyClick(target, key, Qt::NoModifier);
    if (!application()->paintEnd()) {
        bound.start(kAnswerBoundMs);
        loop.exec();
    }
    const std::optional<Clock::time_point> end = application()->paintEnd();
    application()->expect(nullptr);
    if (!end)
        return std::nullopt;
    const std::optional<Clock::time_point> pauseEnd = watch.pauseEnd();
    Keystroke done;
    done.totalSeconds = std::chrono::duration<double>(*end - start).count();
    if (pauseEnd && *pauseEnd < *end)
        done.pauseSeconds = std::chrono::duration<double>(*pauseEnd - start).count();
    return done;
}

// The keys: the word's letters, then as many backspaces.
std::vector<Qt::Key> keys()
{
    std::vector<Qt::Key> typed;
    for (const QChar letter : kWord)
        typed.push_back(Qt::Key(Qt::Key_A + (letter.unicode() - u'a')));
    typed.insert(typed.end(), std::size_t(kWord.size()), Qt::Key_Backspace);
    return typed;
}

// The median and the largest of `ms` as counters named after `prefix`.
void reportMedianAndMax(benchmark::State& state, const std::string& prefix, std::vector<double> ms)
{
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    state.counters[prefix + "median_ms"] = ms[ms.size() / 2];
    state.counters[prefix + "max_ms"] = ms.back();
}

void BM_TypeIntoSearch(benchmark::State& state)
{
    if (!libraryReady()) {
        state.SkipWithError("the generated library could not be made");
        return;
    }
    auto browser = shownBrowser();
    if (!browser) {
        state.SkipWithError("the browser did not show the library");
        return;
    }
    QLineEdit* field = browser->searchEdit();
    AnswerWatch watch(browser->searchPause(), browser->table());
    std::vector<double> withPauseMs;
    std::vector<double> afterPauseMs;
    std::vector<double> pauseMs;
    double found = 0.0;
    for (auto _ : state) {
        double iteration = 0.0;
        for (const Qt::Key key : keys()) {
            const std::optional<Keystroke> answer = typeKey(field, key, watch);
            if (!answer) {
                state.SkipWithError("a keystroke was not answered");
                return;
            }
            iteration += answer->totalSeconds;
            withPauseMs.push_back(answer->totalSeconds * 1000.0);
            afterPauseMs.push_back((answer->totalSeconds - answer->pauseSeconds) * 1000.0);
            if (answer->pauseSeconds > 0.0)
                pauseMs.push_back(answer->pauseSeconds * 1000.0);
            if (field->text() == kWord)
                found = double(browser->table()->model()->rowCount());
            QCoreApplication::processEvents();
        }
        state.SetIterationTime(iteration);
    }
    reportMedianAndMax(state, "", withPauseMs);
    reportMedianAndMax(state, "after_pause_", afterPauseMs);
    reportMedianAndMax(state, "pause_", pauseMs);
    if (!withPauseMs.empty()) {
        state.counters["first_key_ms"] = withPauseMs.front();
        state.counters["first_key_after_pause_ms"] = afterPauseMs.front();
    }
    state.counters["rows_found"] = found;
}
BENCHMARK(BM_TypeIntoSearch)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
