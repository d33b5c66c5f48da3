#pragma once
// The library under the browser's views in a test: the library object over
// its main database in the test's HOME (default options), tag reading kept
// from starting its worker, an empty cover cache, and Qt's model checker
// failures collected for the whole test and reported at its end.
#include "library/db/cover_provider_thread.h"
#include "library/db/covers/cover_image_manager.h"
#include "library/db/library_db_test_support.h"
#include "library/models/model_checker_failures.h"

#include <memory>

namespace browser_test {

class BrowserLibraryTest : public library_db_test::LibraryDatabase {
protected:
    void SetUp() override
    {
        LibraryDatabase::SetUp();
        dj::CoverImageManager::getInstance()->resetForTests();
        library()->LoadDatabase(library_db_test::mainFile());
        checkerLog = std::make_unique<library_models_test::CheckerFailureLog>();
        dj::dbase::HPlaylistDatabase::setProcessTracksHook([](const QStringList&, bool) { return false; });
    }
    // Views and model checkers go first (in the test's own TearDown). A row
    // click may have started the cover finder: it ends once its queue is
    // served, and the cover cache forgets its thread with its pictures.
    void TearDown() override
    {
        if (dj::dbase::CoverProviderThread* covers = library()->coverThread())
            covers->wait();
        dj::CoverImageManager::getInstance()->resetForTests();
        dj::dbase::HPlaylistDatabase::setProcessTracksHook({});
        EXPECT_TRUE(checkerLog->text().isEmpty()) << checkerLog->text().toStdString();
        checkerLog.reset();
        LibraryDatabase::TearDown();
    }

    std::unique_ptr<library_models_test::CheckerFailureLog> checkerLog;
};

}  // namespace browser_test
