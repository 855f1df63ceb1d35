#pragma once

#include <QProxyStyle>

// The toolkit's own style, with one picture read the quick way: the menu bar's overflow arrow.
// The toolkit reads it as a file of unknown type, loading every image plug-in at start-up to ask
// each whether it reads it; it is a PNG, which the toolkit reads by itself.
class PanelStyle : public QProxyStyle {
public:
    // Wraps base, which it then owns; without one, the platform's default style.
    explicit PanelStyle(QStyle* base = nullptr);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};
