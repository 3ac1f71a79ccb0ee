/*
 * Builds the incident tab on top of PestanaClinica: a heading with the register button, then the
 * resident's incidents as cards. The form and the card menu never touch the list themselves: they
 * invalidate the resident's incidenciasProvider, from which the cards are drawn.
 */
#include "screens/residentes/incidencias_residente.h"

#include "core/async.h"
#include "providers/quelvara_providers.h"
#include "screens/residentes/widgets/form_incidencia.h"
#include "screens/comun/tarjeta_incidencia.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

IncidenciasResidente::IncidenciasResidente(const QString &residenteId, QWidget *parent)
    : PestanaClinica(residenteId, 900, parent)
{
    setObjectName(QStringLiteral("IncidenciasResidente"));
    registrar_ = boton(QStringLiteral("Registrar incidencia"), QStringLiteral("add"), "registrarIncidencia", true);
    connect(registrar_, &QPushButton::clicked, this, &IncidenciasResidente::registrar);
    columna()->addWidget(encabezado(QStringLiteral("Incidencias"), registrar_));

    // The card menu runs releer later, so the container is held weakly and the call does nothing
    // once it is gone.
    QPointer<state::Container> contenedor(state::Container::current());
    auto releer = [contenedor, residenteId]() {
        if (contenedor)
            contenedor->invalidate(incidenciasProvider(residenteId));
    };
    listarTarjetas<IncidenciaModel>(
            incidenciasProvider(residenteId), QStringLiteral("No pudimos cargar las incidencias."),
            QStringLiteral("Sin incidencias registradas."), [](const IncidenciaModel &i) { return i.id; },
            [](const IncidenciaModel &i) { return TarjetaIncidencia::tarjeta(i, false); },
            [this, releer](const IncidenciaModel &i) { TarjetaIncidencia::menu(this, i, releer); });
}

void IncidenciasResidente::registrar()
{
    // The id and the container are taken before the dialog opens, so nothing is read from the tab
    // after the wait, when it may already be closed. A false result leaves the list alone.
    const QString id = residenteId();
    QPointer<IncidenciasResidente> self(this);
    QPointer<state::Container> contenedor(state::Container::current());
    launch(this, [self, contenedor, id]() -> QCoro::Task<> {
        QCoro::Task<bool> dialogo = FormIncidencia::pedir(self, id);
        const bool registrada = co_await std::move(dialogo);
        if (registrada && contenedor)
            contenedor->invalidate(incidenciasProvider(id));
    });
}
