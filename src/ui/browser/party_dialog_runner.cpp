/*
 * Holds the single installed party dialog runner in a function-local static, which is replaced by
 * move and read by reference.
 */
#include "ui/browser/party_dialog_runner.h"

#include <utility>

namespace dj::view {

namespace {

PartyDialogRunner& installedRunner()
{
    static PartyDialogRunner runner;
    return runner;
}

}  // namespace

void setPartyDialogRunner(PartyDialogRunner runner) { installedRunner() = std::move(runner); }

const PartyDialogRunner& partyDialogRunner() { return installedRunner(); }

}  // namespace dj::view
