#pragma once
// The compiled-in pictures (rendered at build time from resources/pictures).
#include <span>

namespace dj::pictures {

struct Picture {
    const char* path;  // resource path, ":/..."
    int width;
    int height;
};

// Every compiled-in picture with its size in pixels.
std::span<const Picture> all();

} // namespace dj::pictures
