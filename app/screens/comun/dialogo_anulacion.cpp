/*
 * Sets up the shared one-field dialog for the reason of a void and awaits its answer through the
 * base class.
 */
#include "screens/comun/dialogo_anulacion.h"

#include "core/widgets/dialogos.h"

DialogoAnulacion::DialogoAnulacion(const QString &titulo, QWidget *parent)
    : DialogoCampo({.titulo = titulo,
                    .ayuda = QString(),
                    .accion = QStringLiteral("Anular"),
                    .nombreCampo = "campoMotivo",
                    .nombreAccion = "anular",
                    .anchoMinimo = 400,
                    .etiqueta = QStringLiteral("Motivo")},
                   parent)
{
    setObjectName(QStringLiteral("dialogoAnulacion"));
}

QCoro::Task<std::optional<QString>> DialogoAnulacion::pedir(QWidget *parent, const QString &titulo)
{
    // The dialog hangs from the window of `parent`, not from the widget itself.
    return esperar(new DialogoAnulacion(titulo, dialogos::ventana(parent)));
}
