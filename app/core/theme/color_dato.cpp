#include "core/theme/color_dato.h"

#include "core/theme/app_theme.h"

#include <QWidget>

void darColorDato(QWidget *widget, const QColor &color, UsoColorDato uso)
{
    if (!widget || !color.isValid())
        return;
    // The widget's own class, so that the rule reaches the widget and not what it holds.
    const QString clase = QString::fromLatin1(widget->metaObject()->className());
    const auto suave = [&color](int alfa) -> QString {
        return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alfa);
    };
    const QString texto = AppTheme::legible(color).name();
    QString hoja;
    switch (uso) {
    case UsoColorDato::texto:
        hoja = QStringLiteral("%1 { color: %2; }").arg(clase, texto);
        break;
    case UsoColorDato::casillaMarcada:
        hoja = QStringLiteral("%1::indicator:checked { background-color: %2; border-color: %2; }").arg(clase, color.name());
        break;
    case UsoColorDato::fondoSuave:
        hoja = QStringLiteral("%1 { background: %2; color: %4; } %1:hover { background: %3; } %1:focus { border-color: %4; }")
                       .arg(clase, suave(26), suave(46), texto);
        break;
    }
    widget->setStyleSheet(hoja);
}
