#pragma once
// The "Incidencias" tab of a resident's record: every incident of the resident, open and resolved,
// one card each, and "Registrar incidencia". A recorded incident, or a change made on a card,
// reads the list again.

#include "screens/residentes/widgets/pestana_clinica.h"

class QPushButton;

class IncidenciasResidente : public PestanaClinica
{
    Q_OBJECT
public:
    explicit IncidenciasResidente(const QString &residenteId, QWidget *parent = nullptr);

    QPushButton *registrarBoton() const { return registrar_; }
    void registrar();

private:
    QPushButton *registrar_;
};
