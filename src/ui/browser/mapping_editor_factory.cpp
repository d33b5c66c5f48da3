/*
 * Holds the single installed MappingEditorFactory in a function-local static;
 * setMappingEditorFactory replaces it by move, and the getter returns a reference to it.
 */
#include "ui/browser/mapping_editor_factory.h"

#include <utility>

namespace dj::view {

namespace {

MappingEditorFactory& installedFactory()
{
    static MappingEditorFactory factory;
    return factory;
}

}  // namespace

void setMappingEditorFactory(MappingEditorFactory factory) { installedFactory() = std::move(factory); }

const MappingEditorFactory& mappingEditorFactory() { return installedFactory(); }

}  // namespace dj::view
