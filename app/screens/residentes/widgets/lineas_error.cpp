/*
 * Spreads the messages of a refused request over a form's field lines, with one general line as
 * the fallback.
 */
#include "screens/residentes/widgets/lineas_error.h"

#include <QLabel>

void mostrarLineasError(const std::optional<ValidationErrors> &errores, const QHash<QString, QLabel *> &lineas,
                        QLabel *general)
{
    bool algunCampo = false;
    // Every line is rewritten on each call, so no message from an earlier refusal lingers.
    for (auto it = lineas.cbegin(); it != lineas.cend(); ++it) {
        const std::optional<QString> m = errores ? errores->forField(it.key()) : std::nullopt;
        it.value()->setText(m.value_or(QString()));
        it.value()->setVisible(m.has_value());
        algunCampo = algunCampo || m.has_value();
    }
    const bool mostrar = errores && !algunCampo;
    general->setText(mostrar ? errores->message() : QString());
    general->setVisible(mostrar);
}
