// The deck's effect banks over the real master list ("fx.xml") and two real
// decks: bank states by deck, activation through the slots, wetness limits,
// parameters and their limits, reports; changes of the master list reaching
// both banks of both decks (with the slot lists kept on their effects when a
// master goes); the wet/dry mix measured on the deck mixer pulled offline;
// the macro snapshot; and pulls with every copy attached that allocate nothing.
#include "deck_chain_support.h"

#include "audio/effects/c_audio_effect_chain.h"
#include "audio/effects/effect_config.h"
#include "support/allocation_watch.h"
#include "support/debug_lines.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

#include <cmath>
#include <numeric>

namespace {

using namespace orvane::test::deck;
using dj::audio::BassStream;
using dj::audio::CAudioEffectChain;
using dj::audio::EffectConfig;

// The bank count comes from the engine, so every loop over banks below follows whatever number of
// banks `BassStream` has.
constexpr int kBanks = BassStream::kEffectBanks;

// Slot lists as the engine makes them without stored ones: 0, 1, ..., n - 1.
void fillSlots(BassStream& deck)
{
    // Each bank's slot list is resized to that bank's effect count and then numbered in order, so
    // a bank of four effects gets {0, 1, 2, 3}; a longer list is cut down and a shorter one is
    // grown.
    for (int bank = 0; bank < kBanks; ++bank) {
        QVector<int>& order = deck.effectOrder[std::size_t(bank)];
        order.resize(deck.effectCount(bank));
        std::iota(order.begin(), order.end(), 0);
    }
}

// The last payload of `code` in a log.
template <typename T>
T lastPayload(const std::vector<DeckEmission>& log, int code, int* channel = nullptr)
{
    // The log is walked from its end so that the newest matching emission wins; emissions flagged
    // as errors are skipped.
    for (auto it = log.rbegin(); it != log.rend(); ++it)
        if (it->code == code && !it->error) {
            if (channel)
                *channel = it->channel;
            return it->value.value<T>();
        }
    // When nothing matches, the test is marked failed but goes on with a default-built `T`, so the
    // caller's checks on that value fail instead of crashing.
    ADD_FAILURE() << "no emission of " << code;
    return T();
}

// The value of a parameter's property at UI position `ui`.
double valueAtUi(const AudioProperty& property, double ui)
{
    // The UI position is first turned into a control value, and the conversion is handed a copy,
    // so the caller's record is never passed to it.
    dj::control_value value = uiSet(ui);
    AudioProperty copy = property;
    return dj::getNewAudioPropertyValue(value, &copy, -1.0, false);
}

// Two decks with their mixers, both following the real master list.
class DeckBankCopies : public ::testing::Test {
protected:
    // At least four masters are required because the tests index effects up to 3. Each deck is
    // opened at `kRate`, made to follow `config`, and given numbered slot lists.
    void SetUp() override
    {
        ASSERT_GE(masters(), 4);
        for (TestDeck* deck : {&deck1, &deck2}) {
            ASSERT_TRUE(deck->init(kRate));
            deck->updateCustomEffects(&config);
            fillSlots(*deck);
        }
    }
    // The number of masters is what every bank size is checked against.
    int masters() const { return config.getEffectNames().size(); }
    // The copy is read straight from the bank record without a bounds check, so `effect` must be
    // below that bank's effect count.
    static CAudioEffectChain* copyOf(BassStream& deck, int bank, int effect)
    {
        return deck.bankEffects[std::size_t(bank)][effect].effect;
    }
    // Each slot is mapped to the uid of the copy it shows, or to -1 for a negative (empty) slot.
    // Comparing uids instead of indexes shows whether a slot still points at the same effect after
    // indexes shift.
    static QVector<int> uidsOfSlots(BassStream& deck, int bank)
    {
        QVector<int> uids;
        for (int effect : std::as_const(deck.effectOrder[std::size_t(bank)]))
            uids.append(effect >= 0 ? copyOf(deck, bank, effect)->getUid() : -1);
        return uids;
    }

    // Members are destroyed in reverse order, so both decks go before the master list they follow.
    EffectConfig config;
    TestDeck deck1{1};
    TestDeck deck2{2};
};

// Deck 1 starts with only bank 0 enabled and deck 2 with only bank 1. Every copy is attached to
// its deck's mixer at priority 1000 × (bank + 1), which is 1000 for bank 0 and 2000 for bank 1.
TEST_F(DeckBankCopies, BanksStartByDeckAndSwitchThroughSlotsAndToggles)
{
    EXPECT_EQ(deck1.effectBankStatus().enabled[0], true);
    EXPECT_EQ(deck1.effectBankStatus().enabled[1], false);
    ASSERT_EQ(deck2.effectBankStatus().enabled[0], false);
    ASSERT_EQ(deck2.effectBankStatus().enabled[1], true);
    for (TestDeck* deck : {&deck1, &deck2})
        for (int bank = 0; bank < kBanks; ++bank) {
            ASSERT_EQ(deck->effectCount(bank), masters());
            for (int e = 0; e < masters(); ++e) {
                EXPECT_EQ(copyOf(*deck, bank, e)->attachedChannel(), deck->deckMixerStream());
                EXPECT_EQ(copyOf(*deck, bank, e)->getPriority(), 1000 * (bank + 1));
                EXPECT_EQ(copyOf(*deck, bank, e)->getUid(), config.getEffect(e)->getUid());
            }
        }

    DeckLog log(deck2);
    // Slots are numbered from 1 in `ActivateEffect`, so slot 1 reads `effectOrder[0][0]`, which
    // now holds effect 2.
    deck2.effectOrder[0][0] = 2;  // slot 1 shows effect 2
    ASSERT_TRUE(deck2.ActivateEffect(1, 1, 0));
    for (int e = 0; e < masters(); ++e) {
        EXPECT_EQ(deck2.bankEffects[0][e].descriptor.active, e == 2) << e;
        EXPECT_FALSE(copyOf(deck2, 0, e)->isActive()) << "a disabled bank only marks";
    }
    // Enabling bank 0 is what switches the marked effect 2 on in its chain. It keeps bank 0's
    // priority of 1000, and the status report now shows both of deck 2's banks enabled.
    deck2.toggleEffectBank(0);
    EXPECT_TRUE(copyOf(deck2, 0, 2)->isActive());
    EXPECT_FALSE(copyOf(deck2, 0, 1)->isActive());
    EXPECT_EQ(copyOf(deck2, 0, 2)->getPriority(), 1000);
    const auto status = lastPayload<dj::AUDIOEffectBankActivationStatus>(log.emissions, dj::AUDIO_effect_bank_status);
    EXPECT_TRUE(status.enabled[0]);
    EXPECT_TRUE(status.enabled[1]);

    // Slot 0 with a zero flag switches off whichever effect is current, here effect 2.
    EXPECT_TRUE(deck2.ActivateEffect(0, 0, 0)) << "the current effect, switched off";
    EXPECT_FALSE(copyOf(deck2, 0, 2)->isActive());
    // Bank indexes 2 and -1 are both outside the banks and are refused.
    EXPECT_FALSE(deck2.ActivateEffect(3, 1, 2));
    EXPECT_FALSE(deck2.ActivateEffect(1, 1, -1));
}

// Setting 0.9 reports once. Clamping to the range 0.2 to 0.8 lowers it to 0.8 and reports a second
// time, with 0.8 as the payload.
TEST_F(DeckBankCopies, WetnessClampsOnlyWhenOutsideAndReports)
{
    DeckLog log(deck1);
    deck1.setEffectBankWetness(0, 0.9f);
    deck1.clampEffectBankWetness(0, 0.8f, 0.2f);
    EXPECT_FLOAT_EQ(deck1.effectBankStatus().wetness[0], 0.8f);
    EXPECT_EQ(countCode(log.emissions, dj::AUDIO_effect_bank_wetness), 2);
    EXPECT_FLOAT_EQ(
        lastPayload<dj::AUDIOEffectBankActivationStatus>(log.emissions, dj::AUDIO_effect_bank_wetness).wetness[0],
        0.8f);

    // Setting 0.5 is the third report; 0.5 already lies inside 0.2 to 0.8, so the clamp leaves the
    // count at 3.
    deck1.setEffectBankWetness(0, 0.5f);
    deck1.clampEffectBankWetness(0, 0.8f, 0.2f);
    EXPECT_FLOAT_EQ(deck1.effectBankStatus().wetness[0], 0.5f);
    EXPECT_EQ(countCode(log.emissions, dj::AUDIO_effect_bank_wetness), 3) << "no report when nothing changed";
}

// The parameter's range must be non-empty; otherwise UI positions could not map to distinct
// values.
TEST_F(DeckBankCopies, ParametersFollowTheirLimitsAndRefuseWhatIsNotThere)
{
    const int effect = 1;
    const int param = 0;
    dj::audio::BassEffect& record = deck1.bankEffects[0][effect];
    const AudioProperty& property = record.params[param];
    ASSERT_LT(property.min, property.max);

    // The value for UI position 30000 is set, and the descriptor's UI position comes back within 1
    // of 30000.
    ASSERT_TRUE(deck1.ModifyEffectParam(effect, param, float(valueAtUi(property, 30000)), 0));
    EXPECT_NEAR(record.descriptor.params[param].uiValue, 30000.0, 1.0);
    // With the UI limits now 0 to 16383, the value at 30000 lies outside and is pulled to the
    // value at 16383. The record, the descriptor and the chain copy all carry that value.
    // Tolerances scale with the range width, and the copy is allowed ten times more.
    EXPECT_TRUE(deck1.ModifyEffectParamLimits(effect, param, 0.0, 16383.0, 0));
    const double expected = valueAtUi(property, 16383);
    EXPECT_NEAR(property.value, expected, 1e-4 * (property.max - property.min));
    EXPECT_NEAR(record.descriptor.params[param].value, expected, 1e-4 * (property.max - property.min));
    EXPECT_NEAR(copyOf(deck1, 0, effect)->GetParamValue(param), expected, 1e-3 * (property.max - property.min));
    // The limits are given high to low here; the value already sits at 16383 inside them, so
    // nothing changes and the call returns false.
    EXPECT_FALSE(deck1.ModifyEffectParamLimits(effect, param, 16383.0, 0.0, 0)) << "already inside";

    const dj::AUDIOEffect before = record.descriptor;
    struct Case {
        int effect, param, bank;
    };
    // The cases are an effect index equal to the count, a negative effect, parameter 6 (one past
    // the six parameters), a negative parameter, and bank 2. Each is refused by both calls, and
    // the descriptor compares equal afterwards.
    for (const Case c : {Case{masters(), 0, 0}, Case{-1, 0, 0}, Case{0, 6, 0}, Case{0, -1, 0}, Case{0, 0, 2}}) {
        EXPECT_FALSE(deck1.ModifyEffectParam(c.effect, c.param, 1.0f, c.bank)) << c.effect << " " << c.param;
        EXPECT_FALSE(deck1.ModifyEffectParamLimits(c.effect, c.param, 0.0, 1.0, c.bank));
    }
    EXPECT_EQ(record.descriptor, before);
}

// The report for bank 1 goes out on channel 2. Its entries are numbered by index and named from
// the master list, and its order is that bank's slot list.
TEST_F(DeckBankCopies, BankReportGoesOutOnTheBanksChannel)
{
    DeckLog log(deck1);
    deck1.sendEffects(1);
    int channel = 0;
    const auto effects = lastPayload<dj::AUDIOEffects>(log.emissions, dj::AUDIO_effects, &channel);
    EXPECT_EQ(channel, 2);
    ASSERT_EQ(effects.effects.size(), masters());
    EXPECT_EQ(effects.effects[3].name, config.getEffect(3)->GetName());
    EXPECT_EQ(effects.effects[3].number, 3);
    EXPECT_EQ(effects.order, deck1.effectOrder[1]);
}

TEST_F(DeckBankCopies, AddedAndEditedMastersReachEveryBank)
{
    // A new master is appended, so in each bank of both decks its copy shows up at the last index,
    // with the master's uid, attached to that deck's mixer.
    auto* master = new CAudioEffectChain(0);
    master->SetName(QStringLiteral("Fresh"));
    config.addEffect(master);
    for (TestDeck* deck : {&deck1, &deck2})
        for (int bank = 0; bank < kBanks; ++bank) {
            ASSERT_EQ(deck->effectCount(bank), masters());
            CAudioEffectChain* copy = copyOf(*deck, bank, masters() - 1);
            EXPECT_EQ(copy->getUid(), master->getUid());
            EXPECT_EQ(copy->attachedChannel(), deck->deckMixerStream());
            EXPECT_EQ(deck->bankEffects[std::size_t(bank)].last().descriptor.number, masters() - 1);
        }

    DeckLog log(deck2);
    master->SetName(QStringLiteral("Renamed"));
    // Editing the master at its index passes the new name to every copy and descriptor. Deck 2's
    // log records two effect reports for this one edit.
    config.elementEdit(masters() - 1);
    for (TestDeck* deck : {&deck1, &deck2})
        for (int bank = 0; bank < kBanks; ++bank) {
            EXPECT_EQ(copyOf(*deck, bank, masters() - 1)->GetName(), QStringLiteral("Renamed"));
            EXPECT_EQ(deck->bankEffects[std::size_t(bank)].last().descriptor.name, QStringLiteral("Renamed"));
        }
    EXPECT_EQ(countCode(log.emissions, dj::AUDIO_effects), 2);
}

TEST_F(DeckBankCopies, RemovingAnEarlierMasterKeepsEverySlotOnItsEffect)
{
    // The first three slots of each bank point at effects 3, 1 and the last one, so that removing
    // master 0 shifts all of their indexes down by one.
    for (int bank = 0; bank < kBanks; ++bank) {
        QVector<int>& order = deck1.effectOrder[std::size_t(bank)];
        order[0] = 3;
        order[1] = 1;
        order[2] = masters() - 1;
    }
    // Slot 2 shows effect 1, which becomes current.
    ASSERT_TRUE(deck1.ActivateEffect(2, 1, 0));  // effect 1, current
    const QVector<int> before = uidsOfSlots(deck1, 0);
    const int activeUid = copyOf(deck1, 0, 1)->getUid();

    DeckLog log(deck1);
    // Removing master 0 shortens each bank and its slot list by one, while the first three slots
    // keep their effects by uid.
    config.removeEffect(0);
    for (int bank = 0; bank < kBanks; ++bank) {
        ASSERT_EQ(deck1.effectCount(bank), masters());
        const QVector<int> after = uidsOfSlots(deck1, bank);
        ASSERT_EQ(after.size(), before.size() - 1);
        EXPECT_EQ(after.mid(0, 3), before.mid(0, 3)) << "bank " << bank;
    }
    // The current effect moved from index 1 to index 0 and is still active in its chain.
    EXPECT_EQ(lastPayload<dj::AUDIOEffects>(log.emissions, dj::AUDIO_effects).current, 0)
        << "the current effect followed its effect down";
    EXPECT_TRUE(copyOf(deck1, 0, 0)->isActive());
    EXPECT_EQ(copyOf(deck1, 0, 0)->getUid(), activeUid);
    // Slot 2 still reaches it, so switching it off works after the shift.
    ASSERT_TRUE(deck1.ActivateEffect(2, 0, 0));
    EXPECT_FALSE(copyOf(deck1, 0, 0)->isActive()) << "still switchable from its slot";
}

TEST_F(DeckBankCopies, RemovingTheLastMasterEmptiesTheBanksAndSlots)
{
    // Masters are removed from the front until one is left; every slot of every bank then points
    // at index 0.
    while (masters() > 1)
        config.removeEffect(0);
    for (TestDeck* deck : {&deck1, &deck2})
        for (int bank = 0; bank < kBanks; ++bank) {
            ASSERT_EQ(deck->effectCount(bank), 1);
            deck->effectOrder[std::size_t(bank)] = {0, 0, 0};
        }
    DeckLog log(deck1);
    // Removing the last master empties every bank. Each slot list comes out as two -1 entries, the
    // report gives no current effect (-1), and slot 1 can no longer be activated.
    config.removeEffect(0);
    for (TestDeck* deck : {&deck1, &deck2})
        for (int bank = 0; bank < kBanks; ++bank) {
            EXPECT_EQ(deck->effectCount(bank), 0);
            EXPECT_EQ(deck->effectOrder[std::size_t(bank)], (QVector<int>{-1, -1}));
        }
    EXPECT_EQ(lastPayload<dj::AUDIOEffects>(log.emissions, dj::AUDIO_effects).current, -1);
    EXPECT_FALSE(deck1.ActivateEffect(1, 1, 0));
}

TEST_F(DeckBankCopies, RemovingWithEmptySlotListsLeavesNoCurrentEffect)
{
    const int last = masters() - 1;
    // Each slot list holds only the last effect, so activating slot 1 makes that effect current.
    // The lists are cleared afterwards so that no slot can point at it.
    for (int bank = 0; bank < kBanks; ++bank)
        deck1.effectOrder[std::size_t(bank)] = {last};
    ASSERT_TRUE(deck1.ActivateEffect(1, 1, 0));  // the last effect is current
    for (int bank = 0; bank < kBanks; ++bank)
        deck1.effectOrder[std::size_t(bank)].clear();
    DeckLog log(deck1);
    // Removing the current effect with empty slot lists shrinks the bank by one, leaves the lists
    // empty and reports -1 as current.
    config.removeEffect(last);
    EXPECT_EQ(deck1.effectCount(0), last);
    EXPECT_TRUE(deck1.effectOrder[0].isEmpty());
    EXPECT_EQ(lastPayload<dj::AUDIOEffects>(log.emissions, dj::AUDIO_effects).current, -1);
}

TEST_F(DeckBankCopies, UnknownIdentityIsLoggedPerBankAndChangesNothing)
{
    // A chain that no bank holds a copy of. The deck logs one line for each bank, sends no report,
    // and leaves bank 0 and its slot list as they were.
    CAudioEffectChain stranger(0);
    DeckLog log(deck1);
    orvane::test::DebugLines lines;
    deck1.receiveCustomEffectListElementAboutToBeRemoved(&stranger);
    EXPECT_EQ(lines.lines().count(QStringLiteral("recevied remove effect but the effect UID was not found!!")), 2);
    EXPECT_EQ(countCode(log.emissions, dj::AUDIO_effects), 0);
    EXPECT_EQ(deck1.effectCount(0), masters());
    EXPECT_EQ(deck1.effectOrder[0].size(), masters());
}

// The effects editor changes the list in another thread: the removal reaches
// the deck queued, when the master has already left the list.
TEST_F(DeckBankCopies, RemovalFromAnotherThreadArrivesQueued)
{
    // The list is created on the test thread, where the deck connects to it, and is only then
    // moved to the editor thread.
    QThread editor;
    editor.start();
    auto* list = new EffectConfig;
    TestDeck deck(1);
    deck.updateCustomEffects(list);
    fillSlots(deck);
    const int count = deck.effectCount(0);
    const int secondUid = list->getEffect(1)->getUid();
    list->moveToThread(&editor);
    // The blocking call waits until `removeEffect` has finished on the editor thread. The deck's
    // handling is queued for the test thread, so the bank is still unchanged until `processEvents`
    // runs it.
    QMetaObject::invokeMethod(
        list, [list] { list->removeEffect(0); }, Qt::BlockingQueuedConnection);
    EXPECT_EQ(deck.effectCount(0), count) << "not before the deck's thread runs";
    QCoreApplication::processEvents();
    // Afterwards each bank is one shorter, and index 0 holds the copy of what used to be the
    // second master.
    for (int bank = 0; bank < kBanks; ++bank) {
        ASSERT_EQ(deck.effectCount(bank), count - 1);
        EXPECT_EQ(copyOf(deck, bank, 0)->getUid(), secondUid);
    }
    // The list now belongs to the editor thread, so it is deleted there before that thread is
    // stopped and joined.
    QMetaObject::invokeMethod(
        list, [list] { delete list; }, Qt::BlockingQueuedConnection);
    editor.quit();
    editor.wait();
}

TEST_F(DeckBankCopies, SnapshotRestoresParametersAndWetness)
{
    // The snapshot of bank 0 is taken with wetness 0.6 and the stored parameter value.
    deck1.setEffectBankWetness(0, 0.6f);
    const double stored = deck1.bankEffects[0][2].params[1].value;
    deck1.StoreRestoreNonMacroVal(true, 0);
    const AudioProperty& property = deck1.bankEffects[0][2].params[1];
    // The parameter and the wetness are both changed after the snapshot; the parameter check
    // confirms that UI position 100 really moved the value.
    ASSERT_TRUE(deck1.ModifyEffectParam(2, 1, float(valueAtUi(property, 100)), 0));
    ASSERT_NE(property.value, stored);
    deck1.setEffectBankWetness(0, 0.1f);

    // An effect added after the snapshot gets its own value. Restoring leaves that value alone
    // because the snapshot has no entry for it.
    auto* master = new CAudioEffectChain(0);
    config.addEffect(master);
    const int added = masters() - 1;
    const AudioProperty& addedProperty = deck1.bankEffects[0][added].params[0];
    const double addedValue = valueAtUi(addedProperty, 20000);
    ASSERT_TRUE(deck1.ModifyEffectParam(added, 0, float(addedValue), 0));

    deck1.StoreRestoreNonMacroVal(false, 0);
    // Restored values are compared as floats because they only match the stored ones at float
    // precision.
    EXPECT_DOUBLE_EQ(deck1.bankEffects[0][2].params[1].value, float(stored));
    EXPECT_FLOAT_EQ(deck1.effectBankStatus().wetness[0], 0.6f);
    EXPECT_DOUBLE_EQ(deck1.bankEffects[0][added].params[0].value, float(addedValue));

    // Restoring bank 1, which has no snapshot, leaves its wetness at 0.
    deck1.StoreRestoreNonMacroVal(false, 1);  // no snapshot of bank 1
    EXPECT_FLOAT_EQ(deck1.effectBankStatus().wetness[1], 0.0f);
}

// --- The mix on the deck mixer -------------------------------------------

// A DSP that keeps what passes its place in the chain, and the order in
// which the probes ran.
struct Probe {
    // The buffer has room for one block of interleaved stereo at the largest block size.
    std::vector<float> seen = std::vector<float>(2 * snd::kMaxBlockFrames);
    std::uint32_t values = 0;
    int ranAs = 0;
    int* sequence = nullptr;
    // The block is taken as 4-byte floats, so `bytes / 4` is the number of samples. The shared
    // counter stamps each probe with its place in the run order.
    static void proc(snd::Handle, snd::Handle, float* samples, std::uint32_t bytes, void* user)
    {
        auto* probe = static_cast<Probe*>(user);
        probe->values = bytes / 4;
        std::copy(samples, samples + probe->values, probe->seen.begin());
        probe->ranAs = ++*probe->sequence;
    }
};

// Stands for an active effect whose output is silent, at a bank's effect priority.
void silence(snd::Handle, snd::Handle, float* samples, std::uint32_t bytes, void*)
{
    // Zeroing the block leaves only the dry part of the mix after the bank.
    std::fill(samples, samples + bytes / 4, 0.0f);
}

// Each test starts with half a second of a 20 s stereo sine already played, at 440 Hz on the left
// and 441 Hz on the right.
class DeckBankMix : public ChainedDeck {
protected:
    void SetUp() override
    {
        ChainedDeck::SetUp();
        load(writeWav("bank-tone.wav", 2, 20 * kRate, [](std::int64_t f, int c) { return sineSample(f, 440.0 + c); }));
        ASSERT_TRUE(deck.play());
        pull(kRate / 2);
    }
    void install(Probe& probe, int priority)
    {
        probe.sequence = &sequence;
        // A zero handle means the DSP was not set. In these tests a higher priority runs earlier
        // on the mixer.
        ASSERT_NE(snd::channelSetDSP(deck.deckMixerStream(), &Probe::proc, &probe, priority), 0u);
    }
    // The largest |out - factor * in| of the last block, relative to its peak.
    static double mismatch(const Probe& in, const Probe& out, float factor)
    {
        // The worst deviation is divided by the input's peak. The peak must exceed 0.01, so a
        // silent block cannot pass.
        double worst = 0.0;
        double peak = 0.0;
        for (std::uint32_t k = 0; k < in.values; ++k) {
            worst = std::max(worst, double(std::fabs(out.seen[k] - factor * in.seen[k])));
            peak = std::max(peak, double(std::fabs(in.seen[k])));
        }
        EXPECT_GT(peak, 0.01);
        return worst / peak;
    }

    int sequence = 0;
};

TEST_F(DeckBankMix, WetnessBlendsTheBankOutputWithItsDrySignal)
{
    Probe before0, after0;
    // The probes at 1002 and 998 bracket bank 0's priority of 1000, where the silent effect stands
    // in for the bank's output.
    install(before0, 1002);
    install(after0, 998);
    ASSERT_NE(snd::channelSetDSP(deck.deckMixerStream(), &silence, nullptr, 1000), 0u);

    struct Case {
        float wetness, factor;
    };
    // With silent wet output, what follows the bank is (1 − wetness) × dry: wetness 0.25 gives
    // 0.75, 0 gives 1, and 1 gives 0.
    for (const Case c : {Case{0.25f, 0.75f}, Case{0.0f, 1.0f}, Case{1.0f, 0.0f}}) {
        deck.setEffectBankWetness(0, c.wetness);
        pull(2048);
        ASSERT_EQ(before0.values, after0.values);
        ASSERT_EQ(before0.values, 2048u);
        EXPECT_LT(mismatch(before0, after0, c.factor), 1e-6) << "wetness " << c.wetness;
    }
}

TEST_F(DeckBankMix, BankOneRunsBeforeBankZero)
{
    Probe before1, after1, before0, after0;
    // Each pair of probes brackets one bank, at 2000 for bank 1 and 1000 for bank 0; the stamps
    // show bank 1's pair running first.
    install(before1, 2002);
    install(after1, 1998);
    install(before0, 1002);
    install(after0, 998);
    ASSERT_NE(snd::channelSetDSP(deck.deckMixerStream(), &silence, nullptr, 2000), 0u);
    ASSERT_NE(snd::channelSetDSP(deck.deckMixerStream(), &silence, nullptr, 1000), 0u);
    deck.setEffectBankWetness(1, 0.5f);
    deck.setEffectBankWetness(0, 0.25f);
    pull(1024);
    EXPECT_EQ(before1.ranAs + 1, after1.ranAs);
    EXPECT_EQ(after1.ranAs + 1, before0.ranAs);
    EXPECT_EQ(before0.ranAs + 1, after0.ranAs);
    // Bank 1 at wetness 0.5 scales the signal by 0.5. Nothing changes between the banks, and bank
    // 0 at 0.25 scales by 0.75.
    EXPECT_LT(mismatch(before1, after1, 0.5f), 1e-6);
    EXPECT_LT(mismatch(after1, before0, 1.0f), 1e-6);
    EXPECT_LT(mismatch(before0, after0, 0.75f), 1e-6);
}

TEST_F(DeckBankMix, PullsWithEveryCopyAttachedAllocateNothing)
{
    // The deck follows a list local to this test and turns bank 1 on; slots 1 to 3 of both banks
    // are then activated at wetness 0.7.
    EffectConfig config;
    deck.updateCustomEffects(&config);
    fillSlots(deck);
    ASSERT_GE(deck.effectCount(0), 3);
    deck.toggleEffectBank(1);
    for (int bank = 0; bank < kBanks; ++bank) {
        deck.setEffectBankWetness(bank, 0.7f);
        for (int slot = 1; slot <= 3; ++slot)
            ASSERT_TRUE(deck.ActivateEffect(slot, 1, bank));
    }
    // One second of stereo output.
    std::vector<float> out(std::size_t(kRate) * 2);
    pullInto(out);  // fades and first blocks
    orvane::test::AllocationCounts counts;
    {
        orvane::test::AllocationWatch watch;
        // Only the second pull is watched, and it must show no allocation of any kind.
        pullInto(out);
        counts = watch.counts();
    }
    EXPECT_EQ(counts, orvane::test::AllocationCounts{});
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return std::isfinite(v); }));
    // The copies are deleted while the local list still exists, because the list ends with this
    // body and the deck outlives it.
    deck.deleteEffects();
}

}  // namespace
