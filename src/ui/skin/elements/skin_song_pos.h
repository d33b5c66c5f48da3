#pragma once
// The family base of the built-in skin's the song position rings and the coloured waveform overviews. Every
// element is a class of its own (skin_song_pos_leaves.h) whose only constructor hands one
// fixed descriptor to this base, which builds the songpos_view from it unchanged.
// Neither the base nor a leaf adds members, signals or a meta-object: the
// meta-object system reports every one as a songpos_view.
#include "ui/elements/songpos_view.h"

namespace dj::view {

class skin_song_pos : public songpos_view {
public:
    skin_song_pos(QWidget* parent, const QString& descriptor);
    ~skin_song_pos() override;
};

}  // namespace dj::view
