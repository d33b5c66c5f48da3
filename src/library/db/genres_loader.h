#pragma once
// Lists the library's distinct genres on request (the browser fills this in).
namespace dj::dbase {

class GenresLoader {
public:
    GenresLoader() = default;
};

} // namespace dj::dbase
