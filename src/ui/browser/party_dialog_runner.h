#pragma once
// The party dialog's runner. The party dialog lives above the browser; the
// start-up installs a runner that makes it with the given parent, runs it
// modally and deletes it after. Until one is installed the browser's party
// entries that open it are disabled. GUI thread only.
#include <functional>

class QWidget;

namespace dj::view {

// `showParty` false: upload the party playlist; true: show the party that
// is online.
using PartyDialogRunner = std::function<void(bool showParty, QWidget* parent)>;

// Installs the runner (an empty one removes it).
void setPartyDialogRunner(PartyDialogRunner runner);
// The installed runner; empty when there is none.
const PartyDialogRunner& partyDialogRunner();

}  // namespace dj::view
