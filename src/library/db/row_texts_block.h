#pragma once
// The texts of one row that are nearly always its own (its path, file name,
// title, size and length) kept in one memory block rather than one block
// each: every text is an ordinary QString referring to its part of the
// block, ended by a zero like any QString; a text that ends another (the file
// name at the end of the path) shares that one's characters. A string that
// changes is copied out of the block first, as a shared QString is; the block
// goes with its last string.
#include <QtCore/QString>

#include <span>

namespace dj::dbase {

// Replaces each non-empty text that no other string shares by an equal one
// in one shared block; shared texts (a pooled genre) are left.
void packTexts(std::span<QString* const> texts);

}  // namespace dj::dbase
