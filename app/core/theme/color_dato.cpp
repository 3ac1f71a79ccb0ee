#include "core/theme/color_dato.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/tinte.h"

#include <QWidget>

void darColorDato(QWidget *widget, const QColor &color, UsoColorDato uso, const QColor &suelo)
{
    if (!widget || !color.isValid())
        return;
    // The widget's own class, so that the rule reaches the widget and not what it holds.
    const QString clase = QString::fromLatin1(widget->metaObject()->className());
    const auto suave = [&color](int alfa) -> QString {
        return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alfa);
    };
    // The soft ground's strongest tint (under the pointer) is the one its text must still read on.
    constexpr int kAlfaSuave = 26;
    constexpr int kAlfaEncima = 46;
    const QString texto = uso == UsoColorDato::fondoSuave
            ? legibleSobreTinte(color, kAlfaEncima / 255.0, QColor::fromRgba(AppColors::page)).name()
            : AppTheme::legible(color, suelo.isValid() ? suelo : QColor(Qt::white)).name();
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
                       .arg(clase, suave(kAlfaSuave), suave(kAlfaEncima), texto);
        break;
    }
    widget->setStyleSheet(hoja);
}
