// The dynamics filter's settings pane: its form on its own (the mode line
// over a fixed 20 px gap, six rows in two columns, the channel link) and the
// pane filled from its master filter: the mode and link shown, the ID combos
// left at "NA" while the filter keeps its mappings, the ratio row following a
// mode chosen in the pane, the controls reaching master and copy.
#include "audio/effects/editor/dynamics_pane.h"
#include "audio/effects/editor/effects_style.h"
#include "audio/effects/fx_filter_dynamics.h"
#include "modulation_pane_fixture.h"
#include "ui_dynamics_settings_pane.h"

#include <QtTest/QTest>
#include <QtXml/QDomDocument>

namespace {

using dj::audio::DynamicsPane;
using dj::audio::FxFilterDynamics;

// Parameter index of the ratio, which the second row drives.
constexpr int kDynamicsRatio = 1;

// The height of the gap between the mode line and the first row.
int gapUnderModeLine(Ui_dynamics_settings_pane& ui)
{
    // The mode line ends at the lower of the combo and its label; QRect bottoms are inclusive, so
    // a bottom of 40 and a next top of 61 give a gap of 20.
    const int modeBottom = std::max(ui._operationModeComboBox->geometry().bottom(), ui.label_2->geometry().bottom());
    return ui.groupBox_3->geometry().top() - modeBottom - 1;
}

TEST(DynamicsPaneForm, NamesTextsAndEntries)
{
    QWidget root;
    Ui_dynamics_settings_pane ui;
    ui.setupUi(&root);
    EXPECT_EQ(root.objectName(), QStringLiteral("dynamics_settings_pane"));
    EXPECT_EQ(root.size(), QSize(546, 425));
    EXPECT_EQ(ui.label_2->text(), QStringLiteral("Operation mode:"));
    QStringList modes;
    for (int i = 0; i < ui._operationModeComboBox->count(); ++i)
        modes << ui._operationModeComboBox->itemText(i);
    EXPECT_EQ(modes, (QStringList{"Compressor", "Limiter", "Expander", "Noise gate"}));
    EXPECT_EQ(ui._operationModeComboBox->currentIndex(), 0);
    // The group box names do not follow screen order, so they are listed top to bottom here.
    const QGroupBox* rows[] = {ui.groupBox_3, ui.groupBox, ui.groupBox_4, ui.groupBox_2, ui.groupBox_5, ui.groupBox_7};
    QStringList titles;
    for (const QGroupBox* row : rows)
        titles << row->title();
    EXPECT_EQ(titles, (QStringList{"Operation threshold in dB", "Ration of dynamic processing", "Attack time(seconds)",
                                   "Release time(seconds)", "Post processing gain in dB", "Look ahead time(seconds)"}));
    EXPECT_EQ(ui._enableChannelLinkCheckBox->text(), QStringLiteral("Enable channel link"));
    EXPECT_FALSE(ui._enableChannelLinkCheckBox->isChecked());
    EXPECT_EQ(ui._param6UIDComboBox->currentText(), QStringLiteral("NA"));
    EXPECT_EQ(ui.label->text(), QStringLiteral("Effect uinique ID"));

    QWidget named;
    named.setObjectName(QStringLiteral("mine"));
    Ui_dynamics_settings_pane namedUi;
    namedUi.setupUi(&named);
    EXPECT_EQ(named.objectName(), QStringLiteral("mine"));
}

TEST(DynamicsPaneForm, GapUnderTheModeLineStaysTwentyPixels)
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    // The gap is measured at the form's own height and at a much taller one, and must be 20 px in
    // both.
    for (const int height : {425, 900}) {
        SCOPED_TRACE(height);
        QWidget root;
        Ui_dynamics_settings_pane ui;
        ui.setupUi(&root);
        root.resize(546, height);
        root.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
        // Waits until the layout has spread the enabled box over more than half the window, so the
        // geometries are final before measuring.
        ASSERT_TRUE(QTest::qWaitFor([&] { return ui._filterEnabledGroupBox->height() > height / 2; }, 120000));
        EXPECT_EQ(gapUnderModeLine(ui), 20);
    }
}

// The shared modulation-pane fixture, run on the dynamics filter, with XML load and save helpers.
class DynamicsPaneTest : public orvane::test::ModulationPaneTest<FxFilterDynamics> {
protected:
    static Ui_dynamics_settings_pane& formOf(FxFilterDynamics& filter)
    {
        auto* pane = qobject_cast<DynamicsPane*>(filter.GetSettingsUi(nullptr));
        EXPECT_NE(pane, nullptr);
        return pane->form();
    }
    // Parses the XML text, which must be well formed, and loads the filter's configuration from
    // its root element.
    static void load(FxFilterDynamics& filter, const char* xml)
    {
        QDomDocument document;
        ASSERT_TRUE(document.setContent(QByteArray(xml)));
        filter.LoadConfig(document.documentElement());
    }
    // Creates a "filter" root element in the given document and lets the filter save its
    // configuration into it.
    static QDomElement saved(FxFilterDynamics& filter, QDomDocument& document)
    {
        QDomElement element = document.createElement(QStringLiteral("filter"));
        document.appendChild(element);
        filter.SaveConfig(element);
        return element;
    }
};

TEST_F(DynamicsPaneTest, LimiterWithMappingsShowsModeNaCombosAndKeepsTheMappings)
{
    auto* filter = new FxFilterDynamics(44100.f, 2);
    // Limiter mode with channel link on; parameter 1 is -30 in -50..-10 and mapped to ID 2,
    // parameter 4 to ID 5, parameter 6 to ID 6.
    load(*filter, R"(<filter enabled="1" channel-link="1" mode="1">)"
                  R"(<param1 value="-30" min="-50" max="-10" mappings="2"/>)"
                  R"(<param4 value="1.5" mappings="5"/><param6 value="0.002" mappings="6"/></filter>)");
    ASSERT_EQ(filter->GetMode(), 1);
    addWithCopy(filter);
    Ui_dynamics_settings_pane& ui = formOf(*filter);
    EXPECT_EQ(ui._operationModeComboBox->currentText(), QStringLiteral("Limiter"));
    EXPECT_TRUE(ui._enableChannelLinkCheckBox->isChecked());
    // Every ID combo stays on "NA" even though the filter holds mappings.
    for (QComboBox* id : {ui._param1UIDComboBox, ui._param2UIDComboBox, ui._param3UIDComboBox, ui._param4UIDComboBox,
                          ui._param5UIDComboBox, ui._param6UIDComboBox})
        EXPECT_EQ(id->currentText(), QStringLiteral("NA")) << id->objectName().toStdString();
    // In Limiter mode the ratio row stays enabled.
    EXPECT_TRUE(ui._param2HorizontalSlider->isEnabled());
    EXPECT_EQ(ui._param1ValueLabel->text(), QStringLiteral("-30.00"));
    // The threshold's slider spans 0 .. -120.
    EXPECT_FLOAT_EQ(orvane::test::maxMarker(ui._param1HorizontalSlider)->minRangeValue(), -120.f);
    EXPECT_FLOAT_EQ(orvane::test::maxMarker(ui._param1HorizontalSlider)->maxRangeValue(), 0.f);

    // Saving after the pane was filled still writes the three mappings, so the "NA" combos sent
    // nothing back to the filter.
    QDomDocument document;
    const QDomElement element = saved(*filter, document);
    EXPECT_EQ(element.firstChildElement(QStringLiteral("param1")).attribute(QStringLiteral("mappings")),
              QStringLiteral("2"));
    EXPECT_EQ(element.firstChildElement(QStringLiteral("param4")).attribute(QStringLiteral("mappings")),
              QStringLiteral("5"));
    EXPECT_EQ(element.firstChildElement(QStringLiteral("param6")).attribute(QStringLiteral("mappings")),
              QStringLiteral("6"));
}

TEST_F(DynamicsPaneTest, ModeChosenInThePaneDrivesTheRatioRowAndReachesTheCopy)
{
    auto* filter = new FxFilterDynamics(44100.f, 2);
    FxFilterDynamics* copy = addWithCopy(filter);
    ASSERT_NE(copy, nullptr);
    Ui_dynamics_settings_pane& ui = formOf(*filter);
    EXPECT_EQ(ui._operationModeComboBox->currentIndex(), 0);
    // Ratio slider bounds 1..100, markers 2 and 80, value 12; the value stored is read back as the
    // reference.
    ui._param2HorizontalSlider->setValues(1.f, 100.f, 2.f, 80.f, 12.f);
    const float ratio = filter->GetParam(kDynamicsRatio);
    EXPECT_NEAR(ratio, 12.f, 0.05f);

    // Noise gate disables the ratio row and its label shows "N/A".
    ui._operationModeComboBox->setCurrentIndex(3);  // "Noise gate"
    EXPECT_EQ(filter->GetMode(), 3);
    EXPECT_FALSE(ui._param2HorizontalSlider->isEnabled());
    EXPECT_EQ(ui._param2ValueLabel->text(), QStringLiteral("N/A"));

    // Expander re-enables the row with bounds 1..100, marker 80 and the earlier ratio, and the
    // mode switches leave the parameter itself unchanged.
    ui._operationModeComboBox->setCurrentIndex(2);  // "Expander"
    EXPECT_EQ(filter->GetMode(), 2);
    EXPECT_TRUE(ui._param2HorizontalSlider->isEnabled());
    CustomSlider* ratioRange = orvane::test::maxMarker(ui._param2HorizontalSlider);
    EXPECT_FLOAT_EQ(ratioRange->minRangeValue(), 1.f);
    EXPECT_FLOAT_EQ(ratioRange->maxRangeValue(), 100.f);
    EXPECT_NEAR(ratioRange->getValue(), 80.f, 0.05f);
    EXPECT_NEAR(orvane::test::valueMarker(ui._param2HorizontalSlider)->getValue(), ratio, 0.05f);
    EXPECT_EQ(ui._param2ValueLabel->text(), QString::number(double(ratio), 'f', 2));
    EXPECT_FLOAT_EQ(filter->GetParam(kDynamicsRatio), ratio);

    ui._enableChannelLinkCheckBox->setChecked(true);
    EXPECT_TRUE(filter->GetChannelLink());
    // The fifth row drives index 4 (post gain): bounds -80..80, markers -20 and 20, value 6.
    ui._param5HorizontalSlider->setValues(-80.f, 80.f, -20.f, 20.f, 6.f);
    EXPECT_NEAR(filter->GetParam(4), 6.f, 0.05f);
    EXPECT_EQ(ui._param5ValueLabel->text(), QString::number(double(filter->GetParam(4)), 'f', 2));
    // After draining, the copy has the mode, link, ratio and gain chosen in the pane.
    drainEngine();
    EXPECT_EQ(copy->GetMode(), 2);
    EXPECT_TRUE(copy->GetChannelLink());
    EXPECT_NEAR(copy->GetParam(kDynamicsRatio), ratio, 0.05f);
    EXPECT_NEAR(copy->GetParam(4), 6.f, 0.05f);

    expectUncheckingBypasses(ui._filterEnabledGroupBox, filter, copy);
}

} // namespace
