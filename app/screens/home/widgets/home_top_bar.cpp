/*
 * Fills the bar with one contents widget that is replaced as a whole whenever the user or the
 * width class changes. The constructor, setUsuario and revisarAncho all end in construir, which
 * picks the one-row or the three-row arrangement from escritorio_; both arrangements take their
 * texts from usuario_. Resize and show events go through revisarAncho, which rebuilds when the
 * width class flips. seguirSesion ties the bar to a container, which then supplies both the
 * sign-out action and the user. Since the child views do not outlive a rebuild, what must last is
 * kept in the bar's own fields.
 */
#include "screens/home/widgets/home_top_bar.h"

#include "screens/comun/guardia_sesion.h"
#include "core/state/state.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/boton_icono.h"
#include "core/widgets/company_title.h"
#include "core/widgets/live_clock.h"
#include "core/widgets/responsive.h"
#include "screens/comun/sync_status_indicator.h"
#include "core/widgets/user_avatar.h"
#include "core/widgets/vaciar.h"
#include "providers/auth_providers.h"
#include "screens/comun/notificaciones_boton.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The user's details that both arrangements draw, copied out so that the code laying out the rows
// need not check for a missing user.
struct DatosBarra
{
    QString nombre; // empty without a user or a name
    QString rol; // the role names, empty without a user
    std::optional<QString> avatarUrl;
    std::optional<QString> comercio;
    std::optional<QString> logoUrl;
};

// Without a user all the fields come out empty, so the bar can still be built: a blank name, no
// role line and no business block.
DatosBarra datosDe(const std::optional<UserModel> &u)
{
    if (!u)
        return {};
    return {u->name, u->displayRole(), u->avatarUrl, u->nombreComercio, u->logoUrl};
}

// Gives a label its size, weight and object name; the bar's theme gives the colour (white, or
// lavender for a secondary line). The text is shown as it is, never as markup.
QLabel *estilar(QLabel *l, int pixeles, bool negrita, bool secundario, const QString &nombre)
{
    l->setObjectName(nombre);
    l->setTextFormat(Qt::PlainText);
    l->setProperty("secondary", secundario);
    // Starting from the label's own font keeps its family; the size and the weight are what
    // changes.
    QFont f = l->font();
    f.setPixelSize(pixeles);
    f.setBold(negrita);
    l->setFont(f);
    return l;
}

// A label that cuts its text with an ellipsis to the width it gets.
class TextoCortado : public QLabel
{
public:
    explicit TextoCortado(const QString &texto) : completo_(texto)
    {
        setMinimumWidth(0);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        setText(texto);
    }
    // A minimum width of zero lets the layout squeeze the label below its text, where QLabel's own
    // hint would hold the row open.
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }
    QSize sizeHint() const override
    {
        // Measured on the whole text, not on the shown one: a hint taken from a cut text would
        // keep the label narrow after the window grows again.
        return QSize(fontMetrics().horizontalAdvance(completo_) + 2, QLabel::sizeHint().height());
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        // Cuts from completo_ each time, so letters lost at a narrow width come back at a wider
        // one. The width asked for in sizeHint does not depend on the shown text, so this change
        // does not ask for another width.
        setText(fontMetrics().elidedText(completo_, Qt::ElideRight, width()));
    }

private:
    // The text in full; text() holds just what fitted at the last resize.
    QString completo_;
};

const QColor kBlanco = QColor::fromRgba(AppColors::white);

// The maker's brand mark at 75 % opacity: from size 40 the logo is 0.3 x s with the words at
// 0.15 x s; below it the logo alone, s square.
QWidget *marca(int s)
{
    // The desktop's 92 gives a logo of 28 (27.6 rounded) and words at 14 (13.8 rounded); the
    // narrow bar's 18 is below 40 and gives the logo alone at 18.
    const bool conPalabras = s >= 40;
    auto *titulo = new CompanyTitle(conPalabras ? qRound(0.3 * s) : s, qRound(0.15 * s), conPalabras);
    titulo->setObjectName(QStringLiteral("companyBrand"));
    auto *efecto = new QGraphicsOpacityEffect(titulo);
    efecto->setOpacity(0.75);
    // The widget takes ownership of the effect, which fades the logo and the words together.
    titulo->setGraphicsEffect(efecto);
    return titulo;
}

// The business block: its logo (or initials) and its name cut with an ellipsis.
QWidget *nombreComercio(const QString &nombre, const std::optional<QString> &logo)
{
    auto *caja = new QWidget;
    caja->setObjectName(QStringLiteral("nombreComercio"));
    auto *fila = new QHBoxLayout(caja);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(10);
    fila->addWidget(new UserAvatar(nombre, logo, 16));
    fila->addWidget(estilar(new TextoCortado(nombre), 15, true, false, QStringLiteral("nombreComercioTexto")),
                    1);
    return caja;
}

// The user's name above the role (the role line only when there is one).
QWidget *nombreYRol(const DatosBarra &d, bool cortar)
{
    auto *caja = new QWidget;
    caja->setObjectName(QStringLiteral("usuarioBarra"));
    auto *columna = new QVBoxLayout(caja);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    // With `cortar` the lines may shrink and end in an ellipsis, as the narrow bar needs where
    // they share a row with the buttons; without it they ask for their full width.
    const auto linea = [cortar](const QString &t, int px, bool negrita, bool secundario, const QString &n) {
        return estilar(cortar ? new TextoCortado(t) : new QLabel(t), px, negrita, secundario, n);
    };
    columna->addWidget(linea(d.nombre, 14, true, false, QStringLiteral("usuarioNombre")));
    if (!d.rol.isEmpty())
        columna->addWidget(linea(d.rol, 12, false, true, QStringLiteral("usuarioRol")));
    return caja;
}

QFont fuenteReloj(int pixeles)
{
    QFont f;
    f.setPixelSize(pixeles);
    return f;
}

} // namespace

HomeTopBar::HomeTopBar(const std::optional<UserModel> &usuario, std::function<void()> cerrarSesion,
                       QWidget *parent)
    : QFrame(parent), usuario_(usuario), cerrarSesion_(std::move(cerrarSesion))
{
    setObjectName(QStringLiteral("homeTopBar"));
    // The dark bar of a light page: its ground, texts and focus ring are the theme's.
    setAttribute(Qt::WA_StyledBackground);
    AppTheme::markDark(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Has to exist before construir runs, which reaches it through layout().
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    // A first answer, so that construir has an arrangement to build; revisarAncho asks again once
    // the bar is resized or shown.
    escritorio_ = esAncho(this);
    construir();
}

// Defined here and not in the header, which only declares state::Watch: the unique_ptr needs the
// complete type to delete it.
HomeTopBar::~HomeTopBar() = default;

// A session without a value counts as no user. Calling this again replaces the watch in sesion_,
// so the bar holds one at a time.
void HomeTopBar::seguirSesion(state::Container &contenedor)
{
    setCerrarSesion(accionCerrarSesion(contenedor));
    sesion_ = std::make_unique<state::Watch>(state::watch(
            this, contenedor, authControllerProvider, [this](const AuthState &s) { setUsuario(s.valueOr(std::nullopt)); }));
}

void HomeTopBar::setUsuario(const std::optional<UserModel> &usuario)
{
    // An equal user would draw the same bar; leaving early keeps the child views, and the keyboard
    // focus one of them may have.
    if (usuario == usuario_)
        return;
    usuario_ = usuario;
    construir();
}

void HomeTopBar::setCerrarSesion(std::function<void()> cerrarSesion)
{
    // No rebuild is needed: the sign-out button looks up cerrarSesion_ when it is clicked, not
    // when it is made.
    cerrarSesion_ = std::move(cerrarSesion);
}

void HomeTopBar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    revisarAncho();
}

void HomeTopBar::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // The arrangement chosen at construction may date from before the bar stood in its window, so
    // it is checked again here.
    revisarAncho();
}

void HomeTopBar::revisarAncho()
{
    const bool escritorio = esAncho(this);
    // Dragging the window's edge sends many resizes; the contents are rebuilt just when the answer
    // changes. escritorio_ is updated before construir, which reads it.
    if (escritorio == escritorio_)
        return;
    escritorio_ = escritorio;
    construir();
}

void HomeTopBar::construir()
{
    // Comes before contenido_ is overwritten, as that field is the bar's handle on the old
    // contents.
    retirarWidget(contenido_);
    layout()->setContentsMargins(escritorio_ ? QMargins(24, 16, 24, 16) : QMargins(16, 12, 16, 12));
    contenido_ = escritorio_ ? escritorioLayout() : movilLayout();
    layout()->addWidget(contenido_);
}

QWidget *HomeTopBar::escritorioLayout()
{
    const DatosBarra d = datosDe(usuario_);
    auto *caja = new QWidget;
    caja->setObjectName(QStringLiteral("barraEscritorio"));
    auto *fila = new QHBoxLayout(caja);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(14);
    fila->addWidget(marca(92));
    // The business block is centred in all the room between the brand and the clock.
    fila->addStretch(1);
    // The stretch before the block and the one after it share the free room equally, which centres
    // it. Without a business the single stretch pushes everything from the clock on to the right
    // edge.
    if (d.comercio && !d.comercio->isEmpty()) {
        fila->addWidget(nombreComercio(*d.comercio, d.logoUrl));
        fila->addStretch(1);
    }
    fila->addWidget(new LiveClock(fuenteReloj(13), Qt::AlignRight));
    fila->addWidget(new SyncStatusIndicator);
    fila->addWidget(new NotificacionesBoton);
    auto *separador = new QFrame;
    separador->setObjectName(QStringLiteral("separadorBarra"));
    separador->setFixedSize(1, 32);
    separador->setAttribute(Qt::WA_StyledBackground);
    fila->addWidget(separador);
    fila->addWidget(new UserAvatar(d.nombre, d.avatarUrl, 20));
    fila->addWidget(nombreYRol(d, false));
    fila->addWidget(botonSalir());
    return caja;
}

QWidget *HomeTopBar::movilLayout()
{
    const DatosBarra d = datosDe(usuario_);
    auto *caja = new QWidget;
    caja->setObjectName(QStringLiteral("barraMovil"));
    auto *columna = new QVBoxLayout(caja);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(10);

    auto *primera = new QHBoxLayout;
    primera->setSpacing(12);
    primera->addWidget(marca(18));
    // The business block takes the room left by the brand and cuts its name if need be; without a
    // business a stretch keeps the brand at the left.
    if (d.comercio && !d.comercio->isEmpty())
        primera->addWidget(nombreComercio(*d.comercio, d.logoUrl), 1);
    else
        primera->addStretch(1);
    // The row had no parent widget while it was filled; adding it to the column is what gives its
    // views to `caja`.
    columna->addLayout(primera);

    auto *segunda = new QHBoxLayout;
    segunda->setSpacing(10);
    segunda->addWidget(new UserAvatar(d.nombre, d.avatarUrl, 18));
    segunda->addWidget(nombreYRol(d, true), 1);
    segunda->addWidget(new NotificacionesBoton);
    segunda->addWidget(botonSalir());
    columna->addLayout(segunda);

    auto *tercera = new QHBoxLayout;
    tercera->setSpacing(8);
    tercera->addStretch(1);
    tercera->addWidget(new SyncStatusIndicator);
    tercera->addWidget(new LiveClock(fuenteReloj(12), Qt::AlignRight));
    columna->addLayout(tercera);
    return caja;
}

QWidget *HomeTopBar::botonSalir()
{
    auto *salir = new BotonIcono(QStringLiteral("logout"), kBlanco, QStringLiteral("Cerrar sesión"));
    salir->setObjectName(QStringLiteral("botonCerrarSesion"));
    // Signing out can change the session and, through setUsuario, rebuild the bar while this
    // button's click is still being delivered.
    connect(salir, &QToolButton::clicked, this, [this]() {
        if (cerrarSesion_)
            cerrarSesion_();
    });
    return salir;
}
