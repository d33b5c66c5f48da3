#pragma once
// The fixture of the container tests: the skin's test window, shown (rows
// get their resize events only while shown), with hot-cue and loop rows
// filled with the button leaves as the deck forms fill them: a box layout of
// spacing 0 holding the buttons in order.
#include "ui/skin/containers/container_leaves.h"
#include "ui/skin/containers/loop_item_highlight.h"
#include "ui/skin/elements/skin_fixture.h"

#include <QtWidgets/QHBoxLayout>

#include <vector>

namespace orvane::test::skin {

// The twelve loop-length leaves of a deck, 1/32 to 64 beats.
inline QStringList loopLeafNames(int deck)
{
    QStringList names;
    for (const char* length : {"1_32", "1_16", "1_8", "1_4", "1_2", "1", "2", "4", "8", "16", "32", "64"})
        names << QStringLiteral("loop%1_deck%2").arg(QLatin1String(length)).arg(deck);
    return names;
}

inline QStringList hotCueLeafNames(int deck, int count)
{
    QStringList names;
    for (int n = 1; n <= count; ++n)
        names << QStringLiteral("hot_cue%1_deck%2").arg(n).arg(deck);
    return names;
}

// The indexes of the widgets that are not hidden.
inline std::vector<int> shownIndexes(const QList<QWidget*>& widgets)
{
    std::vector<int> shown;
    for (int i = 0; i < widgets.size(); ++i) {
        if (!widgets[i]->isHidden())
            shown.push_back(i);
    }
    return shown;
}

inline std::vector<int> range(int first, int last)
{
    std::vector<int> values;
    for (int i = first; i <= last; ++i)
        values.push_back(i);
    return values;
}

class SkinContainersTest : public SkinElementsTest {
protected:
    SkinContainersTest()
    {
        window.resize(1200, 400);
        window.show();
    }

    // Fills `row` with the named leaves in a box layout, sets its geometry
    // and shows it: its first resize event arrives then.
    template <typename Row>
    Row* fill(Row* row, const QStringList& leaves, int width, int height)
    {
        auto* layout = new QHBoxLayout(row);
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        for (const QString& name : leaves)
            layout->addWidget(make(name, row));
        row->setGeometry(20, 40, width, height);
        row->show();
        return row;
    }

    dj::view::resizable_element_panel* cueRow(int width, int count = 32, int deck = 1)
    {
        dj::view::resizable_element_panel* row =
            deck == 1
                ? static_cast<dj::view::resizable_element_panel*>(new dj::view::deck1_resizable_cue_panel(&window))
                : new dj::view::deck2_resizable_cue_panel(&window);
        return fill(row, hotCueLeafNames(deck, count), width, 26);
    }

    dj::view::resizable_loop_panel* loopRow(int width, int count = 12)
    {
        return fill(new dj::view::deck1_resizable_loop_panel(&window), loopLeafNames(1).mid(0, count), width, 29);
    }

    void report(dj::AUDIOEnum property, int channel, const QVariant& value)
    {
        window.received_audio_property_changed(property, channel, value);
    }
};

}  // namespace orvane::test::skin
