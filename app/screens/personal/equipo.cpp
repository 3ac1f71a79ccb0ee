/*
 * Builds the staff tab: a provider's list of members fills a list model, which turns members into
 * card data for a grid held by an asynchronous view. The flag bajas_ picks which of the two lists
 * is read, and mirar() points the view at it, so it has to run again whenever the flag changes.
 * Clicks come back as row numbers that the model resolves to a member for the form or the chat. A
 * form that ends in a save invalidates the providers instead of editing the model, so new data
 * arrives by the same path.
 */
#include "screens/personal/equipo.h"

#include "core/theme/app_theme.h"
#include "core/async.h"
#include "core/form_values.h"
#include "core/formato.h"
#include "core/navigation/app_navigator.h"
#include "core/platform/app_services.h"
#include "core/theme/app_colors.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/iconos.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/cuadricula.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "models/quelvara_model.h"
#include "providers/personal_providers.h"
#include "screens/personal/personal_form_screen.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A card's narrowest width in the grid, and the gap between cards.
constexpr int kAnchoTarjeta = 344;
constexpr int kEntreTarjetas = 12;

QPushButton *segmento(const QString &t, const char *nombre)
{
    auto *b = new QPushButton(t);
    b->setObjectName(QLatin1String(nombre));
    b->setProperty("class", QStringLiteral("chip"));
    b->setCheckable(true);
    return b;
}

} // namespace

// ---- card ----

DatosTarjeta Equipo::tarjeta(const PersonalModel &persona, bool admin)
{
    // The chevron promises a page behind the card, so it follows the same admin flag that decides
    // whether a click opens the form.
    DatosTarjeta t {.titulo = persona.nombre, .subtitulo = persona.puesto, .chevron = admin};
    t.avatar = DatosTarjeta::iniciales(persona.nombre);
    if (!persona.activo)
        t.colorAvatar = QColor::fromRgba(AppColors::muted);
    if (admin) {
        if (persona.antiguedad)
            t.subtitulo += QStringLiteral("\nAntigüedad: ") + textoAntiguedad(persona.antiguedad);
        if (persona.sueldoBase)
            t.subtitulo += QStringLiteral("\nSueldo: ") + pesos(*persona.sueldoBase);
        // A dismissed member without a leaving date gets no chip; the grey avatar alone then marks
        // the card.
        if (!persona.activo && persona.fechaBaja)
            t.chips << ChipTarjeta {QStringLiteral("Baja: ") + fechaCorta(*persona.fechaBaja), Tone::Error, {}};
    }
    // A phone made only of blanks counts as none. whatsapp() applies the same test, so the two
    // must change together or the button would do nothing.
    if (persona.telefono && !persona.telefono->trimmed().isEmpty()) {
        t.accion = QStringLiteral("chat");
        t.nombreAccion = QStringLiteral("WhatsApp");
    }
    return t;
}

void Equipo::whatsapp(const PersonalModel &persona)
{
    if (!persona.telefono || persona.telefono->trimmed().isEmpty())
        return;
    // The number is copied into the lambda because the launch may still be running after the
    // caller's member is gone.
    const QString tel = *persona.telefono;
    launch(nullptr, [tel]() -> QCoro::Task<> { co_await appservices::urlLauncher().open(direccionWhatsapp(tel)); });
}

// ---- tab ----

Equipo::Equipo(bool admin, QWidget *parent) : QWidget(parent), admin_(admin)
{
    setObjectName(QStringLiteral("Equipo"));
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);

    if (admin_) {
        activos_ = segmento(QStringLiteral("Activos"), "segmentoActivos");
        dadosDeBaja_ = segmento(QStringLiteral("Dados de baja"), "segmentoBajas");
        // A button group is exclusive by default, so checking one segment unchecks the other.
        auto *grupo = new QButtonGroup(this);
        grupo->addButton(activos_);
        grupo->addButton(dadosDeBaja_);
        activos_->setChecked(true);
        // Listening to clicked rather than toggled matters: setBajas() calls setChecked(), which
        // emits toggled but not clicked, so it does not call itself again.
        connect(activos_, &QPushButton::clicked, this, [this]() { setBajas(false); });
        connect(dadosDeBaja_, &QPushButton::clicked, this, [this]() { setBajas(true); });
        auto *fila = new QHBoxLayout;
        fila->setContentsMargins(16, 16, 16, 0);
        fila->setSpacing(8);
        fila->addWidget(activos_);
        fila->addWidget(dadosDeBaja_);
        fila->addStretch(1);
        columna->addLayout(fila);
    }

    // The admin flag is captured by value, so the cards are built for the role the tab was created
    // with.
    personas_ = new ModeloLista<PersonalModel>([](const PersonalModel &p) { return p.id; },
                                               [admin](const PersonalModel &p) { return tarjeta(p, admin); }, this);
    // Cards of about 360 side by side, three where the width allows.
    auto *tarjetas = new CuadriculaTarjetas(DelegadoTarjeta::Estilo::tarjeta,
                                            {.separacion = kEntreTarjetas, .anchoMinimo = kAnchoTarjeta, .maxColumnas = 3});
    tarjetas->setObjectName(QStringLiteral("listaEquipo"));
    tarjetas->setAjustada(true);
    tarjetas->setModel(personas_);
    lista_ = new VistaLista(tarjetas);
    connect(lista_, &VistaLista::activada, this, [this](int fila) {
        if (admin_)
            abrir(personas_->fila(fila));
    });
    connect(lista_, &VistaLista::accion, this, [this](int fila) { whatsapp(personas_->fila(fila)); });
    // At most three cards of 360 and their gaps; room under the last card for the floating
    // "Sumar persona".
    auto *columnaLista = new ColumnaCentrada(lista_, 3 * (360 + kEntreTarjetas) + 1,
                                             {.margenes = QMargins(16, 16, 16, 80), .desplazable = true,
                                              .vertical = VerticalColumna::Arriba});

    vista_ = new VistaAsincrona(columnaLista, QStringLiteral("No pudimos cargar el personal."));
    columna->addWidget(vista_, 1);

    if (admin_) {
        // The button belongs to no layout: it is a direct child floating over the list, and
        // colocarBoton() has to place it after every resize.
        sumar_ = botonFlotantePrimario(QStringLiteral("Sumar persona"), QStringLiteral("person_add"),
                                       QStringLiteral("sumarPersona"));
        sumar_->setParent(this);
        sumar_->adjustSize();
        connect(sumar_, &QPushButton::clicked, this, [this]() { abrir(std::nullopt); });
    }
    // Comes last because mirar() uses the list, the view and the model created above.
    mirar();
}

Equipo::~Equipo() = default;

void Equipo::setBajas(bool bajas)
{
    if (!admin_)
        return; // the dismissed staff are for administrators only
    // The segments are set before the early return below, so they match the request even when the
    // list shown does not change.
    if (activos_) {
        activos_->setChecked(!bajas);
        dadosDeBaja_->setChecked(bajas);
    }
    if (bajas == bajas_)
        return;
    bajas_ = bajas;
    mirar();
}

void Equipo::mirar()
{
    lista_->setTextoVacio(bajas_ ? QStringLiteral("No hay personal dado de baja.")
                                 : QStringLiteral("Todavía no cargaste al personal."));
    // bajas_ is read here, once, as the provider's argument; changing the flag later has no effect
    // on the view until this runs again.
    vista_->mostrar(personalProvider(bajas_), [this](const QList<PersonalModel> &lista) { personas_->setFilas(lista); });
}

void Equipo::abrir(std::optional<PersonalModel> persona)
{
    AppNavigator *nav = AppNavigator::of(this);
    if (!nav)
        return;
    QPointer<Equipo> self(this);
    // The container is held weakly because the form can stay open for long and the container may
    // be gone when it closes.
    QPointer<state::Container> c(state::Container::current());
    auto *pagina = new PersonalFormScreen(std::move(persona));
    launch(this, [nav = QPointer<AppNavigator>(nav), pagina, self, c]() -> QCoro::Task<> {
        QCoro::Task<QVariant> espera = nav->pushForResult(pagina);
        const QVariant resultado = co_await std::move(espera);
        // Only a result of exactly true counts as saved; leaving the form in another way keeps the
        // lists as they are.
        if (!c || resultado != QVariant(true))
            co_return;
        // Both staff lists are invalidated, whichever is on screen, and the roster too, since it
        // shows members' names and positions.
        c->invalidate(personalProvider(false));
        c->invalidate(personalProvider(true));
        c->invalidate(grillaTurnosProvider);
    });
}

void Equipo::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    colocarBoton();
}

void Equipo::colocarBoton()
{
    if (!sumar_)
        return;
    // The size is refreshed first because the position is worked out from it. In a tab of 800 by
    // 600, a button of 160 by 48 lands at 616, 528, which leaves 24 pixels to the right and below.
    sumar_->adjustSize();
    sumar_->move(width() - sumar_->width() - 24, height() - sumar_->height() - 24);
    sumar_->raise();
}
