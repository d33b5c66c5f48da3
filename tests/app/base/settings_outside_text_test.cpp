// Text from outside (device names, version texts, genre names) of every
// character class through the settings store: the file written always reads
// back at the next start with every value intact, and names the reader would
// refuse are never written.
#include "app/base/settings_manager.h"
#include "app/base/settings_test_support.h"

namespace {

using dj::settings_manager;

// The fixture supplies the store, its file and the collected messages, which each test checks
// after a restart.
class SettingsOutsideText : public orvane::test::SettingsStoreTest {};

// One text per class of UTF-16 content, each between ordinary letters.
QList<QPair<QString, QString>> characterClasses()
{
    // Puts the units between "a" and "b", so a class at the start or end of a value cannot slip
    // through; for example, {0x000b} gives "a", VT, "b". The rows that skip it (only_controls,
    // blank_cr, fffe_first, mark_with_digits, mark_at_end) test exactly those start and end
    // positions.
    const auto around = [](std::initializer_list<char16_t> units) {
        QString text = QStringLiteral("a");
        for (char16_t u : units)
            text.append(QChar(u));
        return text + QStringLiteral("b");
    };
    return {
        {"nul", around({0x0000})},
        {"c0", around({0x0001, 0x0008, 0x001f})},
        {"vertical_tab", around({0x000b})},
        {"form_feed", around({0x000c})},
        {"only_controls", QString(QChar(0x000b)) + QChar(0x000c)},
        {"tab_lf_cr", around({0x0009, 0x000a, 0x000d})},
        {"blank_cr", QStringLiteral(" \r ")},
        {"del_c1", around({0x007f, 0x0085, 0x009f})},
        {"noncharacters", around({0xfffe, 0xffff})},
        {"fffe_first", QString(QChar(0xfffe)) + QStringLiteral("x")},
        {"lone_high", around({0xd83c})},
        {"lone_low", around({0xdf00})},
        {"pair", around({0xd83c, 0xdf00})},
        {"reversed_pair", around({0xdf00, 0xd83c})},
        {"private_use_mark", around({0xe000})},
        {"mark_with_digits", QString(QChar(0xe000)) + QStringLiteral("0041")},
        {"mark_at_end", QStringLiteral("x") + QChar(0xe000) + QStringLiteral("00")},
        {"replacement", around({0xfffd})},
        {"markup", QStringLiteral("]]> <a> & \" '")},
    };
}

// Each text goes through three paths: as a plain value, as an attribute value of an advanced
// property, and as a list entry's text and its color attribute. After a release writes the file
// and a new instance reads it, every value must compare equal, with no message and no file kept
// aside.
TEST_F(SettingsOutsideText, EveryCharacterClassReadsBackThroughValuesListsAndAttributes)
{
    const auto classes = characterClasses();
    QMap<QString, QString> attributes;
    QMap<QString, QString> list;
    settings_manager* store = settings_manager::instance();
    for (const auto& [name, text] : classes) {
        store->set_property(dj::SETTINGS_audio, QStringLiteral("v-") + name, text);
        attributes.insert(QStringLiteral("x-") + name, text);
        // The class name is put in front so that list keys stay distinct even where two texts
        // might coincide.
        list.insert(name + QLatin1Char(':') + text, text);
    }
    store->set_advanced_property(dj::SETTINGS_audio, QStringLiteral("device-names"), attributes);
    store->set_advanced_property(dj::SETTINGS_browser, QStringLiteral("genres"), list, true, QStringLiteral("style"),
                                 QStringLiteral("color"));
    // release writes the file, and the next instance() reads it back as a new start would.
    settings_manager::release();

    store = settings_manager::instance();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(keptAsideFiles().isEmpty());
    for (const auto& [name, text] : classes)
        EXPECT_EQ(store->get_property(dj::SETTINGS_audio, QStringLiteral("v-") + name), text) << name.toStdString();
    EXPECT_EQ(store->get_advanced_property(dj::SETTINGS_audio, QStringLiteral("device-names")), attributes);
    EXPECT_EQ(store->get_advanced_property(dj::SETTINGS_browser, QStringLiteral("genres"), true,
                                           QStringLiteral("style"), QStringLiteral("color")),
              list);
}

// Each refused name is tried as a plain key, as an attribute name, as a list element's name and as
// a list attribute's name. After the reload, only "kept" and "fine" exist, and no message was
// shown, so none of these names reached the file and broke it.
TEST_F(SettingsOutsideText, NamesTheReaderRefusesAreNeverWrittenAndTheRestSurvives)
{
    const QStringList refused{QStringLiteral("ns:colon"),
                              QString::fromUtf16(u"a\u00d7b"),
                              QString(QChar(0xfffe)) + QStringLiteral("key"),
                              QStringLiteral("a") + QChar(0xd83c),
                              QStringLiteral("a") + QChar(0x0001),
                              QStringLiteral("a b"),
                              QStringLiteral("a x='1'"),
                              QStringLiteral("a/"),
                              QStringLiteral("xmlkey"),
                              QStringLiteral("-start")};
    settings_manager* store = settings_manager::instance();
    store->set_property(dj::SETTINGS_general, QStringLiteral("kept"), QStringLiteral("1"));
    QMap<QString, QString> attributes{{QStringLiteral("fine"), QStringLiteral("2")}};
    for (const QString& key : refused) {
        store->set_property(dj::SETTINGS_general, key, QStringLiteral("x"));
        attributes.insert(key, QStringLiteral("y"));
        // Here the name is used as the list element's name.
        store->set_advanced_property(dj::SETTINGS_browser, QStringLiteral("lists"), {{"a", "b"}}, true, key,
                                     QStringLiteral("c"));
        // Here the same name is used as the list element's attribute name.
        store->set_advanced_property(dj::SETTINGS_browser, QStringLiteral("lists2"), {{"a", "b"}}, true,
                                     QStringLiteral("c"), key);
    }
    store->set_advanced_property(dj::SETTINGS_audio, QStringLiteral("names"), attributes);
    settings_manager::release();

    store = settings_manager::instance();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(store->get_property(dj::SETTINGS_general, QStringLiteral("kept")), QStringLiteral("1"));
    const QMap<QString, QString> kept{{QStringLiteral("fine"), QStringLiteral("2")}};
    EXPECT_EQ(store->get_advanced_property(dj::SETTINGS_audio, QStringLiteral("names")), kept);
    // A refused key reads back empty rather than as "x".
    for (const QString& key : refused)
        EXPECT_TRUE(store->get_property(dj::SETTINGS_general, key).isEmpty());
}

// Letters outside ASCII are valid in names and must not be refused along with the others.
TEST_F(SettingsOutsideText, NonAsciiNamesTheReaderTakesAreKept)
{
    const QString key = QString::fromUtf16(u"clé-日本");
    settings_manager::instance()->set_property(dj::SETTINGS_general, key, QStringLiteral("v"));
    settings_manager::release();
    EXPECT_EQ(settings_manager::instance()->get_property(dj::SETTINGS_general, key), QStringLiteral("v"));
    EXPECT_TRUE(messages.isEmpty());
}

}  // namespace
