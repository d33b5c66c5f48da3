#pragma once
// The browser tree model over the real library object in the test's HOME,
// with Qt's model checker attached from the model's construction to its
// deletion (it walks the whole tree, HOME's folders included), a fake volume
// lister on the library's folder lister, and listings that a test can hold
// back per path before they reach the model.
#include "browser_tree_test_support.h"

#include "library/db/library_db_test_support.h"
#include "library/models/browser_model.h"
#include "library/models/browser_tree_item.h"
#include "library/models/listing/dir_thread.h"

#include "app/base/folders.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QMutex>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtTest/QAbstractItemModelTester>

#include <cstring>
#include <functional>
#include <memory>

namespace browser_model_test {

using namespace library_db_test;
using dj::dbase::BrowserModel;
using dj::dbase::BrowserTreeInfoPtr;
using dj::dbase::BrowserTreeItem;
using dj::dbase::DirThread;

// Failures of the model checker (category "qt.modeltest").
inline QStringList& checkerFailures()
{
    static QStringList lines;
    return lines;
}
inline QtMessageHandler& previousHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}
inline void recordCheckerFailure(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (context.category && std::strcmp(context.category, "qt.modeltest") == 0 && type != QtDebugMsg) {
        checkerFailures().append(text);
        return;
    }
    if (previousHandler())
        previousHandler()(type, context, text);
}

using browser_tree_test::fakeVolumes;

inline bool waitUntil(const std::function<bool()>& done, int ms = 120000)
{
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return done();
}

inline BrowserTreeItem* nodeAt(const QModelIndex& index)
{
    return static_cast<BrowserTreeItem*>(index.internalPointer());
}

class BrowserModelTest : public LibraryDatabase {
protected:
    void SetUp() override
    {
        LibraryDatabase::SetUp();
        library()->CheckDatabase(mainFile());
        checkerFailures().clear();
        previousHandler() = qInstallMessageHandler(&recordCheckerFailure);
        fakeVolumes().clear();
        library()->dirThread()->setVolumeFolderLister([] { return fakeVolumes(); });
        resetArtists();
        home = QDir::homePath();
        for (const char* folder : {"Crates/House", "Crates/Techno", "Sets"})
            QDir(home).mkpath(QString::fromLatin1(folder));
        QDir().mkpath(playlistFolder());
    }
    void TearDown() override
    {
        deleteModel();
        qInstallMessageHandler(previousHandler());
        EXPECT_TRUE(checkerFailures().isEmpty()) << checkerFailures().join(QLatin1Char('\n')).toStdString();
        QDir(home + QStringLiteral("/Crates")).removeRecursively();
        QDir(home + QStringLiteral("/Sets")).removeRecursively();
        QDir(playlistFolder()).removeRecursively();
        QFile::remove(dj::get_party_playlist_path());
        resetArtists();
        LibraryDatabase::TearDown();
    }
    static void resetArtists() { browser_tree_test::resetArtistState(); }
    static QString playlistFolder() { return dj::get_user_directory() + QStringLiteral("/Playlist"); }

    void makeModel()
    {
        model = std::make_unique<BrowserModel>(nullptr, 0);
        relayListings();
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    void deleteModel()
    {
        QObject::disconnect(library()->dirThread(), nullptr, &relay, nullptr);
        tester.reset();
        model.reset();
    }

    // Listings reach the model through the test, which keeps back those of
    // the paths in heldPaths until release(). Set up before anything asks
    // for a listing; the relay is connected before the model's own
    // connection goes, so that a listing reported in between is not lost.
    void relayListings()
    {
        DirThread* lister = library()->dirThread();
        QObject::connect(lister, &DirThread::itemReady, &relay, [this](BrowserTreeInfoPtr info) {
            if (!model)
                return;  // reported before the model went, delivered after
            if (heldPaths.contains(info->path))
                held.append(info);
            else
                model->DirReady(info);
        });
        QObject::disconnect(lister, &DirThread::itemReady, model.get(), &BrowserModel::DirReady);
    }
    void release()
    {
        waitUntil([this] { return held.size() >= heldPaths.size(); });
        heldPaths.clear();
        for (const BrowserTreeInfoPtr& info : std::exchange(held, {}))
            model->DirReady(info);
    }

    static void addTrack(const QString& path, const QString& artist)
    {
        browser_tree_test::addLibraryTrack(path, artist);
    }

    QModelIndex rootRow(const QString& name) const { return model->index(model->GetRowForNodeName(name), 0); }
    // The child shown under this name, or an invalid index.
    QModelIndex childNamed(const QModelIndex& parent, const QString& name) const
    {
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex child = model->index(row, 0, parent);
            if (child.data().toString() == name)
                return child;
        }
        return QModelIndex();
    }
    QStringList shownNames(const QModelIndex& parent) const
    {
        QStringList names;
        for (int row = 0; row < model->rowCount(parent); ++row)
            names.append(model->index(row, 0, parent).data().toString());
        return names;
    }

    QString home;
    std::unique_ptr<BrowserModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    QObject relay;
    QStringList heldPaths;
    QList<BrowserTreeInfoPtr> held;
};

}  // namespace browser_model_test
