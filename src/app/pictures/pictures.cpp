/*
 * Builds the read-only table of compiled-in pictures from the two generated index lists, one
 * Picture entry per ORVANE_PICTURE line.
 */
#include "app/pictures/pictures.h"

namespace dj::pictures {

namespace {

#define ORVANE_PICTURE(path, width, height) Picture{path, width, height},
constexpr Picture kPictures[] = {
#include "app/pictures/pictures_index.inc"
#include "app/pictures/skin_pictures_index.inc"
};
#undef ORVANE_PICTURE

} // namespace

std::span<const Picture> all()
{
    return kPictures;
}

} // namespace dj::pictures
