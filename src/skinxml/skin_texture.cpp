/*
 * Opens the skin's texture picture and cuts preview images from it. load_image records the path of
 * a regular file and decodes the picture into m_texture unless m_header_only is set.
 * getPreviewImage turns header-only off for one decode and then restores the flag.
 */
#include "skinxml/skin.h"

#include "app/base/outside_input.h"

#include <QtGui/QImageReader>

namespace dj::model {

bool skin::load_image(const QString& path)
{
    QFile file;
    QString error;
    // An empty or unopenable path also clears the stored path, which makes a header-only load
    // report failure.
    if (path.isEmpty() || openRegularFile(path, file, error) != OutsideOpen::Opened) {
        m_texture_file_path.clear();
        return false;
    }
    m_texture_file_path = path;
    if (m_header_only)
        return true;
    QImageReader reader(&file);
    m_texture = std::make_unique<QImage>(reader.read());
    emit image_changed();
    return !m_texture->isNull();
}

QImage skin::getPreviewImage()
{
    if (!m_preview_rect.isValid())
        return QImage();
    const bool header_only = m_header_only;
    m_header_only = false;
    const bool read = load_image(m_texture_file_path);
    m_header_only = header_only;
    if (!read || !m_texture || m_texture->isNull())
        return QImage();
    return m_texture->copy(m_preview_rect);
}

void skin::load(QImage*) {}

}  // namespace dj::model
