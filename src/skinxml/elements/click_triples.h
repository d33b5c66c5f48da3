#pragma once
// The four action triples of an element worked with the mouse: the main
// triple, which names the action, its channel and its value, and the triples
// of a left click, a right click and a double click. The click triples carry
// the main triple's action and channel and differ from it in their values
// only. This group reads and writes the values ("value", "leftclick",
// "rightclick", "dblclick"), lists them as attribute records and takes their
// edits; a click value that equals the main triple follows the main value
// when that is edited.
#include "skinxml/action_triple.h"
#include "skinxml/ed_control_atribute.h"

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtXml/QDomElement>

#include <array>

namespace dj::model {

struct click_triples {
    enum Click { Left, Right, Double };
    static constexpr int kClicks = 3;

    action_triple main;
    std::array<action_triple, kClicks> clicks;

    // The action or the channel of all four triples.
    void set_action(int action);
    void set_channel(int channel);
    // The clicks become copies of the main triple.
    void copy_main_to_clicks();

    // "leftclick", "rightclick", "dblclick": each one present and not empty
    // becomes the value of its click triple.
    void read_click_values(const QDomElement& element);
    // "value", then each click value that makes its triple differ from the
    // main triple.
    void write_values(QDomElement& element) const;

    // The records "value", "leftclick-value", "rightclick-value" and
    // "dblclick-value" with the records of their numbers, texts and flags.
    void add_value_records(dj::editor::atribute_tree& tree) const;
    // Sets a value record by its name; false for a name that is no value
    // record. An edit of the main value takes along every click triple that
    // was the same triple as the main one before the edit.
    bool set_value(const QString& name, const QVariant& value);

    // The attribute name of a click's value ("leftclick", ...).
    static QString click_name(int click);
};

}  // namespace dj::model
