#pragma once
#include <QtCore/QString>

namespace dj {

// The path with every backslash turned into "/".
QString toUniversalSeparators(QString path);

} // namespace dj
