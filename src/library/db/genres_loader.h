#pragma once
// Lists the library's distinct genres on request: the browser tree's Genre
// node and the tree view's genre refresh ask it.
#include <QtCore/QStringList>

namespace dj::dbase {

class GenresLoader {
public:
    GenresLoader() = default;

    // The distinct non-empty genre texts (exact) of the library singleton's
    // tracks, in no particular order; callers sort them.
    QStringList GetGenres() const;
};

}  // namespace dj::dbase
