#pragma once
// Helpers of the skin element tests over any family's leaf list: finding a
// leaf by class name, its descriptor fields, deck 2's channels, what an
// element paints, and the Qt warnings caught while something runs.
#include "ui/skin/elements/skin_leaf.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QtGlobal>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <span>

namespace orvane::test::skin {

template <class Family>
const dj::view::skin_leaf<Family>* findIn(std::span<const dj::view::skin_leaf<Family>> leaves, const QString& name)
{
    for (const dj::view::skin_leaf<Family>& leaf : leaves) {
        if (name == QLatin1String(leaf.name))
            return &leaf;
    }
    return nullptr;
}

template <class Family>
QStringList fieldsOf(const dj::view::skin_leaf<Family>& leaf)
{
    return QString::fromUtf8(leaf.descriptor).split(QLatin1Char(';'));
}

inline bool isInt(const QString& text)
{
    bool ok = false;
    text.toInt(&ok, 10);
    return ok;
}

// Deck 1's channel of a deck, sample slot, sequencer row or line input, as
// deck 2's: 1 -> 2, 1003 -> 2003, 10004 -> 20004, 100000 -> 200000.
inline QString deck2Channel(const QString& channel)
{
    const int c = channel.toInt();
    int unit = 1;
    while (c / unit >= 10)
        unit *= 10;
    return c / unit == 1 ? QString::number(c + unit) : channel;
}

// The element as it paints, over a transparent ground.
inline QImage rendered(QWidget* view)
{
    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    view->render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

// Collects the warnings (and worse) that Qt reports while it lives.
class Warnings {
public:
    Warnings()
    {
        lines().clear();
        m_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& line) {
            if (type != QtDebugMsg && type != QtInfoMsg)
                lines().append(line);
        });
    }
    ~Warnings() { qInstallMessageHandler(m_previous); }
    Warnings(const Warnings&) = delete;
    Warnings& operator=(const Warnings&) = delete;
    static QStringList& lines()
    {
        static QStringList captured;
        return captured;
    }

private:
    QtMessageHandler m_previous;
};

}  // namespace orvane::test::skin
