#include "panel/panel_style.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QStyleOption>

namespace {

// The overflow arrow as the Fusion style has it, left to right: one PNG for each of three sizes,
// kept in the toolkit's resources.
QIcon fusionOverflowArrow()
{
    QIcon icon;
    for (const int size : {8, 16, 32}) {
        QImageReader reader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/toolbar-ext-h-%1.png").arg(size),
                            QByteArrayLiteral("png"));
        // Told the type, the reader still asks every plug-in unless it may not guess.
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (image.isNull())
            return {};
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace

PanelStyle::PanelStyle(QStyle* base)
    : QProxyStyle(base)
{
}

QIcon PanelStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const
{
    const bool leftToRight = option ? option->direction == Qt::LeftToRight : QGuiApplication::isLeftToRight();
    if (standardIcon == SP_ToolBarHorizontalExtensionButton && leftToRight
        && baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0) {
        // A toolkit that keeps the pictures elsewhere gets its own way.
        if (QIcon icon = fusionOverflowArrow(); !icon.isNull())
            return icon;
    }
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}
