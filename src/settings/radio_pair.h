#pragma once
// Two radio buttons that stand for one yes/no setting.
#include <QtWidgets/QAbstractButton>

namespace dj {

// Checks `first` when `firstOn`, else `second` (their group unchecks the other).
inline void checkRadioPair(QAbstractButton* first, QAbstractButton* second, bool firstOn)
{
    (firstOn ? first : second)->setChecked(true);
}

}  // namespace dj
