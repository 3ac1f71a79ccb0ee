#include "core/widgets/app_scaffold.h"

#include "core/navigation/app_navigator.h"
#include "core/navigation/paginas.h"
#include "core/state/state.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/accesible.h"
#include "core/widgets/app_sidebar.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/iconos.h"
#include "core/widgets/refresco.h"
#include "core/widgets/responsive.h"
#include "core/widgets/vaciar.h"
#include "core/widgets/vista_asincrona.h"

#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kAltoFilaTitulo = 52;
constexpr int kMargenFlotante = 16;

} // namespace

// The session guard: the page leaves for the login screen once nobody is signed in.
struct AppScaffold::Sesion
{
    state::Subscription guardia;
};

QPushButton *botonFlotantePrimario(const QString &texto, const QString &icono, const QString &nombre, int ladoIcono,
                                   const QString &nombreAccesible)
{
    auto *b = new QPushButton(texto);
    b->setObjectName(nombre);
    b->setProperty("class", QStringLiteral("primary"));
    b->setIcon(QIcon(iconoPixmap(icono, QColor::fromRgba(AppColors::white), ladoIcono)));
    if (!nombreAccesible.isEmpty()) {
        b->setToolTip(nombreAccesible);
        b->setAccessibleName(nombreAccesible);
    }
    return b;
}

AppScaffold::AppScaffold(const QString &titulo, QWidget *cuerpo, Opciones opciones, QWidget *parent)
    : QWidget(parent), opciones_(std::move(opciones)), cuerpo_(cuerpo ? cuerpo : new QWidget),
      barra_(nuevaBarraSuperior()), sidebar_(new AppSidebar(opciones_.seccion)),
      filaTitulo_(new QFrame), filaTituloLayout_(new QHBoxLayout(filaTitulo_)), titulo_(new QLabel(titulo))
{
    setObjectName(QStringLiteral("appScaffold"));
    AppTheme::paintPage(this);

    // The title row: back, title, the page's actions, and a trailing gap.
    filaTitulo_->setObjectName(QStringLiteral("filaTitulo"));
    filaTitulo_->setFixedHeight(kAltoFilaTitulo);
    filaTitulo_->setAttribute(Qt::WA_StyledBackground);
    filaTituloLayout_->setContentsMargins(4, 0, 8, 0);
    filaTituloLayout_->setSpacing(4);
    auto *atras = new BotonIcono(QStringLiteral("arrow_back"), QColor::fromRgba(AppColors::white),
                                 QStringLiteral("Volver"));
    atras->setObjectName(QStringLiteral("botonVolver"));
    connect(atras, &QToolButton::clicked, this, &AppScaffold::volver);
    filaTituloLayout_->addWidget(atras);
    titulo_->setObjectName(QStringLiteral("tituloPagina"));
    titulo_->setTextFormat(Qt::PlainText);
    filaTituloLayout_->addWidget(titulo_, 1);
    for (QWidget *accion : opciones_.acciones)
        filaTituloLayout_->addWidget(accion);

    auto *columna = new QWidget;
    auto *columnaLayout = new QVBoxLayout(columna);
    columnaLayout->setContentsMargins(0, 0, 0, 0);
    columnaLayout->setSpacing(0);
    columnaLayout->addWidget(filaTitulo_);
    columnaLayout->addWidget(cuerpo_, 1);

    auto *fila = new QHBoxLayout;
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(0);
    fila->addWidget(sidebar_);
    fila->addWidget(new ColumnaCentrada(columna, kAnchoMaximo), 1);

    auto *pagina = new QVBoxLayout(this);
    pagina->setContentsMargins(0, 0, 0, 0);
    pagina->setSpacing(0);
    if (barra_)
        pagina->addWidget(barra_);
    pagina->addLayout(fila, 1);

    if (opciones_.botonFlotante) {
        opciones_.botonFlotante->setParent(this);
        // The lists under it leave room for it below their last row (ListaTarjetas).
        opciones_.botonFlotante->setProperty("botonFlotante", true);
        opciones_.botonFlotante->raise();
    }
    if (opciones_.teclado) {
        connect(QGuiApplication::inputMethod(), &QInputMethod::keyboardRectangleChanged, this,
                &AppScaffold::aplicarAncho);
        connect(QGuiApplication::inputMethod(), &QInputMethod::visibleChanged, this,
                &AppScaffold::aplicarAncho);
    }
    if (state::Container *contenedor = state::Container::current())
        sesion_.reset(new Sesion {guardarSesion(this, *contenedor)});
    aplicarAncho();
}

AppScaffold::~AppScaffold() = default;

void AppScaffold::setRefresco(std::function<QCoro::Task<>()> accion)
{
    retirarWidget(refrescar_);
    refrescar_ = new BotonRefrescar(this, std::move(accion), QColor::fromRgba(AppColors::white));
    filaTituloLayout_->addWidget(refrescar_);
}

QString AppScaffold::titulo() const
{
    return titulo_->text();
}

void AppScaffold::volver()
{
    AppNavigator *navegador = AppNavigator::of(this);
    if (!navegador)
        return;
    if (!navegador->pop())
        navegador->replace(nuevaPagina(QStringLiteral("HomeScreen")));
}

void AppScaffold::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    aplicarAncho();
}

void AppScaffold::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A page that is not a section's own takes the section of the page it was opened from.
    if (!opciones_.seccion && !sidebar_->heredada()) {
        if (AppNavigator *navegador = AppNavigator::of(this)) {
            const QList<QWidget *> paginas = navegador->pages();
            for (qsizetype i = paginas.indexOf(this) - 1; i >= 0; --i) {
                if (const AppSidebar *debajo = paginas.at(i)->findChild<AppSidebar *>()) {
                    sidebar_->heredar(debajo->actual());
                    break;
                }
            }
        }
    }
    aplicarAncho();
    // A field with no label of its own (a search) is named by its hint for a screen reader, a list
    // with no name by the page's title.
    nombrarControles(this, titulo());
    // A body that takes the keyboard itself (for the page's keys) is named by the page.
    if (cuerpo_->focusPolicy() != Qt::NoFocus && cuerpo_->accessibleName().isEmpty())
        cuerpo_->setAccessibleName(titulo());
    if (!enfocado_) {
        enfocado_ = true;
        enfocarAlAbrir();
    }
}

// A page opens with the keyboard on its first field or list (in the order Tab goes), not in the top
// bar or the sidebar. While its content is still being read the page holds the keyboard itself and
// the read's view hands it on once the content is there (contenidoListo); a page with neither
// opens on its first control. A page that names its own first control (its focus proxy) has it.
void AppScaffold::enfocarAlAbrir()
{
    if (focusProxy())
        return;
    if (enfocarCampo(cuerpo_))
        return;
    const QList<VistaAsincrona *> lecturas = cuerpo_->findChildren<VistaAsincrona *>();
    const bool leyendo = std::any_of(lecturas.cbegin(), lecturas.cend(), [](const VistaAsincrona *v) {
        return v->estado() == VistaAsincrona::Estado::cargando;
    });
    if (leyendo) {
        esperaContenido_ = true;
        setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!enfocarInicio(cuerpo_))
        setFocus(Qt::OtherFocusReason);
}

void AppScaffold::contenidoListo(QWidget *contenido)
{
    if (!esperaContenido_)
        return;
    esperaContenido_ = false;
    // Only when nobody has moved the keyboard meanwhile.
    if (focusWidget() == this && contenido && !enfocarInicio(contenido))
        enfocarInicio(cuerpo_);
}

void AppScaffold::keyPressEvent(QKeyEvent *event)
{
    // Esc leaves a page opened over another, as "Volver" does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        AppNavigator *navegador = AppNavigator::of(this);
        if (navegador && navegador->isCurrent(this) && navegador->canPop()) {
            volver();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void AppScaffold::aplicarAncho()
{
    ancho_ = esAncho(this);
    sidebar_->setVisible(ancho_);
    const QInputMethod *teclado = QGuiApplication::inputMethod();
    const bool tecladoAbierto = teclado->isVisible() && !teclado->keyboardRectangle().isEmpty();
    if (barra_)
        barra_->setVisible(ancho_ || !opciones_.teclado || !tecladoAbierto);
    colocarBotonFlotante();
}

void AppScaffold::colocarBotonFlotante()
{
    QWidget *boton = opciones_.botonFlotante;
    if (!boton)
        return;
    const QSize tamano = boton->sizeHint().expandedTo(boton->minimumSize());
    boton->setGeometry(QRect(
            QPoint(width() - kMargenFlotante - tamano.width(), height() - kMargenFlotante - tamano.height()),
            tamano));
    boton->raise();
}
