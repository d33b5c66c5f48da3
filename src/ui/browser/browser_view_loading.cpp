// Loading a track onto a deck, pre-listening and the selected track's cover.
// Entries without a body come with their actions.
#include "ui/browser/browser_view.h"

namespace dj::view {

void browser_view::LoadFile(QModelIndex) {}
void browser_view::PreListenTrack() {}
void browser_view::TracklistItemSelected(QModelIndex) {}
void browser_view::updateCoverForTrack(QString, QSize, QVariant) {}

}  // namespace dj::view
