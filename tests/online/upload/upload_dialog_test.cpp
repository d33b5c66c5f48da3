// The recording upload dialog against a loopback HTTPS server in the
// SoundCloud API's place, with an account signed in through the account
// client: its form, what an upload sends, the progress and result views,
// the link shown for hostile answers, cancelling, and the sign-in road.
#include "upload_dialog_fixture.h"

#include "app/core/vertical_tab_widget.h"
#include "online/net/request_rules.h"
#include "online/net/time_limit.h"

#include <QtCore/QFileInfo>
#include <QtCore/QUrlQuery>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QTextDocument>
#include <QtNetwork/QTcpServer>
#include <QtWidgets/QLayout>
#include <QtWidgets/QStatusBar>

namespace orvane::test {
namespace {

// What a rich-text label shows, as plain text.
QString shownText(const QLabel* label)
{
    // Parsing the label's HTML turns entities back into characters, so a label reading "&lt;img
    // src=x&gt;" compares equal to "<img src=x>".
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

class UploadDialogTest : public UploadDialogFixture {};

TEST_F(UploadDialogTest, OpensWithTheSignedInAccountAndTheFormsDefaults)
{
    // The avatar must be loaded for the avatar label's size check below.
    ASSERT_TRUE(signInWithAvatar());
    UploadDialog& shown = openDialog();
    EXPECT_TRUE(shown.isVisible());
    EXPECT_EQ(shown.windowTitle(), QStringLiteral("Share on SoundCloud"));
    EXPECT_EQ(shown.windowModality(), Qt::WindowModal);
    EXPECT_EQ(shown.minimumSize(), QSize(565, 300));
    EXPECT_EQ(shown.maximumSize(), QSize(565, 300));
    EXPECT_FALSE(shown.windowIcon().pixmap(QSize(32, 32)).isNull());
    // A 64 x 32 avatar scaled to the label's height, then to its width.
    EXPECT_EQ(form<QLabel>("avatarLabel")->pixmap().size(), QSize(40, 20));
    EXPECT_EQ(form<QLabel>("userNameLabel")->text(), QStringLiteral("Jane"));
    EXPECT_TRUE(form<QRadioButton>("radioPrivat")->isChecked());
    EXPECT_FALSE(form<QRadioButton>("radioPublic")->isChecked());
    // Both info labels show only while the private radio button is checked.
    EXPECT_TRUE(form<QLabel>("label_info_share1")->isVisible());
    EXPECT_TRUE(form<QLabel>("label_info_share2")->isVisible());
    EXPECT_EQ(form<QTextEdit>("tagsEdit")->toPlainText(), QStringLiteral("ORVANE"));
    EXPECT_TRUE(form<QLabel>("coverLabel")->text().isEmpty());
    EXPECT_TRUE(form<QLabel>("linkLabel")->text().isEmpty());
    EXPECT_FALSE(form<QPushButton>("pushButton_5")->isVisible());
    EXPECT_FALSE(form<QFrame>("progressFrame")->isVisible());
    EXPECT_TRUE(form<QFrame>("uploadFrame")->isVisible());
    EXPECT_EQ(form<QProgressBar>("progressBar")->minimum(), 0);
    EXPECT_EQ(form<QProgressBar>("progressBar")->maximum(), 100);
    auto* licences = form<QComboBox>("licenceComboBox");
    EXPECT_EQ(licences->currentIndex(), 0);
    // Nine licence rows, the same nine that the licence test walks through.
    EXPECT_EQ(licences->count(), 9);

    // Clicking public hides both info labels, and clicking private brings them back.
    form<QRadioButton>("radioPublic")->click();
    EXPECT_FALSE(form<QLabel>("label_info_share1")->isVisible());
    EXPECT_FALSE(form<QLabel>("label_info_share2")->isVisible());
    form<QRadioButton>("radioPrivat")->click();
    EXPECT_TRUE(form<QLabel>("label_info_share1")->isVisible());
    EXPECT_TRUE(form<QLabel>("label_info_share2")->isVisible());
}

// Each widget and layout: class, the widget it belongs to, minimum and
// maximum size (layouts: their margins).
QString describe(const QObject* object)
{
    // A widget gives "name class in parent min WxH max WxH", where the parent is "-" if there is
    // none.
    if (const auto* widget = qobject_cast<const QWidget*>(object)) {
        const QWidget* parent = widget->parentWidget();
        return QStringLiteral("%1 %2 in %3 min %4x%5 max %6x%7")
            .arg(widget->objectName(), QString::fromLatin1(widget->metaObject()->className()),
                 parent ? parent->objectName() : QStringLiteral("-"))
            .arg(widget->minimumWidth())
            .arg(widget->minimumHeight())
            .arg(widget->maximumWidth())
            .arg(widget->maximumHeight());
    }
    // Anything that is not a widget is described as a layout, with margins in the order left, top,
    // right, bottom.
    const auto* layout = qobject_cast<const QLayout*>(object);
    const QMargins margins = layout->contentsMargins();
    return QStringLiteral("%1 %2 in %3 margins %4,%5,%6,%7")
        .arg(layout->objectName(), QString::fromLatin1(layout->metaObject()->className()),
             layout->parentWidget() ? layout->parentWidget()->objectName() : QStringLiteral("-"))
        .arg(margins.left())
        .arg(margins.top())
        .arg(margins.right())
        .arg(margins.bottom());
}

TEST_F(UploadDialogTest, TheFormHasItsWidgetsAndLayoutsWhereTheyBelong)
{
    ASSERT_TRUE(signInWithAvatar());
    openDialog();
    // The number Qt uses for an unbounded maximum, written as text.
    const QString M = QString::number(QWIDGETSIZE_MAX);
    // The order here is the order of the comparison. A trailing "*" takes the rest of the
    // description as it is, and a "*" margin takes that margin as it is.
    const QStringList expected = {
        // Its minimum follows from its layout's size constraint.
        "centralWidget QWidget in UploadDialogClass *",
        "verticalLayout QVBoxLayout in centralWidget margins 0,0,0,0",
        "horizontalLayout_6 QHBoxLayout in centralWidget margins 0,0,*,*",
        "avatarLabel QLabel in centralWidget min 40x40 max 40x40",
        "userNameLabel QLabel in centralWidget min 0x0 max " + M + "x" + M,
        "logoutButton QPushButton in centralWidget min 100x30 max " + M + "x" + M,
        "progressFrame QFrame in centralWidget min 0x0 max " + M + "x150",
        "verticalLayout_3 QVBoxLayout in progressFrame margins *,*,*,1",
        "progressBar QProgressBar in progressFrame min 44x30 max " + M + "x50",
        "infoLabel QLabel in progressFrame min 0x0 max " + M + "x" + M,
        "linkLabel QLabel in progressFrame min 0x0 max " + M + "x" + M,
        "horizontalLayout_8 QHBoxLayout in progressFrame margins *,0,*,*",
        "copyLinkButton QPushButton in progressFrame min 100x30 max " + M + "x" + M,
        "uploadFrame QFrame in centralWidget min 0x0 max " + M + "x200",
        "horizontalLayout_3 QHBoxLayout in uploadFrame margins 11,11,11,11",
        "gridLayout QGridLayout in uploadFrame margins *,*,*,*",
        "label QLabel in uploadFrame min 0x0 max " + M + "x" + M,
        "titleEdit QLineEdit in uploadFrame min 0x0 max " + M + "x" + M,
        "label_2 QLabel in uploadFrame min 0x0 max " + M + "x" + M,
        "tagsEdit QTextEdit in uploadFrame min 20x20 max 300x40",
        "label_3 QLabel in uploadFrame min 0x0 max " + M + "x" + M,
        "licenceComboBox QComboBox in uploadFrame min 0x0 max " + M + "x" + M,
        "pushButton_5 QPushButton in uploadFrame min 0x0 max " + M + "x" + M,
        "gridLayout_3 QGridLayout in uploadFrame margins *,*,*,*",
        "coverLabel QLabel in uploadFrame min 80x80 max 80x80",
        "verticalLayout_4 QVBoxLayout in uploadFrame margins *,*,*,*",
        "label_4 QLabel in uploadFrame min 0x0 max " + M + "x" + M,
        "horizontalLayout_2 QHBoxLayout in uploadFrame margins *,*,*,*",
        "openDialogButton QPushButton in uploadFrame min 100x30 max " + M + "x" + M,
        "line QFrame in uploadFrame min 0x0 max " + M + "x" + M,
        "gridLayout_2 QGridLayout in uploadFrame margins 0,*,*,0",
        "privatFrame QFrame in uploadFrame min 0x0 max " + M + "x" + M,
        "verticalLayout_2 QVBoxLayout in privatFrame margins *,*,*,1",
        "label_info_share1 QLabel in privatFrame min 0x0 max " + M + "x" + M,
        "label_info_share2 QLabel in privatFrame min 0x0 max " + M + "x" + M,
        "radioPrivat QRadioButton in uploadFrame min 0x0 max " + M + "x" + M,
        "radioPublic QRadioButton in uploadFrame min 0x0 max " + M + "x" + M,
        "horizontalLayout QHBoxLayout in centralWidget margins *,*,*,*",
        "uploadButton QPushButton in centralWidget min 100x30 max " + M + "x" + M,
        "cancelButton QPushButton in centralWidget min 100x30 max " + M + "x" + M,
        "statusBar QStatusBar in UploadDialogClass min 0x0 max " + M + "x" + M,
    };
    QStringList actual;
    for (const QString& line : expected) {
        // The object name is the line's first word.
        const QString name = line.section(QLatin1Char(' '), 0, 0);
        // Searching for QObject finds layouts as well as widgets.
        const QObject* object = dialog->findChild<QObject*>(name);
        // A missing object still yields a line, so the comparison names it.
        QString description = object ? describe(object) : name + QStringLiteral(" missing");
        // Example: "centralWidget QWidget in UploadDialogClass *" matches any size once the
        // description starts with the text before the "*".
        if (line.endsWith(QLatin1Char('*')) && description.startsWith(line.chopped(1)))
            description = line;
        // A "*" margin is the style's default: taken as it is.
        const QStringList wanted = line.section(QStringLiteral(" margins "), 1).split(QLatin1Char(','));
        if (line.contains(QStringLiteral(" margins ")) && object) {
            // Each margin where the expected line has "*" is replaced by "*"; wanting "0,0,*,*"
            // and getting "0,0,9,9" gives "0,0,*,*".
            QStringList got = description.section(QStringLiteral(" margins "), 1).split(QLatin1Char(','));
            for (int i = 0; i < got.size() && i < wanted.size(); ++i)
                got[i] = wanted[i] == QStringLiteral("*") ? QStringLiteral("*") : got[i];
            description = description.section(QStringLiteral(" margins "), 0, 0) + QStringLiteral(" margins ") +
                          got.join(QLatin1Char(','));
        }
        actual << description;
    }
    // The lists are joined into one string so that a failure shows every line that differs at
    // once.
    EXPECT_EQ(actual.join(QLatin1Char('\n')).toStdString(), QStringList(expected).join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(dialog->objectName(), QStringLiteral("UploadDialogClass"));
    EXPECT_EQ(form<QFrame>("uploadFrame")->frameShape(), QFrame::StyledPanel);
    EXPECT_EQ(form<QFrame>("line")->frameShape(), QFrame::VLine);
    EXPECT_EQ(form<QFrame>("line")->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(form<QFrame>("privatFrame")->frameShadow(), QFrame::Plain);
    const auto* row = qobject_cast<QHBoxLayout*>(dialog->findChild<QLayout*>(QStringLiteral("horizontalLayout_3")));
    ASSERT_TRUE(row);
    // In horizontalLayout_3, the item at index 2 takes the extra width.
    EXPECT_EQ(row->stretch(2), 1);
}

TEST_F(UploadDialogTest, AnUploadSendsTheFormAndShowsTheLink)
{
    ASSERT_TRUE(signInWithAvatar());
    openDialog();
    // A 120 x 60 picture in the 80 x 80 cover label keeps its aspect ratio: 80 x 40.
    chosenFile = makePicture(QStringLiteral("cover.png"), QSize(120, 60));
    form<QPushButton>("openDialogButton")->click();
    // The cover button asks exactly once, with that caption, no starting folder and that filter.
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.at(0),
              (QStringList{QStringLiteral("Open Image"), QString(), QStringLiteral("Image Files (*.png *.jpg *.bmp)")}));
    EXPECT_EQ(form<QLabel>("coverLabel")->pixmap().size(), QSize(80, 40));
    // Row 3 is shown as "Creative Commons BY" and sent as "cc-by".
    form<QComboBox>("licenceComboBox")->setCurrentIndex(3);
    form<QRadioButton>("radioPublic")->click();
    // An empty title is sent as "No Title", and the info text shows the same title.
    form<QLineEdit>("titleEdit")->clear();
    server->setReadPace(16 * 1024, 5);  // several progress reports

    ASSERT_TRUE(uploadToTheEnd());
    EXPECT_EQ(form<QLabel>("infoLabel")->text(), QStringLiteral("'No Title\" is now available at"));
    EXPECT_TRUE(form<QFrame>("progressFrame")->isVisible());
    EXPECT_FALSE(form<QFrame>("uploadFrame")->isVisible());
    EXPECT_FALSE(form<QPushButton>("uploadButton")->isVisible());
    // The result view has a fixed size of 565 x 200.
    EXPECT_EQ(dialog->height(), 200);
    EXPECT_EQ(dialog->maximumHeight(), 200);
    EXPECT_EQ(dialog->width(), 565);
    EXPECT_EQ(form<QProgressBar>("progressBar")->value(), 100);
    auto* link = form<QLabel>("linkLabel");
    const QString permalink = QString::fromLatin1(kPermalink);
    EXPECT_EQ(link->text(), QStringLiteral("<a href=\"%1\">%1</a>").arg(permalink));
    EXPECT_TRUE(link->openExternalLinks());
    EXPECT_TRUE(link->textInteractionFlags().testFlag(Qt::LinksAccessibleByMouse));
    form<QPushButton>("copyLinkButton")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(QClipboard::Clipboard), permalink);

    ASSERT_EQ(uploads().size(), 1);
    // The client id travels in the query of the upload's target, not in the form.
    const QUrlQuery query(QUrl::fromEncoded(uploads().at(0).target));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("client_id")), QStringLiteral("3f1a9c0e7d2b5a8461c0f9e3b7d2a580"));
    const QList<FormPart> parts = sentForm();
    EXPECT_EQ(textOf(parts, "track[title]"), QStringLiteral("No Title"));
    EXPECT_EQ(textOf(parts, "track[license]"), QStringLiteral("cc-by"));
    EXPECT_EQ(textOf(parts, "track[sharing]"), QStringLiteral("public"));
    EXPECT_EQ(textOf(parts, "track[tag_list]"), QStringLiteral("ORVANE"));
    // The token comes from the sign-in the base fixture performed.
    EXPECT_EQ(textOf(parts, "oauth_token"), QString::fromLatin1(kToken));
    const FormPart* audio = partNamed(parts, "track[asset_data]");
    ASSERT_TRUE(audio);
    // Equal hashes mean the whole recording was sent, byte for byte.
    EXPECT_EQ(audio->sha256, sha256Of(recording));
    const FormPart* cover = partNamed(parts, "track[artwork_data]");
    ASSERT_TRUE(cover);
    // Likewise, the chosen cover file was sent whole.
    EXPECT_EQ(cover->sha256, sha256Of(chosenFile));
}

TEST_F(UploadDialogTest, EachLicenceRowSendsItsValue)
{
    ASSERT_TRUE(signInWithAvatar());
    // Rows appear in the combo box's order; row 0 sends an empty value.
    const struct {
        const char* shown;
        const char* sent;
    } rows[] = {
        {"Select your license", ""},
        {"No rights reserved", "no-rights-reserved"},
        {"All rights reserved", "all-rights-reserved"},
        {"Creative Commons BY", "cc-by"},
        {"Creative Commons BY-NC", "cc-by-nc"},
        {"Creative Commons BY-ND", "cc-by-nd"},
        {"Creative Commons BY-SA", "cc-by-sa"},
        {"Creative Commons BY-NC-ND", "cc-by-nc-nd"},
        {"Creative Commons BY-NC-SA", "cc-by-nc-sa"},
    };
    // Each row makes exactly one upload, so `index` is both the combo row and the number of that
    // row's upload on the server.
    int index = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shown);
        openDialog();
        auto* licences = form<QComboBox>("licenceComboBox");
        EXPECT_EQ(licences->itemText(index), QString::fromLatin1(row.shown));
        licences->setCurrentIndex(index);
        // Spaces at both ends are kept, both in what is sent and in what is shown.
        form<QLineEdit>("titleEdit")->setText(QStringLiteral("  Friday mix "));
        ASSERT_TRUE(uploadToTheEnd());
        EXPECT_EQ(form<QLabel>("infoLabel")->text(), QStringLiteral("'  Friday mix \" is now available at"));
        const QList<FormPart> parts = sentForm(index);
        EXPECT_EQ(textOf(parts, "track[license]"), QString::fromLatin1(row.sent));
        EXPECT_EQ(textOf(parts, "track[title]"), QStringLiteral("  Friday mix "));
        // The form starts out private and this loop never changes it.
        EXPECT_EQ(textOf(parts, "track[sharing]"), QStringLiteral("private"));
        ++index;
    }
}

TEST_F(UploadDialogTest, AnswersThatAreNoWebAddressShowAsPlainText)
{
    ASSERT_TRUE(signInWithAvatar());
    // Answers whose link is no web address (script, markup, a file, a quote that breaks out of an
    // attribute), plus an answer with no link and a failing status; each is shown as plain text.
    const struct {
        QByteArray answer;
        int status;
        QString shown;
    } cases[] = {
        {R"j({"permalink_url":"javascript:alert(1)"})j", 201, QStringLiteral("javascript:alert(1)")},
        {R"j({"permalink_url":"<img src=x>"})j", 201, QStringLiteral("<img src=x>")},
        {R"j({"permalink_url":"file:///etc/passwd"})j", 201, QStringLiteral("file:///etc/passwd")},
        {R"j({"permalink_url":"https://127.0.0.1/a\"><b>x</b>"})j", 201, QStringLiteral("https://127.0.0.1/a\"><b>x</b>")},
        {R"j({"kind":"track"})j", 201, QStringLiteral("Upload failed: Link not found")},
        {R"j({"errors":["boom"]})j", 500, QStringLiteral("Upload failed: SoundCloud answered with status 500.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        // The answer is replaced before the dialog for this case is opened.
        answerUpload(c.answer, c.status);
        openDialog();
        ASSERT_TRUE(uploadToTheEnd());
        auto* link = form<QLabel>("linkLabel");
        // None of these answers may turn into an anchor.
        EXPECT_FALSE(link->text().contains(QStringLiteral("<a"))) << link->text().toStdString();
        EXPECT_EQ(shownText(link), c.shown);
        form<QPushButton>("copyLinkButton")->click();
        // The copy button copies exactly what the label shows.
        EXPECT_EQ(QGuiApplication::clipboard()->text(QClipboard::Clipboard), c.shown);
    }
}

TEST_F(UploadDialogTest, UploadPressedTwiceSendsOnceAndAReportWithoutTotalKeepsTheBar)
{
    ASSERT_TRUE(signInWithAvatar());
    openDialog();
    server->setReadPace(16 * 1024, 5);
    auto* upload = form<QPushButton>("uploadButton");
    QTest::mouseClick(upload, Qt::LeftButton);
    // The first click disables the button, so the second sends nothing more.
    QTest::mouseClick(upload, Qt::LeftButton);
    EXPECT_FALSE(upload->isEnabled());
    auto* uploader = dialog->findChild<TrackUploader*>();
    ASSERT_TRUE(uploader);
    auto* bar = form<QProgressBar>("progressBar");
    const int before = bar->value();
    // A report with a total of 0 or -1 (unknown) leaves the bar as it was.
    emit uploader->uploadProgress(0, 0);
    emit uploader->uploadProgress(10, -1);
    EXPECT_EQ(bar->value(), before);
    EXPECT_TRUE(form<QFrame>("progressFrame")->isVisible());
    EXPECT_EQ(dialog->height(), 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form<QPushButton>("cancelButton")->text() == QStringLiteral("Close"); },
                                kWaitMs));
    // Still one uploader and one request after the result, confirming that the second click
    // started nothing.
    EXPECT_EQ(dialog->findChildren<TrackUploader*>().size(), 1);
    EXPECT_EQ(uploads().size(), 1);
}

// The failure's text shows above the form, which stays for another try; the
// dialog grows to hold both, once, and the next try that gets under way
// shows the form's progress and its link as usual.
TEST_F(UploadDialogTest, AFailureBeforeAnyProgressLeavesUploadForAnotherTry)
{
    ASSERT_TRUE(signInWithAvatar());
    openDialog();
    const QSize formSize = dialog->size();
    // Saved so the hosts can be restored for the try that succeeds.
    const QByteArray hosts = server->url().toEncoded();
    useHosts(QByteArray());  // nothing is sent: the result comes at once
    // The second attempt checks the same sizes, which shows that the dialog did not grow a second
    // time.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        form<QPushButton>("uploadButton")->click();
        auto* label = form<QLabel>("linkLabel");
        EXPECT_EQ(shownText(label), QStringLiteral("Upload failed: SoundCloud is not set up."));
        EXPECT_TRUE(label->isVisible());
        EXPECT_FALSE(form<QProgressBar>("progressBar")->isVisible());
        EXPECT_FALSE(form<QLabel>("infoLabel")->isVisible());
        EXPECT_FALSE(form<QPushButton>("copyLinkButton")->isVisible());
        EXPECT_TRUE(form<QFrame>("uploadFrame")->isVisible());
        EXPECT_TRUE(form<QPushButton>("uploadButton")->isEnabled());
        EXPECT_EQ(form<QPushButton>("cancelButton")->text(), QStringLiteral("Close"));
        EXPECT_EQ(dialog->width(), formSize.width());
        // The dialog is at least the form's height plus the label's, and its maximum height is
        // pinned to its new height.
        EXPECT_GE(dialog->height(), formSize.height() + label->height());
        EXPECT_EQ(dialog->maximumHeight(), dialog->height());
    }
    // With the hosts back, the next upload reaches the server and ends with the link.
    useHosts(hosts);
    form<QPushButton>("uploadButton")->click();
    const QString link = QStringLiteral("<a href=\"%1\">%1</a>").arg(QString::fromLatin1(kPermalink));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form<QLabel>("linkLabel")->text() == link; }, kWaitMs));
    for (const char* shown : {"progressBar", "infoLabel", "copyLinkButton", "linkLabel"})
        EXPECT_TRUE(form<QWidget>(shown)->isVisible()) << shown;
    EXPECT_FALSE(form<QFrame>("uploadFrame")->isVisible());
    // The result view's fixed height of 200 applies again.
    EXPECT_EQ(dialog->height(), 200);
}

// A recording that cannot be sent says why and leaves the form for another
// try; nothing reaches the server.
TEST_F(UploadDialogTest, ARecordingThatIsNoRegularFileIsNamedAndNothingIsSent)
{
    ASSERT_TRUE(signInWithAvatar());
    // A file of 0 bytes.
    const QString empty = makeFile(QStringLiteral("empty.ogg"), 0);
    openDialog(empty);
    form<QPushButton>("uploadButton")->click();
    // The message names the recording's full path.
    EXPECT_EQ(shownText(form<QLabel>("linkLabel")),
              QStringLiteral("Upload failed: the recording \"%1\" is empty.").arg(empty));
    EXPECT_TRUE(form<QFrame>("uploadFrame")->isVisible());
    EXPECT_TRUE(form<QPushButton>("uploadButton")->isEnabled());
    // The check happens before anything is sent.
    EXPECT_TRUE(uploads().isEmpty());
}

// A service that trickles its answer ends the upload at its time limit, with
// words for it.
TEST_F(UploadDialogTest, AnAnswerThatDoesNotComeInTimeSaysSo)
{
    ASSERT_TRUE(signInWithAvatar());
    // Ends the answer after 1500 ms; the time limit the dialog reports comes from the recording's
    // size.
    dj::online::setAnswerTimeLimitMs(1500);
    const int limit = dj::online::uploadTimeLimitMs(QFileInfo(recording).size());
    Answer drip = json(QByteArray("{\"permalink_url\":\"") + kPermalink + "\"}");
    drip.status = 201;
    // The body is about 53 bytes sent one byte every 300 ms, which takes near 16 seconds, well
    // past the limit.
    drip.chunked = true;
    drip.chunkPauseMs = 300;
    drip.chunkBytes = 1;
    server->answer(QStringLiteral("/tracks.json"), drip);
    openDialog();
    const bool ended = uploadToTheEnd();
    // Reset before the ASSERT, so that a failure does not leave the short limit in force for later
    // tests.
    dj::online::setAnswerTimeLimitMs(0);
    ASSERT_TRUE(ended);
    EXPECT_EQ(shownText(form<QLabel>("linkLabel")),
              QStringLiteral("Upload failed: ") + dj::online::notInTimeText(QStringLiteral("SoundCloud"), limit));
}

// Each way the service can fail an upload is named in the dialog, in the
// words the account client uses for the same cause. The silence time-out is
// shortened for its row, so that the head without a body ends it soon.
TEST_F(UploadDialogTest, AFailedUploadSaysWhy)
{
    ASSERT_TRUE(signInWithAvatar());
    const QByteArray link = QByteArray("{\"permalink_url\":\"") + kPermalink + "\"}";
    // Makes an answer with the usual link body and the given status.
    const auto linkWith = [&link](int status) {
        Answer answer = json(link);
        answer.status = status;
        return answer;
    };
    Answer headOnly = linkWith(201);
    headOnly.headOnly = true;
    // 1536 * 1024 = 1 572 864 bytes of padding.
    Answer large = json("{\"pad\":\"" + QByteArray(1536 * 1024, 'x') + "\"}");
    large.status = 201;
    Answer redirect = linkWith(307);
    // Points to another path on the same server; the upload must not follow it.
    redirect.headers = {{"Location", server->url(QStringLiteral("/elsewhere/tracks.json")).toEncoded()}};
    Answer hangUp;
    hangUp.hangUp = true;
    Answer cut = linkWith(201);
    // Announces 100 bytes more than the body holds, then closes.
    cut.announcedLength = cut.body.size() + 100;
    Answer webPage = linkWith(201);
    // A web page instead of JSON yields "Link not found".
    webPage.contentType = "text/html";
    webPage.body = "<html><body>Welcome</body></html>";
    // An address where nothing listens: a port this machine just gave out
    // and took back.
    QTcpServer gone;
    // Listening and then closing yields a local port with nothing behind it.
    ASSERT_TRUE(gone.listen(QHostAddress::LocalHost));
    const QByteArray nobody = "https://127.0.0.1:" + QByteArray::number(gone.serverPort());
    gone.close();
    // A silence of 0 and an empty host leave the defaults as they are; only the rows that need
    // them set either.
    struct Row {
        const char* cause;
        Answer answer;
        QString shown;
        int silenceMs = 0;
        QByteArray apiHost{};
    };
    // The 500 ms silence is what makes the text read "0.5 seconds".
    const Row rows[] = {
        {"the head, then silence", headOnly, QStringLiteral("Upload failed: SoundCloud sent nothing for 0.5 seconds."),
         500},
        {"an answer too large", large, QStringLiteral("Upload failed: The answer of SoundCloud is too large.")},
        {"a redirect", redirect,
         QStringLiteral("Upload failed: SoundCloud redirected the request to another address (status 307); it was "
                        "not followed.")},
        {"status 500", linkWith(500), QStringLiteral("Upload failed: SoundCloud answered with status 500.")},
        {"status 401", linkWith(401), QStringLiteral("Upload failed: SoundCloud answered with status 401.")},
        {"closed without an answer", hangUp,
         QStringLiteral("Upload failed: SoundCloud closed the connection without an answer.")},
        {"an answer cut short", cut,
         QStringLiteral("Upload failed: SoundCloud closed the connection before its answer was complete.")},
        {"a web page", webPage, QStringLiteral("Upload failed: Link not found")},
        {"nothing listens", linkWith(201), QStringLiteral("Upload failed: SoundCloud could not be reached."), 0,
         nobody},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cause);
        server->answer(QStringLiteral("/tracks.json"), row.answer);
        dj::online::setTransferTimeoutMs(row.silenceMs);
        // Only the unreachable row points the API at the closed port.
        if (!row.apiHost.isEmpty())
            qputenv("ORVANE_SOUNDCLOUD_API_URL", row.apiHost);
        openDialog();
        const bool ended = uploadToTheEnd();
        // Both are restored before the ASSERT, and the hosts point back at the server, so each row
        // starts from the same state.
        dj::online::setTransferTimeoutMs(0);
        useHosts(server->url().toEncoded());
        ASSERT_TRUE(ended);
        EXPECT_EQ(shownText(form<QLabel>("linkLabel")), row.shown);
        // The text alone: no bar, no "is now available at", nothing to copy.
        EXPECT_TRUE(form<QLabel>("linkLabel")->isVisible());
        // A failure shows only the text: no bar, no info text and nothing to copy.
        for (const char* hidden : {"progressBar", "infoLabel", "copyLinkButton"})
            EXPECT_FALSE(form<QWidget>(hidden)->isVisible()) << hidden;
    }
}

// The account's name comes from the service: shown as it is.
TEST_F(UploadDialogTest, TheAccountNameShowsAsPlainText)
{
    // A user name that contains markup.
    server->answer(QStringLiteral("/me.json"), json("{\"kind\":\"user\",\"id\":5,\"username\":\"<b>x</b><img src=x>\"}"));
    // Signs in through the page's manager, which asks for the profile and so receives the answer
    // above.
    page->prepareLogin();
    page->getSoundCloudWidget()->manager()->SendRequestForProfile(
        server->url(QStringLiteral("/desktop?code=1#access_token=T")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->isConnected(); }, kWaitMs));
    openDialog();
    // Plain text format makes the markup show as characters.
    EXPECT_EQ(form<QLabel>("userNameLabel")->textFormat(), Qt::PlainText);
    EXPECT_EQ(form<QLabel>("userNameLabel")->text(), QStringLiteral("<b>x</b><img src=x>"));
}

TEST_F(UploadDialogTest, CancelStopsTheUploadClosesAndLetsGoOfThePage)
{
    ASSERT_TRUE(signInWithAvatar());
    // A 16 MB recording at a slow read pace is still sending when Cancel is pressed.
    openDialog(makeFile(QStringLiteral("large.ogg"), 16 * 1000 * 1000));
    server->setReadPace(64 * 1024, 10);
    form<QPushButton>("uploadButton")->click();
    // QPointer becomes null once the uploader is destroyed.
    QPointer<TrackUploader> uploader = dialog->findChild<TrackUploader*>();
    ASSERT_TRUE(uploader);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form<QFrame>("progressFrame")->isVisible(); }, kWaitMs));
    form<QPushButton>("cancelButton")->click();
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !uploader; }, kWaitMs));
    // The server sees the request dropped, and it never completed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->abandonedCount() == 1; }, kWaitMs));
    EXPECT_FALSE(uploads().constFirst().complete);
    // After a cancel, a later visibility signal from the page does not bring the dialog back.
    emit page->setUpdateVisible(true);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(UploadDialogTest, WithoutAnAccountTheConnectPageOpensAndASignInShowsTheDialog)
{
    // Without an account the dialog stays hidden and the settings window opens on the connect page
    // instead.
    openDialog();
    EXPECT_FALSE(dialog->isVisible());
    auto* window = qobject_cast<dj::settings_window*>(store()->settings_window());
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    // With at least two tabs, the connect page being current means the window switched to it.
    ASSERT_GE(window->tab_widget()->count(), 2);
    EXPECT_EQ(window->tab_widget()->currentWidget(), page.get());

    ASSERT_TRUE(signIn());
    // Signing in shows the waiting dialog.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(form<QLabel>("userNameLabel")->text(), QStringLiteral("Jane"));

    emit page->setUpdateVisible(false);
    EXPECT_FALSE(dialog->isVisible());
    // The profile is changed while the dialog is hidden; showing it again must pick up the new
    // name and token.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->getSoundCloudProfile()->getAvatarPixmap().isNull(); }, kWaitMs));
    page->getSoundCloudProfile()->setUsername(QStringLiteral("Jane Again"));
    page->getSoundCloudProfile()->setToken(QStringLiteral("renewed-token"));
    emit page->setUpdateVisible(true);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(form<QLabel>("userNameLabel")->text(), QStringLiteral("Jane Again"));
    EXPECT_EQ(form<QLabel>("avatarLabel")->pixmap().size(), QSize(40, 20));
    ASSERT_TRUE(uploadToTheEnd());
    // The upload sends the renewed token, not the first one.
    EXPECT_EQ(textOf(sentForm(), "oauth_token"), QStringLiteral("renewed-token"));
}

TEST_F(UploadDialogTest, LogOutOpensTheConnectPageAndAFrameCloseStaysConnected)
{
    ASSERT_TRUE(signInWithAvatar());
    openDialog();
    dialog->close();  // the window's own close
    // After the window's own close, the page's signal shows the dialog again, since the account is
    // still connected.
    emit page->setUpdateVisible(true);
    EXPECT_TRUE(dialog->isVisible());

    // Logging out hides the dialog and opens the connect page, and after that the page's signal no
    // longer shows it.
    form<QPushButton>("logoutButton")->click();
    EXPECT_FALSE(dialog->isVisible());
    auto* window = qobject_cast<dj::settings_window*>(store()->settings_window());
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->tab_widget()->currentWidget(), page.get());
    emit page->setUpdateVisible(true);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(UploadDialogTest, ACoverThatIsNotUsedSendsNoCover)
{
    ASSERT_TRUE(signInWithAvatar());
    const QString picture = makePicture(QStringLiteral("cover.png"), QSize(50, 50));
    // 3000 random bytes under a picture name, which cannot be loaded as an image.
    const QString broken = makeFile(QStringLiteral("broken.png"), 3000);
    const struct {
        const char* name;
        QString second;  // the answer after a picture was chosen
        bool box;
    } cases[] = {
        {"unloadable", broken, true},
        {"cancelled", QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        openDialog();
        // A valid picture is chosen first, then the second answer is either the broken file or a
        // cancel.
        chosenFile = picture;
        form<QPushButton>("openDialogButton")->click();
        chosenFile = c.second;
        form<QPushButton>("openDialogButton")->click();
        // Only the broken file raises a box, which names the file.
        ASSERT_EQ(boxes.size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(boxes.at(0).title, QStringLiteral("Cover Image"));
            EXPECT_EQ(boxes.at(0).text, QStringLiteral("Cannot load %1.").arg(broken));
        }
        EXPECT_EQ(form<QLabel>("coverLabel")->pixmap().size(), QSize(80, 80));  // the first picture stays
        // The number of uploads so far, so sentForm picks the upload this case makes.
        const int index = int(uploads().size());
        ASSERT_TRUE(uploadToTheEnd());
        const QList<FormPart> parts = sentForm(index);
        // The form carries the audio but no artwork, even though the first picture still shows.
        EXPECT_FALSE(partNamed(parts, "track[artwork_data]"));
        EXPECT_TRUE(partNamed(parts, "track[asset_data]"));
    }
}

TEST_F(UploadDialogTest, ANewRecordingReplacesTheDialogAndEndsItsUploadWithoutAResult)
{
    ASSERT_TRUE(signInWithAvatar());
    openDialog(makeFile(QStringLiteral("large.ogg"), 16 * 1000 * 1000));
    server->setReadPace(64 * 1024, 10);
    form<QPushButton>("uploadButton")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form<QFrame>("progressFrame")->isVisible(); }, kWaitMs));
    // What the main window does: the old dialog closes and goes later.
    QPointer<UploadDialog> old = dialog.release();
    int results = 0;
    // Counts results from the old uploader; the old dialog's end must report none.
    QObject::connect(old->findChild<TrackUploader*>(), &TrackUploader::uploadFinished, [&results] { ++results; });
    old->close();
    old->deleteLater();
    // The fixture no longer holds a dialog, so this only builds the new one.
    openDialog();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !old; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->abandonedCount() == 1; }, kWaitMs));
    EXPECT_TRUE(dialog->isVisible());
    // The new dialog starts fresh: no link, and the button reads "Cancel".
    EXPECT_TRUE(form<QLabel>("linkLabel")->text().isEmpty());
    EXPECT_EQ(form<QPushButton>("cancelButton")->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(results, 0);
}

TEST_F(UploadDialogTest, WithoutAConnectPageSharingIsNotAvailable)
{
    page.reset();  // the store lets go of it
    openDialog();
    EXPECT_FALSE(dialog->isVisible());
    // One box says why, and the dialog never shows.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.at(0).text, QStringLiteral("Sharing is not available."));
    // Cancel still works and leaves the dialog hidden.
    form<QPushButton>("cancelButton")->click();
    EXPECT_FALSE(dialog->isVisible());
}

}  // namespace
}  // namespace orvane::test
