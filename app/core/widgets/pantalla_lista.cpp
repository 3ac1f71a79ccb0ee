/*
 * Builds the common frame of a list page and wires its optional parts. The constructor makes the
 * title row's controls and the floating button, then stacks the search field over the list view in
 * a centred column. A subclass afterwards links the search, the new-item page, the menu entries
 * and the permission check; calls that concern a part the options left out do nothing. A chosen
 * row reaches the subclass through activar, which can open a page with abrirPagina.
 */
#include "core/widgets/pantalla_lista.h"

#include "core/navigation/app_navigator.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/iconos.h"
#include "core/widgets/vista_lista.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The floating "Nuevo ..." button of a list page; none without a text.
QPushButton *botonNuevoDe(const OpcionesPantallaLista &o)
{
    if (o.textoNuevo.isEmpty())
        return nullptr;
    if (o.nuevoRedondo)
        return botonFlotantePrimario({}, QStringLiteral("add"), o.nombreNuevo, 24, o.textoNuevo);
    return botonFlotantePrimario(o.textoNuevo, QStringLiteral("add"), o.nombreNuevo);
}

// The title row's controls: the page's own, then the "Más acciones" menu button.
QList<QWidget *> accionesDe(const OpcionesPantallaLista &o)
{
    QList<QWidget *> acciones = o.acciones;
    if (o.menu) {
        auto *b = new QToolButton;
        b->setObjectName(o.menu->nombre);
        b->setProperty("class", QStringLiteral("icon"));
        b->setToolTip(QStringLiteral("Más acciones"));
        b->setAccessibleName(QStringLiteral("Más acciones"));
        b->setIcon(QIcon(iconoPixmap(QStringLiteral("more_vert"), QColor::fromRgba(AppColors::white), 22)));
        b->setPopupMode(QToolButton::InstantPopup);
        AppTheme::darRol(b, QStringLiteral("sinFlecha"));
        // The menu starts empty and belongs to the button; agregarAlMenu fills it later.
        b->setMenu(new QMenu(b));
        acciones.append(b);
    }
    return acciones;
}

} // namespace

// The controls are made while the base class is being constructed, before this class's members
// exist, so the body finds them again by object name. Those names must therefore be unique within
// the page.
PantallaListaBase::PantallaListaBase(Opciones opciones, ModeloListaBase *modelo, QWidget *parent)
    : AppScaffold(opciones.titulo, new QWidget,
                  {.seccion = opciones.seccion, .acciones = accionesDe(opciones), .botonFlotante = botonNuevoDe(opciones)},
                  parent),
      modeloBase_(modelo)
{
    setObjectName(opciones.nombre);
    // The page owns the model from here on, and both go together.
    modelo->setParent(this);
    if (!opciones.textoNuevo.isEmpty())
        nuevo_ = findChild<QPushButton *>(opciones.nombreNuevo);
    if (opciones.menu) {
        menu_ = findChild<QToolButton *>(opciones.menu->nombre);
        menuConNuevo_ = opciones.menu->conNuevo;
    }

    auto *pagina = new QWidget;
    auto *columna = new QVBoxLayout(pagina);
    columna->setContentsMargins(16, 16, 16, 0);
    if (opciones.busqueda) {
        busqueda_ = new QLineEdit;
        busqueda_->setObjectName(opciones.busqueda->nombre);
        busqueda_->setPlaceholderText(opciones.busqueda->texto);
        busqueda_->setClearButtonEnabled(opciones.busqueda->limpiar);
        ponerLupa(busqueda_);
        columna->setSpacing(12);
        columna->addWidget(busqueda_);
    }

    auto *filas = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
    filas->setObjectName(opciones.nombreLista);
    filas->setModel(modelo);
    lista_ = new VistaLista(filas);
    lista_->setTextoVacio(opciones.textoVacio);
    connect(lista_, &VistaLista::activada, this, [this](int fila) {
        // A negative row means there is no row to open, so activar gets none.
        if (fila >= 0)
            activar(fila);
    });

    vista_ = new VistaAsincrona(lista_, opciones.textoError);
    // The stretch gives the view all the height the search field leaves.
    columna->addWidget(vista_, 1);
    auto *exterior = new QVBoxLayout(cuerpo());
    exterior->setContentsMargins(0, 0, 0, 0);
    exterior->addWidget(new ColumnaCentrada(pagina, opciones.anchoMaximo));
}

PantallaListaBase::~PantallaListaBase() = default;

void PantallaListaBase::vincularBusqueda(const QString &texto, std::function<void(const QString &)> cambiar)
{
    if (!busqueda_)
        return;
    // The search in force outlives the page: the field shows it, so what is listed is what it says.
    busqueda_->setText(texto);
    // Connected after the text is set, so that filling the field does not count as an edit and
    // write the filter again.
    connect(busqueda_, &QLineEdit::textChanged, this, std::move(cambiar));
}

void PantallaListaBase::nuevoAbre(std::function<QWidget *()> pagina)
{
    if (!nuevo_)
        return;
    // Each call adds a connection, so a second one would open a second page on the same click
    // instead of replacing the first.
    connect(nuevo_, &QPushButton::clicked, this, [this, pagina = std::move(pagina)]() { abrirPagina(pagina); });
}

void PantallaListaBase::abrirPagina(const std::function<QWidget *()> &hacer)
{
    // The page is made inside the check, because without a navigator nothing would take ownership
    // of it.
    if (AppNavigator *nav = AppNavigator::of(this))
        nav->push(hacer());
}

QAction *PantallaListaBase::agregarAlMenu(const QString &texto, std::function<void()> hacer)
{
    // Callers get null when the page has no menu, and `hacer` is then dropped.
    if (!menu_)
        return nullptr;
    QAction *a = menu_->menu()->addAction(texto);
    connect(a, &QAction::triggered, this, std::move(hacer));
    return a;
}

void PantallaListaBase::mostrarNuevo()
{
    // Without a check set, the answer is no. This runs from nuevoSegun, so a page that never calls
    // it leaves its button and menu as they were built.
    const bool puede = puedeNuevo_ && puedeNuevo_();
    if (nuevo_)
        nuevo_->setVisible(puede);
    // A menu declared with `conNuevo` false stays visible whatever the answer.
    if (menu_ && menuConNuevo_)
        menu_->setVisible(puede);
}
