// The handle owner frees each kind of handle with its own call, once; and
// every error code has a text of its own.
#include "sound_test_support.h"

#include "platform/sound/handle_owner.h"
#include "platform/sound/sound_encode.h"
#include "platform/sound/sound_mixer.h"

#include <filesystem>
#include <set>
#include <string>

namespace orvane::test::sound {
namespace {

class HandleOwnerTest : public SoundTest {};

// No-op callbacks give each registration below a valid function to point at; what they do never
// matters here, since the test only checks how the registrations are freed.
void noDsp(snd::Handle, snd::Handle, float*, std::uint32_t, void*) {}
void noSync(snd::Handle, snd::Handle, std::uint32_t, void*) {}
void noTap(snd::Handle, snd::Handle, const void*, std::uint32_t, void*) {}

TEST_F(HandleOwnerTest, FreesEachKindOnDestruction)
{
    Ramp ramp;
    const snd::Handle stream = decodeRamp(ramp);
    const std::string wav = (std::filesystem::temp_directory_path() / "owned.wav").string();
    struct Row {
        const char* what;
        std::function<snd::HandleOwner()> make;
        std::function<bool(snd::Handle)> stillThere;  // a call that fails on a freed handle
    };
    // Each row pairs a factory with a probe that succeeds on a live handle and fails on a freed
    // one. The dsp, sync, tap and filter owners are also given the stream, because their probe
    // removes the handle from that stream. The stream row uses the one-argument constructor.
    const std::vector<Row> rows = {
        {"dsp", [&] { return snd::HandleOwner::dsp(stream, snd::channelSetDSP(stream, &noDsp, nullptr, 0)); },
         [&](snd::Handle h) { return snd::channelRemoveDSP(stream, h); }},
        {"sync",
         [&] { return snd::HandleOwner::sync(stream, snd::channelSetSync(stream, snd::SyncType::End, 0, &noSync, nullptr)); },
         [&](snd::Handle h) { return snd::channelRemoveSync(stream, h); }},
        {"tap", [&] { return snd::HandleOwner::tap(stream, snd::channelAddTap(stream, &noTap, nullptr)); },
         [&](snd::Handle h) { return snd::channelRemoveTap(stream, h); }},
        {"filter",
         [&] { return snd::HandleOwner::filter(stream, snd::channelSetFilter(stream, snd::FilterType::Biquad, 0)); },
         [&](snd::Handle h) { return snd::channelRemoveFilter(stream, h); }},
        {"encoder", [&] { return snd::HandleOwner::encoder(snd::encoderStartWav(stream, wav, 0)); },
         [&](snd::Handle h) { return snd::encoderStop(h, false); }},
        {"stream",
         [&] { return snd::HandleOwner(snd::streamCreate(44100, 2, snd::kFloat | snd::kDecode, &Ramp::proc, &ramp)); },
         [&](snd::Handle h) { return snd::streamFree(h); }},
    };
    for (const Row& row : rows) {
        snd::Handle h = 0;
        {
            snd::HandleOwner owner = row.make();
            h = owner.get();
            ASSERT_NE(h, 0u) << row.what;
            // After the move, the moved-from owner is empty, so only `moved` frees the handle at
            // the end of the block.
            snd::HandleOwner moved = std::move(owner);  // only the last owner frees
            EXPECT_FALSE(owner) << row.what;
            EXPECT_EQ(moved.get(), h) << row.what;
        }
        // The probe runs after both owners are gone; a false result together with BadHandle shows
        // that the handle was freed with its own kind's call.
        EXPECT_FALSE(row.stillThere(h)) << row.what;
        EXPECT_EQ(snd::lastError(), snd::Error::BadHandle) << row.what;
    }
}

TEST_F(HandleOwnerTest, ReleaseGivesUpAndAssignmentFreesTheOld)
{
    Ramp ramp;
    snd::HandleOwner a(snd::streamCreate(44100, 2, snd::kFloat | snd::kDecode, &Ramp::proc, &ramp));
    snd::HandleOwner b(snd::streamCreate(44100, 2, snd::kFloat | snd::kDecode, &Ramp::proc, &ramp));
    const snd::Handle first = a.get();
    const snd::Handle second = b.get();
    // Move assignment frees the handle `a` held before it takes `b`'s handle, so `first` must now
    // fail `channelGetInfo`.
    a = std::move(b);  // frees the first stream
    snd::ChannelInfo info;
    EXPECT_FALSE(snd::channelGetInfo(first, info));
    EXPECT_EQ(a.get(), second);
    // `release` hands the handle back and empties the owner without freeing it, which is why the
    // test frees `second` itself at the end.
    EXPECT_EQ(a.release(), second);
    EXPECT_FALSE(a);
    EXPECT_TRUE(a.reset());  // empty: nothing to free
    EXPECT_TRUE(snd::channelGetInfo(second, info));  // released, not freed
    EXPECT_TRUE(snd::streamFree(second));
}

TEST(SoundErrorText, EveryCodeHasItsOwnText)
{
    std::set<std::string> texts;
    // The codes are 0 to 11 and 99. Each must give non-empty text, and `insert(...).second` is
    // false when two codes share a text.
    const int codes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 99};
    for (int code : codes) {
        const std::string text = snd::errorText(snd::Error(code));
        EXPECT_FALSE(text.empty()) << code;
        EXPECT_TRUE(texts.insert(text).second) << code << ": " << text;
    }
    // A value outside the enum, such as 12345, must give the same text as Unknown. `STREQ`
    // compares the characters, not the pointers.
    EXPECT_STREQ(snd::errorText(snd::Error(12345)), snd::errorText(snd::Error::Unknown));
}

}  // namespace
}  // namespace orvane::test::sound
