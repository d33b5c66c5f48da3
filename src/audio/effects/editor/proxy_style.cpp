/*
 * Builds the base style for ProxyStyle by name through QStyleFactory, falling back to Fusion when
 * the name is unknown.
 */
#include "audio/effects/editor/proxy_style.h"

#include <QtWidgets/QStyleFactory>

namespace {

QStyle* baseStyleNamed(const QString& name)
{
    if (QStyle* style = QStyleFactory::create(name))
        return style;
    return QStyleFactory::create(QStringLiteral("Fusion"));
}

} // namespace

ProxyStyle::ProxyStyle(const QString& name)
    : QProxyStyle(baseStyleNamed(name))
{
}

#include "moc_proxy_style.cpp"
