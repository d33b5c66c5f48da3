// The library-management button, the browser extension and revealing a file.
// Entries without a body come with their actions.
#include "ui/browser/browser_view.h"

namespace dj::view {

void browser_view::ManageLibraries() {}
void browser_view::ExtendBrowser() {}
void browser_view::OpenInExplorer() {}

}  // namespace dj::view
