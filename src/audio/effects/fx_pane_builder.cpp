/*
 * Holds the one process-wide pane builder pointer, which setPaneBuilder replaces and paneBuilder
 * reads atomically.
 */
#include "audio/effects/fx_pane_builder.h"

#include <atomic>

namespace dj::audio {

namespace {
std::atomic<FxPaneBuilder*> installedBuilder{nullptr};
} // namespace

FxPaneBuilder* paneBuilder() { return installedBuilder.load(); }

void setPaneBuilder(FxPaneBuilder* builder) { installedBuilder.store(builder); }

} // namespace dj::audio
