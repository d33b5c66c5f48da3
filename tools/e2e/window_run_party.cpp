// The party step of the window run (with --party only): three tracks in "My
// Party", the browser's "&Create a party" run with a name and Upload until its
// success view shows the link and the QR code, then "&Get party info" showing
// the same party. Each success view is saved beside the final screenshot. The
// party service is the one ORVANE_PARTY_URL names (the loopback service of
// tools/online for a run on this machine).
#include "window_run.h"

#include "sine_file.h"

#include "app/base/folders.h"
#include "library/db/playlist_database.h"
#include "online/party_upload_widget.h"
#include "ui/browser/browser_view.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

namespace orvane::e2e {

namespace {

constexpr int kPartyTracks = 3;
constexpr int kPartyTrackSeconds = 20;
constexpr int kPartyReplyMs = 60000;
const QString kPartyName = QStringLiteral("Rooftop Party");

QAction* browserEntry(dj::view::browser_view* browser, const QString& text)
{
    for (QAction* action : browser->findChildren<QAction*>()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The target of the first anchor in a label's rich text.
QString anchorOf(const QLabel* label)
{
    static const QRegularExpression anchor(QStringLiteral("href=\"([^\"]*)\""));
    const QRegularExpressionMatch match = anchor.match(label ? label->text() : QString());
    return match.hasMatch() ? match.captured(1) : QString();
}

// Answers every message box that comes up while it lives with OK, keeping
// its texts: a box here is a failure of the step, and the run must not wait
// inside it.
class BoxAnswerer : public QObject {
public:
    BoxAnswerer()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            m_texts << box->windowTitle() + QStringLiteral(": ") + box->text();
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->reject();
        });
        m_timer.start(20);
    }
    QStringList texts() const { return m_texts; }

private:
    QTimer m_timer;
    QStringList m_texts;
};

}  // namespace

bool WindowRun::shareParty()
{
    if (!m_options.party)
        return true;
    beginStep(10, QStringLiteral("share a party"));
    if (qEnvironmentVariableIsEmpty("ORVANE_PARTY_URL"))
        return fail(QStringLiteral("ORVANE_PARTY_URL is not set"));
    if (m_options.screenshot.isEmpty())
        return fail(QStringLiteral("the party step saves its pictures beside --screenshot, which is not given"));
    if (!fillParty())
        return false;
    auto* browser = m_window->findChild<dj::view::browser_view*>();
    QAction* create = browser ? browserEntry(browser, QStringLiteral("&Create a party")) : nullptr;
    QAction* show = browser ? browserEntry(browser, QStringLiteral("&Get party info")) : nullptr;
    if (!create || !show)
        return fail(QStringLiteral("the browser has no party entries"));
    if (!openMenuOf(create))
        return fail(QStringLiteral("the party menu did not open"));
    if (!create->isEnabled() || !show->isEnabled())
        return fail(QStringLiteral("the party entries are disabled"));
    QString uploaded;
    if (!runPartyDialog(create, partyShotPath(QStringLiteral("upload")), &uploaded))
        return false;
    QString shown;
    if (!runPartyDialog(show, partyShotPath(QStringLiteral("show")), &shown))
        return false;
    if (uploaded.isEmpty() || shown != uploaded)
        return fail(QStringLiteral("the party shown (%1) is not the one uploaded (%2)").arg(shown, uploaded));
    log(QStringLiteral("party uploaded and shown again at %1").arg(uploaded));
    return true;
}

// Opens and closes the menu holding `entry`, as the browser's playlist button
// opens it for "My Party": the menu enables its dialog entries when it opens.
bool WindowRun::openMenuOf(QAction* entry)
{
    auto* menu = qobject_cast<QMenu*>(entry->associatedObjects().value(0));
    if (!menu)
        return false;
    menu->popup(m_window->mapToGlobal(QPoint(m_window->width() / 2, m_window->height() / 2)));
    const bool opened = waitFor([menu] { return menu->isVisible(); }, kPartyReplyMs);
    menu->close();
    return opened;
}

// Three WAV files listed in the party playlist and read into the party list.
bool WindowRun::fillParty()
{
    QFile list(dj::get_party_playlist_path());
    if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("could not write %1").arg(list.fileName()));
    list.write("#EXTM3U\n");
    for (int n = 1; n <= kPartyTracks; ++n) {
        const QString path = QDir(m_options.folder).filePath(QStringLiteral("Party Tune %1.wav").arg(n));
        if (!writeSineWav(path, 220.0 * n, -12.0, kPartyTrackSeconds))
            return fail(QStringLiteral("could not write %1").arg(path));
        list.write(QFile::encodeName(path) + '\n');
    }
    list.close();
    auto* library = dj::dbase::HPlaylistDatabase::getInstance();
    library->FillPlaylistTracks(dj::get_party_playlist_path(), 0);
    if (library->trackList(0).size() != kPartyTracks)
        return fail(QStringLiteral("the party list holds %1 tracks").arg(library->trackList(0).size()));
    return true;
}

// Triggers the entry, which runs the party dialog modally; the dialog is
// worked from a timer inside its own loop. `link` gets the success view's
// link.
bool WindowRun::runPartyDialog(QAction* entry, const QString& shotPath, QString* link)
{
    BoxAnswerer boxes;
    QString why = QStringLiteral("the party dialog did not open");
    bool done = false;
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<dj::party_upload_widget*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        why.clear();
        done = workPartyDialog(dialog, shotPath, link, &why);
        dialog->close();
    });
    entry->trigger();
    if (!boxes.texts().isEmpty())
        return fail(QStringLiteral("the party dialog showed: %1").arg(boxes.texts().join(QStringLiteral(" | "))));
    return done ? true : fail(why);
}

bool WindowRun::workPartyDialog(dj::party_upload_widget* dialog, const QString& shotPath, QString* link,
                                QString* why)
{
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("_partyNameLineEdit"));
    auto* upload = dialog->findChild<QPushButton*>(QStringLiteral("_startUploadPushButton"));
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("_okPushButton"));
    if (!name || !upload || !ok) {
        *why = QStringLiteral("the party dialog lacks its name field, Upload or OK button");
        return false;
    }
    if (upload->isVisible()) {
        name->setFocus();
        name->selectAll();  // the field offers a name of its own
        QTest::keyClicks(name, kPartyName);
        QTest::mouseClick(upload, Qt::LeftButton);
    }
    if (!waitFor([&] { return ok->isVisible() || !dialog->isVisible(); }, kPartyReplyMs) || !ok->isVisible()) {
        *why = QStringLiteral("the party dialog did not reach its success view");
        return false;
    }
    waitMs(200);
    const QImage shot = dialog->grab().toImage();
    if (shot.isNull() || !shot.save(shotPath)) {
        *why = QStringLiteral("could not save the party dialog to %1").arg(shotPath);
        return false;
    }
    *link = anchorOf(dialog->findChild<QLabel*>(QStringLiteral("_uploadURLLabel")));
    log(QStringLiteral("party dialog saved to %1, link %2").arg(shotPath, *link));
    QTest::mouseClick(ok, Qt::LeftButton);
    return true;
}

// Beside the final screenshot: "<name>-party-<what>.png".
QString WindowRun::partyShotPath(const QString& what) const
{
    const QFileInfo final(m_options.screenshot);
    return final.dir().filePath(final.completeBaseName() + QStringLiteral("-party-") + what + QStringLiteral(".png"));
}

}  // namespace orvane::e2e
