// A kept sampler recording reaches the library through the engine: a track
// for the file and an entry in the samples list, once.
#include "audio/engine/io/recorder_stream.h"
#include "audio/engine/io/recording_sample_slot.h"
#include "engine_commands_fixture.h"
#include "library/db/playlist_database.h"
#include "platform/sound/encode_test_support.h"

#include <QtSql/QSqlQuery>

namespace orvane::test::engine::sample_recording {
namespace {

// A slot that keeps what the recorder gives it.
class KeepingSlot : public QObject, public dj::audio::RecordingSampleSlot {
    Q_OBJECT
public:
    // This slot always reports deck 1, and its stubs succeed without doing any work.
    int deckNumber() const override { return 1; }
    QString recordedFile() const override { return m_file; }
    // Whatever path the recorder assigns is kept in m_file, so the test can read it and later hand
    // it back.
    void setRecordedFile(const QString& path) override { m_file = path; }
    snd::Handle recordEncoder() const override { return m_encoder; }
    // A zero handle means no encoder. Any other value is held until the recorder replaces it.
    void setRecordEncoder(snd::Handle encoder) override { m_encoder = encoder; }
    bool isLoaded() const override { return false; }
    bool stop() override { return true; }
    bool open(const QString&, bool) override { return true; }
    // Timer start and stop signals are sent to this object, and its no-op slots below receive
    // them.
    QObject* timerReceiver() override { return this; }

public slots:
    void received_timer_start(int, int) {}
    void received_timer_stop(int) {}

private:
    QString m_file;
    snd::Handle m_encoder = 0;
};

class SampleRecordingLibraryTest : public EngineCommandsTest {
protected:
    void SetUp() override
    {
        EngineCommandsTest::SetUp();
        // The library file lives in the main database root. TearDown deletes it so later tests
        // start without it.
        databaseFile = library()->mainDatabaseRoot() + QStringLiteral("ORVANE.db");
    }
    // The library file made here goes with the library.
    void TearDown() override
    {
        // The base teardown runs first. Then the database file and its SQLite "-wal", "-shm" and
        // "-journal" side files are removed.
        EngineCommandsTest::TearDown();
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(databaseFile + QString::fromLatin1(suffix));
    }

    QString databaseFile;
};

TEST_F(SampleRecordingLibraryTest, AKeptRecordingBecomesATrackAndASampleOnce)
{
    const QString folder = QString::fromStdString(orvane::test::sound::freshFolder("sample-records"));
    dj::global_settings.record.update([&](dj::cfg_record& r) { r.directory = folder; });
    // Made and opened in its own thread first, as the start-up's loading does.
    library()->CheckDatabase(databaseFile);
    ASSERT_TRUE(library()->MainDatabasePtr()->isOpen());
    KeepingSlot slot;
    QString file;
    // Two rounds keep the same recording file, so the library must not add a second samples row
    // for it.
    for (int round = 0; round < 2; ++round) {
        inEngine([&] {
            // The no-sound device is selected, so the push stream only decodes and nothing is
            // played.
            snd::deviceSet(snd::kNoSoundDevice);
            const snd::Handle mix = snd::streamCreatePush(kOutputRate, 2, snd::kFloat | snd::kDecode);
            const std::vector<float> frames = orvane::test::audio::distinctFrames(4410);
            // The byte count is the float count × 4. The data is queued before recording starts.
            snd::streamPutData(mix, frames.data(), std::uint32_t(frames.size() * 4));
            ASSERT_TRUE(engine->recorder().recordSampleStart(&slot, mix));
            std::vector<char> buffer(8192);
            // Data is pulled from the mix until the stream returns no more.
            while (snd::channelGetData(mix, buffer.data(), std::uint32_t(buffer.size())) > 0) {}
            if (round == 1)  // the same file kept again
                slot.setRecordedFile(file);
            ASSERT_TRUE(engine->recorder().recordSampleStop(&slot, false));
            snd::streamFree(mix);
        });
        if (round == 0)
            file = slot.recordedFile();
    }
    ASSERT_TRUE(library()->m_allTracksContains(file));
    EXPECT_TRUE(library()->m_allTracksValue(file)->isSample());
    QSqlQuery query(*library()->MainDatabasePtr());
    // Exactly one row per kept file is expected, even though the file was kept twice.
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT COUNT(*) FROM samples WHERE sampleId='%1'").arg(file)));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toInt(), 1);
}

}  // namespace
}  // namespace orvane::test::engine::sample_recording

#include "sample_recording_library_test.moc"
