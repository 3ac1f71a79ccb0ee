/*
 * Draws the home's day summary from the providers and opens the screens its parts lead to.
 * PanelResidencia watches the residence figures by itself; ResumenDelDia watches the session, the
 * cash register, the sales figures and the notifications, and each watch leads to one drawing
 * method. Most views are made once and then told their new contents, while the main button and the
 * sales breakdown are made again. cajaDe, avisosDe, saludoPara and pantallaPrincipal work out
 * texts, colours and choices from their arguments, apart from the widgets. The signal armado tells
 * the outside that views such as the chips, the notice halves or the main button have been put in.
 */
#include "screens/home/widgets/resumen_del_dia.h"

#include "core/clock.h"
#include "core/formato.h"
#include "core/navigation/app_navigator.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/flujo.h"
#include "core/widgets/iconos.h"
#include "core/widgets/piezas.h"
#include "providers/auth_providers.h"
#include "providers/caja_providers.h"
#include "providers/notificaciones_providers.h"
#include "providers/quelvara_providers.h"
#include "providers/ventas_providers.h"
#include "screens/comun/permisos.h"
#include "screens/home/widgets/piezas_resumen.h"
#include "screens/pantallas.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QRegularExpression>

namespace {

// Takes a figure's place while there is no reading, because a 0 would pass for a real count.
const QString kSinDato = QStringLiteral("—");

QColor rgba(QRgb c)
{
    // fromRgba keeps the alpha of the value; building a QColor straight from a QRgb would drop it.
    return QColor::fromRgba(c);
}

QLabel *etiqueta(const QString &texto, const QString &rol, const QString &tono = {}, const char *nombre = nullptr)
{
    QLabel *l = operaciones::texto(texto, rol, tono);
    if (nombre)
        l->setObjectName(QLatin1String(nombre));
    return l;
}

void vaciar(QLayout *layout)
{
    // takeAt hands over the layout item, which must be deleted here; that does not delete the
    // widget it holds. The widget is hidden and detached at once, so it is no longer seen or found
    // among the children, and deleted later in case one of its events is still being handled. Only
    // widgets placed directly in the layout are dealt with.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
}

// Opens the page `pantalla` on top of `desde`'s page.
void abrir(QWidget *desde, const QString &pantalla)
{
    // Where `desde` stands in no navigator the click does nothing, and the page is not even made.
    if (AppNavigator *navegador = AppNavigator::of(desde))
        navegador->push(crearPantalla(pantalla));
}

// The tone of roles.qss for a colour of the summary: grey for the neutral one.
QString tonoDe(const QColor &color)
{
    const QString tono = AppTheme::nombreTono(color);
    return tono.isEmpty() ? QStringLiteral("gris") : tono;
}

QString plural(qint64 n, const QString &uno, const QString &varios)
{
    // Just 1 takes the singular, so zero reads as "0 atrasadas". The words bring their own leading
    // space.
    return QString::number(n) + (n == 1 ? uno : varios);
}

} // namespace

// ---- PanelResidencia

PanelResidencia::PanelResidencia(QWidget *parent)
    : QWidget(parent), cantidad_(etiqueta(kSinDato, QStringLiteral("cifraClara"), {}, "panelCantidad")),
      residentes_(etiqueta(QStringLiteral("residentes"), QStringLiteral("textoClaro"), {}, "panelResidentes")),
      medicacion_(etiqueta(QString(), QStringLiteral("textoClaro"), {}, "panelMedicacion")),
      progreso_(new QProgressBar), chips_(new QWidget)
{
    setObjectName(QStringLiteral("panelResidencia"));
    // The panel's ground is the gradient drawn in paintEvent, not one from the style sheet.
    setAttribute(Qt::WA_StyledBackground, false);
    AppTheme::markDark(this);
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(22, 20, 22, 20);
    columna->setSpacing(12);

    // Kept in a field because the watch below renames the row for screen readers with each
    // reading.
    fila_ = new Pulsable([this]() { ir(QStringLiteral("ResidentesScreen")); }, 12);
    auto *fila = fila_;
    fila->setObjectName(QStringLiteral("panelFilaResidentes"));
    fila->setAccessibleName(QStringLiteral("Residentes"));
    auto *filaLayout = new QHBoxLayout(fila);
    filaLayout->setContentsMargins(6, 4, 6, 4);
    filaLayout->setSpacing(10);
    filaLayout->addWidget(cantidad_);
    filaLayout->addWidget(residentes_, 0, Qt::AlignBottom);
    filaLayout->addStretch(1);
    columna->addWidget(fila);

    columna->addWidget(medicacion_);
    progreso_->setObjectName(QStringLiteral("panelProgreso"));
    progreso_->setTextVisible(false);
    progreso_->setFixedHeight(8);
    columna->addWidget(progreso_);
    chips_->setObjectName(QStringLiteral("panelChips"));
    // Becomes the layout of chips_, which is how the watch below reaches it to add the chips.
    new Flujo(8, 8, chips_);
    columna->addWidget(chips_);
    columna->addStretch(1);
    // These stay hidden until there is a reading: an empty progress bar would look like a day with
    // no dose given.
    medicacion_->hide();
    progreso_->hide();
    chips_->hide();

    // Without a current container nothing is watched, and the panel keeps its dash and its hidden
    // parts.
    if (state::Container *contenedor = state::Container::current()) {
        watch_ = state::watch(this, *contenedor, resumenResidenciaProvider,
                              [this](const state::AsyncValue<ResumenResidenciaModel> &v) {
                                  // Runs for each state of the provider. Without a current value
                                  // the dash comes back and the medication line, the bar and the
                                  // chips are hidden; an empty model stands in for the figures so
                                  // that the lines below need no second path.
                                  const bool hay = v.hasCurrentValue();
                                  const ResumenResidenciaModel r = hay ? v.value() : ResumenResidenciaModel {};
                                  cantidad_->setText(hay ? QString::number(r.residentes) : kSinDato);
                                  residentes_->setText(hay && r.residentes == 1 ? QStringLiteral("residente")
                                                                                : QStringLiteral("residentes"));
                                  // The row is a single button, so its name joins figure and noun,
                                  // as in "3 residentes".
                                  fila_->setAccessibleName(hay ? QString(cantidad_->text() + QLatin1Char(' ')
                                                                         + residentes_->text())
                                                               : QStringLiteral("Residentes"));
                                  // A day without doses shows no bar. It could not show one
                                  // either: a range from 0 to 0 turns QProgressBar into a busy
                                  // indicator.
                                  const bool dosis = hay && r.total > 0;
                                  medicacion_->setVisible(dosis);
                                  progreso_->setVisible(dosis);
                                  if (dosis) {
                                      medicacion_->setText(QStringLiteral("Medicación de hoy: %1 de %2 tomas dadas")
                                                                   .arg(r.dadas)
                                                                   .arg(r.total));
                                      progreso_->setRange(0, int(r.total));
                                      // QProgressBar ignores a value outside its range. With 9
                                      // given of 8 the bound passes 8 and the bar is full, while
                                      // the text keeps the true 9.
                                      progreso_->setValue(int(qBound<qint64>(0, r.dadas, r.total)));
                                  }
                                  chips_->setVisible(hay);
                                  // Chips made earlier keep their old counts here, out of sight,
                                  // until the next reading.
                                  if (!hay)
                                      return;
                                  // The chips are made once and then only told their counts: one that
                                  // has the keyboard keeps it when the figures are read again.
                                  const bool nuevas = chipsDe_.isEmpty();
                                  if (nuevas) {
                                      const auto medicacion = [this]() { ir(QStringLiteral("MedicacionScreen")); };
                                      // The order is fixed: late doses, stock running out, open
                                      // incidents. The calls to setEstado below go by these
                                      // positions.
                                      chipsDe_ = {new Alerta(QStringLiteral("alarm"), QString(), false, medicacion),
                                                  new Alerta(QStringLiteral("inventory"), QString(), false, medicacion),
                                                  new Alerta(QStringLiteral("report"), QString(), false,
                                                             [this]() { ir(QStringLiteral("TurnoScreen")); })};
                                      for (Alerta *chip : std::as_const(chipsDe_))
                                          chips_->layout()->addWidget(chip);
                                  }
                                  chipsDe_[0]->setEstado(textoAtrasadas(r.atrasadas), r.atrasadas > 0);
                                  chipsDe_[1]->setEstado(textoPorTerminarse(r.stockBajo), r.stockBajo > 0);
                                  chipsDe_[2]->setEstado(textoIncidencias(r.incidenciasAbiertas), r.incidenciasAbiertas > 0);
                                  // Sent once, after the chips have their texts, so that whoever
                                  // receives it finds them complete.
                                  if (nuevas)
                                      Q_EMIT armado();
                              });
    }
}

QString PanelResidencia::textoAtrasadas(qint64 n)
{
    return plural(n, QStringLiteral(" atrasada"), QStringLiteral(" atrasadas"));
}

QString PanelResidencia::textoPorTerminarse(qint64 n)
{
    // The wording is the same for one and for many, so it does not go through plural.
    return QString::number(n) + QStringLiteral(" por terminarse");
}

QString PanelResidencia::textoIncidencias(qint64 n)
{
    return plural(n, QStringLiteral(" incidencia abierta"), QStringLiteral(" incidencias abiertas"));
}

void PanelResidencia::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fondo(rect().topLeft(), rect().bottomRight());
    fondo.setColorAt(0, rgba(AppColors::purple));
    fondo.setColorAt(1, rgba(AppColors::darkPurple));
    p.setPen(Qt::NoPen);
    p.setBrush(fondo);
    p.drawRoundedRect(QRectF(rect()), 18, 18);
}

void PanelResidencia::ir(const QString &pantalla)
{
    abrir(this, pantalla);
}

// ---- ResumenDelDia

ResumenDelDia::ResumenDelDia(bool ancho, QWidget *parent)
    : QWidget(parent), contenedor_(state::Container::current()), ancho_(ancho), saludo_(new QLabel), fecha_(new QLabel), panel_(new PanelResidencia),
      filaPrincipal_(new QBoxLayout(QBoxLayout::LeftToRight)), ventas_(new QWidget),
      totalVentas_(etiqueta(kSinDato, QStringLiteral("cifraGrande"), {}, "ventasTotal")),
      cantidadVentas_(etiqueta(QStringLiteral("Cargando…"), QString(), QStringLiteral("gris"), "ventasCantidad")),
      desglose_(new QWidget), filaTarjetas_(new QBoxLayout(QBoxLayout::LeftToRight)),
      iconoCaja_(new QLabel), tituloCaja_(etiqueta(QStringLiteral("Caja"), QStringLiteral("tituloSeccion"), {}, "cajaTitulo")),
      detalleCaja_(etiqueta(QString(), QString(), QStringLiteral("gris"), "cajaDetalle")), contenidoAvisos_(new QWidget)
{
    setObjectName(QStringLiteral("resumenDelDia"));
    saludo_->setObjectName(QStringLiteral("resumenSaludo"));
    AppTheme::setRole(saludo_, TextRole::Title);
    fecha_->setObjectName(QStringLiteral("resumenFecha"));
    AppTheme::setRole(fecha_, TextRole::Caption);
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(16);
    auto *cabecera = new QVBoxLayout;
    cabecera->setSpacing(2);
    cabecera->addWidget(saludo_);
    cabecera->addWidget(fecha_);
    columna->addLayout(cabecera);

    // The residence panel and the main button.
    connect(panel_, &PanelResidencia::armado, this, &ResumenDelDia::armado);
    filaPrincipal_->setSpacing(16);
    // The panel's stretch of 3 stands against the main button's 2. Side by side in a row 1016
    // wide, the 16 gap leaves 1000, shared as about 600 and 400 if both sizes allow it.
    filaPrincipal_->addWidget(panel_, 3);
    columna->addLayout(filaPrincipal_);

    // Today's sales.
    ventas_->setObjectName(QStringLiteral("panelVentas"));
    auto *ventasLayout = new QVBoxLayout;
    ventasLayout->setSpacing(4);
    ventasLayout->addWidget(etiqueta(QStringLiteral("Vendido hoy"), QString(), QStringLiteral("gris")));
    ventasLayout->addWidget(totalVentas_);
    ventasLayout->addWidget(cantidadVentas_);
    desglose_->setObjectName(QStringLiteral("ventasDesglose"));
    new Flujo(24, 8, desglose_);
    ventasLayout->addSpacing(6);
    ventasLayout->addWidget(desglose_);
    auto *contenidoVentas = new QWidget;
    // The sales labels were added to a layout that had no widget yet; this gives them their
    // parent.
    contenidoVentas->setLayout(ventasLayout);
    ventasLayout->setContentsMargins(0, 0, 0, 0);
    auto *tarjetaVentas = new Tarjeta(contenidoVentas);
    auto *ventasOuter = new QVBoxLayout(ventas_);
    ventasOuter->setContentsMargins(0, 0, 0, 0);
    ventasOuter->addWidget(tarjetaVentas);
    // Hidden until mostrar has checked that the user may look at the sales.
    ventas_->hide();
    columna->addWidget(ventas_);

    // The cash card and the notices card.
    auto *contenidoCaja = new QWidget;
    auto *cajaLayout = new QHBoxLayout(contenidoCaja);
    cajaLayout->setContentsMargins(0, 0, 0, 0);
    cajaLayout->setSpacing(14);
    iconoCaja_->setObjectName(QStringLiteral("cajaIcono"));
    cajaLayout->addWidget(iconoCaja_, 0, Qt::AlignTop);
    auto *textosCaja = new QVBoxLayout;
    textosCaja->setSpacing(4);
    textosCaja->addWidget(tituloCaja_);
    detalleCaja_->setWordWrap(true);
    textosCaja->addWidget(detalleCaja_);
    textosCaja->addStretch(1);
    cajaLayout->addLayout(textosCaja, 1);
    // This card is given an action, so pulsable() is not null; the next lines and dibujarCaja rely
    // on that.
    tarjetaCaja_ = new Tarjeta(contenidoCaja, [this]() { ir(QStringLiteral("CajaScreen")); });
    tarjetaCaja_->setObjectName(QStringLiteral("tarjetaCaja"));
    tarjetaCaja_->pulsable()->setObjectName(QStringLiteral("tarjetaCajaBoton"));
    filaTarjetas_->setSpacing(16);
    filaTarjetas_->addWidget(tarjetaCaja_, 1);
    contenidoAvisos_->setObjectName(QStringLiteral("contenidoAvisos"));
    // Found again through contenidoAvisos_->layout() here and in dibujarAvisos, which puts the two
    // halves in it.
    new QHBoxLayout(contenidoAvisos_);
    contenidoAvisos_->layout()->setContentsMargins(0, 0, 0, 0);
    contenidoAvisos_->layout()->setSpacing(18);
    // Made without an action because each half inside is a button of its own, leading to a
    // different screen.
    tarjetaAvisos_ = new Tarjeta(contenidoAvisos_);
    tarjetaAvisos_->setObjectName(QStringLiteral("tarjetaAvisos"));
    filaTarjetas_->addWidget(tarjetaAvisos_, 2);
    columna->addLayout(filaTarjetas_);

    // The watches come after all the views are built, since their callbacks draw into them and may
    // run as soon as they are set up.
    if (state::Container *contenedor = contenedor_) {
        sesion_ = state::watch(this, *contenedor, authControllerProvider,
                               [this](const AuthState &s) { mostrar(s.valueOr(std::nullopt)); });
        caja_ = state::watch(this, *contenedor, cajaControllerProvider, [this](const CajaState &) { dibujarCaja(); });
        estadisticas_ = state::watch(this, *contenedor, ventasEstadisticasProvider,
                                     [this](const state::AsyncValue<VentasEstadisticasModel> &) { dibujarVentas(); });
        avisos_ = state::watch(this, *contenedor, notificacionesProvider,
                               [this](const state::AsyncValue<NotificacionesModel> &) { dibujarAvisos(); });
    } else {
        // With no container there is no session to follow, so the summary is drawn as for nobody
        // signed in.
        mostrar(std::nullopt);
    }
    // Drawn here whether or not a watch has already called, so that neither card is left without
    // its first texts.
    dibujarCaja();
    dibujarAvisos();
    colocar();
}

void ResumenDelDia::setAncho(bool ancho)
{
    if (ancho_ == ancho)
        return;
    ancho_ = ancho;
    // Turning the rows is enough for the views already made. The main button is the exception: it
    // takes its width mode when it is constructed, so mostrar has to make it again. With neither a
    // user nor a button there is nothing to remake.
    colocar();
    if (usuario_ || botonPrincipal_)
        mostrar(usuario_);
}

void ResumenDelDia::colocar()
{
    // Changes the direction of the existing rows instead of building others, so the views in them
    // keep their contents and focus.
    filaPrincipal_->setDirection(ancho_ ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    filaTarjetas_->setDirection(ancho_ ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    AppTheme::setRole(saludo_, ancho_ ? TextRole::Title : TextRole::Subtitle);
}

QString ResumenDelDia::textoSaludo() const
{
    return saludo_->text();
}

QString ResumenDelDia::textoFecha() const
{
    return fecha_->text();
}

QString ResumenDelDia::saludoPara(const QDateTime &ahora, const std::optional<UserModel> &usuario)
{
    // The name is split at single spaces: a name that begins with a space has an empty first piece.
    const QString primerNombre = usuario ? usuario->name.split(QLatin1Char(' ')).value(0) : QString();
    const QString texto = saludo(ahora);
    // A user named "Ana Laura" is greeted with the greeting, a comma and "Ana". Without a user, or
    // with an empty name, the greeting stands alone, without the comma.
    return primerNombre.isEmpty() ? texto : QString(texto + QStringLiteral(", ") + primerNombre);
}

void ResumenDelDia::ir(const QString &pantalla)
{
    abrir(this, pantalla);
}

// Redraws what depends on the user: the greeting, the main button and whether the sales are shown.
// It runs when the session changes and again from setAncho with the same user.
void ResumenDelDia::mostrar(const std::optional<UserModel> &usuario)
{
    usuario_ = usuario;
    // The clock is read once for both lines, so the greeting and the date cannot fall on different
    // sides of midnight.
    const QDateTime ahora = appClock().now();
    saludo_->setText(saludoPara(ahora, usuario));
    fecha_->setText(fechaLarga(ahora));

    // The main button: the medication round first, else a new sale, else none.
    if (botonPrincipal_) {
        // The old button lives on until control returns to the event loop, as its own click may be
        // what led here. The pointer is cleared now because a user may get no new button, and
        // setAncho tests it.
        botonPrincipal_->deleteLater();
        botonPrincipal_ = nullptr;
    }
    const QString principal = pantallaPrincipal(usuario);
    if (principal == QLatin1String("MedicacionScreen")) {
        botonPrincipal_ = new BotonNuevaVenta(ancho_, QStringLiteral("medication"), QStringLiteral("Ronda de medicación"),
                                              [this]() { ir(QStringLiteral("MedicacionScreen")); });
    } else if (principal == QLatin1String("PosScreen")) {
        botonPrincipal_ = new BotonNuevaVenta(ancho_, QStringLiteral("point_of_sale"), QStringLiteral("Nueva Venta"),
                                              [this]() { ir(QStringLiteral("PosScreen")); });
    }
    if (botonPrincipal_) {
        botonPrincipal_->setObjectName(QStringLiteral("botonPrincipal"));
        // Added at the end of the row, so it comes after the panel: to its right in the wide
        // layout and under it in the narrow one.
        filaPrincipal_->addWidget(botonPrincipal_, 2);
    }

    // Today's sales only for whoever may look at the sales.
    ventas_->setVisible(operaciones::puede(usuario, QStringLiteral("consultar_ventas")));
    // Filled even while the card is hidden, so that its figures are in place whenever it is shown.
    dibujarVentas();
    Q_EMIT armado();
}

QString ResumenDelDia::pantallaPrincipal(const std::optional<UserModel> &usuario)
{
    // The order decides for a user who holds both permissions: the medication round wins. An empty
    // result means that there is no main button.
    if (operaciones::puede(usuario, QStringLiteral("ver_historia_clinica")))
        return QStringLiteral("MedicacionScreen");
    if (operaciones::puede(usuario, QStringLiteral("ingresar_ventas")))
        return QStringLiteral("PosScreen");
    return QString();
}

void ResumenDelDia::dibujarVentas()
{
    // The breakdown is built anew on each call, so it is emptied before the early returns below;
    // otherwise the parts of an earlier reading would remain or be doubled.
    vaciar(desglose_->layout());
    state::Container *contenedor = contenedor_;
    // Without a container the state counts as loading, and the card says "Cargando…".
    const auto estado = contenedor ? contenedor->read(ventasEstadisticasProvider)
                                   : state::AsyncValue<VentasEstadisticasModel>::loading();
    if (!estado.hasCurrentValue()) {
        totalVentas_->setText(kSinDato);
        // A failed reading shows a dash in both places, so it does not look as if figures were
        // still on their way.
        cantidadVentas_->setText(estado.hasError() ? kSinDato : QStringLiteral("Cargando…"));
        desglose_->hide();
        return;
    }
    const VentaResumenPeriodo hoy = estado.value().hoy;
    // The amounts are whole hundredths and are divided only for display: 123450 is passed on as
    // 1234.5.
    totalVentas_->setText(pesos(double(hoy.total) / 100));
    cantidadVentas_->setText(hoy.cantidad == 1 ? QStringLiteral("1 venta")
                                               : QString(QString::number(hoy.cantidad) + QStringLiteral(" ventas")));
    // A total of zero or below shows no breakdown, even if single payment methods have amounts.
    desglose_->setVisible(hoy.total > 0);
    if (hoy.total <= 0)
        return;
    // The parts appear on the card in this order.
    const std::pair<const char *, qint64> partes[] = {
            {"Efectivo", hoy.efectivo},
            {"Tarjeta", hoy.tarjeta},
            {"Transferencia", hoy.transferencia},
            {"Mercado Pago", hoy.mercadoPagoDirecto},
            {"Cuenta corriente", hoy.cuentaCorriente},
    };
    for (const auto &[titulo, monto] : partes) {
        // Payment methods without a positive amount are left out. With 500 in cash and 0 by card,
        // just "Efectivo" appears.
        if (double(monto) / 100 <= 0)
            continue;
        auto *parte = new QWidget;
        auto *l = new QVBoxLayout(parte);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(2);
        l->addWidget(etiqueta(QString::fromUtf8(titulo), QStringLiteral("pequena"), QStringLiteral("gris")));
        l->addWidget(etiqueta(pesos(double(monto) / 100), QStringLiteral("negrita")));
        desglose_->layout()->addWidget(parte);
    }
}

ResumenDelDia::Caja ResumenDelDia::cajaDe(const CajaState &estado)
{
    // A register kept while it is read again still counts as open.
    const bool abierta = estado.hasValue() && estado.value().has_value();
    if (abierta) {
        const CajaModel &caja = *estado.value();
        // An open register without its summary says that the cash is not known, instead of showing
        // an amount of zero.
        return {QStringLiteral("Caja abierta"),
                caja.resumen ? QString(QStringLiteral("En efectivo: ") + pesos(double(caja.resumen->totalEfectivo) / 100))
                             : QStringLiteral("Sin datos del efectivo"),
                true};
    }
    // Reached when no open register is known. Loading is tested before the error, so a state that
    // is both shows as loading. In these two cases the title stays a plain "Caja", because "Caja
    // cerrada" would claim something not yet known.
    if (estado.isLoading())
        return {QStringLiteral("Caja"), QStringLiteral("Abrila para empezar a vender"), false};
    if (estado.hasError())
        return {QStringLiteral("Caja"), QStringLiteral("No pudimos cargar el estado de la caja."), false};
    return {QStringLiteral("Caja cerrada"), QStringLiteral("Abrila para empezar a vender"), false};
}

void ResumenDelDia::dibujarCaja()
{
    state::Container *contenedor = contenedor_;
    const CajaState estado = contenedor ? contenedor->read(cajaControllerProvider) : CajaState::loading();
    const Caja c = cajaDe(estado);
    tituloCaja_->setText(c.titulo);
    detalleCaja_->setText(c.detalle);
    // The title and the detail are separate labels inside one button, so its name joins them, as
    // in "Caja cerrada. Abrila para empezar a vender".
    tarjetaCaja_->pulsable()->setAccessibleName(c.titulo + QStringLiteral(". ") + c.detalle);
    // Open and closed differ in the icon's shape as well as in its colour, and the icon is asked
    // for at the screen's own pixel ratio.
    iconoCaja_->setPixmap(iconoPixmap(c.abierta ? QStringLiteral("lock_open") : QStringLiteral("lock"),
                                      rgba(c.abierta ? AppColors::success : AppColors::muted), 32,
                                      devicePixelRatioF()));
}

ResumenDelDia::Avisos ResumenDelDia::avisosDe(const std::optional<NotificacionesModel> &notificaciones)
{
    // Notifications that have not been read are not the same as an empty list: the titles are
    // dashes in grey, nothing is said to be in order, and the card gets no accent.
    if (!notificaciones) {
        return {kSinDato, QStringLiteral("Ver el informe de faltantes"), rgba(AppColors::muted),
                kSinDato, QStringLiteral("Notificaciones"),        rgba(AppColors::muted), std::nullopt};
    }
    qint64 stock = 0;
    qint64 otros = 0;
    bool alerta = false;
    // Adds up the quantities, not the number of notifications: two of type "stock" with 3 and 2
    // make "5 productos para reponer". Whatever has another type goes into `otros`.
    for (const NotificacionModel &n : notificaciones->data) {
        if (n.tipo == QLatin1String("stock")) {
            stock += n.cantidad;
            // One stock notification that counts as an alert is enough to turn the whole half to
            // the error colour.
            alerta = alerta || n.esAlerta();
        } else {
            otros += n.cantidad;
        }
    }
    Avisos a;
    // Green at zero; above it, the error colour if one of them is an alert and the warning colour
    // if none is.
    a.colorStock = stock == 0 ? rgba(AppColors::success) : rgba(alerta ? AppColors::error : AppColors::warning);
    a.tituloStock = stock == 0   ? QStringLiteral("Stock en orden")
                    : stock == 1 ? QStringLiteral("1 producto para reponer")
                                 : QString(QString::number(stock) + QStringLiteral(" productos para reponer"));
    a.detalleStock = stock == 0 ? QStringLiteral("Nada llegó a su mínimo") : QStringLiteral("Ver el informe de faltantes");
    a.colorAvisos = rgba(otros != 0 ? AppColors::error : AppColors::muted);
    a.tituloAvisos = otros == 0   ? QStringLiteral("Sin otros avisos")
                     : otros == 1 ? QStringLiteral("1 aviso")
                                  : QString(QString::number(otros) + QStringLiteral(" avisos"));
    a.detalleAvisos = QStringLiteral("Notificaciones");
    // The outline follows the stock half alone. Other notices, however many, leave `borde` empty
    // and the card in its neutral outline.
    if (stock >= 1)
        a.borde = a.colorStock;
    return a;
}

void ResumenDelDia::dibujarAvisos()
{
    state::Container *contenedor = contenedor_;
    std::optional<NotificacionesModel> leidas;
    // Without a container or a value `leidas` stays empty, and avisosDe answers with its dashes.
    if (contenedor) {
        const auto estado = contenedor->read(notificacionesProvider);
        if (estado.hasValue())
            leidas = estado.value();
    }
    const Avisos a = avisosDe(leidas);

    // The two halves are made once and then only drawn again: one that has the keyboard keeps it
    // when the notices are read again, and a screen reader reading the page meets no half taken out.
    const auto bloque = [this](Bloque &b, const QString &icono, const QColor &color, const QString &titulo,
                               const QString &detalle, const QString &pantalla, const char *nombre) {
        if (!b.mitad) {
            // The action keeps its own copy of `pantalla`, because it runs long after this call
            // and its arguments are gone.
            b.mitad = new Pulsable([this, pantalla]() { ir(pantalla); });
            b.mitad->setObjectName(QLatin1String(nombre));
            auto *l = new QHBoxLayout(b.mitad);
            l->setContentsMargins(6, 6, 6, 6);
            l->setSpacing(12);
            b.icono = operaciones::icono(icono, color, 30);
            l->addWidget(b.icono, 0, Qt::AlignTop);
            auto *textos = new QVBoxLayout;
            textos->setSpacing(4);
            b.titulo = etiqueta(QString(), QStringLiteral("tituloSeccion"));
            b.titulo->setObjectName(QLatin1String(nombre) + QStringLiteral("Titulo"));
            b.titulo->setWordWrap(true);
            textos->addWidget(b.titulo);
            b.detalle = etiqueta(QString(), QString(), QStringLiteral("gris"));
            textos->addWidget(b.detalle);
            l->addLayout(textos, 1);
            contenidoAvisos_->layout()->addWidget(b.mitad);
        }
        // From here on both the first drawing and the later ones pass, so whatever can change
        // between two readings belongs below this point and not in the block above.
        b.icono->setPixmap(iconoPixmap(icono, color, 30, 2.0));
        b.titulo->setText(titulo);
        // The role is given again each time because the title's tone follows the colour, which may
        // have changed since the last reading.
        AppTheme::darRol(b.titulo, QStringLiteral("tituloSeccion"), tonoDe(color));
        b.detalle->setText(detalle);
        b.mitad->setAccessibleName(titulo + QStringLiteral(". ") + detalle);
    };
    // Has to be read before the calls to `bloque`, the first of which fills stock_.mitad.
    const bool nuevas = !stock_.mitad;
    bloque(stock_, QStringLiteral("inventory"), a.colorStock, a.tituloStock, a.detalleStock,
           QStringLiteral("StockFaltanteScreen"), "avisosStock");
    bloque(otros_, QStringLiteral("notifications"), a.colorAvisos, a.tituloAvisos, a.detalleAvisos,
           QStringLiteral("NotificacionesScreen"), "avisosOtros");
    // An empty `borde` also has an effect: it takes away the accent of an earlier reading once the
    // stock is in order.
    tarjetaAvisos_->setAcento(a.borde);
    // Later readings change texts and colours in the same two halves, so the signal goes out just
    // for the drawing that made them.
    if (nuevas)
        Q_EMIT armado();
}
