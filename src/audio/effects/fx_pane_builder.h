#pragma once
// The widgets of the filters' settings panes live in the effects editor; the
// effects engine reaches them only through this interface, which the editor
// installs at start-up (with "-debug"). Without one no pane is built and the
// pane operations of the filters do nothing.
//
// Threads: building, refreshing, redrawing and releasing happen on the GUI
// thread; connecting a per-deck copy may happen on the thread that makes the
// copy (signal-slot connections are thread-safe).
class QWidget;

namespace dj::audio {

class FxFilterBase;

class FxPaneBuilder {
public:
    virtual ~FxPaneBuilder() = default;

    // The new pane of master `filter`, filled from its state and not yet
    // connected; null for a filter type without a pane.
    virtual QWidget* buildPane(FxFilterBase& filter, QWidget* parent) = 0;
    // Shows the filter's current state on its pane without signalling.
    virtual void refreshPane(FxFilterBase& filter, QWidget* pane) = 0;
    // Draws the filter's response curve again (panes with a graph).
    virtual void redrawCurve(FxFilterBase& filter, QWidget* pane) = 0;
    // Connects the pane's widgets to `filter`'s slots: a master directly and
    // with the pane-side work after each slot, a copy in its own thread with
    // the filter-side work only.
    virtual void connectPane(FxFilterBase& filter, QWidget* pane) = 0;
    // Takes the pane out of view and destroys it (on its own thread).
    virtual void releasePane(QWidget* pane) = 0;
};

// The builder in use (null before one is installed). The installed builder
// must outlive every filter.
FxPaneBuilder* paneBuilder();
void setPaneBuilder(FxPaneBuilder* builder);

} // namespace dj::audio
