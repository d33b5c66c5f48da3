/*
 * Compares action triples, lets the click triples follow a change of the main triple, and maps
 * value kinds to the positions an editor lists them in.
 */
#include "skinxml/action_triple.h"

#include "app/vocabulary/vocabulary.h"

namespace dj::model {

bool action_triple::same_as(const action_triple& other) const
{
    if (action != other.action || channel != other.channel || value.kind != other.value.kind
        || value.temporary != other.value.temporary)
        return false;
    if (value.kind == VALUE_string)
        return value.text == other.value.text;
    return value.value == other.value.value;  // false for a NaN
}

void follow_main_triple(const action_triple& before, const action_triple& main,
                        std::initializer_list<action_triple*> clicks)
{
    for (action_triple* click : clicks) {
        // The whole main triple is copied, its value included, so the click takes the main
        // triple's new value.
        if (click->same_as(before))
            *click = main;
    }
}

// Only the string kind is moved, so the indices stay contiguous with no gap where the temporary
// kind would be.
int value_kind_index(int kind) { return kind == VALUE_string ? VALUE_temporary : kind; }

int value_kind_of_index(int index) { return index == VALUE_temporary ? VALUE_string : index; }

QStringList value_kind_names()
{
    QStringList names;
    for (int row = VALUE_reset; row <= VALUE_set; ++row)
        names.append(QString::fromLatin1(UIValues[std::size_t(row)].name));
    // The string name goes last, at the index that value_kind_index gives the string kind.
    names.append(QString::fromLatin1(UIValues[VALUE_string].name));
    return names;
}

}  // namespace dj::model
