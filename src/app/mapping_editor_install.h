#pragma once
// Installs the on-screen mapping editor as the browsers' mapping editor: the
// start-up calls it once; the browser and the controller editor know nothing
// of each other. Header only, so that a test with the two libraries installs
// the very same factory.
#include "controllers/editor/midi_mapping_widget.h"
#include "ui/browser/browser_view.h"
#include "ui/browser/mapping_editor_factory.h"

namespace dj {

inline void installMappingEditorFactory()
{
    view::MappingEditorFactory factory;
    // The editor, a child of the browser, started on `data`; its end reaches
    // the browser.
    factory.create = [](view::browser_view* browser, MappingData* data) -> QWidget* {
        auto* editor = new midi_mapping_widget(browser);
        editor->startMapping(data);
        QObject::connect(editor, &midi_mapping_widget::mappingFinished, browser,
                         &view::browser_view::received_mapping_mode_finished);
        return editor;
    };
    // A second request while editing: the LED rows on screen are dropped
    // unsaved and the editor starts on the new data.
    factory.restart = [](QWidget* editor, MappingData* data) {
        if (auto* mappingEditor = qobject_cast<midi_mapping_widget*>(editor)) {
            mappingEditor->clearAdvancedOutputList();
            mappingEditor->startMapping(data);
        }
    };
    view::setMappingEditorFactory(std::move(factory));
}

}  // namespace dj
