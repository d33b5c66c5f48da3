// The picture maker: list lines with variables expand into exactly the
// pictures they name or stop with the line at fault; the listing mode gives
// the build the same paths, and the drawing's text gets each picture's values.
#include "picture_list.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace {

using dj::pictures::maker::ListedPicture;

// Collects each picture's resource path in the order expandPictureList produced them, so comparing
// against an expected list checks both the names and their order.
QStringList pathsOf(const QList<ListedPicture>& pictures)
{
    QStringList paths;
    for (const ListedPicture& picture : pictures)
        paths << picture.resource;
    return paths;
}

TEST(PictureList, LinesExpandIntoTheirPicturesOrStopAtTheFaultyLine)
{
    // In the cases below, a range keeps its zero padding (k=08..11 gives 08, 09, 10, 11). With two
    // variables the first one named is the outer loop, so n=1,2 state=normal,hover gives 1_normal,
    // 1_hover, 2_normal, 2_hover. A reversed range such as 5..4 or an empty value list gives no
    // picture and fails.
    const struct {
        const char* text;
        QStringList paths;  // expected, when error is empty
        const char* error;  // a part of the expected error
    } cases[] = {
        {"a.svg x/plain.png 10 12\n", {"x/plain.png"}, ""},
        {"a.svg x/cue_{n}.png 25 24 n=1..3\n", {"x/cue_1.png", "x/cue_2.png", "x/cue_3.png"}, ""},
        {"k.svg pot_{k}.png 4 4 k=08..11\n", {"pot_08.png", "pot_09.png", "pot_10.png", "pot_11.png"}, ""},
        {"b.svg b_{n}_{state}.png 5 5 n=1,2 state=normal,hover\n",
         {"b_1_normal.png", "b_1_hover.png", "b_2_normal.png", "b_2_hover.png"},
         ""},
        // a variable that only the drawing uses adds no picture of its own
        {"b.svg b_{state}.png 5 5 state=normal,selected rx=6\n", {"b_normal.png", "b_selected.png"}, ""},
        {"# comment\n\n  a.svg one.png 1 1\nb.svg two.png 2 2\n", {"one.png", "two.png"}, ""},
        {"a.svg x/cue_{m}.png 25 24 n=1..3\n", {}, "list:1: unknown variable {m}"},
        {"a.svg first.png 1 1\na.svg x/cue_{n}.png 25 24 n=5..4\n", {}, "list:2: the line expands to no picture"},
        {"a.svg x/{state}.png 1 1 state=\n", {}, "list:1: the line expands to no picture"},
        {"a.svg x/{n}.png 1 1 n=1,2\nb.svg x/2.png 1 1\n", {}, "list:2: x/2.png is listed twice (first at line 1)"},
        {"a.svg x/{n}.png 1 1 n=1,1\n", {}, "list:1: x/1.png is listed twice (first at line 1)"},
        {"a.svg x/n.png 1 1 n=1 n=2\n", {}, "list:1: variable n given twice"},
        {"a.svg x/n.png 1 1 n:1\n", {}, "list:1: expected name=value"},
        {"a.svg x.png 0 5\n", {}, "list:1: expected <drawing>"},
        {"a.svg x.png 5\n", {}, "list:1: expected <drawing>"},
    };
    // Each case starts from an empty list and error string. The source name "list" is what the
    // expected errors carry as their "list:N:" prefix.
    for (const auto& c : cases) {
        QList<ListedPicture> pictures;
        QString error;
        const bool ok =
            dj::pictures::maker::expandPictureList(QString::fromUtf8(c.text), QStringLiteral("list"), pictures, error);
        if (QByteArray(c.error).isEmpty()) {
            EXPECT_TRUE(ok) << c.text << error.toStdString();
            EXPECT_EQ(pathsOf(pictures), c.paths) << c.text;
        } else {
            EXPECT_FALSE(ok) << c.text;
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << c.text << " gave: " << error.toStdString();
        }
    }
}

TEST(PictureList, EachPictureKeepsItsSizeLineAndValues)
{
    QList<ListedPicture> pictures;
    QString error;
    ASSERT_TRUE(dj::pictures::maker::expandPictureList(
        QStringLiteral("# list\nd.svg p_{k}_{s}.png 7 9 k=01..02 s=a,b\n"), QStringLiteral("l"), pictures, error));
    ASSERT_EQ(pictures.size(), 4);
    const ListedPicture& last = pictures[3];
    EXPECT_EQ(last.drawing, QStringLiteral("d.svg"));
    EXPECT_EQ(last.width, 7);
    EXPECT_EQ(last.height, 9);
    EXPECT_EQ(last.line, 2);
    // The values follow the order in which the line names its variables.
    const QList<std::pair<QString, QString>> values{{QStringLiteral("k"), QStringLiteral("02")},
                                                    {QStringLiteral("s"), QStringLiteral("b")}};
    EXPECT_EQ(last.values, values);

    // A {name} with no value makes the call return that name, here "other". Braces holding a
    // space, like the style block, are not taken as a variable.
    QString text = QStringLiteral("<{k}>{s}{k} { fill: x; } {other}");
    EXPECT_EQ(dj::pictures::maker::substituteVariables(text, values), QStringLiteral("other"));
    // With every name known, the call returns an empty string and rewrites the text in place
    // through its reference.
    text = QStringLiteral("<{k}>{s}{k} { fill: x; }");
    EXPECT_EQ(dj::pictures::maker::substituteVariables(text, values), QString());
    EXPECT_EQ(text, QStringLiteral("<02>b02 { fill: x; }"));
}

// Each test gets its own temporary folder, which QTemporaryDir removes when the fixture is
// destroyed.
class PictureMaker : public ::testing::Test {
protected:
    QTemporaryDir dir;

    // An ASSERT failing here ends only this helper, not the calling test. The file is closed when
    // QFile leaves scope.
    void write(const QString& name, const QByteArray& text)
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // Starts the maker with the offscreen Qt platform so its image code needs no display, and with
    // leak detection off. Waits up to a minute. Returns the exit code, or -1 when the maker did
    // not exit normally.
    int run(const QStringList& arguments, QByteArray* out = nullptr, QByteArray* err = nullptr)
    {
        QProcess maker;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        maker.setProcessEnvironment(env);
        maker.start(QStringLiteral(ORVANE_PICTURE_MAKER), arguments);
        EXPECT_TRUE(maker.waitForFinished(60000));
        if (out != nullptr)
            *out = maker.readAllStandardOutput();
        if (err != nullptr)
            *err = maker.readAllStandardError();
        return maker.exitStatus() == QProcess::NormalExit ? maker.exitCode() : -1;
    }
};

// --list prints one resource path per line in list order. A duplicate path exits 1 with the file
// name and line, and a list file that does not exist also exits 1.
TEST_F(PictureMaker, ListingModePrintsTheExpandedPathsOrFailsWithTheLine)
{
    write(QStringLiteral("good.txt"), "dot.svg r/dot_{c}.png 4 4 c=red,blue\nplain.svg r/plain.png 2 2\n");
    QByteArray out;
    ASSERT_EQ(run({QStringLiteral("--list"), dir.filePath(QStringLiteral("good.txt"))}, &out), 0);
    EXPECT_EQ(out, QByteArray("r/dot_red.png\nr/dot_blue.png\nr/plain.png\n"));

    write(QStringLiteral("bad.txt"), "plain.svg r/plain.png 2 2\nplain.svg r/plain.png 2 2\n");
    QByteArray err;
    EXPECT_EQ(run({QStringLiteral("--list"), dir.filePath(QStringLiteral("bad.txt"))}, &out, &err), 1);
    EXPECT_TRUE(err.contains("bad.txt:2: r/plain.png is listed twice")) << err.constData();
    EXPECT_EQ(run({QStringLiteral("--list"), dir.filePath(QStringLiteral("missing.txt"))}), 1);
}

// Here c sets only the fill colour, not the path. n=1,2 with two values of c therefore expands to
// four pictures with two distinct paths, and the maker refuses the list.
TEST_F(PictureMaker, EveryPictureIsDrawnWithItsOwnValues)
{
    write(QStringLiteral("dot.svg"),
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\" viewBox=\"0 0 4 4\">"
          "<rect width=\"4\" height=\"4\" fill=\"{c}\"/></svg>");
    write(QStringLiteral("list.txt"), "dot.svg r/dot_{n}.png 6 3 n=1,2 c=#ff0000,#0000ff\n");
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString index = dir.filePath(QStringLiteral("index.inc"));
    // The arguments are the list, the folder holding the drawings, the output folder and the index
    // file to write.
    ASSERT_EQ(run({dir.filePath(QStringLiteral("list.txt")), dir.path(), out, index}), 1)
        << "two values of c give the same paths twice";

    write(QStringLiteral("list.txt"), "dot.svg r/dot_{c}.png 6 3 c=red,blue\n");
    ASSERT_EQ(run({dir.filePath(QStringLiteral("list.txt")), dir.path(), out, index}), 0);
    // The picture takes the 6 by 3 size of its list line, not the drawing's own 4 by 4, and pixel
    // (3, 1) lies inside the filled rectangle.
    const QImage red(QDir(out).filePath(QStringLiteral("r/dot_red.png")));
    const QImage blue(QDir(out).filePath(QStringLiteral("r/dot_blue.png")));
    ASSERT_EQ(red.size(), QSize(6, 3));
    EXPECT_EQ(red.pixel(3, 1), qRgb(255, 0, 0));
    EXPECT_EQ(blue.pixel(3, 1), qRgb(0, 0, 255));
    // The index gets one ORVANE_PICTURE line per picture, with its resource path under ":/" and
    // its width and height.
    QFile header(index);
    ASSERT_TRUE(header.open(QIODevice::ReadOnly));
    const QByteArray text = header.readAll();
    EXPECT_TRUE(text.contains("ORVANE_PICTURE(\":/r/dot_red.png\", 6, 3)"));
    EXPECT_TRUE(text.contains("ORVANE_PICTURE(\":/r/dot_blue.png\", 6, 3)"));

    // A {name} in the drawing that its line does not define stops the maker with the line.
    write(QStringLiteral("list.txt"), "# first\ndot.svg r/dot_{n}.png 6 3 n=1\n");
    QByteArray err;
    EXPECT_EQ(run({dir.filePath(QStringLiteral("list.txt")), dir.path(), out, index}, nullptr, &err), 1);
    EXPECT_TRUE(err.contains("list.txt:2: r/dot_1.png: unknown variable {c}")) << err.constData();
}

}  // namespace
