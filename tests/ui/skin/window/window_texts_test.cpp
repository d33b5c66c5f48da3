// Every text of the live main window fits its box on the two screen sizes a
// DJ meets most: each text zone (captions, readouts, button captions) and
// each label and button that draws a text, with the fonts this machine
// has. A zone's row that is wider than the zone is allowed only where the
// zone scrolls it; a row never reaches below the zone's foot.
#include "app/base/app_settings.h"
#include "ui/elements/textzone_view.h"
#include "ui/skin/resizable_skin_view.h"
#include "ui/support/views_bench.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace orvane::test::skin {
namespace {

using dj::view::resizable_skin_view;
using dj::view::textzone_view;

// One text that does not fit, for the failure message.
QString misfit(const QWidget& widget, const QString& text, int needWidth, int needHeight)
{
    return QStringLiteral("%1 \"%2\" needs %3 x %4 in %5 x %6")
        .arg(QString::fromLatin1(widget.metaObject()->className()), text)
        .arg(needWidth)
        .arg(needHeight)
        .arg(widget.width())
        .arg(widget.height());
}

// The zone's rows as last drawn, each checked against the zone's box.
void checkZone(textzone_view& zone, QStringList& misfits)
{
    if (zone.lines().isEmpty() || (zone.showBriefly() && !zone.shown()))
        return;
    const dj::text_info& line = zone.lines().at(zone.currentLine());
    const QStringList rows = zone.lastDisplayedText().split(QLatin1Char('\n'));
    const QFont font = zone.lastDrawnFont();
    const QFontMetrics metrics(font);
    const int height = int(rows.size()) * textzone_view::lineHeight(font);
    int widest = 0;
    for (const QString& row : rows)
        widest = std::max(widest, metrics.horizontalAdvance(row));
    const bool tooWide = widest > zone.width() && !line.scroll;
    if (tooWide || height > zone.height())
        misfits << misfit(zone, rows.join(QLatin1Char('|')), widest, height);
}

// The skin's own views draw pictures, not their widget text (a captioned
// button's caption is a text zone of its own).
bool drawsItsText(const QWidget& widget)
{
    return !QString::fromLatin1(widget.metaObject()->className()).startsWith(QLatin1String("dj::view::"));
}

void checkText(const QWidget& widget, const QString& text, const QRect& box, QStringList& misfits)
{
    if (text.isEmpty() || Qt::mightBeRichText(text) || !drawsItsText(widget))
        return;
    const QFontMetrics metrics(widget.font());
    const QSize need = metrics.size(Qt::TextShowMnemonic, text);
    if (need.width() > box.width() || metrics.height() > box.height())
        misfits << misfit(widget, text, need.width(), need.height());
}

class WindowTexts : public ::testing::TestWithParam<QSize> {
protected:
    void SetUp() override { dj::global_settings.smooth_animation = false; }
    void TearDown() override
    {
        window.reset();
        dj::global_settings.smooth_animation = true;
    }

    views::BenchEngine engine;
    std::unique_ptr<resizable_skin_view> window;
};

TEST_P(WindowTexts, EveryTextFitsItsBox)
{
    window = std::make_unique<resizable_skin_view>(nullptr);
    engine.connect(window.get());
    window->resize(GetParam());
    window->show();
    QCoreApplication::processEvents();
    engine.settle();
    window->grab();  // every zone draws its text once

    QStringList misfits;
    for (textzone_view* zone : window->findChildren<textzone_view*>()) {
        if (zone->isVisibleTo(window.get()))
            checkZone(*zone, misfits);
    }
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->isVisibleTo(window.get()) && label->wordWrap() == false)
            checkText(*label, label->text(), label->contentsRect(), misfits);
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(window.get()))
            checkText(*button, button->text(), button->rect(), misfits);
    }
    EXPECT_TRUE(misfits.isEmpty()) << misfits.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, WindowTexts, ::testing::Values(QSize(1280, 800), QSize(1920, 1080)),
                         [](const ::testing::TestParamInfo<QSize>& size) {
                             return std::to_string(size.param.width()) + "x" + std::to_string(size.param.height());
                         });

}  // namespace
}  // namespace orvane::test::skin
