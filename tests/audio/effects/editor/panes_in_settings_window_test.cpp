// Every filter pane shown in the effects page's tab inside the settings
// window at the size the program gives it (the main window's): the pane gets
// at least its minimum size, so every label, value and ID combo keeps the
// room its text needs and no two widgets of a row or of two rows overlap;
// the tab scrolls where the pane is taller or wider than the tab.
#include "app/core/settings_window.h"
#include "audio/effects/c_audio_effect_chain.h"
#include "audio/effects/editor/float_triple_slider.h"
#include "audio/effects/editor/settings_effects.h"
#include "audio/effects/fx_filter_base.h"
#include "effects_page_fixture.h"
#include "ui_settings_effects.h"

#include <QtTest/QTest>
#include <QtWidgets/QLayout>
#include <QtWidgets/QScrollArea>

#include <memory>

namespace {

using dj::audio::FxFilterBase;

// The filter types that have a pane.
const char* const kPaneTypes[] = {"BitCrush", "Delay",     "ChorusFlanger", "ParamEQ", "Reverb",
                                  "Phaser",   "Resonance", "AGC",           "Dynamics"};

// The main window's size on the smaller of the screens the program is run on.
constexpr QSize kWindowSize(1280, 800);

// Whether `layout` or a layout inside it holds `widget`.
bool holds(QLayout* layout, QWidget* widget)
{
    if (layout->indexOf(widget) >= 0)
        return true;
    for (int i = 0; i < layout->count(); ++i) {
        if (QLayout* inner = layout->itemAt(i)->layout(); inner != nullptr && holds(inner, widget))
            return true;
    }
    return false;
}

// The widgets a layout places inside `pane`, the insides of the triple
// sliders left out (the slider places them itself).
QList<QWidget*> placedWidgets(QWidget* pane)
{
    QList<QWidget*> placed;
    for (QWidget* w : pane->findChildren<QWidget*>()) {
        QWidget* parent = w->parentWidget();
        if (!w->isVisibleTo(pane) || parent == nullptr || parent->layout() == nullptr)
            continue;
        bool insideSlider = false;
        for (QWidget* up = parent; up != pane && !insideSlider; up = up->parentWidget())
            insideSlider = qobject_cast<FloatTripleSlider*>(up) != nullptr;
        if (!insideSlider && holds(parent->layout(), w))
            placed << w;
    }
    return placed;
}

// The room a widget needs: its minimum size hint within its own limits.
QSize neededSize(const QWidget* w)
{
    QSize need = w->minimumSizeHint().expandedTo(w->minimumSize()).boundedTo(w->maximumSize());
    if (w->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored)
        need.setWidth(0);
    if (w->sizePolicy().verticalPolicy() == QSizePolicy::Ignored)
        need.setHeight(0);
    return need;
}

QString describe(const QWidget* w)
{
    const QRect r = w->geometry();
    return QStringLiteral("%1 (%2) at %3,%4 %5x%6")
        .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()))
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height());
}

// Every placed widget has its room and overlaps none of its siblings.
void expectReadable(QWidget* pane)
{
    EXPECT_GE(pane->width(), pane->minimumSizeHint().width());
    EXPECT_GE(pane->height(), pane->minimumSizeHint().height());
    const QList<QWidget*> placed = placedWidgets(pane);
    EXPECT_GT(placed.size(), 10);
    for (QWidget* w : placed) {
        const QSize need = neededSize(w);
        EXPECT_TRUE(w->width() >= need.width() && w->height() >= need.height())
            << describe(w).toStdString() << " needs " << need.width() << "x" << need.height();
        for (QWidget* other : placed) {
            if (other != w && other->parentWidget() == w->parentWidget() && w < other) {
                EXPECT_FALSE(w->geometry().intersects(other->geometry()))
                    << describe(w).toStdString() << " overlaps " << describe(other).toStdString();
            }
        }
    }
}

class PanesInSettingsWindow : public orvane::test::EffectsEditorTest {
protected:
    void TearDown() override
    {
        window.reset();
        config.reset();
        EffectsEditorTest::TearDown();
    }

    std::unique_ptr<dj::audio::EffectConfig> config;
    std::unique_ptr<dj::settings_window> window;
};

TEST_F(PanesInSettingsWindow, EveryPaneGetsItsMinimumSizeInTheWindowsTab)
{
    config = configWith({QStringLiteral("one")});
    dj::audio::CAudioEffectChain* effect = config->getEffect(0);
    for (const char* type : kPaneTypes) {
        FxFilterBase* filter = FxFilterBase::CreateFilterInstance(QString::fromLatin1(type), 44100.f, 2);
        ASSERT_NE(filter, nullptr) << type;
        ASSERT_NE(filter->GetSettingsUi(nullptr), nullptr) << type;
        ASSERT_TRUE(effect->addFilter(filter)) << type;
    }
    window = std::make_unique<dj::settings_window>();
    auto* page = new dj::audio::settings_effects(config.get());
    window->add_panel(QStringLiteral("effects"), page);
    window->applyStyles();
    window->setGeometry(QRect(QPoint(0, 0), kWindowSize));
    window->show_settings(true);
    ASSERT_TRUE(window->enableWindow(page));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    page->widgets()._customFilterListWidget->setCurrentRow(0);
    QTabWidget* tabs = page->widgets().tabWidget;
    ASSERT_EQ(tabs->count(), int(std::size(kPaneTypes)));

    for (int i = 0; i < tabs->count(); ++i) {
        SCOPED_TRACE(kPaneTypes[i]);
        tabs->setCurrentIndex(i);
        QWidget* pane = page->currentPane();
        ASSERT_EQ(pane, effect->getFilterList()[i]->GetSettingsUi(nullptr));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return pane->isVisible() && pane->width() >= pane->minimumSizeHint().width() &&
                       pane->height() >= pane->minimumSizeHint().height();
            },
            120000))
            << "pane " << pane->width() << "x" << pane->height() << ", needs " << pane->minimumSizeHint().width() << "x"
            << pane->minimumSizeHint().height();
        // The tab is the window's: no bigger than the page leaves it.
        EXPECT_LE(tabs->height(), kWindowSize.height());
        expectReadable(pane);
    }
}

} // namespace
