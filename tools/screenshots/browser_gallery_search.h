#pragma once
// The gallery's "search" scene (browser_gallery_search.cpp): the browser
// frame over the generated library, a few of whose titles are made to hold
// "Love", with "love" typed into the search field, one found row selected
// and its cover (a drawn picture put into the cover cache) in the search
// column.
#include <QtGui/QPixmap>

namespace orvane::gallery {

QPixmap searchScene();

}  // namespace orvane::gallery
