/*
 * Turns a label into a message callback that hides it for a missing or empty message and does
 * nothing once the label is gone.
 */
#include "core/widgets/lineas_error.h"

#include <QLabel>
#include <QPointer>

std::function<void(const std::optional<QString> &)> enLinea(QLabel *linea)
{
    return [l = QPointer<QLabel>(linea)](const std::optional<QString> &mensaje) {
        if (!l)
            return;
        l->setText(mensaje.value_or(QString()));
        l->setVisible(mensaje.has_value() && !mensaje->isEmpty());
    };
}
