/*
 * Runs one counting operation for a page and reports its outcome, reloading only after success.
 */
#include "screens/personal/widgets/contar_y_avisar.h"

#include "core/navigation/app_navigator.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/snack_bar.h"

#include <exception>

QCoro::Task<> contarYAvisar(QPointer<QWidget> pagina, QCoro::Task<qint64> operacion, QString fallo,
                            std::function<void()> recargar, std::function<QString(qint64)> hecho)
{
    // Capturing by reference holds across the await because pagina is a parameter kept in the
    // coroutine frame.
    const auto avisar = [&pagina](const QString &texto) {
        if (pagina && AppNavigator::muestra(pagina))
            SnackBar::showMessage(pagina, texto);
    };
    qint64 cuantos = 0;
    try {
        cuantos = co_await std::move(operacion);
    } catch (const std::exception &) {
        avisar(fallo + AccionGuardar::textoDeError(std::current_exception(), {}));
        co_return;
    }
    recargar();
    avisar(hecho(cuantos));
}
