// Shows the library check panel in the program's dark look after a count of
// a small library in a temporary home, and saves a picture of it:
//
//   orvane_checklib_screenshot <output.png>
//
// The library holds tracks that are analysed, tracks never analysed and
// tracks whose files are gone, so that the count shows the three captions
// with their numbers and the three buttons. Run it on a display, e.g. under
// Xvfb:
//   xvfb-run -a -s "-screen 0 1280x900x24" orvane_checklib_screenshot checklib.png
// HOME and the XDG folders point at a temporary folder before anything is
// read, so the user's settings and library are never touched.
#include "isolated_home.h"
#include "app/base/folders.h"
#include "app/core/dark_theme.h"
#include "library/db/analize_database_thread.h"
#include "library/db/check/check_lib_widget.h"
#include "library/db/playlist_database.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>

#include <cstdio>

namespace {

// Stores a track of a small file in `folder`; an analysed one has its BPM,
// key and tags, a missing one loses its file again.
void storeTrack(dj::dbase::HPlaylistDatabase* library, const QString& folder, int number, bool analysed,
                bool missing)
{
    const QString path = QStringLiteral("%1/track %2.mp3").arg(folder).arg(number);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray(4096, '\0'));
    file.close();
    auto track = dj::dbase::TrackPtr::create(QFileInfo(path), false, false);
    if (analysed) {
        track->setColumns({{dj::dbase::COLUMN_bpm, QStringLiteral("126")}, {dj::dbase::COLUMN_key, QStringLiteral("3")}});
        track->setTagsRead(true);
    }
    library->SaveTrackToDB(library->m_allTracksInsertNew(track));
    if (missing)
        QFile::remove(path);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: orvane_checklib_screenshot <output.png>\n", stderr);
        return 2;
    }
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fputs("orvane_checklib_screenshot: no temporary folder\n", stderr);
        return 1;
    }
    screenshots::isolateHome(home.path());
    QApplication app(argc, argv);
    dj::apply_dark_theme();
    const QString output = QString::fromLocal8Bit(argv[1]);

    dj::dbase::HPlaylistDatabase* library = dj::dbase::HPlaylistDatabase::getInstance();
    const QString database = dj::get_user_directory() + QStringLiteral("/ORVANE.db");
    library->LoadDatabase(database);
    library->CheckDatabase(database);
    const QString music = home.path() + QStringLiteral("/home/Music");
    QDir().mkpath(music);
    // 14 tracks: 9 analysed, 3 never analysed, 2 whose files are gone.
    for (int i = 1; i <= 14; ++i)
        storeTrack(library, music, i, i <= 9 || i > 12, i > 12);

    // The panel as the browser places it: its background through its object name.
    QWidget browser;
    browser.setStyleSheet(QStringLiteral("#CheckLibWidget {background-color: #1F1F1D;}"));
    auto* layout = new QHBoxLayout(&browser);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* panel = new dj::view::CheckLibWidget(&browser);
    layout->addWidget(panel);
    browser.resize(560, 260);
    browser.show();

    int code = 1;
    QObject::connect(panel->jobThread(), &QThread::finished, &app, [&] {
        // After the panel has shown the count's outcome (it was connected first).
        QTimer::singleShot(300, &app, [&] {
            code = browser.grab().save(output, "PNG") ? 0 : 1;
            app.quit();
        });
    });
    panel->StopJobAndReset();
    panel->StartCountFilesToProcess();
    app.exec();
    delete panel;
    dj::dbase::HPlaylistDatabase::Cleanup(nullptr, nullptr);
    return code;
}
