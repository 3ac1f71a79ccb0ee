/*
 * Builds the form for one article, reads it back into a DatosArticulo and sends that through the
 * repository. The constructor files each text field in campos_ under a string key and
 * datosArticulo finds it again by the same key, so a renamed key must change in both places; the
 * promotion days and the VAT rate live in members instead, set by the date buttons and the combo.
 * A lookup from the magnifier, Enter or the phone ends in buscarPorCodigo, which fills blank
 * fields or replaces the page. Coroutines that touch the screen after a wait hold it through a
 * QPointer, because the page can be destroyed meanwhile.
 */
#include "screens/articulos/articulo_form_screen.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/form_values.h"
#include "core/formato.h"
#include "core/json/json.h"
#include "core/navigation/app_navigator.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/boton_icono.h"
#include "core/widgets/campos.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/spinner.h"
#include "providers/arca_providers.h"
#include "providers/articulos_providers.h"
#include "screens/articulos/articulos_logging.h"
#include "screens/articulos/importe.h"
#include "screens/articulos/widgets/remote_scan_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kCantidadNoValida = QStringLiteral("Cantidad no válida");

// Why a typed amount does not read, saying how to write it ("Escribí el importe así: 1.500,50"),
// as every amount field of the program says it.
QString motivoImporte(const QString &texto)
{
    // The text is parsed again, with the same kImporteMaximo limit, only to get the reason.
    // datosArticulo asks for it after leerImporte has given nothing, so an amount that reads well
    // is not parsed twice.
    return leerMontoTecleado(texto, kImporteMaximo).motivo();
}

// Day and month keep two digits, so 5 March 2025 gives "05/03/2025".
QString textoDia(const QDate &dia)
{
    return dia.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// The combo is filled from this list and a picked row is turned back into a rate by its index
// here, so both uses depend on the same order.
const QList<double> &ArticuloFormScreen::alicuotas()
{
    return alicuotasIva();
}

QString ArticuloFormScreen::etiquetaAlicuota(double alicuota)
{
    // Format 'g' drops trailing zeros, so 21.0 gives "21" and 10.5 gives "10.5". QString::number
    // ignores the system locale, so the separator to replace is always a dot.
    return QString::number(alicuota, 'g', 6).replace(u'.', u',') + QStringLiteral(" %");
}

std::pair<QDate, QDate> ArticuloFormScreen::rangoDelSelector(std::optional<QDate> dia, QDate hoy)
{
    // The limits are counted in days, not calendar years. With today 15/06/2025 they are
    // 15/06/2024 and 15/06/2027; a day already set to 10/01/2023 moves only the first limit,
    // giving 10/01/2023 to 15/06/2027.
    QDate primero = hoy.addDays(-365);
    QDate ultimo = hoy.addDays(730);
    if (dia && *dia < primero)
        primero = *dia;
    if (dia && *dia > ultimo)
        ultimo = *dia;
    return {primero, ultimo};
}

// The base class is initialised before the members, so the title is chosen while articulo still
// holds its value; only then is it moved into articulo_. From there on the constructor must read
// articulo_, not the parameter.
ArticuloFormScreen::ArticuloFormScreen(std::optional<ArticuloModel> articulo, QWidget *parent)
    : AppScaffold(articulo ? QStringLiteral("Editar artículo") : QStringLiteral("Nuevo artículo"), new QWidget, {}, parent),
      articulo_(std::move(articulo))
{
    setObjectName(QStringLiteral("ArticuloFormScreen"));
    // A new article uses an empty model, so the fields below can be filled without asking each
    // time whether there is an article.
    const ArticuloModel a = articulo_.value_or(ArticuloModel {});
    if (articulo_) {
        // Only the calendar day of each limit is kept, in the form and in what a save sends; the
        // time of day is dropped. For a new article both days stay unset and the rate stays at the
        // member's default of 21.
        promocionDesde_ = a.promocionDesde ? std::optional(a.promocionDesde->date()) : std::nullopt;
        promocionHasta_ = a.promocionHasta ? std::optional(a.promocionHasta->date()) : std::nullopt;
        alicuotaIva_ = a.alicuotaIva;
    }

    auto *pagina = new ColumnaCentrada(720, {.margenes = QMargins(16, 16, 16, 32), .desplazable = true,
                                             .vertical = ColumnaCentrada::Vertical::Arriba});
    auto *exterior = new QVBoxLayout(cuerpo());
    exterior->setContentsMargins(0, 0, 0, 0);
    exterior->addWidget(pagina);
    QVBoxLayout *col = pagina->column();
    col->setSpacing(10);

    // Creates a field and registers it in campos_ in one step. Whatever looks a field up by key,
    // codigo() included, works only after the call that creates it.
    auto texto = [this](const QString &clave, const QString &etiqueta, const QString &valor,
                        OpcionesCampoTexto opciones = {}) -> QWidget * {
        auto *c = new CampoTexto(etiqueta, std::move(opciones));
        c->setObjectName(QStringLiteral("campo_") + clave);
        c->setText(valor);
        campos_.insert(clave, c);
        return c;
    };
    // No amount becomes an empty text, which datosArticulo reads back as no value, so an article
    // without a promotional price keeps none when saved unchanged.
    auto importe = [](const std::optional<qint64> &centavos) {
        return centavos ? importeEditable(*centavos) : QString();
    };

    col->addWidget(texto(QStringLiteral("descripcion"), QStringLiteral("Descripción"), a.descripcion));

    auto *filaCodigo = new QHBoxLayout;
    filaCodigo->setSpacing(8);
    filaCodigo->addWidget(texto(QStringLiteral("codigo_barras"), QStringLiteral("Código de barras"),
                                a.codigoBarras.value_or(QString())),
                          1);
    escanear_ = new BotonIcono(QStringLiteral("smartphone"), QColor::fromRgba(AppColors::purple),
                               QStringLiteral("Escanear con el celular"), 22);
    escanear_->setObjectName(QStringLiteral("escanearConCelular"));
    connect(escanear_, &QToolButton::clicked, this, [this]() { escanearConCelular(); });
    buscar_ = new BotonIcono(QStringLiteral("search"), QColor::fromRgba(AppColors::purple),
                             QStringLiteral("Buscar datos por código"), 22);
    buscar_->setObjectName(QStringLiteral("buscarPorCodigo"));
    buscando_ = new Spinner(QColor::fromRgba(AppColors::purple), 20, 2);
    buscando_->setObjectName(QStringLiteral("buscandoCodigo"));
    buscando_->hide();
    connect(buscar_, &QToolButton::clicked, this, [this]() {
        launch(this, [self = QPointer(this)]() -> QCoro::Task<> {
            if (self)
                co_await self->buscarPorCodigo(self->codigo()->text());
        });
    });
    filaCodigo->addWidget(escanear_, 0, Qt::AlignBottom);
    filaCodigo->addWidget(buscar_, 0, Qt::AlignBottom);
    filaCodigo->addWidget(buscando_, 0, Qt::AlignBottom);
    col->addLayout(filaCodigo);
    // codigo() goes through campos_, so this connection has to come after the codigo_barras field
    // has been created above. Enter runs the same lookup as the magnifier, also while the
    // magnifier is hidden.
    connect(codigo(), &QLineEdit::returnPressed, this, [this]() {
        launch(this, [self = QPointer(this)]() -> QCoro::Task<> {
            if (self)
                co_await self->buscarPorCodigo(self->codigo()->text());
        });
    });

    col->addWidget(texto(QStringLiteral("marca"), QStringLiteral("Marca"), a.marca.value_or(QString())));
    col->addWidget(texto(QStringLiteral("rubro"), QStringLiteral("Rubro"), a.rubro.value_or(QString())));
    col->addWidget(texto(QStringLiteral("imagen_url"), QStringLiteral("URL de imagen"), a.imagenUrl.value_or(QString())));
    const OpcionesCampoTexto decimal {.teclado = Teclado::Numero};
    // A new article starts with blank prices instead of the amounts of the empty model. If they
    // are left blank, datosArticulo turns them into 0.
    col->addLayout(filaDeDos(
            texto(QStringLiteral("precio_costo"), QStringLiteral("Precio costo"),
                  articulo_ ? importe(a.precioCosto) : QString(), decimal),
            texto(QStringLiteral("precio_venta"), QStringLiteral("Precio venta"),
                  articulo_ ? importe(a.precioVenta) : QString(), decimal)));

    col->addSpacing(8);
    col->addWidget(AppTheme::label(QStringLiteral("Promoción / descuento"), TextRole::Subtitle));
    col->addWidget(texto(QStringLiteral("precio_promocional"), QStringLiteral("Precio promocional (opcional)"),
                         importe(a.precioPromocional),
                         {.ayuda = QStringLiteral("Debe ser menor al precio de venta"), .teclado = Teclado::Numero}));
    desde_ = new QPushButton;
    desde_->setObjectName(QStringLiteral("vigenciaDesde"));
    desde_->setProperty("class", QStringLiteral("outlined"));
    connect(desde_, &QPushButton::clicked, this, [this]() { elegirFecha(true); });
    hasta_ = new QPushButton;
    hasta_->setObjectName(QStringLiteral("vigenciaHasta"));
    hasta_->setProperty("class", QStringLiteral("outlined"));
    connect(hasta_, &QPushButton::clicked, this, [this]() { elegirFecha(false); });
    col->addLayout(filaDeDos(desde_, hasta_));
    quitar_ = new QPushButton(QStringLiteral("Quitar fechas"));
    quitar_->setObjectName(QStringLiteral("quitarFechas"));
    quitar_->setProperty("class", QStringLiteral("text"));
    connect(quitar_, &QPushButton::clicked, this, [this]() { quitarFechas(); });
    col->addWidget(quitar_, 0, Qt::AlignRight);

    // Built before the branch because both layouts use it: beside the initial stock for a new
    // article, alone on its row when editing.
    QWidget *minimo = texto(QStringLiteral("stock_minimo"), QStringLiteral("Stock mínimo (opcional)"),
                            a.minimoDeStock ? QString::number(*a.minimoDeStock) : QString(),
                            {.ayuda = QStringLiteral("Avisa cuando quedan esta cantidad o menos"), .teclado = Teclado::Numero});
    // The stock_inicial field exists only for a new article. When editing, its key is missing from
    // campos_, and the reader in datosArticulo takes that as no value.
    if (!articulo_) {
        col->addLayout(filaDeDos(texto(QStringLiteral("stock_inicial"), QStringLiteral("Stock inicial (opcional)"),
                                       QString(), {.teclado = Teclado::Numero}),
                                 minimo));
    } else {
        col->addWidget(minimo);
    }

    iva_ = new QComboBox;
    iva_->setObjectName(QStringLiteral("alicuotaIva"));
    for (double v : alicuotas())
        iva_->addItem(etiquetaAlicuota(v), v);
    // The match is exact. A rate outside the list shows the first row, but alicuotaIva_ keeps the
    // article's own rate, and a save sends that one until a row is picked.
    const int i = int(alicuotas().indexOf(alicuotaIva_));
    iva_->setCurrentIndex(i >= 0 ? i : 0);
    // The activated signal comes from a choice by the user, not from setCurrentIndex, so showing
    // the initial row does not overwrite alicuotaIva_.
    connect(iva_, &QComboBox::activated, this, [this](int indice) {
        if (indice >= 0)
            alicuotaIva_ = alicuotas().value(indice);
    });
    filaIva_ = conEtiqueta(QStringLiteral("IVA incluido en el precio"), iva_,
                           QStringLiteral("Para la factura electrónica A y B"));
    // Hidden until the provider tells the VAT condition. Hiding affects only the display:
    // datosArticulo includes alicuotaIva_ whether or not the row is visible.
    filaIva_->hide();
    col->addWidget(filaIva_);

    boton_ = new PrimaryButton(QStringLiteral("Guardar"), [this]() { guardar(); });
    boton_->setObjectName(QStringLiteral("guardarArticulo"));
    col->addSpacing(8);
    col->addWidget(boton_);

    // Saving, neither the button nor the phone scan can be used; Enter in the last field saves.
    guardar_ = new AccionGuardar(
            this,
            [this](bool ocupada) {
                boton_->setBusy(ocupada);
                escanear_->setEnabled(!ocupada);
            },
            {boton_, escanear_});
    guardar_->fallo(QStringLiteral("Error al guardar: "));

    // The date buttons were created without text, so this call gives them their first captions and
    // decides whether "Quitar fechas" shows.
    mostrarDias();
    if (state::Container *c = state::Container::current()) {
        // A state without a value and any condition other than responsable_inscripto both hide the
        // row. Without a container nothing is watched and the row stays hidden.
        arca_ = state::watch(this, *c, arcaEstadoProvider, [this](const state::AsyncValue<ArcaEstado> &v) {
            mostrarIva(v.hasValue() && v.value().condicionIva == QStringLiteral("responsable_inscripto"));
        });
    }
}

ArticuloFormScreen::~ArticuloFormScreen() = default;

QLineEdit *ArticuloFormScreen::codigo() const
{
    // The codigo_barras field must already be in campos_, since the looked-up pointer is used
    // without a check. The cast gives null if the field's editor is not a QLineEdit.
    return qobject_cast<QLineEdit *>(campos_.value(QStringLiteral("codigo_barras"))->editor());
}

void ArticuloFormScreen::mostrarIva(bool visible)
{
    filaIva_->setVisible(visible);
}

void ArticuloFormScreen::mostrarDias()
{
    desde_->setText(promocionDesde_ ? QStringLiteral("Desde: ") + textoDia(*promocionDesde_)
                                    : QStringLiteral("Vigencia desde"));
    hasta_->setText(promocionHasta_ ? QStringLiteral("Hasta: ") + textoDia(*promocionHasta_)
                                    : QStringLiteral("Vigencia hasta"));
    // One day is enough to show the button, because a promotion may have only a start or only an
    // end.
    quitar_->setVisible(promocionDesde_ || promocionHasta_);
}

void ArticuloFormScreen::ponerDia(bool desde, std::optional<QDate> dia)
{
    (desde ? promocionDesde_ : promocionHasta_) = dia;
    mostrarDias();
}

void ArticuloFormScreen::quitarFechas()
{
    promocionDesde_.reset();
    promocionHasta_.reset();
    mostrarDias();
}

void ArticuloFormScreen::elegirFecha(bool desde)
{
    // One flag serves both date buttons, so while a picker is open a press on either is ignored.
    if (eligiendoFecha_)
        return;
    eligiendoFecha_ = true;
    const std::optional<QDate> actual = desde ? promocionDesde_ : promocionHasta_;
    const QDate hoy = appClock().now().toLocalTime().date();
    const std::pair<QDate, QDate> rango = rangoDelSelector(actual, hoy);
    const QDate primero = rango.first;
    const QDate ultimo = rango.second;
    // The picker opens on the day already set, or on today. rangoDelSelector has widened the
    // limits, so this day is inside them in both cases.
    const QDate inicial = actual.value_or(hoy);
    launch(this, [self = QPointer(this), desde, inicial, primero, ultimo]() -> QCoro::Task<> {
        QCoro::Task<std::optional<QDate>> pedido = CampoFecha::elegirFecha(self, inicial, primero, ultimo);
        const std::optional<QDate> dia = co_await std::move(pedido);
        if (!self)
            co_return;
        // Released before looking at the answer, so a cancelled picker also leaves the buttons
        // usable. Cancelling gives no day and the earlier one stays; clearing goes through
        // quitarFechas.
        self->eligiendoFecha_ = false;
        if (dia)
            self->ponerDia(desde, dia);
    });
}

bool ArticuloFormScreen::marcar(const QString &clave, const std::optional<QString> &mensaje)
{
    // An empty mensaje clears an earlier error. A key without a field is skipped, yet the result
    // still follows mensaje.
    if (CampoTexto *c = campos_.value(clave))
        c->setErrorText(mensaje);
    return mensaje.has_value();
}

std::optional<Json> ArticuloFormScreen::cuerpoArticulo()
{
    // Runs the same checks as a save, with their visible effects: it can show a message, mark
    // fields and move the focus.
    const std::optional<DatosArticulo> d = datosArticulo();
    return d ? std::optional(ArticulosRepository::cuerpoArticulo(*d, !esEdicion())) : std::nullopt;
}

std::optional<DatosArticulo> ArticuloFormScreen::datosArticulo()
{
    const QString descripcion = campos_.value(QStringLiteral("descripcion"))->text().trimmed();
    // Checked before the numbers and returns at once, so its message appears alone and the marks
    // under the number fields stay as the previous attempt left them.
    if (descripcion.isEmpty()) {
        SnackBar::showMessage(this, QStringLiteral("La descripción es obligatoria"));
        return std::nullopt;
    }

    // Every field that does not read gets its message; an empty one keeps its meaning (none).
    QString primero;
    // Gives no value in two cases, a blank field and one that does not read. Only primero tells
    // them apart: it keeps the key of the first field that failed, and stays empty if none did.
    auto leer = [&](const QString &clave, auto lector, auto mensaje) -> std::optional<qint64> {
        CampoTexto *c = campos_.value(clave);
        if (!c)
            return std::nullopt;
        const QString t = c->text().trimmed();
        const std::optional<qint64> v = t.isEmpty() ? std::nullopt : lector(t);
        // marcar has to stand first in the condition. With primero.isEmpty() in front, the short
        // circuit would skip marcar after the first failure, and later fields would neither get
        // their message nor lose an old one.
        if (marcar(clave, !t.isEmpty() && !v ? std::optional<QString>(mensaje(t)) : std::nullopt) && primero.isEmpty())
            primero = clave;
        return v;
    };
    const auto cantidadNoValida = [](const QString &) -> QString { return kCantidadNoValida; };
    // The fields are read in the order they have on the form, so the focus goes to the uppermost
    // one that failed. If the cost and the initial stock both fail, both are marked and the cost
    // gets the focus.
    const std::optional<qint64> costo = leer(QStringLiteral("precio_costo"), &leerImporte, &motivoImporte);
    const std::optional<qint64> venta = leer(QStringLiteral("precio_venta"), &leerImporte, &motivoImporte);
    const std::optional<qint64> promo = leer(QStringLiteral("precio_promocional"), &leerImporte, &motivoImporte);
    const std::optional<qint64> inicial = leer(QStringLiteral("stock_inicial"), &leerCantidad, cantidadNoValida);
    const std::optional<qint64> minimo = leer(QStringLiteral("stock_minimo"), &leerCantidad, cantidadNoValida);
    if (!primero.isEmpty()) {
        campos_.value(primero)->editor()->setFocus();
        return std::nullopt;
    }
    // The comparison is in cents and equality is refused: with a sale price of 1.500,00 (150000),
    // a promotion of 150000 is rejected and 149999 passes. A blank sale price counts as 0, so a
    // promotion of 0 or more is refused too.
    if (promo && *promo >= venta.value_or(0)) {
        SnackBar::showMessage(this, QStringLiteral("El precio promocional debe ser menor al precio de venta"));
        return std::nullopt;
    }

    auto texto = [this](const char *clave) -> QString { return campos_.value(QLatin1String(clave))->text(); };
    // The other texts go on exactly as typed; only the description has been trimmed. Blank prices
    // become 0, while the promotion and both stocks stay optional, so a blank is still different
    // from a typed 0.
    return DatosArticulo {.descripcion = descripcion,
                          .codigoBarras = texto("codigo_barras"),
                          .marca = texto("marca"),
                          .rubro = texto("rubro"),
                          .imagenUrl = texto("imagen_url"),
                          .precioCosto = costo.value_or(0),
                          .precioVenta = venta.value_or(0),
                          .precioPromocional = promo,
                          .promocionDesde = promocionDesde_,
                          .promocionHasta = promocionHasta_,
                          .stockInicial = inicial,
                          .stockMinimo = minimo,
                          .alicuotaIva = alicuotaIva_};
}

void ArticuloFormScreen::guardar()
{
    // A second press while a save is running would send the article again.
    if (guardar_->ocupada())
        return;
    const std::optional<DatosArticulo> b = datosArticulo();
    if (!b)
        return;
    state::Container *c = state::Container::current();
    if (!c)
        return;
    const auto repo = c->read(articulosRepositoryProvider);
    // The coroutine below takes copies of the id, the data and the repository and never uses the
    // screen, so it does not depend on the form still existing.
    const std::optional<QString> id = articulo_ ? std::optional(articulo_->id) : std::nullopt;
    QPointer<state::Container> contenedor(c);
    guardar_->ejecutarYCerrar([repo, id, cuerpo = *b, contenedor]() -> QCoro::Task<QVariant> {
        // Only an unreadable reply is absorbed here. Any other exception leaves the coroutine
        // before the invalidation and reaches guardar_, which has the "Error al guardar: " prefix.
        try {
            if (id)
                co_await repo->actualizar(*id, cuerpo);
            else
                co_await repo->crear(cuerpo);
        } catch (const FormatError &e) {
            // The service took the article; only its reply could not be read. Saving again would
            // create it twice.
            qCWarning(lcUiArticulos) << "Artículo guardado; respuesta ilegible:" << e.what();
        }
        // Also reached after an unreadable reply, since the article has changed. An edit refreshes
        // its detail and the list; a new article has no detail to refresh.
        if (contenedor) {
            if (id)
                contenedor->invalidate(articuloDetailProvider(*id));
            contenedor->invalidate(articulosListProvider);
        }
        co_return QVariant(true);
    });
}

void ArticuloFormScreen::ponerBuscando(int cambio)
{
    // A count, not a flag, because Enter can start a second lookup while the first is running. Two
    // starts give 2, the first end gives 1 and keeps the spinner, and the second gives 0 and
    // brings the magnifier back.
    busquedas_ += cambio;
    const bool activa = busquedas_ > 0;
    buscar_->setVisible(!activa);
    buscar_->setEnabled(!activa);
    buscando_->setVisible(activa);
}

QCoro::Task<> ArticuloFormScreen::buscarPorCodigo(QString texto)
{
    const QString codigo = texto.trimmed();
    if (codigo.isEmpty())
        co_return;
    state::Container *c = state::Container::current();
    if (!c)
        co_return;
    const auto repo = c->read(articulosRepositoryProvider);
    QPointer<ArticuloFormScreen> self(this);
    ponerBuscando(+1);
    std::optional<ProductoLookupResult> r;
    std::exception_ptr fallo;
    try {
        r = co_await repo->buscarPorCodigo(codigo);
    } catch (...) {
        // Kept for later, because the message needs a page and that has to be checked first.
        fallo = std::current_exception();
    }
    if (!self || !AppNavigator::muestra(self))
        co_return;
    self->ponerBuscando(-1);
    if (fallo) {
        SnackBar::showMessage(self, QStringLiteral("Error al buscar el código: ") + AccionGuardar::textoDeError(fallo, {}));
        co_return;
    }
    if (!r) {
        SnackBar::showMessage(self, QStringLiteral("No se encontró información para este código."));
        co_return;
    }
    if (r->esArticuloPropio()) {
        // The article being edited keeps its form and what was typed in it.
        if (self->articulo_ && self->articulo_->id == r->articulo->id)
            co_return;
        // The new form is built only from the article found, so what was typed here is not carried
        // over. self is not used after the replacement.
        if (AppNavigator *nav = AppNavigator::of(self))
            nav->replace(new ArticuloFormScreen(*r->articulo));
        co_return;
    }
    const std::pair<const char *, std::optional<QString>> sugeridos[] = {
            {"descripcion", r->descripcion}, {"marca", r->marca}, {"imagen_url", r->imagenUrl}};
    for (const auto &[clave, valor] : sugeridos) {
        CampoTexto *campo = self->campos_.value(QLatin1String(clave));
        // A suggestion goes only into a blank field. With a description typed and no brand, the
        // brand is filled and the description stays.
        if (campo && campo->text().trimmed().isEmpty() && valor)
            campo->setText(*valor);
    }
    SnackBar::showMessage(self, QStringLiteral("Datos completados automáticamente."));
}

void ArticuloFormScreen::escanearConCelular()
{
    launch(this, [self = QPointer(this)]() -> QCoro::Task<> {
        if (!self)
            co_return;
        QCoro::Task<std::optional<QString>> pedido = RemoteScanDialog::pedir(self);
        const std::optional<QString> codigo = co_await std::move(pedido);
        if (!self || !AppNavigator::muestra(self) || !codigo)
            co_return;
        // Written before the lookup, so the scanned code stays in the field even when nothing is
        // found for it. A scan that gives no code leaves the field as it was.
        self->codigo()->setText(*codigo);
        co_await self->buscarPorCodigo(*codigo);
    });
}
