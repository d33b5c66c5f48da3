// Track information, relocation and BPM from the track menu.
// Entries without a body come with their actions.
#include "ui/browser/browser_view.h"

namespace dj::view {

void browser_view::FileInfos() {}
void browser_view::RelocateTrack() {}
void browser_view::ReAnalyzeBPM() {}
void browser_view::ManualEditBPM() {}

}  // namespace dj::view
