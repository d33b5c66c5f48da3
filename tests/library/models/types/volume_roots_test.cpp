// The list of removable-volume roots: the longest listed root of a path.
#include "library/models/types/volume_roots.h"

#include <gtest/gtest.h>

namespace {

using namespace dj::dbase;

class VolumeRoots : public ::testing::Test {
protected:
    // The root list is shared state, so it is cleared before and after each test.
    void SetUp() override { clearVolumeRoots(); }
    void TearDown() override { clearVolumeRoots(); }
};

TEST_F(VolumeRoots, LongestListedRootOfThePath)
{
    // A trailing slash is added and duplicates are dropped. An empty root is ignored.
    registerVolumeRoot("/media/dj/STICK");
    registerVolumeRoot("/media/dj/STICK/");
    registerVolumeRoot("/media/dj/STICK/inner/");
    registerVolumeRoot("");
    EXPECT_EQ(volumeRoots(), QStringList({"/media/dj/STICK/", "/media/dj/STICK/inner/"}));

    // The longest listed root that starts the path wins. Matching is case-sensitive, and the
    // trailing slash keeps STICK2 from matching STICK.
    EXPECT_EQ(volumeRootOf("/media/dj/STICK/Music/a.mp3"), "/media/dj/STICK/");
    EXPECT_EQ(volumeRootOf("/media/dj/STICK/a.mp3"), "/media/dj/STICK/");
    EXPECT_EQ(volumeRootOf("/media/dj/STICK/inner/a.mp3"), "/media/dj/STICK/inner/");
    EXPECT_EQ(volumeRootOf("/media/dj/STICK2/a.mp3"), "");
    EXPECT_EQ(volumeRootOf("/media/dj/stick/a.mp3"), "");
    EXPECT_EQ(volumeRootOf("/home/dj/a.mp3"), "");

    // A root can be removed without its trailing slash.
    unregisterVolumeRoot("/media/dj/STICK/inner");
    EXPECT_EQ(volumeRootOf("/media/dj/STICK/inner/a.mp3"), "/media/dj/STICK/");
}

} // namespace
