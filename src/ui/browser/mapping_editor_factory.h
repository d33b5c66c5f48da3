#pragma once
// The on-screen controller mapping editor that a browser hosts while the
// mapping page asks for mapping on screen. The editor lives above the
// browser; the start-up installs the factory that makes it. Without a
// factory a browser answers a mapping request at once as not completed.
// GUI thread only.
#include <functional>

class QWidget;

namespace dj {
class MappingData;
}

namespace dj::view {

class browser_view;

struct MappingEditorFactory {
    // A new editor, a child of `browser`, editing `data`; when the editor
    // ends, its result (true: confirmed) reaches the browser's
    // received_mapping_mode_finished. Null when no editor could be made.
    std::function<QWidget*(browser_view* browser, dj::MappingData* data)> create;
    // Starts an editor that `create` made again, on new data.
    std::function<void(QWidget* editor, dj::MappingData* data)> restart;

    bool installed() const { return bool(create) && bool(restart); }
};

// Installs the factory every browser uses from then on (an empty one: none).
void setMappingEditorFactory(MappingEditorFactory factory);
const MappingEditorFactory& mappingEditorFactory();

}  // namespace dj::view
