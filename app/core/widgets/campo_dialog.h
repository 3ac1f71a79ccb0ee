#pragma once
// A dialog asking for one short text: a title, a text field with a hint, "Cancelar" and one action.
// esperar() shows it window-modal over the parent's window with the focus in the field and gives
// the trimmed text when the action was chosen, none when it was cancelled or dismissed.

#include "core/widgets/dialogo.h"

#include <QCoro/QCoroTask>

#include <optional>

class CampoTexto;
class QPushButton;

class CampoDialog : public MarcoDialogo
{
    Q_OBJECT
public:
    struct Textos
    {
        QString titulo;
        QString ayuda;
        QString accion;
        const char *nombreCampo; // object names, for tests and accessibility
        const char *nombreAccion;
        int anchoMinimo = 360;
        QString etiqueta = {}; // the field's label; none when empty
    };

    explicit CampoDialog(const Textos &textos, QWidget *parent = nullptr);

    CampoTexto *campo() const { return campo_; }
    QPushButton *accion() const { return accion_; }

protected:
    // Takes `dialogo` (deleted when it closes).
    static QCoro::Task<std::optional<QString>> esperar(CampoDialog *dialogo);

private:
    CampoTexto *campo_;
    QPushButton *accion_;
};
