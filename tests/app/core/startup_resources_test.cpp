// What the program entry prepares: the translation, the plug-in folder and
// the application fonts (real font files of the system's DejaVu package).
#include "app/core/startup_resources.h"

#include "app/core/dark_theme.h"

#include "support/test_environment.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QTranslator>
#include <QtGui/QFontDatabase>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// System path of the DejaVu fonts. The font test copies real font files from here and stops at
// once if they are absent.
const QString kFontPackageFolder = QStringLiteral("/usr/share/fonts/truetype/dejavu");

// Collects the debug lines written while it exists.
class DebugLines {
public:
    // The handler is a capture-less lambda, because QtMessageHandler is a plain function pointer.
    // It reaches this object's list through the static pointer instead, and it records every
    // message type, not only debug lines.
    DebugLines()
    {
        s_lines = &lines;
        // The previous handler is kept so the destructor can put it back.
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            *s_lines << text;
        });
    }
    // The previous handler is reinstalled before the pointer is cleared, so the lambda cannot run
    // against a null list.
    ~DebugLines()
    {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    QStringList lines;

private:
    // Shared by all instances, so the most recently constructed DebugLines receives the lines.
    static inline QStringList* s_lines = nullptr;
    QtMessageHandler m_previous;
};

QString makeFolder(const QString& name)
{
    // mkpath creates any missing parents and also succeeds when the folder already exists, so
    // repeated calls return the same path.
    const QString path = orvane::test::isolatedRoot() + QLatin1Char('/') + name;
    QDir().mkpath(path);
    return path;
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    // Truncate replaces any earlier content. A failed ASSERT here returns only from this helper;
    // the calling test carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

// The smallest translation file the translator accepts: the file magic and
// an empty messages block.
QByteArray emptyTranslation()
{
    const unsigned char magic[] = {0x3C, 0xB8, 0x64, 0x18, 0xCA, 0xEF, 0x9C, 0x95,
                                   0xCD, 0x21, 0x1C, 0xBF, 0x60, 0xA1, 0xBD, 0xDD};
    QByteArray data(reinterpret_cast<const char*>(magic), sizeof magic);
    data.append(char(0x69));  // messages block, 0 bytes
    data.append(QByteArray(4, '\0'));
    return data;
}

TEST(Translation, TheSuffixChoosesTheFileElseTheSystemLocale)
{
    // With an empty suffix the system locale's name is used. On a system whose locale name is
    // en_US, this is "strings.en_US".
    EXPECT_EQ(dj::translation_name(QString()), QStringLiteral("strings.") + QLocale::system().name());
    EXPECT_EQ(dj::translation_name(QStringLiteral("de")), QStringLiteral("strings.de"));
    EXPECT_EQ(dj::translation_name(QStringLiteral("pt_BR")), QStringLiteral("strings.pt_BR"));
}

TEST(Translation, ALoadFindsTheFileByItsShortenedNameAndFailsWithoutOne)
{
    const QString folder = makeFolder(QStringLiteral("locale"));
    writeFile(folder + QStringLiteral("/strings.de.qm"), emptyTranslation());
    // A file for the system locale lets the empty suffix load. If that locale's name is "de", this
    // simply overwrites the same file.
    writeFile(folder + QStringLiteral("/strings.") + QLocale::system().name() + QStringLiteral(".qm"),
              emptyTranslation());
    const struct {
        const char* suffix;
        bool loads;
    } cases[] = {{"de", true}, {"de_AT", true}, {"", true}, {"fr", false}, {"strings", false}};
    for (const auto& c : cases) {
        QTranslator translator;
        EXPECT_EQ(dj::load_translation(translator, QString::fromLatin1(c.suffix), folder), c.loads) << c.suffix;
    }
}

TEST(PluginFolder, IsAddedOnlyWhenItExistsAndQtsOwnPathsStay)
{
    const QString bin = makeFolder(QStringLiteral("install/bin"));
    const QString plugins = orvane::test::isolatedRoot() + QStringLiteral("/install/Plugins");
    // The plug-in folder is "Plugins" beside the given folder's parent: install/bin gives
    // install/Plugins.
    EXPECT_EQ(dj::plugin_folder(bin), plugins);
    const QStringList before = QCoreApplication::libraryPaths();
    {
        DebugLines debug;
        EXPECT_FALSE(dj::add_plugin_folder(bin));
        // A failed add prints exactly one line, the path in quotes, and changes no library path.
        EXPECT_EQ(debug.lines, QStringList{QLatin1Char('"') + plugins + QLatin1Char('"')});
    }
    EXPECT_EQ(QCoreApplication::libraryPaths(), before);

    QDir().mkpath(plugins);
    EXPECT_TRUE(dj::add_plugin_folder(bin));
    const QStringList after = QCoreApplication::libraryPaths();
    EXPECT_TRUE(after.contains(plugins));
    for (const QString& path : before)
        EXPECT_TRUE(after.contains(path)) << qPrintable(path);
    // Removing the folder restores Qt's own paths for later tests in this process.
    QCoreApplication::removeLibraryPath(plugins);
}

TEST(ApplicationFonts, TrueTypeFilesRegisterInReverseNameOrderAndFailuresAreReported)
{
    const QString regular = kFontPackageFolder + QStringLiteral("/DejaVuSans.ttf");
    const QString bold = kFontPackageFolder + QStringLiteral("/DejaVuSans-Bold.ttf");
    ASSERT_TRUE(QFile::exists(regular) && QFile::exists(bold)) << "the package fonts-dejavu-core is missing";
    const QString folder = makeFolder(QStringLiteral("font"));
    ASSERT_TRUE(QFile::copy(regular, folder + QStringLiteral("/a.ttf")));
    ASSERT_TRUE(QFile::copy(bold, folder + QStringLiteral("/B.TTF")));
    ASSERT_TRUE(QFile::copy(regular, folder + QStringLiteral("/c.otf")));
    ASSERT_TRUE(QFile::copy(bold, folder + QStringLiteral("/.hidden.ttf")));
    writeFile(folder + QStringLiteral("/d.ttf"), "not a font");
    ASSERT_TRUE(QFile::link(regular, folder + QStringLiteral("/e.ttf")));

    DebugLines debug;
    const QList<dj::FontRegistration> registered = dj::register_application_fonts(folder);

    QStringList names;
    for (const dj::FontRegistration& font : registered)
        names << QFileInfo(font.path).fileName();
    // Only .ttf names count, in any letter case, so c.otf is left out. The order is reverse by
    // name ignoring case: d, B, a, .hidden. A case-sensitive order would put a before B.
    EXPECT_EQ(names, (QStringList{QStringLiteral("d.ttf"), QStringLiteral("B.TTF"), QStringLiteral("a.ttf"),
                                  QStringLiteral(".hidden.ttf")}));
    ASSERT_EQ(registered.size(), 4);
    // The file that is not a font is still listed, with id -1, while every real font gets a valid
    // id.
    EXPECT_EQ(registered[0].id, -1);
    for (int i = 1; i < 4; ++i) {
        ASSERT_NE(registered[i].id, -1) << qPrintable(names[i]);
        EXPECT_TRUE(QFontDatabase::applicationFontFamilies(registered[i].id).contains(QStringLiteral("DejaVu Sans")));
    }
    // Both the failure line and the following unsupported-format message are captured, because the
    // handler records every message.
    EXPECT_EQ(debug.lines,
              (QStringList{QStringLiteral("Could not load \"") + folder + QStringLiteral("/d.ttf\""),
                           QStringLiteral("Currently only TrueType fonts, TrueType font collections, and OpenType "
                                          "fonts are supported.")}));
}

TEST(ApplicationFonts, AMissingFolderRegistersNothing)
{
    DebugLines debug;
    // A missing folder yields an empty list and prints nothing.
    EXPECT_TRUE(dj::register_application_fonts(orvane::test::isolatedRoot() + QStringLiteral("/no-fonts")).isEmpty());
    EXPECT_TRUE(debug.lines.isEmpty());
}

// WCAG contrast ratio of two colours.
double contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        // sRGB channels are linearised before weighting. White against black gives (1 + 0.05) / (0
        // + 0.05) = 21, the largest ratio possible; equal colours give 1.
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(DarkTheme, TextsStayReadableOnTheirDarkBackgrounds)
{
    const QPalette palette = dj::dark_palette();
    const struct {
        QPalette::ColorRole text;
        QPalette::ColorRole background;
    } pairs[] = {{QPalette::Text, QPalette::Base},
                 {QPalette::WindowText, QPalette::Window},
                 {QPalette::ButtonText, QPalette::Button},
                 {QPalette::HighlightedText, QPalette::Highlight},
                 {QPalette::ToolTipText, QPalette::ToolTipBase}};
    for (const auto& pair : pairs) {
        // A lightness below 0.5 counts as a dark background, and active text must reach a contrast
        // ratio of 3 against it.
        EXPECT_LT(palette.color(QPalette::Active, pair.background).lightnessF(), 0.5) << int(pair.background);
        EXPECT_GE(contrast(palette.color(QPalette::Active, pair.text), palette.color(QPalette::Active, pair.background)),
                  3.0)
            << int(pair.text);
        // Disabled texts are dimmer, yet still visible.
        const double disabled =
            contrast(palette.color(QPalette::Disabled, pair.text), palette.color(QPalette::Disabled, pair.background));
        // For disabled text, a ratio of 1.5 is enough.
        EXPECT_GE(disabled, 1.5) << int(pair.text);
    }
}

} // namespace
