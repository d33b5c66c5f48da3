#pragma once
// The library check panel: counts the library's tracks, the missing ones and
// the ones never analysed, and offers "Analyze Tracks", "Remove missing" and
// "Relocate" for them; it also shows the progress and outcome of a
// re-analysis of the whole library and of the import of another library
// file. The browser places it in its splitter and drives it from its library
// menu, calling StopJobAndReset() before each start slot.
//
// The jobs run one at a time on the panel's own job thread; their progress
// and end arrive queued. The panel lives in the GUI thread.
#include "library/db/analize_db_jobs.h"

#include "ui_check_lib_widget.h"

#include <QtWidgets/QWidget>

#include <memory>

namespace dj::dbase {
class AnalizeDatabaseThread;
}

namespace dj::view {

class CheckLibDialogs;

class CheckLibWidget : public QWidget {
    Q_OBJECT
public:
    explicit CheckLibWidget(QWidget* parent = nullptr);
    // Stops the job (waiting for it to return) and deletes the thread.
    ~CheckLibWidget() override;

    // Hides the buttons and the result lines and shows the working state of
    // `job`.
    void SetWorkingLabels(dj::dbase::AnalizeDBJobs job);
    // Starts `job` on the thread without touching the display.
    void StartJob(dj::dbase::AnalizeDBJobs job);
    // Stops a running job and waits until it has returned; the display stays.
    void StopJobAndReset();

    // The job thread, whose lists and numbers the results show.
    dj::dbase::AnalizeDatabaseThread* jobThread() const { return m_thread; }
    // Replaces the folder and file questions (the panel keeps the provider).
    void setDialogs(std::unique_ptr<CheckLibDialogs> dialogs);

signals:
    void back();

public slots:
    void show();
    void StartCountFilesToProcess();
    void checkAnalizeClicked();
    void checkRelocateClicked();
    void checkRemoveClicked();
    void ReanalyzeLib();
    void importLibrary();
    void updatePB(const QString& status, int procent);
    void updatestatus(const QString& status);
    void analizeFinished();
    void CloseCheckLibPanel();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyLook();
    // Sets the job and starts the thread; a job still running is stopped
    // first, so that the thread's inputs are never written while it runs.
    void startThread(dj::dbase::AnalizeDBJobs job);
    // The job's working state, then the job.
    void startShown(dj::dbase::AnalizeDBJobs job);
    void showResult(dj::dbase::AnalizeDBJobs job);
    void showCount();
    void showAnalysisDone(int checked);
    void showRemoved();
    void showImported();
    void showNumbersOfLastCount();
    void showMissingButtons();
    static void setShown(std::initializer_list<QWidget*> widgets, bool shown);

    Ui_CheckLibWidget ui;
    dj::dbase::AnalizeDatabaseThread* m_thread = nullptr;
    std::unique_ptr<CheckLibDialogs> m_dialogs;
    // Runs started and ends seen: each run ends with one finished(), in the
    // order of the starts, so an end seen while a later run was started
    // belongs to a stopped run and shows nothing.
    int m_runsStarted = 0;
    int m_runsEnded = 0;
};

}  // namespace dj::view
