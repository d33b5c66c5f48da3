// The connect step of the window run: the settings window's "connect" tab
// with the SoundCloud addresses on a loopback service. A sign-in presses the
// page's button, then the button of the service's own page in the login
// window (a mouse click on the Chromium view), waits for the connected page
// with the account's name and keeps it with Ok. A later start in the same
// home must show the account again from what the first one kept.
#include "window_run.h"

#include "app/base/settings_manager.h"
#include "app/core/settings_window.h"
#include "online/login/login_web_view.h"
#include "online/login/soundcloud_widget.h"
#include "online/settings_connect.h"
#include "online/token_store.h"
#include "ui/elements/button_view.h"

#include <QtCore/QFileInfo>
#include <QtCore/QDir>
#include <QtCore/QUrl>
#include <QtTest/QTest>
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWebEngineWidgets/QWebEngineView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <optional>

namespace orvane::e2e {

namespace {

constexpr int kConnectReplyMs = 60000;  // Chromium's first page and the account's answers
constexpr int kStoreMs = 10000;         // the secret store's jobs
constexpr int kClickAnswerMs = 5000;    // from the page's button to the window's close

// The centre of the service page's submit button in view coordinates; empty
// while the page has none.
std::optional<QPoint> buttonCentre(QWebEngineView* view, int timeoutMs)
{
    QVariant answer;
    bool answered = false;
    view->page()->runJavaScript(QStringLiteral("(function() {"
                                               "  var b = document.querySelector('button, input[type=submit]');"
                                               "  if (!b || document.readyState !== 'complete') return '';"
                                               "  var r = b.getBoundingClientRect();"
                                               "  return [r.left + r.width / 2, r.top + r.height / 2,"
                                               "          window.devicePixelRatio].join(',');"
                                               "})()"),
                                [&](const QVariant& result) {
                                    answer = result;
                                    answered = true;
                                });
    if (!QTest::qWaitFor([&] { return answered; }, timeoutMs))
        return std::nullopt;
    const QStringList parts = answer.toString().split(QLatin1Char(','));
    if (parts.size() != 3)
        return std::nullopt;
    const double zoom = view->zoomFactor() > 0 ? view->zoomFactor() : 1.0;
    return QPoint(int(parts[0].toDouble() * zoom), int(parts[1].toDouble() * zoom));
}

}  // namespace

bool WindowRun::connectAccount()
{
    if (m_options.connect == RunOptions::Connect::none)
        return true;
    beginStep(13, QStringLiteral("the connect page"));
    auto* page = qobject_cast<dj::settings_connect*>(
        dj::settings_manager::instance()->getSettingsPannel(dj::SETTINGS_connect));
    if (!page)
        return fail(QStringLiteral("the program registered no connect page"));
    // The login page loads while deck 1 is still: Chromium's view makes the
    // window composite every repaint, and with the sanitizer on a software
    // renderer the playing window's repaints leave the page no time to load.
    if (!setDeck1Playing(false) || !openSettingsTab(page, QStringLiteral("connect")))
        return false;
    const bool again = m_options.connect == RunOptions::Connect::stillConnected;
    if (again) {
        if (!accountShown(page, QStringLiteral("kept from the earlier start")))
            return false;
    } else if (!signInThroughLoginWindow(page)) {
        return false;
    }
    dj::settings_window* window = settingsWindowOf(page);
    if (!window)
        return fail(QStringLiteral("the connect page left the settings window"));
    if (!m_options.screenshot.isEmpty()) {
        waitMs(200);
        if (!window->grab().toImage().save(connectShotPath()))
            return fail(QStringLiteral("the connect tab could not be saved to %1").arg(connectShotPath()));
        log(QStringLiteral("connect tab saved to %1").arg(connectShotPath()));
    }
    QTest::mouseClick(window->ok_button(), Qt::LeftButton);
    if (!waitFor([&] { return !window->isVisible(); }, kConnectReplyMs))
        return fail(QStringLiteral("Ok did not close the settings window"));
    if (!dj::online::TokenStore::waitForRunningJobs(kStoreMs))
        return fail(QStringLiteral("the secret store did not finish its jobs after Ok"));
    log(QStringLiteral("Ok closed the settings window; the secret store finished its jobs"));
    return setDeck1Playing(true);
}

// Deck 1's play button, clicked until the deck plays or stands as asked.
bool WindowRun::setDeck1Playing(bool playing)
{
    auto* button = qobject_cast<dj::view::button_view*>(find("Deck1_subwidget", "play_button_deck1"));
    if (!button)
        return fail(QStringLiteral("deck 1 has no play button"));
    if (button->isChecked() != playing)
        QTest::mouseClick(button, Qt::LeftButton);
    if (!waitFor([&] { return button->isChecked() == playing; }, kConnectReplyMs))
        return fail(QStringLiteral("deck 1's play button did not %1 the deck").arg(playing ? "start" : "stop"));
    log(playing ? QStringLiteral("deck 1 plays again") : QStringLiteral("deck 1 stopped while the connect page is open"));
    return true;
}

bool WindowRun::signInThroughLoginWindow(QWidget* connectPage)
{
    auto* page = static_cast<dj::settings_connect*>(connectPage);
    if (page->isConnected())
        return fail(QStringLiteral("a fresh home starts connected as \"%1\"").arg(page->record().user_name));
    auto* button = page->findChild<QPushButton*>(QStringLiteral("_connectPushButton"));
    if (!button || !button->isEnabled())
        return fail(QStringLiteral("the connect button is missing or disabled (are the service addresses set?)"));
    QTest::mouseClick(button, Qt::LeftButton);
    QWidget* login = nullptr;
    if (!waitFor([&] { return (login = page->getSoundCloudWidget()) && login->isVisible(); }, kConnectReplyMs))
        return fail(QStringLiteral("the connect button showed no login window"));
    log(QStringLiteral("the connect button showed the login window"));
    if (!pressLoginButton(login))
        return false;
    return accountShown(page, QStringLiteral("after the sign-in"));
}

// Waits for the service's page in the login window and clicks its button.
bool WindowRun::pressLoginButton(QWidget* login)
{
    auto* web = login->findChild<dj::online::LoginWebView*>();
    QWebEngineView* view = nullptr;
    if (!web || !waitFor([&] { return (view = qobject_cast<QWebEngineView*>(web->view())) != nullptr; }, kConnectReplyMs))
        return fail(QStringLiteral("the login window made no web view (%1)")
                        .arg(web && !web->failure().isEmpty() ? web->failure() : QStringLiteral("no failure shown")));
    std::optional<QPoint> centre;
    if (!waitFor([&] { return web->url().path() == QLatin1String("/connect") && view->isVisible()
                              && (centre = buttonCentre(view, kConnectReplyMs)); },
                 kConnectReplyMs))
        return fail(QStringLiteral("the login window shows \"%1\" (asked for \"%2\"), view %3, without a button")
                        .arg(web->url().toString(), view->page()->requestedUrl().toString(),
                             view->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden")));
    log(QStringLiteral("the service's page %1 is shown in a %2 x %3 view; its button at %4, %5")
            .arg(web->url().toString())
            .arg(view->width())
            .arg(view->height())
            .arg(centre->x())
            .arg(centre->y()));
    // Chromium takes input once the page's first frame is up: the click is
    // repeated until the window closes.
    QWidget* target = view->focusProxy() ? view->focusProxy() : view;
    int clicks = 0;
    const bool closed = waitFor(
        [&] {
            QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, *centre);
            ++clicks;
            return waitFor([&] { return !login->isVisible(); }, kClickAnswerMs);
        },
        kConnectReplyMs);
    if (!closed)
        return fail(QStringLiteral("the login window stayed open after %1 clicks on its button (at %2)")
                        .arg(clicks)
                        .arg(web->url().toString()));
    log(QStringLiteral("the login window closed after %1 click(s) on the page's button").arg(clicks));
    return true;
}

bool WindowRun::accountShown(QWidget* connectPage, const QString& how)
{
    auto* page = static_cast<dj::settings_connect*>(connectPage);
    auto* name = page->findChild<QLabel*>(QStringLiteral("_userNameLabel"));
    if (!name)
        return fail(QStringLiteral("the connect page has no user name label"));
    if (!waitFor([&] { return page->isConnected() && !name->text().isEmpty(); }, kConnectReplyMs))
        return fail(QStringLiteral("the page is not connected %1 (name \"%2\")").arg(how, name->text()));
    if (name->text() != page->record().user_name)
        return fail(QStringLiteral("the page shows \"%1\" for the account \"%2\"").arg(name->text(), page->record().user_name));
    log(QStringLiteral("the connect page is connected %1 as \"%2\" (user %3)").arg(how, name->text(), page->record().user_id));
    return true;
}

// Beside the final screenshot: "<name>-connect.png".
QString WindowRun::connectShotPath() const
{
    const QFileInfo final(m_options.screenshot);
    const QString suffix =
        m_options.connect == RunOptions::Connect::stillConnected ? QStringLiteral("-connect-again.png") : QStringLiteral("-connect.png");
    return final.dir().filePath(final.completeBaseName() + suffix);
}

}  // namespace orvane::e2e
