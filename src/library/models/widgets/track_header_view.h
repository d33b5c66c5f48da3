#pragma once
// The header of the track tables: each section gets the cells' column
// separator on its right edge (none on the last visible column), with
// Qt's own section painting drawn over it.
#include <QtWidgets/QHeaderView>

namespace dj::dbase {

class TrackHeaderView : public QHeaderView {
    Q_OBJECT
public:
    TrackHeaderView(Qt::Orientation orientation, QWidget* parent = nullptr);

    // The plain style draws the darker separator.
    void setPlainStyle(bool plain) { m_plain = plain; }
    bool plainStyle() const { return m_plain; }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    bool m_plain = false;
};

}  // namespace dj::dbase
