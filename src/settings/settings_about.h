#pragma once
// The about page (category about): the product logo, the program's version,
// the rights notice and the link to the licences of the outside software
// ("ThirdPartiesSoftware.rtf" beside the executable). It is also the face of
// the update checker: the check button tells whether the start-up check found
// a newer version (or why it could not tell), the offer button asks to
// confirm and starts the download, and the progress bar follows it. The
// update controls are in one of four states:
//
//   idle         check button shown, offer button and progress bar hidden
//   offer        check button hidden, offer button shown and enabled
//   downloading  offer button disabled, progress bar shown
//   done         as idle; the version line names the downloaded version
//
// The page stores nothing in the settings file.
#include "app/core/settings_panel.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>

class QMessageBox;

namespace Ui {
class settings_about;
}

namespace dj {

namespace common {
class updateChecker;
}

class settings_about : public settings_panel {
    Q_OBJECT
public:
    // The page the program uses, driving `checker` (not owned).
    settings_about(common::updateChecker* checker, QWidget* parent);
    // A page without a checker: the check and offer buttons do nothing.
    explicit settings_about(QWidget* parent = nullptr);
    ~settings_about() override;

    // Runs a message box of the page; the default runs it modally. Tests
    // answer it.
    using MessageBoxRunner = std::function<void(QMessageBox& box)>;
    void setMessageBoxRunner(MessageBoxRunner runner);

    // A modal box titled `title` with `text`: mode 1 asks "Yes"/"No" and
    // returns whether "Yes" was clicked; mode 0 has one "Ok" and returns false.
    bool show_message(const QString& title, const QString& text, int mode);

    QString offered_version() const { return m_offeredVersion; }
    // The program's own version text.
    static QString own_version();
    // The link target of the licence list.
    static QUrl third_party_url();

public slots:
    bool apply_settings() override;
    void cancel_settings() override;

    void show_update_button(QString version);
    void check_update();
    void get_update();
    void update_progress_bar(qint64 done, qint64 total);
    void hide_update_button();
    void show_about_window();
    void error_received(QString message);

signals:
    void set_apply_button_enable(bool enable);

private:
    void setUpForm();
    void returnToIdle();

    Ui::settings_about* ui;
    QPointer<common::updateChecker> m_checker;
    QString m_messageStyle;
    QString m_offeredVersion;
    MessageBoxRunner m_runBox;
};

}  // namespace dj
