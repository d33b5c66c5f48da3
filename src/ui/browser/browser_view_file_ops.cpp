// Renaming, removing, deleting, copying and moving track files.
// Entries without a body come with their actions.
#include "ui/browser/browser_view.h"

namespace dj::view {

void browser_view::RenameFile() {}
void browser_view::RemoveFile() {}
void browser_view::DeleteFile() {}
void browser_view::CopyToFile() {}
void browser_view::MoveToFile() {}
void browser_view::RemoveSong() {}

}  // namespace dj::view
