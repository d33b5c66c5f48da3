// Print and save of the party's QR code through the dialog's questions: the
// saved picture in each format with its light margin, decoded as saved; the
// suffix of the selected filter; the box for a save that writes nothing; the
// printed page rasterised by pdftoppm (poppler-utils): the caption above the
// code, both 20 units from the left, and the code decodable on the page; links
// up to the largest symbol read back from the saved picture and from the page
// at 150 dpi, at 4 pixels and half a millimetre a module or more; a code too
// large for the page scaled down to fit it.
#include "online/party/party_test_support.h"
#include "online/party_dialogs.h"
#include "online/party_link.h"
#include "online/party_picture.h"
#include "online/party_upload_widget.h"
#include "online/qr_widget.h"
#include "support/scripted_modals.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImageReader>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace party_output_cases {

const QString kLink = QStringLiteral("https://party.example/p/Xy7Qz2");  // 33 modules: 4 pixels each

// A dialog in its success view, with the questions answered by the test
// (and the answers removed again at the end).
class PartyOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        dialog = std::make_unique<dj::party_upload_widget>(false, nullptr);
        dialog->handleUploadSuccess(kLink, QStringLiteral("4711"), QStringLiteral("m4st3r"));
        code = dialog->findChild<QRWidget*>(QStringLiteral("_QRWidget"))->getImage();
        ASSERT_EQ(code.width(), 132);
    }
    void TearDown() override
    {
        dj::PartyDialogs::setSaveQuestion({});
        dj::PartyDialogs::setPrintQuestion({});
    }
    // Save answered with `name` (in the test's folder unless absolute) and `filter`.
    void save(const QString& name, const QString& filter)
    {
        const QString path = QDir::isAbsolutePath(name) ? name : folder.filePath(name);
        dj::PartyDialogs::setSaveQuestion([path, filter](QWidget* parent, const QString& caption, const QString& proposed,
                                                         const QString& filters) {
            asked = QStringList{caption, proposed, filters};
            EXPECT_NE(parent, nullptr);
            return dj::PartyDialogs::SaveAnswer{path, filter};
        });
        dialog->findChild<QPushButton*>(QStringLiteral("_savePushButton"))->click();
    }
    QStringList filesInFolder() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden); }

    static inline QStringList asked;
    QTemporaryDir folder;
    std::unique_ptr<dj::party_upload_widget> dialog;
    QImage code;
};

TEST_F(PartyOutput, SavedPictureHasItsFormatAMarginOfFourModulesAndDecodesAsSaved)
{
    struct Case {
        const char* name;
        const char* filter;
        QByteArray format;
        bool lossless;
    };
    const Case cases[] = {
        {"party.png", "(*.png)", "png", true},
        {"party.jpg", " (*.jpg)", "jpeg", false},
        {"party.bmp", "(*.bmp)", "bmp", true},
        {"ORVANE_Party", "(*.png)", "png", true},  // no suffix: the filter's
    };
    constexpr int kMargin = 4 * 4;  // 4 modules of 4 pixels
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        save(QString::fromLatin1(c.name), QString::fromLatin1(c.filter));
        EXPECT_EQ(asked, QStringList({QStringLiteral("Save"), QStringLiteral("ORVANE_Party"),
                                      QStringLiteral("(*.bmp);; (*.jpg);;(*.png)")}));
        const QString written = folder.filePath(QString::fromLatin1(c.name)) +
                                (QString::fromLatin1(c.name).contains(QLatin1Char('.')) ? QString() : QStringLiteral(".png"));
        QImageReader reader(written);
        EXPECT_EQ(reader.format(), c.format);
        const QImage saved = reader.read().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(saved.size(), QSize(132 + 2 * kMargin, 132 + 2 * kMargin));
        EXPECT_TRUE(party_test::whiteOutside(saved, QRect(kMargin, kMargin, 132, 132)));
        if (c.lossless) {
            EXPECT_EQ(saved.copy(kMargin, kMargin, 132, 132), code);
        }
        if (party_test::zbar()) {
            EXPECT_EQ(party_test::decodeFile(written, kLink.toLatin1()), kLink.toLatin1());
        }
    }
    EXPECT_EQ(filesInFolder(), QStringList({QStringLiteral("ORVANE_Party.png"), QStringLiteral("party.bmp"),
                                             QStringLiteral("party.jpg"), QStringLiteral("party.png")}));
}

TEST_F(PartyOutput, SaveThatWritesNothingSaysSoAndLeavesNoFile)
{
    QFile notAFolder(folder.filePath(QStringLiteral("plain-file")));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    QDir().mkpath(folder.filePath(QStringLiteral("locked")));
    QFile::setPermissions(folder.filePath(QStringLiteral("locked")), QFile::ReadOwner | QFile::ExeOwner);
    const bool lockedRefusesWrites = !QFile(folder.filePath(QStringLiteral("locked/probe"))).open(QIODevice::WriteOnly);
    QFile::remove(folder.filePath(QStringLiteral("locked/probe")));

    struct Case {
        const char* name;
        QString file;
    };
    std::vector<Case> cases = {
        {"suffix .jpeg names no writer", QStringLiteral("party.jpeg")},
        {"folder is a file", QStringLiteral("plain-file/party.png")},
    };
    if (lockedRefusesWrites)  // not for the superuser
        cases.push_back({"read-only folder", QStringLiteral("locked/party.png")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orvane::test::ScriptedModals modals({orvane::test::ScriptedModals::answerBox(QMessageBox::Ok)});
        save(c.file, QStringLiteral("(*.png)"));
        ASSERT_EQ(modals.done(), 1u);
        EXPECT_TRUE(modals.boxTexts().front().contains(QDir::toNativeSeparators(folder.filePath(c.file))))
            << modals.boxTexts().front().toStdString();
    }
    EXPECT_EQ(filesInFolder(), QStringList({QStringLiteral("plain-file")}));
    EXPECT_TRUE(QDir(folder.filePath(QStringLiteral("locked"))).isEmpty());
    QFile::setPermissions(folder.filePath(QStringLiteral("locked")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(PartyOutput, CancelledSaveWritesNothing)
{
    orvane::test::ScriptedModals modals({orvane::test::ScriptedModals::answerBox(QMessageBox::Ok)});
    dj::PartyDialogs::setSaveQuestion([](QWidget*, const QString&, const QString&, const QString&) {
        return dj::PartyDialogs::SaveAnswer{QString(), QStringLiteral("(*.png)")};
    });
    dialog->findChild<QPushButton*>(QStringLiteral("_savePushButton"))->click();
    EXPECT_EQ(modals.done(), 0u);
    EXPECT_TRUE(filesInFolder().isEmpty());
}

TEST(PartyPictureNames, FilterSuffixOnlyForNamesWithoutOne)
{
    EXPECT_EQ(dj::nameWithFilterSuffix(QStringLiteral("/a.b/ORVANE_Party"), QStringLiteral("(*.png)")),
              QStringLiteral("/a.b/ORVANE_Party.png"));
    EXPECT_EQ(dj::nameWithFilterSuffix(QStringLiteral("x"), QStringLiteral(" (*.jpg)")), QStringLiteral("x.jpg"));
    EXPECT_EQ(dj::nameWithFilterSuffix(QStringLiteral("x.jpeg"), QStringLiteral("(*.png)")), QStringLiteral("x.jpeg"));
    EXPECT_EQ(dj::nameWithFilterSuffix(QStringLiteral("x"), QString()), QStringLiteral("x"));
    EXPECT_EQ(dj::imageFormatOfName(QStringLiteral("x.jpeg")), QByteArray("peg"));
    EXPECT_EQ(dj::imageFormatOfName(QStringLiteral("a.PNG")), QByteArray("PNG"));
    EXPECT_TRUE(dj::codePicture(QImage(), 4).isNull());
}

// The page printed through the print question into a PDF file at screen
// resolution, whole page (of the printer's size, or `page`), rasterised at
// that resolution or at `dpi`.
class PartyPrint : public PartyOutput {
protected:
    QString pdf() const { return folder.filePath(QStringLiteral("page.pdf")); }
    void answerPrint(bool accept, std::optional<QPageSize> page = {})
    {
        dj::PartyDialogs::setPrintQuestion([this, accept, page](QPrinter& printer, QWidget* parent) {
            EXPECT_EQ(parent, dialog.get());
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf());
            printer.setFullPage(true);
            if (page)
                printer.setPageSize(*page);
            resolution = printer.resolution();
            return accept;
        });
    }
    QImage rasterise(int dpi = 0) const
    {
        QProcess pdftoppm;
        pdftoppm.start(QStringLiteral("pdftoppm"),
                       {QStringLiteral("-r"), QString::number(dpi > 0 ? dpi : resolution), QStringLiteral("-aa"),
                        QStringLiteral("no"), QStringLiteral("-aaVector"), QStringLiteral("no"), QStringLiteral("-png"),
                        QStringLiteral("-singlefile"), pdf(), folder.filePath(QStringLiteral("page"))});
        EXPECT_TRUE(pdftoppm.waitForFinished(120000));
        EXPECT_EQ(pdftoppm.exitCode(), 0) << pdftoppm.readAllStandardError().toStdString();
        return QImage(folder.filePath(QStringLiteral("page.png"))).convertToFormat(QImage::Format_RGB32);
    }
    int resolution = 0;
};

bool dark(const QImage& page, int x, int y) { return qGray(page.pixel(x, y)) < 128; }

// The bounding box of the dark pixels of `page` within `area`.
QRect darkBox(const QImage& page, const QRect& area)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (dark(page, x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST_F(PartyPrint, CaptionAboveTheCodeTwentyUnitsFromTheLeftAndTheCodeDecodes)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils, scripts/install-deps.sh) is not installed: the printed page is not checked";
    answerPrint(true);
    dialog->findChild<QPushButton*>(QStringLiteral("_printPushButton"))->click();
    ASSERT_TRUE(QFile::exists(pdf()));
    const QImage page = rasterise();
    ASSERT_GT(page.width(), 200);
    ASSERT_GT(page.height(), 200);

    // The code's corner at (20, 40) is its light margin's: 4 modules of 4 pixels.
    const QRect code = darkBox(page, QRect(0, 40, page.width(), page.height() - 40));
    EXPECT_NEAR(code.left(), 20 + 16, 1);
    EXPECT_NEAR(code.top(), 40 + 16, 1);
    EXPECT_NEAR(code.width(), 132, 2);
    EXPECT_NEAR(code.height(), 132, 2);
    const QRect caption = darkBox(page, QRect(0, 0, page.width(), 40));
    ASSERT_FALSE(caption.isNull()) << "no caption above the code";
    EXPECT_NEAR(caption.left(), 20, 3);  // the first glyph's side bearing
    EXPECT_LE(caption.top(), 20);        // standing on the baseline at 20
    EXPECT_GE(caption.bottom(), 15);
    EXPECT_LT(caption.bottom(), code.top());
    EXPECT_GT(caption.width(), 100);  // "My Party with ORVANE Master."

    if (party_test::zbar()) {
        EXPECT_EQ(party_test::decodeImage(page, kLink.toLatin1()), kLink.toLatin1());
    }
}

TEST_F(PartyPrint, CancelledPrintDialogPrintsNothing)
{
    answerPrint(false);
    dialog->findChild<QPushButton*>(QStringLiteral("_printPushButton"))->click();
    EXPECT_FALSE(QFile::exists(pdf()));
    EXPECT_GT(resolution, 0);
}

TEST(PartyPage, PaintsCaptionAndCodeWithItsMarginAtTheirPoints)
{
    QImage symbol(5, 5, QImage::Format_RGB32);
    symbol.fill(Qt::black);
    QImage page(200, 100, QImage::Format_RGB32);
    page.fill(qRgb(150, 150, 150));
    {
        QPainter painter(&page);
        dj::paintPartyPage(painter, QStringLiteral("MASTER"), symbol, 2);
    }
    // 5 modules of 2 pixels inside a white margin of 4 modules, at (20, 40).
    EXPECT_EQ(darkBox(page, QRect(0, 40, 200, 60)), QRect(28, 48, 10, 10));
    const QImage code = page.copy(20, 40, 26, 26);
    EXPECT_TRUE(party_test::whiteOutside(code, QRect(8, 8, 10, 10)));
    EXPECT_EQ(page.pixel(19, 40), qRgb(150, 150, 150));
    EXPECT_EQ(page.pixel(46, 66), qRgb(150, 150, 150));
    const QRect caption = darkBox(page, QRect(0, 0, 200, 40));
    EXPECT_NEAR(caption.left(), 20, 3);
    EXPECT_LE(caption.bottom(), 20);
}

// A web address of `length` bytes: a host, then path and query characters.
QString linkOfLength(int length)
{
    static const QByteArray kCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~/?=&";
    QByteArray link = "https://p.example/";
    for (int i = 0; link.size() < length; ++i)
        link.append(kCharacters[(i * 7 + i / 11) % kCharacters.size()]);
    return QString::fromLatin1(link.left(length));
}

// The tester's sizes, from the smallest symbol to version 40 at level H: the
// saved picture, at 4 pixels a module or the larger module shown, and the
// printed page, at half a millimetre a module or more, both read back to the
// link; the saved modules are the ones the widget shows.
TEST_F(PartyPrint, LinksUpToTheLargestSymbolScanFromTheSavedPictureAndThePrintedPage)
{
    if (!party_test::zbar() || QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "zbarimg (zbar-tools) or pdftoppm (poppler-utils) is not installed";
    constexpr int kDpi = 150;
    constexpr double kLeastModuleDots = 0.5 / 25.4 * kDpi;
    for (const int bytes : {20, 200, 1000, 1270}) {
        SCOPED_TRACE(bytes);
        const QString link = linkOfLength(bytes);
        ASSERT_EQ(dj::qrCodeBytes(link).size(), bytes);
        dialog = std::make_unique<dj::party_upload_widget>(false, nullptr);
        dialog->handleUploadSuccess(link, QStringLiteral("4711"), QStringLiteral("m4st3r"));
        const auto* widget = dialog->findChild<QRWidget*>(QStringLiteral("_QRWidget"));
        const QImage symbol = widget->symbol();
        ASSERT_FALSE(symbol.isNull());
        const int n = symbol.width();
        if (bytes == 1270) {
            EXPECT_EQ(n, 177);
        }

        const QString saved = folder.filePath(QStringLiteral("party-%1.png").arg(bytes));
        save(saved, QStringLiteral("(*.png)"));
        const QImage picture = QImage(saved).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(picture.isNull());
        ASSERT_EQ(picture.width() % (n + 8), 0);
        const int scale = picture.width() / (n + 8);
        EXPECT_GE(scale, 4);
        EXPECT_GE(scale, widget->moduleSize());
        EXPECT_EQ(picture.size(), QSize((n + 8) * scale, (n + 8) * scale));
        EXPECT_TRUE(party_test::whiteOutside(picture, QRect(4 * scale, 4 * scale, n * scale, n * scale)));
        EXPECT_EQ(party_test::modulesOf(picture.copy(4 * scale, 4 * scale, n * scale, n * scale), scale),
                  party_test::modulesOf(symbol, 1));
        EXPECT_EQ(party_test::decodeFile(saved, link.toLatin1()), link.toLatin1());

        answerPrint(true);
        dialog->findChild<QPushButton*>(QStringLiteral("_printPushButton"))->click();
        ASSERT_TRUE(QFile::exists(pdf()));
        const QImage page = rasterise(kDpi);
        const int codeTop = 40 * kDpi / resolution + 1;
        const QRect code = darkBox(page, QRect(0, codeTop, page.width(), page.height() - codeTop));
        const QRect caption = darkBox(page, QRect(0, 0, page.width(), codeTop));
        EXPECT_GE(code.width(), n * kLeastModuleDots);
        EXPECT_NEAR(code.width(), code.height(), 1);
        // The light margin of 4 modules on the page: below the caption, inside the page.
        const double module = double(code.width()) / n;
        EXPECT_GE(code.top() - caption.bottom(), 4 * module);
        EXPECT_LE(code.right() + 4 * module, page.width());
        EXPECT_LE(code.bottom() + 4 * module, page.height());
        EXPECT_EQ(party_test::decodeImage(page, link.toLatin1()), link.toLatin1());
        QFile::remove(pdf());
    }
}

// The largest symbol on pages too small for it at half a millimetre a module:
// the whole pixels a module that fit, or below one pixel the size that fits,
// the code with its margin inside the page, read back at a resolution of
// several dots a module.
TEST_F(PartyPrint, ACodeTooLargeForThePageIsScaledDownToFitIt)
{
    if (!party_test::zbar() || QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "zbarimg (zbar-tools) or pdftoppm (poppler-utils) is not installed";
    const QString link = linkOfLength(1270);
    dialog = std::make_unique<dj::party_upload_widget>(false, nullptr);
    dialog->handleUploadSuccess(link, QStringLiteral("4711"), QStringLiteral("m4st3r"));
    ASSERT_EQ(dialog->findChild<QRWidget*>(QStringLiteral("_QRWidget"))->symbol().width(), 177);
    struct Case {
        const char* name;
        QSizeF millimetres;
        double module;  // in pixels at 96 dpi
        int dpi;
    };
    const Case cases[] = {
        // 302 x 453 pixels: 282 of room below and right of (20, 40), 185 modules.
        {"80 x 120 mm: one whole pixel", {80, 120}, 1.0, 384},
        // 189 x 227 pixels: 169 of room.
        {"50 x 60 mm: under a pixel", {50, 60}, 169.0 / 185, 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answerPrint(true, QPageSize(c.millimetres, QPageSize::Millimeter));
        dialog->findChild<QPushButton*>(QStringLiteral("_printPushButton"))->click();
        ASSERT_TRUE(QFile::exists(pdf()));
        ASSERT_EQ(resolution, 96);
        const QImage page = rasterise(c.dpi);
        const double dots = c.module * c.dpi / resolution;
        const int codeTop = 40 * c.dpi / resolution + 1;
        const QRect code = darkBox(page, QRect(0, codeTop, page.width(), page.height() - codeTop));
        EXPECT_NEAR(code.width(), 177 * dots, 2);
        EXPECT_NEAR(code.height(), 177 * dots, 2);
        EXPECT_LE(code.right() + 4 * dots, page.width() + 1);
        EXPECT_LE(code.bottom() + 4 * dots, page.height() + 1);
        EXPECT_EQ(party_test::decodeImage(page, link.toLatin1()), link.toLatin1());
        QFile::remove(pdf());
    }
}

// Half a millimetre a module rounded up to whole pixels (or the module shown,
// when larger), at the page's resolution; on a page without room for it, the
// whole pixels that fit, or the fraction that fits.
TEST(PrintedModule, HalfAMillimetreInWholePixelsOrWhatFitsThePage)
{
    struct Case {
        const char* name;
        QSize page;  // pixels
        int dpi;
        int modules;
        int shown;
        double module;
    };
    const Case cases[] = {
        {"A4 at 96 dpi: 1.9 pixels rounds up", {794, 1123}, 96, 177, 1, 2},
        {"A4 at 96 dpi: the shown module is larger", {794, 1123}, 96, 33, 4, 4},
        {"A4 at 300 dpi: 5.9 pixels", {2480, 3508}, 300, 177, 1, 6},
        {"A4 at 254 dpi: exactly 5 pixels", {2083, 2970}, 254, 177, 1, 5},
        {"the height is the shorter room", {794, 340}, 96, 177, 1, 1},
        {"room for 185 modules in 169 pixels", {189, 227}, 96, 177, 1, 169.0 / 185},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage page(c.page, QImage::Format_RGB32);
        const int dotsPerMetre = qRound(c.dpi / 0.0254);
        page.setDotsPerMeterX(dotsPerMetre);
        page.setDotsPerMeterY(dotsPerMetre);
        ASSERT_EQ(page.logicalDpiX(), c.dpi);
        EXPECT_DOUBLE_EQ(dj::printedModuleSize(page, c.modules, c.shown), c.module);
    }
}

}  // namespace party_output_cases
