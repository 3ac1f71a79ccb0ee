/*
 * Builds the callback that locks a form during a save: true marks the button busy and disables the
 * controls, false undoes both, and destroyed widgets are skipped.
 */
#include "screens/comun/lineas_por_articulo.h"

#include "core/widgets/primary_button.h"

std::function<void(bool)> ocupadoConControles(PrimaryButton *boton, QList<QWidget *> controles)
{
    QPointer<PrimaryButton> b(boton);
    QList<QPointer<QWidget>> cs;
    for (QWidget *c : controles)
        cs.append(c);
    return [b, cs](bool ocupado) {
        if (b)
            b->setBusy(ocupado);
        for (const QPointer<QWidget> &c : cs) {
            if (c)
                c->setEnabled(!ocupado);
        }
    };
}
