/*
 * Shows a monthly commission report as a list under a period header. The header is bound to the
 * provider of the month and the list view to the provider of the report, so this page passes
 * nothing between them: it only turns each report that arrives into rows. The tile functions do
 * the formatting and hold no state.
 */
#include "screens/empleados/comisiones_screen.h"

#include "core/formato.h"
#include "core/widgets/cabecera_periodo.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "providers/empleados_providers.h"

#include <QVBoxLayout>

QString ComisionTile::subtitulo(const ComisionEmpleadoModel &c)
{
    // Only an absent percentage counts as not configured; a percentage of 0 still gives "0% · 3
    // ventas · …".
    if (!c.comisionPorcentaje)
        return QStringLiteral("Sin comisión configurada");
    return QString::number(*c.comisionPorcentaje) + QStringLiteral("% · ") + textoCantidadVentas(c.cantidadVentas)
            + QStringLiteral(" · ") + dinero(c.totalVendido) + QStringLiteral(" vendidos");
}

DatosTarjeta ComisionTile::tarjeta(const ComisionEmpleadoModel &c)
{
    return DatosTarjeta {.titulo = c.name, .subtitulo = subtitulo(c), .textoFinal = dinero(c.comisionCalculada)};
}

// Rows are identified by user id, not by name, since two employees may share a name.
ComisionesScreen::ComisionesScreen(QWidget *parent)
    : AppScaffold(QStringLiteral("Comisiones"), new QWidget, {}, parent),
      filas_(new ModeloLista<ComisionEmpleadoModel>([](const ComisionEmpleadoModel &c) { return c.userId; },
                                                    &ComisionTile::tarjeta, this))
{
    setObjectName(QStringLiteral("ComisionesScreen"));
    cabecera_ = new CabeceraPeriodo(CabeceraPeriodo::Paso::mes, {.titulo = &textoMesMinuscula});
    cabecera_->vincular(comisionesMesProvider);

    auto *lista = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
    lista->setModel(filas_);
    auto *vistaLista = new VistaLista(lista);
    vistaLista->setTextoVacio(QStringLiteral("No hay empleados cargados"));
    vista_ = new VistaAsincrona(vistaLista, QStringLiteral("No pudimos cargar las comisiones."));
    vista_->setCabecera(cabecera_);
    // Each report replaces the whole set of rows; an empty one leaves the list with its "No hay
    // empleados cargados" text.
    vista_->mostrar(comisionesReporteProvider,
                    [this](const ComisionesReporteModel &r) { filas_->setFilas(r.empleados); });

    auto *pagina = new QWidget;
    auto *columna = new QVBoxLayout(pagina);
    // There is no bottom margin, so the list scrolls right to the edge of the page.
    columna->setContentsMargins(16, 16, 16, 0);
    columna->addWidget(vista_, 1);
    auto *exterior = new QVBoxLayout(cuerpo());
    exterior->setContentsMargins(0, 0, 0, 0);
    exterior->addWidget(new ColumnaCentrada(pagina, 900));
}

ComisionesScreen::~ComisionesScreen() = default;
