// The master effect list: a broken or missing master document, additions,
// removals seen by receivers in another thread, and indexes outside the list.
#include "audio/effects/c_audio_effect_chain.h"
#include "audio/effects/effect_config.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace {

using dj::audio::CAudioEffectChain;
using dj::audio::EffectConfig;

// Installs a report that keeps its texts, for the test's lifetime.
class ReportedTexts {
public:
    // Swaps in a report that appends each text to texts, and keeps the previous report so it can
    // be put back.
    ReportedTexts()
    {
        previous = EffectConfig::setReport([this](QString const& text) { texts.append(text); });
    }
    // Puts the previous report back, so no later report appends through this destroyed object.
    ~ReportedTexts() { EffectConfig::setReport(previous); }
    QStringList texts;

private:
    EffectConfig::Report previous;
};

QString writeMasterDocument(const QTemporaryDir& dir, const QByteArray& bytes)
{
    // The QFile closes when the function returns, so the bytes are on disk before the caller opens
    // the path.
    const QString path = dir.filePath(QStringLiteral("fx.xml"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Signals of a list counted in the list's thread.
struct SignalCounts {
    explicit SignalCounts(EffectConfig& config)
    {
        // Functor connections without a context object run at once in the emitting thread, so each
        // count changes before the emitting call returns.
        QObject::connect(&config, &EffectConfig::customEffectListElementAdded, [this](CAudioEffectChain*) { ++added; });
        QObject::connect(&config, &EffectConfig::customEffectListElementAboutToBeRemoved,
                         [this](CAudioEffectChain*) { ++removed; });
        QObject::connect(&config, &EffectConfig::customEffectEdit, [this](CAudioEffectChain* e) {
            ++edited;
            lastEdited = e;
        });
    }
    int added = 0;
    int removed = 0;
    int edited = 0;
    CAudioEffectChain* lastEdited = nullptr;
};

TEST(EffectConfigList, BrokenMasterDocumentIsReportedWithMessageLineAndColumn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The filter element is never closed.
    const QByteArray broken = "<effects>\n<effect name=\"a\">\n<filter name=\"ParamEQ\">\n</effects>\n";
    QString message;
    int line = 0;
    int column = 0;
    // The same bytes parsed directly give the message, line and column that the report must
    // repeat.
    QDomDocument probe;
    ASSERT_FALSE(probe.setContent(broken, &message, &line, &column));
    ASSERT_FALSE(message.isEmpty());

    ReportedTexts reported;
    EffectConfig config(writeMasterDocument(dir, broken));
    // Exactly one report is expected, built from that message, line and column.
    EXPECT_EQ(reported.texts, QStringList{QStringLiteral("The effects xml contains errors. \nError: %1\nLine: %2\nColumn: %3")
                                              .arg(message)
                                              .arg(line)
                                              .arg(column)});
    // A broken document leaves the list empty.
    EXPECT_EQ(config.getEffect(0), nullptr);
    EXPECT_TRUE(config.getEffectNames().isEmpty());
}

TEST(EffectConfigList, MissingDocumentOrOtherRootGivesNoMastersAndNoReport)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ReportedTexts reported;
    // A missing file and a document whose root is not effects both load nothing and report
    // nothing.
    EffectConfig missing(dir.filePath(QStringLiteral("absent.xml")));
    EXPECT_EQ(missing.getEffect(0), nullptr);
    EffectConfig otherRoot(writeMasterDocument(dir, "<content><effect name=\"x\"/></content>"));
    EXPECT_EQ(otherRoot.getEffect(0), nullptr);
    EXPECT_TRUE(reported.texts.isEmpty());
}

TEST(EffectConfigList, AddEditAndIndexesOutsideTheList)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EffectConfig config(writeMasterDocument(dir, "<effects><effect name=\"one\"/><effect name=\"two\"/></effects>"));
    SignalCounts counts(config);
    ASSERT_EQ(config.getEffectNames(), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));

    auto* third = new CAudioEffectChain(0);
    third->SetName(QStringLiteral("one"));
    // The added effect goes to the end, at index 2, even though its name repeats the first one's.
    config.addEffect(third);
    EXPECT_EQ(counts.added, 1);
    EXPECT_EQ(config.getEffect(2), third);
    EXPECT_EQ(config.getEffectIndex(QStringLiteral("one")), 0);  // the first of that name

    // Editing a valid index emits customEffectEdit with the effect at that index.
    config.elementEdit(1);
    EXPECT_EQ(counts.edited, 1);
    EXPECT_EQ(counts.lastEdited, config.getEffect(1));

    // Indexes -1 and 3 (one past the end) remove nothing, and 99 and -1 edit nothing, so no
    // signals fire and three names remain.
    config.removeEffect(-1);
    config.removeEffect(3);
    config.elementEdit(99);
    config.elementEdit(-1);
    EXPECT_EQ(counts.removed, 0);
    EXPECT_EQ(counts.edited, 1);
    EXPECT_EQ(config.getEffectNames().size(), 3);
}

TEST(EffectConfigList, ReceiverInAnotherThreadReadsTheIdentityOfARemovedMaster)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EffectConfig config(writeMasterDocument(dir, "<effects><effect name=\"one\"/><effect name=\"two\"/></effects>"));
    QThread engine;
    QObject receiver;
    receiver.moveToThread(&engine);
    // Atomic because the slot writes it in the engine thread.
    std::atomic<int> seenUid{-1};
    QString seenName;
    // With the receiver in the engine thread the connection is queued, so the slot runs there
    // later.
    QObject::connect(&config, &EffectConfig::customEffectListElementAboutToBeRemoved, &receiver,
                     [&](CAudioEffectChain* master) {
                         seenUid.store(master->getUid());
                         seenName = master->GetName();
                     });
    CAudioEffectChain* first = config.getEffect(0);
    const int uid = first->getUid();
    // Queued while the engine thread does not run: the master is out of the
    // list before any receiver looks at it.
    config.removeEffect(0);
    // The list changes at once, before the queued slot runs.
    EXPECT_EQ(config.getEffectNames(), QStringList{QStringLiteral("two")});
    EXPECT_EQ(config.getEffectIndex(QStringLiteral("one")), -1);
    engine.start();
    // Blocks until the engine thread has run the queued slot.
    QMetaObject::invokeMethod(&receiver, [] {}, Qt::BlockingQueuedConnection);
    engine.quit();
    engine.wait();
    // The slot could still read the removed master's uid and name; seenName is safe to read here
    // because wait() has joined the thread.
    EXPECT_EQ(seenUid.load(), uid);
    EXPECT_EQ(seenName, QStringLiteral("one"));
}

} // namespace
