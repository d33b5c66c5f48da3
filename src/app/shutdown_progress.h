#pragma once
// The small frameless dialog that shows the progress of the library's final
// save at shut-down. It stays hidden until the first progress report; Cancel,
// or closing it, hides it for good and asks the save to stop.
#include <QtWidgets/QDialog>

#include <atomic>
#include <memory>

namespace dj::main {

class Ui_shutdown_progress;

class ShutdownProgress : public QDialog {
    Q_OBJECT
public:
    ShutdownProgress();
    ~ShutdownProgress() override;

    // Set by Cancel or by closing the dialog; read by the save thread.
    bool cancelRequested() const { return m_cancel.load(); }

public slots:
    // Shows the dialog on the first report (unless cancelled) and sets the
    // bar to `percent` held to 0..100 and truncated toward zero.
    void SetProgress(float percent);

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void CancelRequested(bool checked);

private:
    std::unique_ptr<Ui_shutdown_progress> ui;
    std::atomic<bool> m_cancel{false};
};

} // namespace dj::main
