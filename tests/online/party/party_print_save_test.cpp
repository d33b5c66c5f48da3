// Print and save of the party's QR code through the dialog's questions: the
// saved picture in each format with its light margin, decoded as saved; the
// suffix of the selected filter; the box for a save that writes nothing; the
// printed page rasterised by pdftoppm (poppler-utils): the caption above the
// code, both 20 units from the left, and the code decodable on the page.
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
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <memory>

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
    EXPECT_TRUE(dj::withQuietZone(QImage()).isNull());
}

// The page printed through the print question into a PDF file at screen
// resolution, whole page, rasterised at that resolution.
class PartyPrint : public PartyOutput {
protected:
    QString pdf() const { return folder.filePath(QStringLiteral("page.pdf")); }
    void answerPrint(bool accept)
    {
        dj::PartyDialogs::setPrintQuestion([this, accept](QPrinter& printer, QWidget* parent) {
            EXPECT_EQ(parent, dialog.get());
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf());
            printer.setFullPage(true);
            resolution = printer.resolution();
            return accept;
        });
    }
    QImage rasterise() const
    {
        QProcess pdftoppm;
        pdftoppm.start(QStringLiteral("pdftoppm"),
                       {QStringLiteral("-r"), QString::number(resolution), QStringLiteral("-aa"), QStringLiteral("no"),
                        QStringLiteral("-aaVector"), QStringLiteral("no"), QStringLiteral("-png"),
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

    const QRect code = darkBox(page, QRect(0, 40, page.width(), page.height() - 40));
    EXPECT_NEAR(code.left(), 20, 1);
    EXPECT_NEAR(code.top(), 40, 1);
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

TEST(PartyPage, PaintsCaptionAndPictureAtTheirPoints)
{
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QImage page(200, 100, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        dj::paintPartyPage(painter, QStringLiteral("MASTER"), picture);
    }
    EXPECT_EQ(darkBox(page, QRect(0, 40, 200, 60)), QRect(20, 40, 10, 10));
    const QRect caption = darkBox(page, QRect(0, 0, 200, 40));
    EXPECT_NEAR(caption.left(), 20, 3);
    EXPECT_LE(caption.bottom(), 20);
}

}  // namespace party_output_cases
