/*
 * Shows one card per group of sales, under a header where the kind and the month are chosen. The
 * choices live in providers, not in the page: a click on a kind only writes reporteTipoProvider,
 * and the buttons follow it through a watch, while the period header is bound to
 * reporteMesProvider. vista_ shows reporteDataProvider and passes its rows to filas_, whose cards
 * come from ReporteTile.
 */
#include "screens/reportes/reportes_screen.h"

#include "core/app_sections.h"
#include "core/formato.h"
#include "core/widgets/cabecera_periodo.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "providers/reportes_providers.h"
#include "screens/comun/textos_reportes.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// The test is whether a profit is present, not its value, so a profit of 0 is still written.
QString ReporteTile::subtitulo(const ReporteFilaModel &f)
{
    QString texto = textoCantidadVentas(f.cantidad);
    if (f.ganancia)
        texto += QStringLiteral(" · Ganancia: ") + dinero(*f.ganancia);
    return texto;
}

DatosTarjeta ReporteTile::tarjeta(const ReporteFilaModel &f)
{
    return DatosTarjeta {.titulo = f.etiqueta, .subtitulo = subtitulo(f), .textoFinal = dinero(f.totalVendido)};
}

ReportesScreen::ReportesScreen(QWidget *parent)
    : AppScaffold(QStringLiteral("Reportes"), new QWidget, {.seccion = AppSection::reportes}, parent),
      filas_(new ModeloLista<ReporteFilaModel>([](const ReporteFilaModel &f) { return f.etiqueta; },
                                               &ReporteTile::tarjeta, this))
{
    setObjectName(QStringLiteral("ReportesScreen"));
    state::Container *contenedor = state::Container::current();

    // The four kinds as one row of exclusive buttons.
    auto *cabecera = new QWidget;
    auto *col = new QVBoxLayout(cabecera);
    col->setContentsMargins(0, 0, 0, 8);
    col->setSpacing(8);
    auto *fila = new QHBoxLayout;
    fila->setSpacing(8);
    auto *grupo = new QButtonGroup(this);
    grupo->setExclusive(true);
    // The enum's value serves both as the button's id and, further down, as its index in tipos_.
    // tiposReporte() therefore has to list the kinds in the enum's order, from 0 and without gaps.
    for (const TipoReporte tipo : tiposReporte()) {
        auto *b = new QPushButton(etiquetaTipoReporte(tipo));
        b->setObjectName(QStringLiteral("tipoReporte"));
        b->setCheckable(true);
        b->setProperty("class", QStringLiteral("chip"));
        grupo->addButton(b, int(tipo));
        tipos_.append(b);
        fila->addWidget(b);
    }
    fila->addStretch(1);
    // idClicked comes from clicks only, not from setChecked(), so the watch below can check a
    // button without writing the provider again.
    connect(grupo, &QButtonGroup::idClicked, this, [](int id) {
        if (state::Container *c = state::Container::current())
            c->set(reporteTipoProvider, TipoReporte(id));
    });
    // tipo_ keeps the watch as a member, so it lasts as long as the page.
    if (contenedor)
        tipo_ = state::watch(this, *contenedor, reporteTipoProvider, [this](const TipoReporte &t) {
            tipos_.at(int(t))->setChecked(true);
        });
    // Sets the first button by hand from the provider's present value, so a kind chosen earlier is
    // checked again on return. Without a container it falls back to rubro.
    tipos_.at(int(contenedor ? contenedor->read(reporteTipoProvider) : TipoReporte::rubro))->setChecked(true);
    col->addLayout(fila);
    cabecera_ = new CabeceraPeriodo(CabeceraPeriodo::Paso::mes, {.titulo = &textoMesMinuscula});
    cabecera_->vincular(reporteMesProvider);
    col->addWidget(cabecera_);

    auto *lista = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
    lista->setModel(filas_);
    auto *vistaLista = new VistaLista(lista);
    vistaLista->setTextoVacio(QStringLiteral("No hay ventas en este período"));
    vista_ = new VistaAsincrona(vistaLista, QStringLiteral("No pudimos cargar el reporte."));
    vista_->setCabecera(cabecera);
    vista_->mostrar(reporteDataProvider, [this](const QList<ReporteFilaModel> &f) { filas_->setFilas(f); });

    auto *pagina = new QWidget;
    auto *columna = new QVBoxLayout(pagina);
    columna->setContentsMargins(16, 16, 16, 0);
    columna->addWidget(vista_, 1);
    auto *exterior = new QVBoxLayout(cuerpo());
    exterior->setContentsMargins(0, 0, 0, 0);
    exterior->addWidget(new ColumnaCentrada(pagina, 900));
}

ReportesScreen::~ReportesScreen() = default;
