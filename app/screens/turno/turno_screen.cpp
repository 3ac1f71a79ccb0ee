/*
 * Builds the shift handover page, three tabs behind one permission: recent notes, today's care
 * counts and open incidents. Each tab gives its asynchronous view a provider and a callback, and
 * the callback puts the rows that arrive into a list model. Choosing a care row, or a note that
 * has a resident, opens that resident's record. The open-incidents provider is shared: the third
 * tab lists it and the page watches it for the badge on that tab, so invalidating it after a mark
 * concerns both. A refresh goes only to the tab in front.
 */
#include "screens/turno/turno_screen.h"

#include "core/app_sections.h"
#include "core/async.h"
#include "core/navigation/app_navigator.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/desplazable.h"
#include "core/widgets/flujo.h"
#include "core/widgets/iconos.h"
#include "core/widgets/piezas.h"
#include "core/widgets/vista_asincrona.h"
#include "providers/personal_providers.h"
#include "providers/quelvara_providers.h"
#include "screens/comun/permisos.h"
#include "screens/comun/de_turno_ahora.h"
#include "screens/comun/anotaciones.h"
#include "screens/comun/tarjeta_incidencia.h"
#include "screens/pantallas.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kClinicaTurno = QStringLiteral("ver_historia_clinica");
const QColor kGris500(0x9E, 0x9E, 0x9E);
const QColor kGris200(0xEE, 0xEE, 0xEE);

void abrirResidente(QWidget *desde, const QString &id)
{
    abrirPantalla(desde, QStringLiteral("ResidenteScreen"), id);
}

// A feed line as a card; one with a resident leads to the record.
DatosTarjeta lineaDe(const AnotacionModel &a)
{
    DatosTarjeta t = LineaAnotacion::tarjeta(a, true);
    t.chevron = a.residenteId.has_value();
    return t;
}

// A tab's read: the tab's spinner while it runs, "Reintentar" under `error` when it fails.
VistaAsincrona *vistaDeTab(QWidget *tab, QWidget *contenido, const QString &error)
{
    auto *vista = new VistaAsincrona(contenido, error);
    vista->setCargando(operaciones::cargando());
    // The cast is unchecked: the tab must already have a QVBoxLayout set, so callers create theirs
    // before calling this. The stretch of 1 gives the view the tab's spare height.
    static_cast<QVBoxLayout *>(tab->layout())->addWidget(vista, 1);
    return vista;
}

} // namespace

// ---- count cell ----

Conteo::Conteo(const CuidadosDelDiaModel &cuidados, const QString &tipo)
    : n_(cuidados.cuidados.value(tipo, 0)), tipo_(tipo)
{
}

QString Conteo::texto() const
{
    // The constructor reads a type missing from the day's map as 0, so "never recorded" and "zero"
    // both show the dash.
    return n_ == 0 ? QStringLiteral("–") : QString::number(n_);
}

QColor Conteo::colorTexto() const
{
    return n_ == 0 ? kGris500 : estiloCuidado(tipo_).color;
}

QColor Conteo::colorFondo() const
{
    if (n_ == 0)
        return kGris200;
    // The same colour as the digits at 15 % opacity, so the number stays readable on its own
    // background.
    QColor c = estiloCuidado(tipo_).color;
    c.setAlphaF(0.15);
    return c;
}

// ---- feed ----

Parte::Parte(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Parte"));
    auto *exterior = new QVBoxLayout(this);
    exterior->setContentsMargins(0, 0, 0, 0);
    auto *pagina = new QWidget;
    auto *col = new QVBoxLayout(pagina);
    col->setContentsMargins(16, 16, 16, 24);
    col->setSpacing(14);
    col->addWidget(new DeTurnoAhora);

    auto *eleccion = new QWidget;
    auto *flujo = new Flujo(8, eleccion);
    auto *leyenda = AppTheme::label(QStringLiteral("Mostrar las últimas"), TextRole::Caption);
    leyenda->setMinimumHeight(30);
    flujo->addWidget(leyenda);
    auto *grupo = new QButtonGroup(this);
    grupo->setExclusive(true);
    for (int h : {8, 12, 24}) {
        auto *b = new QPushButton(QString::number(h) + QStringLiteral(" h"));
        b->setObjectName(QStringLiteral("horas%1").arg(h));
        b->setProperty("class", QStringLiteral("chip"));
        b->setCheckable(true);
        // The chips only start from horas_ here; the call that ends the constructor sets the
        // choice that is really loaded.
        b->setChecked(h == horas_);
        grupo->addButton(b);
        connect(b, &QPushButton::clicked, this, [this, h]() { elegirHoras(h); });
        flujo->addWidget(b);
        opciones_ << b;
    }
    col->addWidget(eleccion);

    // The feed of the chosen hours: another choice shows the loading page until its notes come.
    lineas_ = new ModeloLista<AnotacionModel>([](const AnotacionModel &a) { return a.id; }, &lineaDe, this);
    auto *tarjetas = new ListaTarjetas(DelegadoTarjeta::Estilo::tarjeta);
    tarjetas->setObjectName(QStringLiteral("lineasParte"));
    tarjetas->setAjustada(true);
    tarjetas->setModel(lineas_);
    lista_ = new VistaLista(tarjetas);
    lista_->setTextoVacio(QStringLiteral("No hay novedades anotadas en estas horas.\nLas evoluciones se escriben desde la ficha de cada residente."));
    // A note without a resident has no record to open, so activating it does nothing.
    connect(lista_, &VistaLista::activada, this, [this](int fila) {
        if (const std::optional<QString> id = lineas_->fila(fila).residenteId)
            abrirResidente(this, *id);
    });
    vista_ = new VistaAsincrona(lista_, QStringLiteral("No pudimos cargar el parte."));
    col->addWidget(vista_);
    col->addStretch(1);
    exterior->addWidget(nuevoDesplazable(pagina));
    // Comes last because it uses the chips, the model and the view made above. It also makes the
    // first request, so the page opens on the last 12 hours.
    elegirHoras(12);
}

Parte::~Parte() = default;

void Parte::elegirHoras(int horas)
{
    horas_ = horas;
    // Chips are matched by object name, so a call from code marks the same chip as a click. Qt
    // ignores unchecking the current button of an exclusive group: going from 12 to 24, "horas12"
    // stays checked until the loop reaches "horas24", and the group then releases it.
    for (QAbstractButton *b : opciones_)
        b->setChecked(b->objectName() == QStringLiteral("horas%1").arg(horas));
    // The hours are part of the provider, so each choice asks for its own list instead of
    // filtering the one on screen.
    vista_->mostrar(parteDeTurnoProvider(horas), [this](const QList<AnotacionModel> &lista) { lineas_->setFilas(lista); });
}

QCoro::Task<> Parte::refrescar()
{
    // This provider lies outside vista_, so refreshing the notes would not renew it. The returned
    // task follows only the notes and does not wait for this one.
    if (state::Container *c = state::Container::current())
        c->invalidate(deTurnoProvider);
    return vista_->refrescar();
}

// ---- care of the day ----

QStringList CuidadosHoy::columnas()
{
    // The columns keep the order of tiposCuidado(). "otro" is left out, so care recorded under
    // that type is not counted anywhere in the table.
    QStringList tipos;
    for (const Vocablo &v : tiposCuidado()) {
        if (v.clave != QLatin1String("otro"))
            tipos << v.clave;
    }
    return tipos;
}

CuidadosHoy::CuidadosHoy(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CuidadosHoy"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(10);
    auto *contenido = new QWidget;
    auto *cc = new QVBoxLayout(contenido);
    cc->setContentsMargins(0, 0, 0, 0);
    intro_ = AppTheme::label(QStringLiteral("Cuántas veces se registró cada cuidado hoy. En gris, lo que todavía no se hizo."),
                             TextRole::Caption);
    intro_->setWordWrap(true);
    cc->addWidget(intro_);
    // The resident must stay the first column: the delegate loop below treats every column from 1
    // on as a count, and dibujar() resizes column 0.
    QList<ModeloLista<CuidadosDelDiaModel>::Columna> cols {
            {.titulo = QStringLiteral("Residente"),
             .valor = [](const CuidadosDelDiaModel &c) { return QVariant(c.residente); },
             .negrita = true}};
    for (const QString &tipo : columnas()) {
        const EstiloCuidado e = estiloCuidado(tipo);
        // The functions capture `tipo` by value because the model calls them long after this loop
        // has ended. Text, digit colour and background each come from a fresh Conteo, so the three
        // agree on what a zero looks like.
        cols << ModeloLista<CuidadosDelDiaModel>::Columna {
                .titulo = etiquetaDe(tiposCuidado(), tipo).value_or(tipo),
                .valor = [tipo](const CuidadosDelDiaModel &c) { return QVariant(Conteo(c, tipo).texto()); },
                .alineacion = Qt::AlignCenter,
                .colorTexto = [tipo](const CuidadosDelDiaModel &c) { return Conteo(c, tipo).colorTexto(); },
                .colorFondo = [tipo](const CuidadosDelDiaModel &c) { return Conteo(c, tipo).colorFondo(); },
                .icono = QIcon(iconoPixmap(e.icono, e.color, 20))};
    }
    // Rows are identified by the resident's id rather than the name, which two residents may
    // share.
    filas_ = new ModeloLista<CuidadosDelDiaModel>([](const CuidadosDelDiaModel &c) { return c.residenteId; },
                                                  [](const CuidadosDelDiaModel &c) { return DatosTarjeta {.titulo = c.residente}; },
                                                  this);
    filas_->setColumnas(cols);
    tabla_ = new TablaDatos;
    tabla_->setObjectName(QStringLiteral("tablaCuidados"));
    tabla_->setModel(filas_);
    tabla_->setAlternatingRowColors(false);
    tabla_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // One delegate serves all the count columns. A Qt view does not take ownership of its
    // delegates, so the table is made its parent to have it deleted along with it.
    auto *disco = new DelegadoDisco(30, tabla_);
    for (int i = 1; i < cols.size(); ++i)
        tabla_->setItemDelegateForColumn(i, disco);
    // Widths follow the contents but do not go below 110, so with many care types the table grows
    // wider than the page and scrolls sideways. The last section is not stretched, which keeps its
    // width under the same rule as the others.
    tabla_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tabla_->horizontalHeader()->setMinimumSectionSize(110);
    tabla_->horizontalHeader()->setStretchLastSection(false);
    tabla_->verticalHeader()->setDefaultSectionSize(44);
    auto *lista = new VistaLista(tabla_);
    lista->setTextoVacio(QStringLiteral("No hay residentes activos."));
    cc->addWidget(lista, 1);
    connect(tabla_, &QAbstractItemView::clicked, this, [this](const QModelIndex &indice) {
        // Leaves no row highlighted behind the record that opens. The index remains usable, since
        // clearing the selection does not change the model.
        tabla_->clearSelection();
        if (indice.isValid())
            abrirResidente(this, filas_->fila(indice.row()).residenteId);
    });
    connect(tabla_, &QAbstractItemView::activated, this, [this](const QModelIndex &indice) {
        if (indice.isValid())
            abrirResidente(this, filas_->fila(indice.row()).residenteId);
    });
    vista_ = vistaDeTab(this, contenido, QStringLiteral("No pudimos cargar los cuidados."));
    // Asked for last, because dibujar() needs the model, the intro and the table to exist when the
    // rows arrive.
    vista_->mostrar(cuidadosDelDiaProvider, [this](const QList<CuidadosDelDiaModel> &lista) { dibujar(lista); });
}

CuidadosHoy::~CuidadosHoy() = default;

void CuidadosHoy::dibujar(const QList<CuidadosDelDiaModel> &lista)
{
    filas_->setFilas(lista);
    // The intro explains the numbers and the grey cells, so it goes away when there are no rows
    // and only the empty text is left.
    intro_->setVisible(!lista.isEmpty());
    if (!lista.isEmpty())
        tabla_->resizeColumnToContents(0);
}

QCoro::Task<> CuidadosHoy::refrescar()
{
    return vista_->refrescar();
}

// ---- open incidents ----

Abiertas::Abiertas(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Abiertas"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    // The container is taken now and held weakly: the callback that uses it runs only after a mark
    // has been sent, and by then the container may have been destroyed.
    QPointer<state::Container> contenedor(state::Container::current());
    incidencias_ = new ModeloLista<IncidenciaModel>([](const IncidenciaModel &i) { return i.id; },
                                                    [](const IncidenciaModel &i) { return TarjetaIncidencia::tarjeta(i, true); },
                                                    this);
    auto *tarjetas = new ListaTarjetas(DelegadoTarjeta::Estilo::tarjeta);
    tarjetas->setObjectName(QStringLiteral("listaAbiertas"));
    tarjetas->setModel(incidencias_);
    lista_ = new VistaLista(tarjetas);
    auto *vacio = new QWidget;
    auto *v = new QVBoxLayout(vacio);
    // The spare height is split 1 to 2 between this stretch and the last one, so the note sits
    // above the middle: with 300 spare, 100 goes over it and 200 under it.
    v->addStretch(1);
    v->addWidget(operaciones::icono(QStringLiteral("check_circle"), QColor::fromRgba(AppColors::success), 48),
                 0, Qt::AlignHCenter);
    auto *t = AppTheme::label(QStringLiteral("No hay incidencias abiertas."), TextRole::Body, Qt::AlignCenter);
    t->setObjectName(QStringLiteral("sinIncidencias"));
    v->addWidget(t);
    v->addStretch(2);
    lista_->setVacio(vacio);
    connect(lista_, &VistaLista::accion, this, [this, contenedor](int fila) {
        // The incident is looked up by row at the moment of the action, so the menu works on what
        // the list holds then. Once a mark has gone through, the provider is invalidated instead
        // of the row being edited, and the new list decides whether the incident is still there.
        TarjetaIncidencia::menu(this, incidencias_->fila(fila), [contenedor]() {
            if (contenedor)
                contenedor->invalidate(incidenciasAbiertasProvider);
        });
    });
    auto *contenido = new QWidget;
    auto *margen = new QVBoxLayout(contenido);
    margen->setContentsMargins(16, 16, 16, 8);
    margen->addWidget(lista_);
    vista_ = vistaDeTab(this, contenido, QStringLiteral("No pudimos cargar las incidencias."));
    vista_->mostrar(incidenciasAbiertasProvider, [this](const QList<IncidenciaModel> &lista) { incidencias_->setFilas(lista); });
}

Abiertas::~Abiertas() = default;

QCoro::Task<> Abiertas::refrescar()
{
    return vista_->refrescar();
}

// ---- screen ----

TurnoScreen::TurnoScreen(QWidget *parent)
    : AppScaffold(QStringLiteral("Pase de turno"), new QWidget, {.seccion = AppSection::turno}, parent)
{
    setObjectName(QStringLiteral("TurnoScreen"));
    auto *col = new QVBoxLayout(cuerpo());
    col->setContentsMargins(0, 0, 0, 0);
    // Without the permission the constructor ends here, before the tabs, the refresh and the watch
    // are set up, so none of the tabs' reads is started.
    if (!operaciones::puede(kClinicaTurno)) {
        auto *t = AppTheme::label(QStringLiteral("No tenés permiso para ver el pase de turno."), TextRole::Body, Qt::AlignCenter);
        t->setObjectName(QStringLiteral("sinPermiso"));
        col->addWidget(t);
        return;
    }
    const QColor violeta = QColor::fromRgba(AppColors::purple);
    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("pestanasTurno"));
    tabs_->setDocumentMode(true);
    tabs_->setIconSize(QSize(34, 24));
    // Each tab asks for its data in its own constructor, so all three requests are made when the
    // page opens and not when a tab is first chosen.
    parte_ = new Parte;
    cuidados_ = new CuidadosHoy;
    abiertas_ = new Abiertas;
    // The order of these three calls is relied on below: the refresh picks the tab by index, and
    // the badge is drawn on index 2. Moving or inserting a tab means changing both.
    tabs_->addTab(parte_, QIcon(iconoPixmap(QStringLiteral("assignment_clipboard"), violeta, 24, 2.0)),
                  QStringLiteral("Parte de turno"));
    tabs_->addTab(cuidados_, QIcon(iconoPixmap(QStringLiteral("volunteer"), violeta, 24, 2.0)),
                  QStringLiteral("Cuidados de hoy"));
    // The badge starts at 0 and gets its count from the watch at the end of the constructor.
    tabs_->addTab(abiertas_, operaciones::iconoConInsignia(QStringLiteral("report"), violeta, 0),
                  QStringLiteral("Incidencias abiertas"));
    col->addWidget(tabs_);
    setRefresco([this]() -> QCoro::Task<> {
        // The index is read when the refresh is asked for, not when it is registered, so it
        // follows the tab then in front. The incidents tab, index 2, falls under the default.
        switch (tabs_->currentIndex()) {
        case 0:
            return parte_->refrescar();
        case 1:
            return cuidados_->refrescar();
        default:
            return abiertas_->refrescar();
        }
    });
    // Set up after the tabs, since the callback changes the third one's icon. Without a current
    // container there is nothing to watch and the badge keeps its 0.
    if (state::Container *c = state::Container::current()) {
        abiertasWatch_ = state::watch(this, *c, incidenciasAbiertasProvider, [this, violeta](const state::AsyncValue<QList<IncidenciaModel>> &v) {
            // A state that carries no data counts as 0, so the badge does not keep an old number
            // that the provider no longer backs.
            insignia_ = v.hasData() ? int(v.value().size()) : 0;
            tabs_->setTabIcon(2, operaciones::iconoConInsignia(QStringLiteral("report"), violeta, insignia_));
        });
    }
}

TurnoScreen::~TurnoScreen() = default;
