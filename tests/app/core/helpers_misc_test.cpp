/*
 * Checks a few shared helpers. The file name validator rewrites its input to a portable character
 * set instead of rejecting it. findAncestor walks from an object up through its parents and
 * matches the object name exactly. The platform queries agree with the build. The global alert
 * starts empty, and setting it keeps its channel. The alert is process-wide state, so its test
 * puts back what it found.
 */
#include "app/base/alert.h"
#include "app/base/common_helpers.h"
#include "app/core/file_name_validator.h"

#include <QObject>

#include <gtest/gtest.h>

namespace {

TEST(FileNameValidator, KeepsOnlyPortableFileNameCharacters)
{
    struct Case {
        QString input;
        int cursor;
        QString expected;
        int expectedCursor;
    };
    // Each case lists the input, the cursor, the expected text and the expected cursor. The cursor
    // moves back by the number of characters removed before it. In the first case, two spaces, the
    // colon, a space and the question mark are dropped ahead of cursor 15, giving 10. In the
    // second, the é sits after cursor 2, so the cursor stays at 2.
    const Case cases[] = {
        {"my mix: part 1?", 15, "mymixpart1", 10},
        {QString::fromUtf16(u"Café.m3u"), 2, "Caf.m3u", 2},
        {"a\\b/c*d\"e<f>g|h", 0, "abcdefgh", 0},
        {"Set_list-2024.xspf", 18, "Set_list-2024.xspf", 18},
        {QString::fromUtf16(u"日本"), 2, "", 0},
        {"", 0, "", 0},
    };
    const dj::QFNameValidator validator;
    for (const Case& c : cases) {
        QString input = c.input;
        int cursor = c.cursor;
        // Every input, even one that ends up empty, is reported Acceptable once it has been
        // rewritten.
        EXPECT_EQ(validator.validate(input, cursor), QValidator::Acceptable);
        EXPECT_EQ(input, c.expected) << c.input.toStdString();
        EXPECT_EQ(cursor, c.expectedCursor) << c.input.toStdString();
    }
}

TEST(FindAncestor, FindsTheObjectOrItsNearestNamedAncestor)
{
    QObject root;
    root.setObjectName("resizable_skin");
    auto* middle = new QObject(&root);
    middle->setObjectName("panel");
    auto* leaf = new QObject(middle);
    leaf->setObjectName("button");
    auto* inner = new QObject(leaf);
    inner->setObjectName("panel");

    EXPECT_EQ(dj::findAncestor(inner, "resizable_skin"), &root);
    EXPECT_EQ(dj::findAncestor(inner, "panel"), inner); // the object itself first
    EXPECT_EQ(dj::findAncestor(leaf, "panel"), middle);
    EXPECT_EQ(dj::findAncestor(leaf, "Panel"), nullptr); // exact comparison
    EXPECT_EQ(dj::findAncestor(leaf, "absent"), nullptr);
    EXPECT_EQ(dj::findAncestor(nullptr, "panel"), nullptr);
}

TEST(Platform, ReportsTheBuildPlatform)
{
#ifdef Q_OS_MACOS
    EXPECT_TRUE(dj::isMac());
#else
    EXPECT_FALSE(dj::isMac());
#endif
    EXPECT_FALSE(dj::isWinXp());
}

TEST(Alert, StartsEmptyAndKeepsItsChannel)
{
    const dj::UIDJError initial = dj::getAlert();
    EXPECT_EQ(initial.kind, 0);
    EXPECT_TRUE(initial.text.isEmpty());
    EXPECT_EQ(initial.priority, 0);

    dj::setAlert(dj::DJERROR_track_load, 95, "Unsupported file format.");
    const dj::UIDJError set = dj::getAlert();
    EXPECT_EQ(set.kind, dj::DJERROR_track_load);
    EXPECT_EQ(set.priority, 95);
    EXPECT_EQ(set.text, "Unsupported file format.");
    // setAlert takes no channel, so the channel read at the start must come back unchanged.
    EXPECT_EQ(set.channel, initial.channel);
    // Restores the alert read at the start, so tests that run later see the same state.
    dj::setAlert(dj::DJErrorEnum(initial.kind), initial.priority, initial.text);
}

} // namespace
