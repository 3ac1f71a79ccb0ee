/*
 * Adapts a yes/no question to the optional answer that preguntarYEjecutar expects, then hands over
 * the steps.
 */
#include "core/widgets/accion_confirmada.h"

#include <optional>

void confirmarYEjecutar(AccionGuardar *accion, std::function<QCoro::Task<bool>()> pregunta,
                        AccionGuardar::PasosConResultado pasos, AccionGuardar::Luego luego)
{
    accion->preguntarYEjecutar<bool>(
            [pregunta = std::move(pregunta)]() -> QCoro::Task<std::optional<bool>> {
                QCoro::Task<bool> respuesta = pregunta();
                if (co_await std::move(respuesta))
                    co_return true;
                // A refusal becomes an empty optional, so the steps' bool can only be true and is
                // ignored.
                co_return std::nullopt;
            },
            [pasos = std::move(pasos)](bool) { return pasos(); }, std::move(luego));
}
