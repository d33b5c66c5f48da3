#pragma once
// A style that forwards every operation to a base style made by name (Fusion
// when the style factory knows no such name); the base style is owned.
#include <QtWidgets/QProxyStyle>

class ProxyStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit ProxyStyle(const QString& name);
};
