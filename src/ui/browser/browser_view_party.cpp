// The party menu's actions.
// Entries without a body come with their actions.
#include "ui/browser/browser_view.h"

namespace dj::view {

void browser_view::UploadPartyToServer() {}
void browser_view::GetPartyInfoFromServer() {}
void browser_view::EmptyCurrentParty() {}

}  // namespace dj::view
