/*
 * Shows one quote and runs what can be done with it: print or save its PDF, share its link, edit,
 * duplicate, void, or convert it into a sale. The constructor builds empty widgets and hands the
 * quote's provider to an asynchronous view; each value that arrives goes through mostrar(), which
 * keeps it in ultimo_ and fills the page. mostrarAcciones() then derives the buttons from that
 * quote, the view's state, the user's permissions and the shared busy flag. Actions don't edit the
 * page themselves: they call the repository and invalidate the providers, so the new state comes
 * back through mostrar().
 */
#include "screens/presupuestos/presupuesto_detail_screen.h"

#include "core/async.h"
#include "core/segundo_plano.h"
#include "core/errors.h"
#include "core/formato.h"
#include "core/https_address.h"
#include "core/navigation/app_navigator.h"
#include "core/platform/app_services.h"
#include "core/state/releer.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/boton_icono.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/flujo.h"
#include "core/widgets/iconos.h"
#include "core/widgets/piezas.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "providers/auth_providers.h"
#include "providers/presupuestos_providers.h"
#include "screens/comun/permisos.h"
#include "screens/comun/anulacion_dialog.h"
#include "screens/pantallas.h"
#include "screens/presupuestos/presupuesto_form_screen.h"
#include "services/presupuesto_pdf.h"
#include "screens/presupuestos/widgets/estado_presupuesto_chip.h"
#include "screens/comun/forma_pago_selector.h"
#include "screens/comun/pedir_forma_pago.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kAnchoPaginaPresupuesto = 760;

// Amounts travel as whole cents and become a decimal only here, for display: 123456 is formatted
// as 1234.56 pesos.
QString importePresupuesto(qint64 centavos)
{
    return pesos(double(centavos) / 100.0);
}

// "05/03/2025", or empty without a date.
QString fecha(const std::optional<QDate> &d)
{
    return d ? fechaCorta(*d) : QString();
}

// "05/03 a las 14:30", local time.
QString cuando(const QDateTime &momento)
{
    // Both halves are converted to local time, so the day and the hour belong to the same zone
    // even when the UTC date is already the next one.
    return momento.toLocalTime().toString(QStringLiteral("dd/MM")) + QStringLiteral(" a las ")
            + momento.toLocalTime().toString(QStringLiteral("HH:mm"));
}

// " el 05/03 a las 14:30", or nothing when the time is unknown.
QString elCuando(const std::optional<QDateTime> &momento)
{
    // The leading space lets the result be glued straight after a verb: with no time known, "El
    // cliente lo aceptó" is followed directly by the full stop.
    return momento ? QStringLiteral(" el ") + cuando(*momento) : QString();
}

QLabel *encabezadoPresupuesto(const QString &texto)
{
    QLabel *l = AppTheme::label(texto, TextRole::Subtitle);
    AppTheme::setRole(l, TextRole::Subtitle, true);
    return l;
}

// Takes a value label made by the caller and adopts it into the row through the layout. The caller
// keeps its pointer, which is how mostrar() can change the amount later without rebuilding the
// row. `total` picks the emphasised caption instead of the grey one.
QWidget *filaImporte(const QString &etiqueta, QLabel *valor, bool total)
{
    auto *fila = new QWidget;
    auto *h = new QHBoxLayout(fila);
    h->setContentsMargins(0, 0, 0, 4);
    QLabel *e = AppTheme::label(etiqueta, total ? TextRole::Subtitle : TextRole::Body);
    if (total)
        AppTheme::setRole(e, TextRole::Subtitle, true);
    else
        AppTheme::darRol(e, QString(), QStringLiteral("gris"));
    h->addWidget(e, 1);
    h->addWidget(valor, 0, Qt::AlignRight | Qt::AlignVCenter);
    return fila;
}

// The icon is drawn once, in a colour chosen from the style class: white on "primary", purple on
// every other class. Changing the class afterwards would leave the icon in its old colour.
QPushButton *botonPresupuesto(const QString &texto, const QString &icono, const QString &clase,
                              const char *nombre)
{
    auto *b = new QPushButton(texto);
    b->setObjectName(QLatin1String(nombre));
    b->setProperty("class", clase);
    const QColor color = QColor::fromRgba(clase == QLatin1String("primary") ? AppColors::white : AppColors::purple);
    b->setIcon(QIcon(iconoPixmap(icono, color, 18)));
    return b;
}

} // namespace

// Picks at most one notice, and the order of the tests is the priority. An answer from the
// customer wins over expiry, expiry over having been opened, and opened over merely sent. A quote
// that was opened and then rejected therefore shows the rejection, and one with no answer, expiry,
// opening or link gives no notice at all.
std::optional<PresupuestoDetailScreen::Aviso> PresupuestoDetailScreen::avisoDe(const PresupuestoModel &p)
{
    std::optional<Aviso> a;
    // The invitation to convert is added only while the quote is still in force, the same
    // condition that shows the convert button, so the text does not point at a button that is
    // hidden.
    if (p.aceptado())
        a = Aviso {QStringLiteral("check_circle"), QColor::fromRgba(AppColors::success),
                   QStringLiteral("El cliente lo aceptó") + elCuando(p.respondidoAt) + QLatin1Char('.')
                           + (p.estaVigente() ? QStringLiteral(" Ya podés convertirlo en venta.") : QString())};
    else if (p.rechazado())
        a = Aviso {QStringLiteral("cancel"), QColor::fromRgba(AppColors::error),
                   QStringLiteral("El cliente lo rechazó") + elCuando(p.respondidoAt) + QLatin1Char('.')};
    else if (p.estaVigente() && p.vencido)
        a = Aviso {QStringLiteral("calendar"), QColor::fromRgba(AppColors::warning),
                   QStringLiteral("Está vencido. Duplicalo para mandarle uno con los precios de hoy.")};
    else if (p.vistoAt)
        a = Aviso {QStringLiteral("visibility"), QColor::fromRgba(AppColors::purple),
                   QStringLiteral("El cliente lo abrió el ") + cuando(*p.vistoAt) + QLatin1Char('.')};
    else if (p.enlace)
        a = Aviso {QStringLiteral("send"), QColor::fromRgba(AppColors::muted),
                   QStringLiteral("Enviado: el cliente todavía no lo abrió.")};
    // The customer's comment is added to whichever notice was chosen, in quotation marks. Without
    // a notice there is no panel to carry it, so it is not shown.
    if (a && p.comentarioDeRespuesta)
        a->comentario = QLatin1Char('"') + *p.comentarioDeRespuesta + QLatin1Char('"');
    return a;
}

QString PresupuestoDetailScreen::archivo(const PresupuestoModel &p)
{
    return nombreArchivoPresupuesto(p);
}

// The two bar icons are created inside the base class's arguments, before any member of this class
// exists, so they cannot be stored there. They get object names instead and are looked up by them
// in the body; renaming one means changing both places.
PresupuestoDetailScreen::PresupuestoDetailScreen(const QString &presupuestoId, QWidget *parent)
    : AppScaffold(QStringLiteral("Presupuesto"), new QWidget,
                  {.acciones =
                           [] {
                               auto *iconoEditar = new BotonIcono(QStringLiteral("edit"),
                                                                  QColor::fromRgba(AppColors::white),
                                                                  QStringLiteral("Editar"));
                               iconoEditar->setObjectName(QStringLiteral("botonEditar"));
                               auto *iconoDuplicar = new BotonIcono(
                                       QStringLiteral("content_copy"), QColor::fromRgba(AppColors::white),
                                       QStringLiteral("Duplicar con precios de hoy"));
                               iconoDuplicar->setObjectName(QStringLiteral("botonDuplicar"));
                               return QList<QWidget *> {iconoEditar, iconoDuplicar};
                           }()},
                  parent),
      presupuestoId_(presupuestoId),
      items_(new ModeloLista<PresupuestoItemModel>(
              [](const PresupuestoItemModel &i) -> QString {
                  // Joins article id and description with the unit separator U+001F, a control
                  // character not expected in typed text, so the two parts cannot run together. A
                  // line without an article has an empty id and is told apart by its description.
                  return i.articuloId.value_or(QString()) + QChar(0x1F) + i.articuloDescripcion;
              },
              [](const PresupuestoItemModel &i) {
                  // A line of 3 units at 150000 cents gets the subtitle "3 x " followed by 1500
                  // pesos, with the line's own subtotal at the end. That subtotal comes from the
                  // model and is not multiplied here.
                  return DatosTarjeta {.titulo = i.articuloDescripcion,
                                       .subtitulo = QString::number(i.cantidad) + QStringLiteral(" x ")
                                               + importePresupuesto(i.precioUnitario),
                                       .textoFinal = importePresupuesto(i.subtotal)};
              },
              this))
{
    setObjectName(QStringLiteral("PresupuestoDetailScreen"));
    botonEditar_ = findChild<BotonIcono *>(QStringLiteral("botonEditar"));
    botonDuplicar_ = findChild<BotonIcono *>(QStringLiteral("botonDuplicar"));
    connect(botonEditar_, &QToolButton::clicked, this, &PresupuestoDetailScreen::editar);
    connect(botonDuplicar_, &QToolButton::clicked, this, &PresupuestoDetailScreen::duplicar);
    // Nothing is loaded yet, so the bar starts without actions; mostrarAcciones() brings them back
    // when there is a quote to act on.
    botonEditar_->hide();
    botonDuplicar_->hide();

    auto *pagina = new ColumnaCentrada(kAnchoPaginaPresupuesto,
                                       {.margenes = QMargins(16, 16, 16, 32),
                                        .desplazable = true,
                                        .vertical = ColumnaCentrada::Vertical::Arriba});
    QVBoxLayout *col = pagina->column();
    col->setSpacing(0);

    auto *filaTitulo = new QHBoxLayout;
    titulo_ = AppTheme::label(QString(), TextRole::Title);
    titulo_->setObjectName(QStringLiteral("tituloPresupuesto"));
    filaTitulo->addWidget(titulo_, 1);
    // Built from an empty quote just to hold its place in the title row; mostrar() gives it the
    // real one.
    chip_ = new EstadoPresupuestoChip(PresupuestoModel {}, false);
    filaTitulo->addWidget(chip_, 0, Qt::AlignVCenter);
    col->addLayout(filaTitulo);
    fechas_ = AppTheme::label(QString(), TextRole::Body);
    AppTheme::darRol(fechas_, QString(), QStringLiteral("gris"));
    fechas_->setObjectName(QStringLiteral("fechas"));
    col->addWidget(fechas_);
    col->addSpacing(12);

    // The customer's reaction: an icon and its text on a soft panel of its colour.
    aviso_ = new QFrame;
    aviso_->setObjectName(QStringLiteral("avisoCliente"));
    auto *av = new QHBoxLayout(aviso_);
    av->setContentsMargins(12, 12, 12, 12);
    av->setSpacing(10);
    avisoIcono_ = new QLabel;
    av->addWidget(avisoIcono_, 0, Qt::AlignTop);
    auto *avTextos = new QVBoxLayout;
    avisoTexto_ = AppTheme::label(QString(), TextRole::Body);
    avisoTexto_->setObjectName(QStringLiteral("textoAviso"));
    avisoComentario_ = AppTheme::label(QString(), TextRole::Body);
    AppTheme::darRol(avisoComentario_, QStringLiteral("nota"));
    avisoComentario_->setObjectName(QStringLiteral("comentarioAviso"));
    avTextos->addWidget(avisoTexto_);
    avTextos->addWidget(avisoComentario_);
    av->addLayout(avTextos, 1);
    col->addWidget(aviso_);
    col->addSpacing(12);

    cliente_ = AppTheme::label(QString(), TextRole::Body);
    cliente_->setObjectName(QStringLiteral("cliente"));
    vendedor_ = AppTheme::label(QString(), TextRole::Body);
    vendedor_->setObjectName(QStringLiteral("vendedor"));
    motivo_ = AppTheme::label(QString(), TextRole::Body);
    AppTheme::darRol(motivo_, QString(), QStringLiteral("error"));
    motivo_->setObjectName(QStringLiteral("motivoAnulacion"));
    col->addWidget(cliente_);
    col->addWidget(vendedor_);
    col->addSpacing(8);
    col->addWidget(motivo_);
    col->addSpacing(8);

    auto *botones = new QWidget;
    auto *flujo = new Flujo(8, 8, botones);
    botonImprimir_ = botonPresupuesto(QStringLiteral("Imprimir"), QStringLiteral("print"),
                                      QStringLiteral("primary"), "imprimir");
    compartir_ = botonPresupuesto(QStringLiteral("Compartir PDF"), QStringLiteral("picture_as_pdf"),
                                  QStringLiteral("outlined"), "compartirPdf");
    whatsapp_ = botonPresupuesto(QStringLiteral("Enviar por WhatsApp"), QStringLiteral("chat"),
                                 QStringLiteral("outlined"), "enviarWhatsApp");
    copiar_ = botonPresupuesto(QStringLiteral("Copiar enlace"), QStringLiteral("share"),
                               QStringLiteral("text"), "copiarEnlace");
    for (QPushButton *b : {botonImprimir_, compartir_, whatsapp_, copiar_})
        flujo->addWidget(b);
    connect(botonImprimir_, &QPushButton::clicked, this, &PresupuestoDetailScreen::imprimir);
    connect(compartir_, &QPushButton::clicked, this, &PresupuestoDetailScreen::compartirPdf);
    connect(whatsapp_, &QPushButton::clicked, this, &PresupuestoDetailScreen::enviarWhatsApp);
    connect(copiar_, &QPushButton::clicked, this, &PresupuestoDetailScreen::copiarEnlace);
    col->addWidget(botones);

    col->addSpacing(16);
    col->addWidget(operaciones::divisor());
    col->addSpacing(16);
    col->addWidget(encabezadoPresupuesto(QStringLiteral("Artículos")));
    col->addSpacing(4);
    auto *lista = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
    lista->setModel(items_);
    lista->setAjustada(true);
    auto *vistaItems = new VistaLista(lista);
    vistaItems->setObjectName(QStringLiteral("items"));
    col->addWidget(vistaItems);
    col->addSpacing(16);
    col->addWidget(operaciones::divisor());
    col->addSpacing(16);

    subtotal_ = AppTheme::label(QString(), TextRole::Body, Qt::AlignRight);
    subtotal_->setObjectName(QStringLiteral("subtotal"));
    descuento_ = AppTheme::label(QString(), TextRole::Body, Qt::AlignRight);
    descuento_->setObjectName(QStringLiteral("descuento"));
    // Subtotal and discount share one container so that they appear and disappear together:
    // without a discount the subtotal would merely repeat the total.
    filasDescuento_ = new QWidget;
    auto *fd = new QVBoxLayout(filasDescuento_);
    fd->setContentsMargins(0, 0, 0, 0);
    fd->setSpacing(0);
    fd->addWidget(filaImporte(QStringLiteral("Subtotal"), subtotal_, false));
    fd->addWidget(filaImporte(QStringLiteral("Descuento"), descuento_, false));
    col->addWidget(filasDescuento_);
    total_ = AppTheme::label(QString(), TextRole::Title, Qt::AlignRight);
    AppTheme::darRol(total_, QStringLiteral("montoGrande"));
    total_->setObjectName(QStringLiteral("total"));
    col->addWidget(filaImporte(QStringLiteral("Total"), total_, true));

    bloqueObservaciones_ = new QWidget;
    auto *ob = new QVBoxLayout(bloqueObservaciones_);
    ob->setContentsMargins(0, 16, 0, 0);
    ob->setSpacing(4);
    ob->addWidget(encabezadoPresupuesto(QStringLiteral("Observaciones")));
    observaciones_ = AppTheme::label(QString(), TextRole::Body);
    observaciones_->setObjectName(QStringLiteral("observaciones"));
    ob->addWidget(observaciones_);
    col->addWidget(bloqueObservaciones_);

    col->addSpacing(24);
    const BotonesConversion pie = botonesConversion(QStringLiteral("convertir"), QStringLiteral("anular"));
    botonConvertir_ = pie.convertir;
    botonAnular_ = pie.anular;
    connect(botonConvertir_, &QPushButton::clicked, this, &PresupuestoDetailScreen::convertirAVenta);
    connect(botonAnular_, &QPushButton::clicked, this, &PresupuestoDetailScreen::anular);
    // Void, convert and duplicate share one busy flag; the link is asked any time.
    const auto procesando = [this](bool b) { setProcesando(b); };
    // These four are handed to each of the three exclusive actions, so while one of them runs the
    // others cannot be started over the same quote.
    const QList<QWidget *> controles {botonEditar_, botonDuplicar_, botonConvertir_, botonAnular_};
    duplicarAccion_ = new AccionGuardar(this, procesando, controles);
    // A failure and a missing reply are treated differently. With no reply the server may have
    // made the copy, so the quote and the list are read again and the text asks the user to look
    // before retrying, since a blind retry could leave two copies.
    duplicarAccion_->fallo(QStringLiteral("No se pudo duplicar: "))
            .sinRespuesta(releerPresupuesto(), QStringLiteral("No hubo respuesta: no sabemos si se creó la copia. "
                                                               "Revisá los presupuestos antes de reintentar."));
    anularAccion_ = AnulacionDialog::accionDeAnular(this, procesando, controles, releerPresupuesto());
    convertirAccion_ = new AccionGuardar(this, procesando, controles);
    convertirAccion_->fallo(QStringLiteral("No se pudo convertir: "))
            .sinRespuesta(releerPresupuesto(), QStringLiteral("No hubo respuesta: no sabemos si se convirtió en "
                                                               "venta. Revisalo antes de reintentar."));
    // Gets no busy callback and no controls, so asking for a link neither sets procesando_ nor
    // disables the other buttons.
    enlaceAccion_ = new AccionGuardar(this, AccionGuardar::Ocupado(), {});
    enlaceAccion_->fallo(QStringLiteral("No se pudo crear el enlace: "));
    col->addWidget(botonConvertir_);
    col->addSpacing(8);
    col->addWidget(botonAnular_);

    vista_ = new VistaAsincrona(pagina, QStringLiteral("No pudimos cargar el presupuesto."));
    vista_->setObjectName(QStringLiteral("vistaPresupuesto"));
    // Comes after the labels, the list model, the buttons and the actions have been created,
    // because the callback writes to them through mostrar() and mostrarAcciones().
    vista_->mostrar(presupuestoDetailProvider(presupuestoId_), [this](const PresupuestoModel &p) { mostrar(p); });
    // The buttons depend on the view's state as well as on the quote, so a change of state that
    // brings no new value, such as a failed read, must also refresh them.
    connect(vista_, &VistaAsincrona::estadoCambiado, this, [this]() { mostrarAcciones(); });
    auto *exterior = new QVBoxLayout(cuerpo());
    exterior->setContentsMargins(0, 0, 0, 0);
    exterior->addWidget(vista_);

    // Permissions belong to the signed-in user, so a change of session recomputes the buttons
    // while the page is open. Without a current container there is nothing to watch and the page
    // works with what mostrarAcciones() reads when called.
    if (state::Container *contenedor = state::Container::current())
        usuario_ = state::watch(this, *contenedor, authControllerProvider,
                                [this](const AuthState &) { mostrarAcciones(); });
    mostrarAcciones();
}

PresupuestoDetailScreen::~PresupuestoDetailScreen() = default;

// Runs for every value of the provider, not just the first, over the same widgets. Each optional
// part therefore sets its visibility both ways; setting it only when present would leave the
// previous version's text on screen after a reload.
void PresupuestoDetailScreen::mostrar(const PresupuestoModel &p)
{
    // Stored before anything else because mostrarAcciones(), called at the end, and the action
    // handlers read the quote from here.
    ultimo_ = p;
    titulo_->setText(QStringLiteral("Presupuesto #") + QString::number(p.numero));
    chip_->setPresupuesto(p);
    // Creation is a moment and is moved to local time before its day is taken: 02:00 UTC on 6
    // March is still 5 March at UTC-3. The validity is a plain date and needs no conversion. A
    // typical line reads "05/03/2025 · Válido hasta el 20/03/2025".
    QString fechas = p.fechaDeCreacion ? fechaCorta(p.fechaDeCreacion->toLocalTime()) : QString();
    if (p.validoHasta)
        fechas += QStringLiteral(" · ") + (p.vencido ? QStringLiteral("Venció") : QStringLiteral("Válido hasta"))
                + QStringLiteral(" el ") + fecha(p.validoHasta);
    fechas_->setText(fechas);

    const std::optional<Aviso> aviso = avisoDe(p);
    aviso_->setVisible(aviso.has_value());
    if (aviso) {
        // The muted colour is handled apart: the panel gets an empty tone and the text falls back
        // to grey. The other colours are turned into a tone name used by both panel and text.
        const QString tono = aviso->color.rgba() == AppColors::muted ? QString() : AppTheme::nombreTono(aviso->color);
        AppTheme::darRol(aviso_, QStringLiteral("panel"), tono);
        avisoIcono_->setPixmap(iconoPixmap(aviso->icono, aviso->color, 22));
        avisoTexto_->setText(aviso->texto);
        AppTheme::darRol(avisoTexto_, QString(), tono.isEmpty() ? QStringLiteral("gris") : tono);
        avisoComentario_->setText(aviso->comentario.value_or(QString()));
        avisoComentario_->setVisible(aviso->comentario.has_value());
    }

    cliente_->setText(p.clienteNombre ? QStringLiteral("Cliente: ") + *p.clienteNombre : QString());
    cliente_->setVisible(p.clienteNombre.has_value());
    vendedor_->setText(p.vendedorNombre ? QStringLiteral("Cargado por: ") + *p.vendedorNombre : QString());
    vendedor_->setVisible(p.vendedorNombre.has_value());
    // Both conditions are needed: a reason on a quote that is not voided is not shown, and a
    // voided quote without a reason leaves no empty caption.
    const bool conMotivo = p.estaAnulado() && p.motivoDeAnulacion;
    motivo_->setText(conMotivo ? QStringLiteral("Motivo de anulación: ") + *p.motivoDeAnulacion : QString());
    motivo_->setVisible(conMotivo);

    // A quote that comes without its items empties the list, so rows from an earlier value do not
    // stay.
    items_->setFilas(p.items.value_or(QList<PresupuestoItemModel> {}));
    // A missing discount counts as 0 and hides both rows. With 10000 cents the row reads "- " and
    // 100 pesos; the stored amount is positive and the sign is just text. The total is taken from
    // the model, not worked out from these two.
    const qint64 descuento = p.descuento.value_or(0);
    filasDescuento_->setVisible(descuento > 0);
    subtotal_->setText(importePresupuesto(p.subtotal.value_or(0)));
    descuento_->setText(QStringLiteral("- ") + importePresupuesto(descuento));
    total_->setText(importePresupuesto(p.total));
    observaciones_->setText(p.observaciones.value_or(QString()));
    bloqueObservaciones_->setVisible(p.observaciones.has_value());
    mostrarAcciones();
}

// The one place that decides the buttons, safe to call repeatedly since it recomputes everything
// from current state. Visibility says whether an action applies to this quote and user; enabling
// says whether another action is running. Keeping them apart means a reload in the middle of an
// action does not enable its buttons again.
void PresupuestoDetailScreen::mostrarAcciones()
{
    // ultimo_ keeps the last quote even if a later read fails, so its presence is not enough. The
    // view must also be showing content, or the bar would offer to edit a quote that is not on
    // screen.
    const bool cargado = ultimo_.has_value() && vista_ && vista_->estado() == VistaAsincrona::Estado::contenido;
    const bool vende = operaciones::puede(QStringLiteral("ingresar_ventas"));
    const bool anula = operaciones::puede(QStringLiteral("ingresar_devoluciones"));
    // `cargado` is tested first and guards the access to ultimo_, which is empty until the first
    // value arrives.
    const bool vigente = cargado && ultimo_->estaVigente();
    botonEditar_->setVisible(cargado && ultimo_->editable() && vende);
    botonDuplicar_->setVisible(cargado && vende);
    botonEditar_->setEnabled(!procesando_);
    botonDuplicar_->setEnabled(!procesando_);
    // The link buttons ask for a quote in force but for no permission. Converting and voiding each
    // need their own permission besides.
    whatsapp_->setVisible(vigente);
    copiar_->setVisible(vigente);
    botonConvertir_->setVisible(vigente && vende);
    botonAnular_->setVisible(vigente && anula);
    botonConvertir_->setEnabled(!procesando_);
    botonAnular_->setEnabled(!procesando_);
}

void PresupuestoDetailScreen::setProcesando(bool procesando)
{
    procesando_ = procesando;
    mostrarAcciones();
}

// Needs nothing from the page, so it can go on after the page is closed. The quote is taken by
// value because the coroutine suspends while the logo downloads, and a reference could dangle by
// then. A quote without shop data passes no logo address.
QCoro::Task<QByteArray> PresupuestoDetailScreen::pdf(PresupuestoModel p)
{
    const std::optional<QString> url = p.comercio ? p.comercio->urlDelLogo : std::nullopt;
    QCoro::Task<std::optional<QByteArray>> descarga = logoDelComercio(url);
    const std::optional<QByteArray> logo = co_await std::move(descarga);
    QCoro::Task<QByteArray> documento = documentoPresupuesto(std::move(p), logo);
    co_return co_await std::move(documento);
}

void PresupuestoDetailScreen::entregarPdf(bool paraImprimir)
{
    if (!ultimo_)
        return;
    // A copy is taken at the click, so a reload that replaces ultimo_ while the document is being
    // made does not change what is printed, nor its file name.
    const PresupuestoModel p = *ultimo_;
    QPointer<PresupuestoDetailScreen> self(this);
    launch(this, [self, p, paraImprimir]() -> QCoro::Task<> {
        try {
            QCoro::Task<QByteArray> documento = pdf(p);
            const QByteArray bytes = co_await std::move(documento);
            // Building the PDF may take a while; if the page was closed meanwhile, no preview or
            // save dialog opens over another screen.
            if (!self)
                co_return;
            // The print preview, or the save dialog, under the quote's file name.
            QCoro::Task<bool> entrega = paraImprimir ? appservices::printing().preview(bytes, archivo(p))
                                                     : appservices::printing().share(bytes, archivo(p));
            co_await std::move(entrega);
        } catch (...) {
            // An error is reported only while this page is the one shown. The bool the delivery
            // answers is not looked at, so a false result brings no message.
            if (self && AppNavigator::muestra(self))
                SnackBar::showMessage(self,
                                      (paraImprimir ? QStringLiteral("No se pudo imprimir: ")
                                                    : QStringLiteral("No se pudo guardar el PDF: "))
                                              + AccionGuardar::textoDeError(std::current_exception(), {}));
        }
    });
}

void PresupuestoDetailScreen::imprimir()
{
    entregarPdf(true);
}

void PresupuestoDetailScreen::compartirPdf()
{
    entregarPdf(false);
}

// The returned function is built from the providers alone and does not capture the page. It covers
// the quote and the list, because voiding or converting changes what both display.
std::function<void()> PresupuestoDetailScreen::releerPresupuesto() const
{
    return state::releer(presupuestoDetailProvider(presupuestoId_), presupuestosListProvider);
}

// Shared by copying and by WhatsApp, which differ only in `luego`. It runs after a successful
// reply; a failure is reported by enlaceAccion_ and `luego` is not called.
void PresupuestoDetailScreen::pedirEnlace(std::function<void(const EnlacePresupuesto &)> luego)
{
    state::Container *contenedor = state::Container::current();
    if (!contenedor)
        return;
    QPointer<state::Container> c(contenedor);
    const QString id = presupuestoId_;
    const auto repo = contenedor->read(presupuestosRepositoryProvider);
    enlaceAccion_->ejecutar(
            [c, repo, id]() -> QCoro::Task<QVariant> {
                const EnlacePresupuesto enlace = co_await repo->enlace(id);
                // Once a link exists the notice may change to "Enviado", so the quote is read
                // again. The container is checked because it may have gone during the request.
                if (c)
                    c->invalidate(presupuestoDetailProvider(id));
                // The action carries its result as a QVariant; the success callback below takes
                // out the same type that is put in here.
                co_return QVariant::fromValue(enlace);
            },
            [luego = std::move(luego)](const QVariant &enlace) { luego(enlace.value<EnlacePresupuesto>()); });
}

void PresupuestoDetailScreen::copiarEnlace()
{
    QPointer<PresupuestoDetailScreen> self(this);
    pedirEnlace([self](const EnlacePresupuesto &enlace) {
        QGuiApplication::clipboard()->setText(enlace.enlace);
        SnackBar::showMessage(self, QStringLiteral("Enlace copiado. Pegalo en un mail o mensaje."));
    });
}

void PresupuestoDetailScreen::enviarWhatsApp()
{
    QPointer<PresupuestoDetailScreen> self(this);
    pedirEnlace([self](const EnlacePresupuesto &enlace) {
        // The service's own address, opened only when it is https.
        if (!isHttpsAddress(enlace.whatsapp)) {
            SnackBar::showMessage(self, QStringLiteral("El enlace de WhatsApp que mandó el servidor no es válido."));
            return;
        }
        // The success callback is a plain function and cannot await, so opening the address gets
        // its own coroutine. The address is copied into it, since `enlace` is a reference that is
        // not guaranteed to last beyond the callback.
        launch(self, [self, url = enlace.whatsapp]() -> QCoro::Task<> {
            // Starts as false so that both ways of failing, an exception or a false answer, end in
            // the same message.
            bool abierta = false;
            try {
                QCoro::Task<bool> abrir = appservices::urlLauncher().open(url);
                abierta = co_await std::move(abrir);
            } catch (const std::exception &) {
            }
            if (!abierta && self && AppNavigator::muestra(self))
                SnackBar::showMessage(self, QStringLiteral("No se pudo abrir WhatsApp."));
        });
    });
}

// The form gets a copy of the loaded quote. Whatever it returns is ignored and the quote is read
// again even if the user left without saving, which costs one extra read but cannot leave old data
// on the page.
void PresupuestoDetailScreen::editar()
{
    AppNavigator *nav = AppNavigator::of(this);
    if (!nav || !ultimo_ || procesando_)
        return;
    const PresupuestoModel p = *ultimo_;
    const QString id = presupuestoId_;
    QPointer<AppNavigator> n(nav);
    QPointer<state::Container> c(state::Container::current());
    launch(this, [n, c, p, id]() -> QCoro::Task<> {
        QCoro::Task<QVariant> formulario = n->pushForResult(new PresupuestoFormScreen(p));
        co_await std::move(formulario);
        if (c)
            c->invalidate(presupuestoDetailProvider(id));
    });
}

void PresupuestoDetailScreen::duplicar()
{
    state::Container *contenedor = state::Container::current();
    if (procesando_ || !contenedor)
        return;
    const QString id = presupuestoId_;
    const auto repo = contenedor->read(presupuestosRepositoryProvider);
    QPointer<state::Container> c(contenedor);
    QPointer<PresupuestoDetailScreen> self(this);
    duplicarAccion_->ejecutar(
            [c, repo, id]() -> QCoro::Task<QVariant> {
                const PresupuestoModel copia = co_await repo->duplicar(id);
                // Only the list is invalidated, because duplicating adds a quote and leaves this
                // one as it was.
                if (c)
                    c->invalidate(presupuestosListProvider);
                // The result packs two values by position, id first and number second. A copy with
                // id "abc" and number 42 opens the page of "abc" and announces "#42"; changing
                // this order means changing the reads at 0 and 1 below.
                co_return QVariant(QVariantList {copia.id, QVariant::fromValue(copia.numero)});
            },
            [self](const QVariant &copia) {
                const QVariantList datos = copia.toList();
                AppNavigator *nav = AppNavigator::of(self);
                if (!nav)
                    return;
                auto *nueva = new PresupuestoDetailScreen(datos.value(0).toString());
                if (!nav->replace(self, nueva)) // this page, wherever it stands
                    return;
                // Shown on the new page, because this one has just been replaced. If the
                // replacement did not happen, the function has already returned and nothing is
                // announced.
                SnackBar::showMessage(nueva, QStringLiteral("Se creó el presupuesto #")
                                                     + QString::number(datos.value(1).toLongLong())
                                                     + QStringLiteral(" con los precios de hoy."));
            });
}

void PresupuestoDetailScreen::anular()
{
    state::Container *contenedor = state::Container::current();
    if (procesando_ || !contenedor)
        return;
    const QString id = presupuestoId_;
    const auto repo = contenedor->read(presupuestosRepositoryProvider);
    // The dialog asks for the reason and hands it to this coroutine. The providers are read again
    // after the repository call succeeds; an exception skips that step and is left to
    // anularAccion_, which received its own re-read for the case of no reply.
    AnulacionDialog::anular(anularAccion_, QStringLiteral("Anular presupuesto"),
                             [repo, id, releer = releerPresupuesto()](QString motivo) -> QCoro::Task<> {
                                 co_await repo->anular(id, motivo);
                                 releer();
                             });
}

void PresupuestoDetailScreen::convertirAVenta()
{
    state::Container *contenedor = state::Container::current();
    if (procesando_ || !contenedor || !ultimo_)
        return;
    // Tells the payment step whether the sale can go on a current account, which needs a customer;
    // the text passed below explains the refusal. It is judged by the customer's name in the
    // loaded quote.
    const bool conCliente = ultimo_->clienteNombre.has_value();
    const QString id = presupuestoId_;
    const auto repo = contenedor->read(presupuestosRepositoryProvider);
    convertirEnVenta(convertirAccion_, this, conCliente,
                     QStringLiteral("Este presupuesto no tiene cliente asociado, no se puede facturar a cuenta "
                                    "corriente."),
                     [repo, id, releer = releerPresupuesto()](QString metodo) -> QCoro::Task<std::optional<QString>> {
                         // `metodo` is the payment method chosen in the previous step. The quote
                         // is re-read before the new sale's id is returned, so this page no longer
                         // relies on the state from before the conversion.
                         const VentaModel venta = co_await repo->convertirAVenta(id, metodo);
                         releer();
                         co_return venta.id;
                     });
}
