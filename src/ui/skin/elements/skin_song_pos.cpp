/*
 * Hands parent and descriptor unchanged to songpos_view; the destructor adds nothing.
 */
#include "ui/skin/elements/skin_song_pos.h"

namespace dj::view {

skin_song_pos::skin_song_pos(QWidget* parent, const QString& descriptor) : songpos_view(parent, descriptor) {}

skin_song_pos::~skin_song_pos() = default;

}  // namespace dj::view
