#pragma once
// What an operable element (a button, a slider) sends for one way of
// operating it: an action, a channel and the value that goes with them.
// An element keeps a main triple and the triples of a left, a right and a
// double click, which share the main triple's action and channel and may
// carry a value of their own.
#include "app/vocabulary/control_value.h"

#include <QtCore/QStringList>

#include <initializer_list>

namespace dj::model {

struct action_triple {
    int action = 0;   // a UIActionEnum; 0 is "nothing"
    int channel = 0;  // a UIChannelIdEnum; 0 is the application
    dj::control_value value;

    // The same triple: equal actions, channels, value kinds and temporary
    // flags, and equal texts for a string value or equal numbers for any
    // other kind (a NaN number equals nothing). The range bounds and the
    // further words of the values take no part.
    bool same_as(const action_triple& other) const;
};

// The click triples follow the main triple: each of `clicks`, in order, that
// was the same triple as `before` (the main triple before a change of its
// value) becomes a copy of `main` (the main triple after the change). A
// click triple with a value of its own keeps it.
void follow_main_triple(const action_triple& before, const action_triple& main,
                        std::initializer_list<action_triple*> clicks);

// The index under which an editor offers a value kind: the string kind (8)
// as 7, every other kind as itself.
int value_kind_index(int kind);
// The value kind an editor's index stands for: 7 the string kind (8), every
// other index itself.
int value_kind_of_index(int index);
// The names an editor offers for a value kind, in index order: the names of
// the value table's rows 0 to 6, then "string".
QStringList value_kind_names();

}  // namespace dj::model
