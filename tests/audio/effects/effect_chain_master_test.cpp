// Masters and their copies, the parameter scale and the effect's XML.
#include "effect_chain_fixture.h"

#include <QCoreApplication>
#include <QThread>

#include <memory>

namespace effect_chain_test {
namespace {

using dj::audio::CAudioEffectChain;
using dj::audio::FxFilterBase;

// A single ParamEQ filter element; the XML tests below repeat it through %1 to set how many
// children an effect has.
const char* const kEqChild = R"(<filter name="ParamEQ" eq-type="9"><paramFC value="1000"/><paramQ value="1"/></filter>)";

FxFilterBase* makeEq()
{
    // Builds a stereo ParamEQ at 44100 Hz through the factory, by its type name.
    return FxFilterBase::CreateFilterInstance(QStringLiteral("ParamEQ"), 44100.f, 2);
}

// What a copy must match of its master.
void expectAlike(CAudioEffectChain& master, CAudioEffectChain& copy)
{
    // Priority is not compared here; tests that set a priority check it on the copy separately.
    EXPECT_EQ(copy.getUid(), master.getUid());
    EXPECT_EQ(copy.getFilterList().size(), master.getFilterList().size());
    EXPECT_EQ(copy.getAllwayEnabled(), master.getAllwayEnabled());
    EXPECT_EQ(copy.getHidden(), master.getHidden());
    EXPECT_EQ(copy.getOnTransitionTime(), master.getOnTransitionTime());
    EXPECT_EQ(copy.getOffTransitionTime(), master.getOffTransitionTime());
    EXPECT_EQ(copy.getSmoothingEnabled(), master.getSmoothingEnabled());
    EXPECT_EQ(copy.getSmoothFactor(), master.getSmoothFactor());
}

// Runs queued calls that reached `thread`'s objects.
void drain(QThread& thread)
{
    // The probe lives in `thread`. A blocking queued call to it returns only after that thread has
    // run every event queued before it, so earlier notifications to copies there have been
    // handled. The thread must be running and must not be the calling thread.
    QObject probe;
    probe.moveToThread(&thread);
    QMetaObject::invokeMethod(&probe, [] {}, Qt::BlockingQueuedConnection);
}

TEST(EffectChainMaster, ParameterScaleAndUids)
{
    CAudioEffectChain first(0);
    CAudioEffectChain second(0);
    // Each chain gets a uid of its own.
    EXPECT_NE(first.getUid(), second.getUid());
    EXPECT_EQ(first.GetNumParams(), 6);
    EXPECT_TRUE(first.GetParamName(0).startsWith(QStringLiteral("Param ")));
    EXPECT_EQ(first.GetParamValue(3), 500.f);
    first.ModifyParam(6, 1.f);
    first.ModifyDataValue(1, 2, 80.f);
    EXPECT_EQ(first.GetParamMax(2), 80.f);
    // Index 6 is past the six parameters; these lines pin what the getters return there.
    EXPECT_EQ(first.GetParamMin(6), 100000.f);
    EXPECT_EQ(first.GetParamMax(6), 100000.f);
    EXPECT_EQ(first.GetParamDefault(6), 0.f);
    // restoreDefaults undoes the max set through ModifyDataValue, bringing it back to 1000.
    first.restoreDefaults();
    EXPECT_EQ(first.GetParamMax(2), 1000.f);
    EXPECT_TRUE(first.ActivateEffect(true, 2000));
}

TEST(EffectChainMaster, ChangesReachCopiesInAnotherThreadAndRefusalsReachNone)
{
    CAudioEffectChain master(0);
    master.addFilter(makeEq());
    QThread engine;
    // Copies built from the master follow its changes; once moved to the engine thread, they
    // receive those changes as queued calls.
    auto copyA = std::make_unique<CAudioEffectChain>(&master, 1000);
    auto copyB = std::make_unique<CAudioEffectChain>(&master, 2000);
    copyA->moveToThread(&engine);
    copyB->moveToThread(&engine);
    engine.start();

    FxFilterBase* second = makeEq();
    EXPECT_TRUE(master.addFilter(second));
    EXPECT_FALSE(master.addFilter(second));  // already in: no copy takes it
    EXPECT_TRUE(master.addFilter(makeEq()));
    // There are three filters at this point, so indexes 0 and 2 can swap while index 3 is out of
    // range.
    EXPECT_TRUE(master.swapFilters(0, 2));
    EXPECT_FALSE(master.swapFilters(0, 3));
    EXPECT_FALSE(master.removeFilter(-1));
    EXPECT_FALSE(master.removeFilter(3));
    // Removing index 1 leaves two filters, the count every copy must end with.
    EXPECT_TRUE(master.removeFilter(1));
    master.setAllwayEnabled(false);
    master.setHidden(true);
    master.setPriority(7);
    master.setOnTransitionTime(20);
    master.setOffTransitionTime(30);
    master.setSmoothingEnabled(false);
    master.setSmoothFactor(0.25f);
    drain(engine);

    for (CAudioEffectChain* copy : {copyA.get(), copyB.get()}) {
        expectAlike(master, *copy);
        EXPECT_EQ(copy->getFilterList().size(), 2);
    }
    // Only copyA is checked for the new priority of 7.
    EXPECT_EQ(copyA->getPriority(), 7);
    CAudioEffectChain other(0);
    EXPECT_NE(other.getUid(), master.getUid());
    engine.quit();
    engine.wait();
}

TEST(EffectChainMaster, CopyDuplicatesAFilterItsMasterAddedAndRemovedAtOnce)
{
    CAudioEffectChain master(0);
    QThread engine;
    auto copy = std::make_unique<CAudioEffectChain>(&master, 1000);
    copy->moveToThread(&engine);
    // The notifications queue up while the engine thread is not running.
    master.addFilter(makeEq());
    master.removeFilter(0);
    engine.start();
    // Starting the thread and draining it runs the queued add and remove in order, so the copy
    // gains the filter, drops it again and ends empty like the master.
    drain(engine);
    EXPECT_TRUE(copy->getFilterList().isEmpty());
    EXPECT_TRUE(master.getFilterList().isEmpty());
    engine.quit();
    engine.wait();
}

TEST(EffectChainMaster, CopyBuiltWhileTheMasterChangesEndsEqualToIt)
{
    CAudioEffectChain master(0);
    QThread editor;
    QObject driver;
    driver.moveToThread(&editor);
    editor.start();
    // The editor thread changes the master while this thread builds copies from it. 40 additions
    // and 14 removals (i = 0, 3, ..., 39) leave 26 filters and an on-time of 39.
    QMetaObject::invokeMethod(&driver, [&master] {
        for (int i = 0; i < 40; ++i) {
            master.addFilter(makeEq());
            master.setOnTransitionTime(i);
            if (i % 3 == 0)
                master.removeFilter(0);
        }
    });
    std::vector<std::unique_ptr<CAudioEffectChain>> copies;
    for (int i = 0; i < 20; ++i)
        copies.push_back(std::make_unique<CAudioEffectChain>(&master, 1000));
    drain(editor);
    // The copies live in this thread, so the master's queued notifications to them run only when
    // this thread processes events.
    QCoreApplication::processEvents();
    for (auto& copy : copies)
        expectAlike(master, *copy);
    editor.quit();
    editor.wait();
}

class EffectChainConcurrency : public ChainStreamTest {};

TEST_F(EffectChainConcurrency, CallbackRunsWhileAnotherThreadChangesTheMasterAndParameters)
{
    CAudioEffectChain master(0);
    master.addFilter(makeEq());
    // The copy lives in the main thread and the stream is read here too, so each read runs the
    // callback while the editor thread makes its changes.
    CAudioEffectChain copy(&master, 1000);
    copy.setOnTransitionTime(0);
    const snd::Handle h = makeStream();
    copy.SetChannel(h);
    std::atomic<bool> finished{false};
    QThread editor;
    QObject driver;
    driver.moveToThread(&editor);
    editor.start();
    // Over 200 passes the master gains 200 filters and loses 100 (the odd i), ending with 101.
    // Parameters and activation are changed on the copy directly from the editor thread.
    QMetaObject::invokeMethod(&driver, [&] {
        for (int i = 0; i < 200; ++i) {
            master.addFilter(makeEq());
            if (master.getFilterList().size() > 2)
                master.swapFilters(0, 2);
            if (i % 2)
                master.removeFilter(1);
            master.setSmoothFactor(float(i % 5));
            copy.ModifyParam(i % 6, float((i * 37) % 1000));
            copy.ActivateEffect(i % 3 != 0, 1000);
        }
        finished.store(true);
    });
    std::vector<float> out(2 * 256);
    while (!finished.load()) {
        read(h, out);
        // Delivers the master's queued notifications to the copy between reads.
        QCoreApplication::processEvents();
    }
    // After the last pass, both threads' queues are emptied and one more read runs before the
    // filter counts are compared.
    drain(editor);
    QCoreApplication::processEvents();
    read(h, out);
    EXPECT_EQ(copy.getFilterList().size(), master.getFilterList().size());
    editor.quit();
    editor.wait();
}

TEST(EffectChainXml, PriorityConversionAndChildCounts)
{
    QDomDocument document;
    CAudioEffectChain post(-5);
    // Two children give two filters, and the priority attribute matches the -5 the chain was built
    // with.
    post.LoadConfig(parseElement(document, QStringLiteral("<effect name=\"p\" priority=\"-5\">%1%1</effect>")
                                               .arg(QLatin1String(kEqChild))),
                    false);
    EXPECT_EQ(post.getPriority(), -5);
    EXPECT_EQ(post.GetName(), QStringLiteral("p"));
    ASSERT_EQ(post.getFilterList().size(), 2);

    const QString before = savedEffect(post);
    QDomDocument more;
    // Three children against two filters is refused, and the name, priority and saved XML stay as
    // they were.
    EXPECT_FALSE(post.UpdateConfigWithNoFilterReload(
        parseElement(more, QStringLiteral("<effect name=\"q\" priority=\"3\">%1%1%1</effect>")
                               .arg(QLatin1String(kEqChild))),
        false));
    EXPECT_EQ(savedEffect(post), before);

    QDomDocument fewer;
    // One child against two filters is accepted: the name and priority change, and both filters
    // stay.
    EXPECT_TRUE(post.UpdateConfigWithNoFilterReload(
        parseElement(fewer, QStringLiteral("<effect name=\"q\" priority=\"3\">%1</effect>").arg(QLatin1String(kEqChild))),
        false));
    EXPECT_EQ(post.GetName(), QStringLiteral("q"));
    EXPECT_EQ(post.getPriority(), 3);
    EXPECT_EQ(post.getFilterList().size(), 2);
}

TEST(EffectChainXml, LoadSaveLoadGivesTheSameElement)
{
    QDomDocument document;
    CAudioEffectChain first(0);
    first.LoadConfig(parseElement(document, QStringLiteral("<effect name=\"echo\" priority=\"100\" always=\"0\" "
                                                           "hidden=\"1\" on-transition-time=\"5\" "
                                                           "off-transition-time=\"250\" smooth-factor=\"0.0802\">"
                                                           "%1</effect>")
                                                .arg(QLatin1String(kEqChild))),
                     false);
    const QString saved = savedEffect(first);
    // 0.0802 is held as a float and saved with the digits of that float widened to double.
    EXPECT_TRUE(saved.contains(QStringLiteral("smooth-factor=\"0.08020000159740448\""))) << saved.toStdString();
    QDomDocument again;
    again.setContent(saved);
    CAudioEffectChain second(0);
    // savedEffect wraps the effect in an effects root, so the effect is the root's first child.
    second.LoadConfig(again.documentElement().firstChildElement(), false);
    EXPECT_EQ(savedEffect(second), saved);
}

} // namespace
} // namespace effect_chain_test
