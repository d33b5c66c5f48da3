#pragma once
// Helpers of the slider tests: whether two sliders, or two two-dimensional
// sliders, hold the same fields. Triples compare by the same-triple test;
// a value that is no string keeps the text it was parsed from, which that
// test (and the file form) ignores.
#include "skinxml/elements/slider.h"
#include "skinxml/elements/slider2d.h"

#include "element_checks.h"
#include "skin_element_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace slider_checks {

// The records without the texts of the values.
inline std::string recordsBesideTexts(dj::model::control& element)
{
    QStringList lines = element_checks::recordLines(element);
    lines.removeIf([](const QString& line) { return line.contains(QLatin1String("value-string=")); });
    return lines.join(u'\n').toStdString();
}

inline void expectSameTriples(const dj::model::click_triples& after, const dj::model::click_triples& before)
{
    EXPECT_TRUE(after.main.same_as(before.main));
    for (std::size_t click = 0; click < after.clicks.size(); ++click)
        EXPECT_TRUE(after.clicks[click].same_as(before.clicks[click])) << "click " << click;
}

// The fields, the geometry, the triples and the records agree.
inline void expectSameFields(dj::model::slider& after, dj::model::slider& before)
{
    EXPECT_TRUE(after.fields() == before.fields());
    EXPECT_EQ(after.get_geometry(), before.get_geometry());
    expectSameTriples(after.triples(), before.triples());
    EXPECT_EQ(recordsBesideTexts(after), recordsBesideTexts(before));
}

inline void expectSameFields(dj::model::slider2d& after, dj::model::slider2d& before)
{
    EXPECT_TRUE(after.pictures() == before.pictures());
    EXPECT_EQ(after.get_geometry(), before.get_geometry());
    EXPECT_EQ(after.relative(), before.relative());
    EXPECT_EQ(after.thumb_sensibility(), before.thumb_sensibility());
    expectSameTriples(after.horizontal(), before.horizontal());
    expectSameTriples(after.vertical(), before.vertical());
    EXPECT_EQ(recordsBesideTexts(after), recordsBesideTexts(before));
}

// Sets each listed name once, the first record of the name as the element
// lists it at that moment, to another value, and expects the records to
// change each time (the click values of a slider follow the main value, so
// the records of one edit depend on the edits before it); `count` names in
// all.
inline void expectEveryNameIsTaken(dj::model::control& element, qsizetype count)
{
    QStringList names;
    for (int i = 0;; ++i) {
        const QList<dj::editor::ed_control_atribute> list = element.get_all_atributes();
        QList<const dj::editor::ed_control_atribute*> records;
        element_checks::collect(list, records);
        const auto next = std::find_if(records.cbegin(), records.cend(),
                                       [&](const auto* record) { return !names.contains(record->name); });
        if (next == records.cend())
            break;
        const QStringList before = element_test::recordText(element);
        element.set_atribute((*next)->name, element_test::otherValue(**next, i));
        EXPECT_NE(element_test::recordText(element), before) << (*next)->name.toStdString();
        names.append((*next)->name);
    }
    EXPECT_EQ(names.size(), count) << names.join(u' ').toStdString();
}

}  // namespace slider_checks
