/*
 * Keeps the four action triples of a mouse-worked element in step and moves their values between
 * the element, the editor records and edits. The record names come from recordName, so
 * addValueRecords and setValueField agree: the main triple uses bare names and each click adds its
 * click_name as a prefix. set_action and set_channel keep the rule that the clicks share the main
 * action and channel. set_value lets clicks that equalled the main triple follow its value.
 */
#include "skinxml/elements/click_triples.h"

#include "app/vocabulary/vocabulary.h"

#include <QtCore/QStringList>

namespace dj::model {

using dj::editor::atribute_tree;
using dj::editor::ed_control_atribute;

namespace {

// "value" or "leftclick-value", ...: the record names of one value, keyed by
// the part that follows the prefix.
QString recordName(const QString& prefix, const char* part)
{
    // An empty prefix gives the bare part, so "value-int" names the main number and
    // "leftclick-value-int" names the left click's number.
    return prefix.isEmpty() ? QLatin1String(part) : prefix + QLatin1Char('-') + QLatin1String(part);
}

void addValueRecords(atribute_tree& tree, const QString& prefix, const control_value& value)
{
    static const QStringList names = value_kind_names();
    tree.add(ed_control_atribute::enumeration(recordName(prefix, "value"), value_kind_index(value.kind), names));
    // There is one number record per kind from increment to set, each holding the same number and
    // tagged with its kind, so editing any of them sets value.value.
    for (int kind = VALUE_increment; kind <= VALUE_set; ++kind)
        tree.add_sub({recordName(prefix, "value-int"), value.value, kind});
    tree.add_sub({recordName(prefix, "value-string"), value.text, value_kind_index(VALUE_string)})
        .add_sub({recordName(prefix, "temporary"), value.temporary});
}

// Applies the record `name` (one of the names of addValueRecords with the
// same prefix) to `value`; false for any other name.
bool setValueField(control_value& value, const QString& prefix, const QString& name, const QVariant& given)
{
    if (name == recordName(prefix, "value"))
        value.kind = value_kind_of_index(given.toInt());
    else if (name == recordName(prefix, "value-int"))
        value.value = given.toInt();
    else if (name == recordName(prefix, "value-string"))
        value.text = given.toString();
    else if (name == recordName(prefix, "temporary"))
        value.temporary = given.toBool();
    else
        return false;
    return true;
}

}  // namespace

QString click_triples::click_name(int click)
{
    // The table is indexed by Click, so click must be 0, 1 or 2.
    static const char* const names[kClicks] = {"leftclick", "rightclick", "dblclick"};
    return QLatin1String(names[click]);
}

void click_triples::set_action(int action)
{
    main.action = action;
    for (action_triple& click : clicks)
        click.action = action;
}

void click_triples::set_channel(int channel)
{
    main.channel = channel;
    for (action_triple& click : clicks)
        click.channel = channel;
}

void click_triples::copy_main_to_clicks() { clicks.fill(main); }

void click_triples::read_click_values(const QDomElement& element)
{
    for (int click = 0; click < kClicks; ++click) {
        const QString text = element.attribute(click_name(click));
        if (!text.isEmpty())
            clicks[std::size_t(click)].value = get_value_by_string_value(text);
    }
}

void click_triples::write_values(QDomElement& element) const
{
    element.setAttribute(QStringLiteral("value"), get_string_value_by_value(main.value));
    for (int click = 0; click < kClicks; ++click) {
        const action_triple& triple = clicks[std::size_t(click)];
        // A click equal to the main triple is left out; load copies the main triple to every click
        // before reading, so that click reads back the same.
        if (!triple.same_as(main))
            element.setAttribute(click_name(click), get_string_value_by_value(triple.value));
    }
}

void click_triples::add_value_records(atribute_tree& tree) const
{
    addValueRecords(tree, QString(), main.value);
    for (int click = 0; click < kClicks; ++click)
        addValueRecords(tree, click_name(click), clicks[std::size_t(click)].value);
}

bool click_triples::set_value(const QString& name, const QVariant& value)
{
    // Main names are tried first. The click prefixes all differ, so at most one click can match a
    // name.
    const action_triple before = main;
    if (setValueField(main.value, QString(), name, value)) {
        follow_main_triple(before, main, {&clicks[Left], &clicks[Right], &clicks[Double]});
        return true;
    }
    for (int click = 0; click < kClicks; ++click) {
        if (setValueField(clicks[std::size_t(click)].value, click_name(click), name, value))
            return true;
    }
    return false;
}

}  // namespace dj::model
