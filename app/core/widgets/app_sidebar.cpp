/*
 * Shows the navigation column and turns a click on an entry into a page change. The session's
 * access goes to construir, which builds Inicio and a tile for each visible section and tags them
 * with a section number. actual_ says which tile is lit, and heredar moves that light without a
 * rebuild. A click ends in tocar, which weighs the clicked section against actual_ and heredada_
 * before it opens a page, goes back to one or does nothing. The tiles are not kept in a member:
 * they are looked up among the child widgets.
 */
#include "core/widgets/app_sidebar.h"

#include "core/navigation/app_navigator.h"
#include "core/navigation/paginas.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/desplazable.h"
#include "core/widgets/iconos.h"
#include "core/widgets/vaciar.h"

#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr int kAltoTile = 44;
constexpr int kIconoBarra = 21;
constexpr qreal kOpacidadFondo = 0.09;

} // namespace

// The ground starts fully drawn or absent, so a new tile does not fade in; setSeleccionado runs
// the animation. The label is kept as the button's own text, which AppSidebar::tile compares.
SidebarTile::SidebarTile(const QString &icono, const QString &etiqueta, const QColor &acento,
                         bool seleccionado, QWidget *parent)
    : QAbstractButton(parent), icono_(icono), acento_(acento), seleccionado_(seleccionado),
      fondo_(seleccionado ? 1.0 : 0.0), animacion_(new QVariantAnimation(this))
{
    setText(etiqueta);
    setAccessibleName(etiqueta);
    setCursor(seleccionado ? Qt::ArrowCursor : Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    animacion_->setDuration(200);
    animacion_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(animacion_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        fondo_ = v.toReal();
        update();
    });
}

void SidebarTile::setSeleccionado(bool seleccionado)
{
    if (seleccionado == seleccionado_)
        return;
    seleccionado_ = seleccionado;
    setCursor(seleccionado ? Qt::ArrowCursor : Qt::PointingHandCursor);
    // The fade starts from the ground as it is drawn now, so a change halfway does not jump: a
    // tile stopped at 0.4 goes from 0.4 back to 0. Bar, icon colour and font weight follow
    // seleccionado_ and switch at once.
    animacion_->stop();
    animacion_->setStartValue(fondo_);
    animacion_->setEndValue(seleccionado ? 1.0 : 0.0);
    animacion_->start();
    update();
}

QSize SidebarTile::sizeHint() const
{
    // The 20 are the list's side margins, 10 each, so the hint is 236 - 20 = 216 wide and 44 high.
    // Change both together.
    return QSize(AppSidebar::kAncho - 20, kAltoTile);
}

void SidebarTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (fondo_ > 0) {
        QColor fondo = QColor::fromRgba(AppColors::purple);
        fondo.setAlphaF(kOpacidadFondo * fondo_);
        p.setPen(Qt::NoPen);
        p.setBrush(fondo);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
    const int medio = height() / 2;
    if (seleccionado_) {
        p.setPen(Qt::NoPen);
        p.setBrush(acento_);
        p.drawRoundedRect(QRectF(6, medio - 10, 3, 20), 1.5, 1.5);
    }
    const QColor colorIcono = seleccionado_ ? acento_ : QColor::fromRgba(AppColors::muted);
    p.drawPixmap(QPoint(18, medio - kIconoBarra / 2),
                 iconoPixmap(icono_, colorIcono, kIconoBarra, devicePixelRatioF()));

    QFont fuente = font();
    fuente.setPixelSize(14);
    fuente.setWeight(seleccionado_ ? QFont::Bold : QFont::Medium);
    p.setFont(fuente);
    p.setPen(QColor::fromRgba(AppColors::darkPurple));
    // The label starts 12 px after the icon, at 18 + 21 + 12 = 51, and ends 8 px before the edge:
    // 157 px on a tile 216 wide. A longer label is elided to that width.
    const QRect zona(18 + kIconoBarra + 12, 0, width() - (18 + kIconoBarra + 12) - 8, height());
    p.drawText(zona, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(fuente).elidedText(text(), Qt::ElideRight, zona.width()));
    if (hasFocus())
        AppTheme::drawFocusRing(p, this, QRectF(rect()), 10);
}

AppSidebar::AppSidebar(std::optional<AppSection> actual, QWidget *parent)
    : QWidget(parent), actual_(actual), lista_(nullptr)
{
    setObjectName(QStringLiteral("appSidebar"));
    setFixedWidth(kAncho);

    auto *contenido = new QWidget;
    contenido->setObjectName(QStringLiteral("appSidebarLista"));
    lista_ = new QVBoxLayout(contenido);
    lista_->setContentsMargins(10, 12, 10, 12);
    lista_->setSpacing(2);

    desplazable_ = nuevoDesplazable(contenido);

    auto *marco = new QVBoxLayout(this);
    marco->setContentsMargins(0, 0, 1, 0); // the right border
    marco->setSpacing(0);
    marco->addWidget(desplazable_);

    // Without a state container the list is built once, with no access data. lista_ and
    // desplazable_ have to be set by now, because construir fills the first and leads to scrolling
    // the second.
    if (state::Container *contenedor = state::Container::current()) {
        sesion_ = seguirAcceso(this, *contenedor,
                               [this](const std::optional<AccesoSecciones> &acceso) { construir(acceso); });
    } else {
        construir(std::nullopt);
    }
}

QList<SidebarTile *> AppSidebar::tiles() const
{
    // The search has to be recursive: the tiles are children of the scrolled widget, not of the
    // sidebar itself.
    return findChildren<SidebarTile *>();
}

SidebarTile *AppSidebar::tile(const QString &etiqueta) const
{
    for (SidebarTile *t : tiles()) {
        if (t->text() == etiqueta)
            return t;
    }
    return nullptr;
}

void AppSidebar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(AppColors::white));
    p.fillRect(QRect(width() - 1, 0, 1, height()), QColor::fromRgba(AppColors::border));
}

void AppSidebar::construir(const std::optional<AccesoSecciones> &acceso)
{
    // A new session state with the same entries (the session settling while the page is shown)
    // leaves the tiles as they are: no widget is taken out under a reader of the page.
    QStringList entradas;
    for (const AppSectionEntry &entrada : buildAppSections(acceso)) {
        if (entrada.visible)
            entradas << entrada.screen;
    }
    // construido_ matters on the first call: with no visible section both lists are empty and
    // equal, and Inicio would not be added. Only the screens and their order are compared.
    if (construido_ && entradas == entradas_)
        return;
    construido_ = true;
    entradas_ = entradas;
    vaciarLayout(lista_);

    auto *inicio = new SidebarTile(QStringLiteral("home"), QStringLiteral("Inicio"),
                                   QColor::fromRgba(AppColors::purple), !actual_.has_value());
    // -1 means no section; heredar looks for the same number, so no section may have it.
    inicio->setProperty("seccion", -1);
    connect(inicio, &QAbstractButton::clicked, this, [this]() { tocar(std::nullopt, QStringLiteral("HomeScreen")); });
    lista_->addWidget(inicio);

    auto *divisor = new QFrame;
    divisor->setFrameShape(QFrame::HLine);
    lista_->addSpacing(6);
    lista_->addWidget(divisor);
    lista_->addSpacing(6);

    for (const AppSectionEntry &entrada : buildAppSections(acceso)) {
        if (!entrada.visible)
            continue;
        const bool seleccionado = actual_ == entrada.section;
        auto *tile = new SidebarTile(entrada.icon, entrada.label, entrada.color, seleccionado);
        tile->setProperty("seccion", int(entrada.section));
        // Section and screen are copied into the lambda because entrada refers to a list that
        // lives only as long as the loop.
        connect(tile, &QAbstractButton::clicked, this,
                [this, seccion = entrada.section, screen = entrada.screen]() { tocar(seccion, screen); });
        lista_->addWidget(tile);
    }
    lista_->addStretch(1);
    mostrarSeleccionado();
}

SidebarTile *AppSidebar::seleccionado() const
{
    for (SidebarTile *t : tiles()) {
        if (t->seleccionado())
            return t;
    }
    return nullptr;
}

void AppSidebar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Requests made while the sidebar was hidden were dropped, so the scroll is asked for again
    // here.
    mostrarSeleccionado();
}

void AppSidebar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    mostrarSeleccionado();
}

// The list is laid out on a later turn of the event loop; the highlighted entry is brought into
// view once it has its place.
void AppSidebar::mostrarSeleccionado()
{
    if (!isVisible())
        return;
    QTimer::singleShot(0, this, [self = QPointer<AppSidebar>(this)]() {
        if (!self)
            return;
        // The tile is looked up now, not when the timer was set, since construir may have replaced
        // the tiles in between. Activating the layout first gives them their positions before the
        // scroll is computed.
        if (SidebarTile *tile = self->seleccionado()) {
            self->desplazable_->widget()->layout()->activate();
            self->desplazable_->ensureWidgetVisible(tile, 0, 12);
        }
    });
}

void AppSidebar::heredar(std::optional<AppSection> seccion)
{
    // The first call goes on even for the same section, because heredada_ also changes what a
    // click on the lit entry does.
    if (heredada_ && actual_ == seccion)
        return;
    heredada_ = true;
    actual_ = seccion;
    // The tiles stay; only their highlight moves.
    const int buscada = seccion ? int(*seccion) : -1;
    for (SidebarTile *t : tiles())
        t->setSeleccionado(t->property("seccion").toInt() == buscada);
    mostrarSeleccionado();
}

void AppSidebar::tocar(std::optional<AppSection> seccion, const QString &screen)
{
    if (seccion != actual_) {
        abrir(nuevaPagina(screen));
        return;
    }
    if (!heredada_)
        return; // the section's own page
    // A page opened from the section: back to the section's page under it, or a new one.
    AppNavigator *navegador = AppNavigator::of(this);
    if (!navegador)
        return;
    const QList<QWidget *> paginas = navegador->pages();
    // If this page is not found, esta stays at the size and the whole list is searched. With home,
    // section page and record open, a click on the record's lit entry gives esta = 2, finds the
    // section page at 1 and goes back to it.
    qsizetype esta = paginas.size();
    for (qsizetype i = 0; i < paginas.size(); ++i) {
        if (paginas.at(i)->isAncestorOf(this))
            esta = i;
    }
    QWidget *propia = nullptr;
    for (qsizetype i = esta - 1; i >= 0 && !propia; --i) {
        // A page whose sidebar inherited its highlight is passed over: it was opened from the
        // section and is not the section's own.
        const AppSidebar *otro = paginas.at(i)->findChild<AppSidebar *>();
        if (otro && !otro->heredada_ && otro->actual_ == seccion)
            propia = paginas.at(i);
    }
    if (propia)
        navegador->removeUntil([propia](QWidget *p) { return p == propia; });
    else
        abrir(nuevaPagina(screen));
}

void AppSidebar::abrir(QWidget *pagina)
{
    // The page is already built when it gets here, so with no navigator to take it, it is deleted
    // rather than leaked.
    if (AppNavigator *navegador = AppNavigator::of(this))
        navegador->replace(pagina);
    else
        delete pagina;
}
