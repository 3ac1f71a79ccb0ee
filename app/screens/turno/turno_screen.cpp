#include "screens/turno/turno_screen.h"

#include "core/app_sections.h"
#include "core/async.h"
#include "core/navigation/app_navigator.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/desplazable.h"
#include "core/widgets/flujo.h"
#include "core/widgets/iconos.h"
#include "core/widgets/vaciar.h"
#include "core/widgets/vista_asincrona.h"
#include "providers/personal_providers.h"
#include "providers/quelvara_providers.h"
#include "screens/camas/widgets/comunes.h"
#include "screens/personal/widgets/de_turno_ahora.h"
#include "screens/residentes/residente_screen.h"
#include "screens/residentes/widgets/anotaciones.h"
#include "screens/residentes/widgets/tarjeta_incidencia.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace operaciones;

namespace {

const QString kClinica = QStringLiteral("ver_historia_clinica");
const QColor kGris500(0x9E, 0x9E, 0x9E);
const QColor kGris200(0xEE, 0xEE, 0xEE);

void abrirResidente(QWidget *desde, const QString &id)
{
    if (AppNavigator *nav = AppNavigator::of(desde))
        nav->push(new ResidenteScreen(id));
}

// A feed line that opens its resident's record when clicked (when it has one).
class LineaClicable : public QWidget
{
public:
    LineaClicable(const AnotacionModel &a) : residenteId_(a.residenteId)
    {
        setObjectName(QStringLiteral("lineaParte"));
        auto *c = new QVBoxLayout(this);
        c->setContentsMargins(0, 0, 0, 0);
        c->addWidget(new LineaAnotacion(a, true));
        if (residenteId_)
            setCursor(Qt::PointingHandCursor);
    }
    bool abre() const { return residenteId_.has_value(); }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton && residenteId_)
            abrirResidente(this, *residenteId_);
    }

private:
    std::optional<QString> residenteId_;
};

// The content of a tab: spinner, a message, or the scrolling content.
QStackedLayout *pilaDeTab(QWidget *tab, QLabel *&mensaje, QWidget *contenido)
{
    auto *pila = new QStackedLayout;
    pila->addWidget(cargando());
    mensaje = mensajeCentrado();
    pila->addWidget(mensaje);
    pila->addWidget(contenido);
    if (tab->layout())
        static_cast<QVBoxLayout *>(tab->layout())->addLayout(pila, 1);
    return pila;
}

} // namespace

// ---- count cell ----

_Conteo::_Conteo(const CuidadosDelDiaModel &cuidados, const QString &tipo, QWidget *parent)
    : QWidget(parent), n_(cuidados.cuidados.value(tipo, 0)), tipo_(tipo)
{
    setObjectName(QStringLiteral("conteo"));
    setFixedSize(30, 30);
    setAccessibleName(texto());
}

QString _Conteo::texto() const
{
    return n_ == 0 ? QStringLiteral("–") : QString::number(n_);
}

QColor _Conteo::colorTexto() const
{
    return n_ == 0 ? kGris500 : estiloCuidado(tipo_).color;
}

QColor _Conteo::colorFondo() const
{
    if (n_ == 0)
        return kGris200;
    QColor c = estiloCuidado(tipo_).color;
    c.setAlphaF(0.15);
    return c;
}

void _Conteo::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colorFondo());
    p.drawEllipse(QRectF(0, 0, 30, 30));
    QFont f(AppTheme::fontFamily());
    f.setPixelSize(13);
    f.setBold(true);
    p.setFont(f);
    p.setPen(colorTexto());
    p.drawText(rect(), Qt::AlignCenter, texto());
}

// ---- feed ----

_Parte::_Parte(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("_Parte"));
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
        b->setChecked(h == horas_);
        grupo->addButton(b);
        connect(b, &QPushButton::clicked, this, [this, h]() { elegirHoras(h); });
        flujo->addWidget(b);
        opciones_ << b;
    }
    col->addWidget(eleccion);

    // The feed of the chosen hours: another choice shows the loading page until its notes come.
    auto *feed = new QWidget;
    pila_ = new QStackedLayout(feed);
    mensaje_ = mensajeCentrado();
    pila_->addWidget(mensaje_);
    auto *lineas = new QWidget;
    lineas_ = new QVBoxLayout(lineas);
    lineas_->setContentsMargins(0, 0, 0, 0);
    lineas_->setSpacing(8);
    pila_->addWidget(lineas);
    vista_ = new VistaAsincrona(feed, QStringLiteral("No pudimos cargar el parte."));
    col->addWidget(vista_);
    col->addStretch(1);
    exterior->addWidget(nuevoDesplazable(pagina));
    elegirHoras(12);
}

_Parte::~_Parte() = default;

void _Parte::elegirHoras(int horas)
{
    horas_ = horas;
    for (QAbstractButton *b : opciones_)
        b->setChecked(b->objectName() == QStringLiteral("horas%1").arg(horas));
    vista_->mostrar(parteDeTurnoProvider(horas), [this](const QList<AnotacionModel> &lista) { dibujar(lista); });
}

void _Parte::dibujar(const QList<AnotacionModel> &lista)
{
    vaciarLayout(lineas_);
    if (lista.isEmpty()) {
        mensaje_->setText(QStringLiteral("No hay novedades anotadas en estas horas.\nLas evoluciones se escriben desde la ficha de cada residente."));
        pila_->setCurrentIndex(0);
        return;
    }
    for (const AnotacionModel &a : lista)
        lineas_->addWidget(new LineaClicable(a));
    pila_->setCurrentIndex(1);
}

QCoro::Task<> _Parte::refrescar()
{
    if (state::Container *c = state::Container::current())
        c->invalidate(deTurnoProvider);
    return vista_->refrescar();
}

// ---- care of the day ----

QStringList _CuidadosHoy::columnas()
{
    QStringList tipos;
    for (const Vocablo &v : tiposCuidado()) {
        if (v.clave != QLatin1String("otro"))
            tipos << v.clave;
    }
    return tipos;
}

_CuidadosHoy::_CuidadosHoy(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("_CuidadosHoy"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(10);
    auto *contenido = new QWidget;
    auto *cc = new QVBoxLayout(contenido);
    cc->setContentsMargins(0, 0, 0, 0);
    auto *intro = AppTheme::label(QStringLiteral("Cuántas veces se registró cada cuidado hoy. En gris, lo que todavía no se hizo."),
                                  TextRole::Caption);
    intro->setWordWrap(true);
    cc->addWidget(intro);
    tabla_ = new QTableWidget;
    tabla_->setObjectName(QStringLiteral("tablaCuidados"));
    tabla_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabla_->setSelectionMode(QAbstractItemView::SingleSelection);
    tabla_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabla_->verticalHeader()->hide();
    tabla_->setShowGrid(false);
    tabla_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    const QStringList tipos = columnas();
    tabla_->setColumnCount(int(tipos.size()) + 1);
    auto *cab = new QTableWidgetItem(QStringLiteral("Residente"));
    QFont negrita = cab->font();
    negrita.setBold(true);
    cab->setFont(negrita);
    tabla_->setHorizontalHeaderItem(0, cab);
    for (int i = 0; i < tipos.size(); ++i) {
        const EstiloCuidado e = estiloCuidado(tipos.at(i));
        const QString etiqueta = etiquetaDe(tiposCuidado(), tipos.at(i)).value_or(tipos.at(i));
        auto *item = new QTableWidgetItem(QIcon(iconoPixmap(e.icono, e.color, 20)), etiqueta);
        item->setToolTip(etiqueta);
        tabla_->setHorizontalHeaderItem(i + 1, item);
    }
    tabla_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tabla_->horizontalHeader()->setMinimumSectionSize(110);
    tabla_->verticalHeader()->setDefaultSectionSize(44);
    cc->addWidget(tabla_, 1);
    connect(tabla_, &QTableWidget::cellClicked, this, [this](int fila, int) {
        tabla_->clearSelection();
        if (fila >= 0 && fila < filas_.size())
            abrirResidente(this, filas_.at(fila).residenteId);
    });
    pila_ = pilaDeTab(this, mensaje_, contenido);
    if (state::Container *c = state::Container::current()) {
        watch_ = state::watch(this, *c, cuidadosDelDiaProvider, [this](const state::AsyncValue<QList<CuidadosDelDiaModel>> &v) {
            if (v.hasValue()) {
                if (v.hasData() || pila_->currentIndex() != 2)
                    dibujar(v.value());
            } else if (v.hasError() && !v.isLoading()) {
                mensaje_->setText(QStringLiteral("No pudimos cargar los cuidados."));
                pila_->setCurrentIndex(1);
            }
        });
    }
}

_CuidadosHoy::~_CuidadosHoy() = default;

void _CuidadosHoy::dibujar(const QList<CuidadosDelDiaModel> &lista)
{
    filas_ = lista;
    if (lista.isEmpty()) {
        mensaje_->setText(QStringLiteral("No hay residentes activos."));
        pila_->setCurrentIndex(1);
        return;
    }
    const QStringList tipos = columnas();
    tabla_->setRowCount(int(lista.size()));
    for (int f = 0; f < lista.size(); ++f) {
        auto *nombre = new QTableWidgetItem(lista.at(f).residente);
        QFont fuente = nombre->font();
        fuente.setWeight(QFont::DemiBold);
        nombre->setFont(fuente);
        tabla_->setItem(f, 0, nombre);
        for (int i = 0; i < tipos.size(); ++i) {
            auto *celda = new QWidget;
            auto *l = new QHBoxLayout(celda);
            l->setContentsMargins(0, 0, 0, 0);
            l->addWidget(new _Conteo(lista.at(f), tipos.at(i)), 0, Qt::AlignCenter);
            celda->setAttribute(Qt::WA_TransparentForMouseEvents);
            tabla_->setCellWidget(f, i + 1, celda);
        }
    }
    tabla_->resizeColumnToContents(0);
    pila_->setCurrentIndex(2);
}

QCoro::Task<> _CuidadosHoy::refrescar()
{
    if (state::Container *c = state::Container::current())
        c->invalidate(cuidadosDelDiaProvider);
    co_return;
}

// ---- open incidents ----

_Abiertas::_Abiertas(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("_Abiertas"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    auto *contenido = new QWidget;
    columna_ = new QVBoxLayout(contenido);
    columna_->setContentsMargins(16, 16, 16, 24);
    columna_->setSpacing(10);
    pila_ = pilaDeTab(this, mensaje_, nuevoDesplazable(contenido));
    if (state::Container *c = state::Container::current()) {
        watch_ = state::watch(this, *c, incidenciasAbiertasProvider, [this](const state::AsyncValue<QList<IncidenciaModel>> &v) {
            if (v.hasValue()) {
                if (v.hasData() || pila_->currentIndex() != 2)
                    dibujar(v.value());
            } else if (v.hasError() && !v.isLoading()) {
                mensaje_->setText(QStringLiteral("No pudimos cargar las incidencias."));
                pila_->setCurrentIndex(1);
            }
        });
    }
}

_Abiertas::~_Abiertas() = default;

void _Abiertas::dibujar(const QList<IncidenciaModel> &lista)
{
    vaciarLayout(columna_);
    if (lista.isEmpty()) {
        columna_->addStretch(1);
        columna_->addWidget(icono(QStringLiteral("check_circle"), QColor::fromRgba(AppColors::success), 48), 0, Qt::AlignHCenter);
        auto *t = AppTheme::label(QStringLiteral("No hay incidencias abiertas."), TextRole::Body, Qt::AlignCenter);
        t->setObjectName(QStringLiteral("sinIncidencias"));
        columna_->addWidget(t);
        columna_->addStretch(2);
    } else {
        QPointer<state::Container> c(state::Container::current());
        for (const IncidenciaModel &i : lista) {
            columna_->addWidget(new TarjetaIncidencia(i, [c]() {
                if (c)
                    c->invalidate(incidenciasAbiertasProvider);
            }, true));
        }
        columna_->addStretch(1);
    }
    pila_->setCurrentIndex(2);
}

QCoro::Task<> _Abiertas::refrescar()
{
    if (state::Container *c = state::Container::current())
        c->invalidate(incidenciasAbiertasProvider);
    co_return;
}

// ---- screen ----

TurnoScreen::TurnoScreen(QWidget *parent)
    : AppScaffold(QStringLiteral("Pase de turno"), new QWidget, {.seccion = AppSection::turno}, parent)
{
    setObjectName(QStringLiteral("TurnoScreen"));
    auto *col = new QVBoxLayout(cuerpo());
    col->setContentsMargins(0, 0, 0, 0);
    if (!puede(kClinica)) {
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
    parte_ = new _Parte;
    cuidados_ = new _CuidadosHoy;
    abiertas_ = new _Abiertas;
    tabs_->addTab(parte_, QIcon(iconoPixmap(QStringLiteral("assignment_clipboard"), violeta, 24, 2.0)),
                  QStringLiteral("Parte de turno"));
    tabs_->addTab(cuidados_, QIcon(iconoPixmap(QStringLiteral("volunteer"), violeta, 24, 2.0)),
                  QStringLiteral("Cuidados de hoy"));
    tabs_->addTab(abiertas_, iconoConInsignia(QStringLiteral("report"), violeta, 0), QStringLiteral("Incidencias abiertas"));
    col->addWidget(tabs_);
    setRefresco([this]() -> QCoro::Task<> {
        switch (tabs_->currentIndex()) {
        case 0:
            return parte_->refrescar();
        case 1:
            return cuidados_->refrescar();
        default:
            return abiertas_->refrescar();
        }
    });
    if (state::Container *c = state::Container::current()) {
        abiertasWatch_ = state::watch(this, *c, incidenciasAbiertasProvider, [this, violeta](const state::AsyncValue<QList<IncidenciaModel>> &v) {
            insignia_ = v.hasData() ? int(v.value().size()) : 0;
            tabs_->setTabIcon(2, iconoConInsignia(QStringLiteral("report"), violeta, insignia_));
        });
    }
}

TurnoScreen::~TurnoScreen() = default;
