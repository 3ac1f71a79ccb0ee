/*
 * Edits a quote's lines, customer, validity, discount and notes, and saves them as a new quote or
 * over an existing one. Amounts are kept as whole centavos in lineas_, and the totals are
 * recomputed from it by functions that report an amount too large to hold as an empty optional.
 * Picking an article or opening a row leads to a line dialog, whose result is written back to
 * lineas_ before mostrarLineas() refreshes the list and totals. The abierto_ flag keeps rows from
 * being added or removed while that dialog is open. The same widgets serve a two-panel and a
 * one-column arrangement and are moved between them as the width changes. Saving checks the data
 * again, then hands a copy of it to the repository.
 */
#include "screens/presupuestos/presupuesto_form_screen.h"

#include "core/async.h"
#include "core/formato.h"
#include "core/importes.h"
#include "core/navigation/app_navigator.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/campo_con_error.h"
#include "core/widgets/campos.h"
#include "core/widgets/piezas.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/vista_lista.h"
#include "providers/presupuestos_providers.h"
#include "screens/comun/articulo_search_field.h"
#include "screens/comun/cliente_selector_field.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kAnchoDerecho = 380;
constexpr int kAnchoDialogo = 340;
// Days and label for each choice. The 0 is a marker, not a length: guardar() sends it as no
// validity at all. The labels also feed the folded section's title.
const QList<QPair<int, QString>> kValidez {
        {7, QStringLiteral("7 días")},   {15, QStringLiteral("15 días")}, {30, QStringLiteral("30 días")},
        {60, QStringLiteral("60 días")}, {0, QStringLiteral("Sin vencimiento")},
};

// The division by 100 in floating point is for display alone: 125050 centavos goes to pesos() as
// 1250.5. Sums and comparisons stay in whole centavos.
QString importe(qint64 centavos)
{
    return pesos(double(centavos) / 100.0);
}

// Takes every item out of `layout`: widgets stay (the next layout takes them), spacing goes.
void vaciarLayoutPresupuestoForm(QLayout *layout)
{
    // takeAt(0) hands over ownership of the item, so each one has to be deleted here. Deleting a
    // widget's item leaves the widget alive with its old parent, while deleting a nested layout's
    // item deletes that layout, which is why it is emptied first.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (!item->widget() && item->layout())
            vaciarLayoutPresupuestoForm(item->layout());
        delete item;
    }
}

// A label at the left and a value at the right.
QWidget *filaImportePresupuestoForm(QLabel *etiqueta, QLabel *valor)
{
    auto *fila = new QWidget;
    auto *h = new QHBoxLayout(fila);
    h->setContentsMargins(0, 0, 0, 4);
    h->addWidget(etiqueta, 1);
    h->addWidget(valor, 0, Qt::AlignRight | Qt::AlignVCenter);
    return fila;
}

} // namespace

// --- the line dialog -------------------------------------------------------------------------

PresupuestoFormScreen::LineaDialog::LineaDialog(const Linea &linea, bool nueva, QWidget *parent, qint64 otras)
    : MarcoDialogo(linea.descripcion, parent), otras_(otras)
{
    setObjectName(QStringLiteral("lineaDialog"));
    setFixedWidth(kAnchoDialogo);
    cantidad_ = new CampoConError(QStringLiteral("Cantidad"));
    cantidad_->setObjectName(QStringLiteral("cantidad"));
    // Nine digits at most, so the later conversion to a 64-bit integer cannot overflow. The empty
    // text also passes and is caught by confirmar().
    cantidad_->editor()->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), cantidad_));
    cantidad_->editor()->setInputMethodHints(Qt::ImhDigitsOnly);
    cantidad_->setText(QString::number(linea.cantidad));
    precio_ = new CampoConError(QStringLiteral("Precio unitario"), QStringLiteral("$ "));
    precio_->setObjectName(QStringLiteral("precio"));
    precio_->editor()->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]{0,20}")), precio_));
    precio_->editor()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The price opens in the plain form of numero(), without thousands separators, since this text
    // is read back by centavos() when the line is confirmed.
    precio_->setText(numero(linea.precio));
    nota_ = AppTheme::label(QStringLiteral("De lista: ") + importe(linea.precioLista), TextRole::Caption);
    nota_->setObjectName(QStringLiteral("notaLista"));
    cuerpo()->addWidget(cantidad_);
    cuerpo()->addSpacing(12);
    cuerpo()->addWidget(precio_);
    cuerpo()->addWidget(nota_);
    acciones({{QStringLiteral("Cancelar"), Cancelar, "cancelar"},
              {nueva ? QStringLiteral("Agregar") : QStringLiteral("Listo"), Primaria, "confirmar"}});
    // The primary action and Enter in the price check the line before closing.
    disconnect(primaria(), &QPushButton::clicked, this, &QDialog::accept);
    connect(primaria(), &QPushButton::clicked, this, [this]() { confirmar(); });
    connect(precio_->editor(), &QLineEdit::returnPressed, this, [this]() { confirmar(); });
}

// Closes the dialog only with a usable line. The checks run in order: a quantity of at least 1, a
// readable price, a line amount that fits, and a quote total that fits. A failure leaves the
// dialog open with its message on the price field, and a bad quantity is reported before a bad
// price.
void PresupuestoFormScreen::LineaDialog::confirmar()
{
    const qint64 cantidad = cantidad_->text().trimmed().toLongLong(); // 0 when empty or unreadable
    const std::optional<qint64> precio = centavos(precio_->text());
    if (cantidad < 1 || !precio) {
        precio_->setError(cantidad > 0 ? leerMontoTecleado(precio_->text()).motivo()
                                       : QStringLiteral("La cantidad tiene que ser 1 o más."));
        nota_->hide();
        return;
    }
    const std::optional<qint64> monto = importes::linea(cantidad, *precio);
    // otras_ is the sum of the quote's other lines, so a line that fits by itself is still refused
    // when adding it would overflow the total. The two cases get different messages: monto is
    // empty when the line alone is too large.
    if (!monto || !importes::suma(otras_, *monto)) {
        precio_->setError(monto ? QStringLiteral("Con esta línea el total es demasiado grande.")
                                : importes::textoLineaNoCabe());
        nota_->hide();
        return;
    }
    // Set just before accept(), after every check has passed, because dialogoLinea() takes its
    // quantity and price from here once the dialog closes.
    resultado_ = std::pair(cantidad, *precio);
    accept();
}

// --- the figures -----------------------------------------------------------------------------

std::optional<qint64> PresupuestoFormScreen::centavos(const QString &entrada)
{
    return leerMontoTecleado(entrada).centesimos;
}

// Writes centavos as editable text with a decimal comma, dropping the decimals when they are zero:
// 125000 gives "1250", 125050 gives "1250,50". The padding to two digits matters for small
// remainders: 125005 must give "1250,05", not "1250,5".
QString PresupuestoFormScreen::numero(qint64 c)
{
    if (c % 100 == 0)
        return QString::number(c / 100);
    return QString::number(c / 100) + QLatin1Char(',') + QStringLiteral("%1").arg(c % 100, 2, 10, QLatin1Char('0'));
}

// Turns the stored discount amount back into a percentage for the field. With a subtotal of 20000
// and a discount of 3000, 300000 divides evenly and gives "15"; with 30000 and 1000 it does not,
// and the text is rounded to "3.3". No quote, a missing amount or a zero one gives an empty field,
// which also avoids dividing by zero.
QString PresupuestoFormScreen::descuentoInicial(const std::optional<PresupuestoModel> &p)
{
    if (!p || !p->subtotal || !p->descuento || *p->subtotal == 0 || *p->descuento == 0)
        return {};
    const qint64 cien = *p->descuento * 100;
    if (cien % *p->subtotal == 0)
        return QString::number(cien / *p->subtotal);
    return QString::number(double(cien) / double(*p->subtotal), 'f', 1);
}

// A new quote starts at 15 days, and a quote with no end date or no creation date at 0. Otherwise
// the days between the two dates must match an entry of kValidez: created on the 1st and valid to
// the 16th gives 15, while a span of 10 is not in the list and falls back to 15.
int PresupuestoFormScreen::diasIniciales(const std::optional<PresupuestoModel> &p)
{
    if (!p)
        return 15;
    if (!p->validoHasta || !p->fechaDeCreacion)
        return 0;
    // The creation moment is turned to local time before its date is taken, as near midnight the
    // UTC date can be a day off and the span would then miss its entry in the list.
    const qint64 dias = p->fechaDeCreacion->toLocalTime().date().daysTo(*p->validoHasta);
    for (const auto &[valor, etiqueta] : kValidez) {
        if (valor == dias)
            return valor;
    }
    return 15;
}

// A line counts as specially priced when its price differs from its list price, which adds the
// note and the coral colour. If quantity times price does not fit, the card shows "-" in place of
// an amount.
DatosTarjeta PresupuestoFormScreen::tarjetaLinea(const Linea &l)
{
    const bool especial = l.precio != l.precioLista;
    const std::optional<qint64> monto = importes::linea(l.cantidad, l.precio);
    DatosTarjeta t {.titulo = l.descripcion,
                    .subtitulo = QString::number(l.cantidad) + QStringLiteral(" x ") + importe(l.precio)
                            + (especial ? QStringLiteral("  · precio especial") : QString()),
                    .colorSubtitulo = especial ? QColor::fromRgba(AppColors::coral) : QColor(),
                    .textoFinal = monto ? importe(*monto) : QStringLiteral("-"),
                    .accion = QStringLiteral("close"),
                    .nombreAccion = QStringLiteral("Quitar")};
    return t;
}

// Adds up the lines, leaving out the row numbered `sin`; the line dialog uses that to get the sum
// of the others. One line or partial sum that does not fit makes the whole result empty. With no
// lines the sum is 0, so an empty quote and an overflow can be told apart.
std::optional<qint64> PresupuestoFormScreen::sumaDeLineas(qsizetype sin) const
{
    qint64 s = 0;
    for (qsizetype i = 0; i < lineas_.size(); ++i) {
        if (i == sin)
            continue;
        const std::optional<qint64> l = importes::linea(lineas_[i].cantidad, lineas_[i].precio);
        const std::optional<qint64> nueva = l ? importes::suma(s, *l) : std::nullopt;
        if (!nueva)
            return std::nullopt;
        s = *nueva;
    }
    return s;
}

// An overflow reads as 0 here, the same as an empty quote. Callers that must tell them apart check
// sumaDeLineas() first, as mostrarTotales() and guardar() do.
qint64 PresupuestoFormScreen::subtotal() const
{
    return sumaDeLineas().value_or(0);
}

// Gives the message for the discount field, or nothing when it is valid; an empty field is valid
// and means no discount. Comma and point both serve as the decimal mark, so "5", "5," and ",5"
// pass, but "1.000,5" becomes "1.000.5" and is refused.
std::optional<QString> PresupuestoFormScreen::errorDescuento() const
{
    double valor = 0;
    if (porcentajeExacto_ && descuento_->text() == descuentoInicial_) {
        valor = *porcentajeExacto_;
    } else {
        QString texto = descuento_->text().trimmed();
        if (texto.isEmpty())
            return std::nullopt;
        texto.replace(QLatin1Char(','), QLatin1Char('.'));
        static const QRegularExpression decimal(QStringLiteral("^(\\d+\\.?\\d*|\\.\\d+)$"));
        if (!decimal.match(texto).hasMatch())
            return QStringLiteral("Revisá el descuento.");
        valor = texto.toDouble();
    }
    // Written as a negated range so that a value that is not a number, for which both comparisons
    // are false, is refused too.
    if (!(valor >= 0 && valor <= 100))
        return QStringLiteral("El descuento va de 0 a 100 %.");
    return std::nullopt;
}

// Gives the percentage used for the totals and for saving. Using the exact value while the text is
// untouched keeps an old amount intact: a discount of 1000 on 30000 shows as "3.3", which would
// give back 990, while the exact 3.333... gives 1000 again. Unreadable or empty text counts as 0,
// so callers look at errorDescuento() first to tell a mistake from no discount.
double PresupuestoFormScreen::porcentaje() const
{
    // The opening text stands for the quote's exact percentage, which it shows rounded.
    if (porcentajeExacto_ && descuento_->text() == descuentoInicial_)
        return std::clamp(*porcentajeExacto_, 0.0, 100.0);
    QString texto = descuento_->text();
    texto.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression decimal(QStringLiteral("^\\s*(\\d+\\.?\\d*|\\.\\d+)\\s*$"));
    if (!decimal.match(texto).hasMatch())
        return 0;
    return std::clamp(texto.trimmed().toDouble(), 0.0, 100.0);
}

// Rounds to the nearest centavo, with halves going up: 10 % of 12345 is 1234.5, which becomes
// 1235. The total is then found by subtraction, so the three figures shown agree to the centavo.
qint64 PresupuestoFormScreen::montoDescuento() const
{
    return qint64(std::round(double(subtotal()) * porcentaje() / 100.0));
}

qint64 PresupuestoFormScreen::total() const
{
    return subtotal() - montoDescuento();
}

// --- the screen ------------------------------------------------------------------------------

PresupuestoFormScreen::PresupuestoFormScreen(std::optional<PresupuestoModel> presupuesto, QWidget *parent)
    : AppScaffold(presupuesto ? QStringLiteral("Presupuesto #") + QString::number(presupuesto->numero)
                              : QStringLiteral("Nuevo presupuesto"),
                  new QWidget, {}, parent),
      presupuesto_(std::move(presupuesto))
{
    setObjectName(QStringLiteral("PresupuestoFormScreen"));
    int perdidas = 0;
    if (presupuesto_) {
        for (const PresupuestoItemModel &item : presupuesto_->items.value_or(QList<PresupuestoItemModel> {})) {
            // An item without an article id cannot be sent back as a line. It is left out of
            // lineas_ and only counted, and the count feeds the notice above the list.
            if (!item.articuloId) {
                ++perdidas;
                continue;
            }
            // The saved price fills both the price and the list price, so a line of an edited
            // quote opens without the special-price mark and gains it once its price is changed.
            lineas_.append({*item.articuloId, item.articuloDescripcion, item.precioUnitario, item.precioUnitario,
                            item.cantidad});
        }
        if (presupuesto_->clienteId) {
            ClienteModel c(*presupuesto_->clienteId, presupuesto_->clienteNombre.value_or(QStringLiteral("Cliente")));
            c.telefono = presupuesto_->clienteTelefono;
            cliente_ = c;
        }
        // The percentage is kept unrounded beside the text in the field, which has one decimal at
        // most. It stays empty for a new quote and for a subtotal of 0, which could not be divided
        // by.
        if (presupuesto_->subtotal && presupuesto_->descuento && *presupuesto_->subtotal != 0)
            porcentajeExacto_ = double(*presupuesto_->descuento) * 100.0 / double(*presupuesto_->subtotal);
    }
    dias_ = diasIniciales(presupuesto_);
    descuentoInicial_ = descuentoInicial(presupuesto_);

    clienteCampo_ = new ClienteSelectorField(cliente_, [this](const std::optional<ClienteModel> &c) {
        alCambiarCliente(c);
    });
    buscador_ = new ArticuloSearchField([this](const ArticuloModel &a) { agregarArticulo(a); }, false);

    modelo_ = new ModeloLista<Linea>([](const Linea &l) { return l.articuloId; }, &PresupuestoFormScreen::tarjetaLinea,
                                     this);
    auto *filas = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
    filas->setModel(modelo_);
    lista_ = new VistaLista(filas);
    lista_->setObjectName(QStringLiteral("lineas"));
    lista_->setTextoVacio(QStringLiteral("Todavía no agregaste artículos"));
    connect(lista_, &VistaLista::activada, this, [this](int fila) { editar(fila); });
    connect(lista_, &VistaLista::accion, this, [this](int fila) { quitar(fila); });
    perdidas_ = AppTheme::label(perdidas == 1 ? QStringLiteral("1 artículo ya no existe y se quitará al guardar.")
                                              : QStringLiteral("%1 artículos ya no existen y se quitarán al guardar.")
                                                        .arg(perdidas),
                                TextRole::Body);
    AppTheme::darRol(perdidas_, QStringLiteral("destacada"), QStringLiteral("aviso"));
    perdidas_->setObjectName(QStringLiteral("lineasPerdidas"));
    perdidas_->setVisible(perdidas > 0);
    panelLineas_ = new QWidget;
    auto *pl = new QVBoxLayout(panelLineas_);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->setSpacing(8);
    pl->addWidget(perdidas_);
    pl->addWidget(lista_, 1);

    // The options: validity, discount and notes.
    opciones_ = new QWidget;
    auto *op = new QVBoxLayout(opciones_);
    op->setContentsMargins(0, 0, 0, 0);
    op->setSpacing(12);
    validez_ = new QComboBox;
    validez_->setObjectName(QStringLiteral("validez"));
    for (const auto &[valor, etiqueta] : kValidez)
        validez_->addItem(etiqueta, valor);
    validez_->setCurrentIndex(std::max(0, validez_->findData(dias_)));
    // Connected after the choices and the opening index are set, because the handler writes to
    // plegable_, which is created further down. Connecting earlier would run it before that button
    // exists.
    connect(validez_, &QComboBox::currentIndexChanged, this, [this](int i) {
        const QVariant v = validez_->itemData(i);
        dias_ = v.isValid() ? v.toInt() : 15;
        plegable_->setText(textoSeccion());
    });
    auto *descuento = new CampoTexto(QStringLiteral("Descuento"), {.teclado = Teclado::Numero, .sufijo = QStringLiteral("%")});
    descuento->setObjectName(QStringLiteral("descuento"));
    descuento->setFixedWidth(130);
    campoDescuento_ = descuento;
    descuento_ = qobject_cast<QLineEdit *>(descuento->editor());
    // This filter limits only the characters and the length. Text such as "1,,2" still gets
    // through, so errorDescuento() decides whether it is a number.
    descuento_->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]{0,12}")), descuento_));
    descuento_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    descuento_->setText(descuentoInicial_);
    // Connected after the opening text is set, since mostrarTotales() writes to labels that are
    // built later in this constructor.
    connect(descuento_, &QLineEdit::textChanged, this, [this]() { mostrarTotales(); });
    auto *filaOpciones = new QHBoxLayout;
    filaOpciones->setSpacing(12);
    filaOpciones->addWidget(conEtiqueta(QStringLiteral("Validez"), validez_), 1, Qt::AlignTop);
    filaOpciones->addWidget(descuento, 0, Qt::AlignTop);
    op->addLayout(filaOpciones);
    observaciones_ = new CampoTexto(QStringLiteral("Observaciones (opcional)"), {.lineas = 2, .teclado = Teclado::Multilinea});
    observaciones_->setObjectName(QStringLiteral("observaciones"));
    if (auto *area = qobject_cast<QPlainTextEdit *>(observaciones_->editor()))
        area->setPlaceholderText(QStringLiteral("Forma de pago, plazo de entrega, garantía..."));
    observaciones_->setText(presupuesto_ ? presupuesto_->observaciones.value_or(QString()) : QString());
    op->addWidget(observaciones_);

    plegable_ = new QToolButton;
    plegable_->setObjectName(QStringLiteral("seccionOpciones"));
    plegable_->setCheckable(true);
    plegable_->setChecked(false);
    plegable_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    plegable_->setArrowType(Qt::RightArrow);
    plegable_->setAutoRaise(true);
    plegable_->setText(textoSeccion());
    // With two panels the options stay visible whatever the button's state. The state is still
    // kept, and aplicarAncho() applies it when the form goes back to one column.
    connect(plegable_, &QToolButton::toggled, this, [this](bool abierta) {
        plegable_->setArrowType(abierta ? Qt::DownArrow : Qt::RightArrow);
        if (!dosPaneles_)
            opciones_->setVisible(abierta);
    });

    // The totals and the save button.
    totales_ = new QWidget;
    auto *tot = new QVBoxLayout(totales_);
    tot->setContentsMargins(0, 0, 0, 0);
    tot->setSpacing(0);
    subtotalEtiqueta_ = AppTheme::label(QStringLiteral("Subtotal"), TextRole::Body);
    AppTheme::darRol(subtotalEtiqueta_, QString(), QStringLiteral("gris"));
    subtotalValor_ = AppTheme::label(QString(), TextRole::Body, Qt::AlignRight);
    subtotalValor_->setObjectName(QStringLiteral("subtotal"));
    descuentoEtiqueta_ = AppTheme::label(QString(), TextRole::Body);
    AppTheme::darRol(descuentoEtiqueta_, QString(), QStringLiteral("gris"));
    descuentoEtiqueta_->setObjectName(QStringLiteral("etiquetaDescuento"));
    descuentoValor_ = AppTheme::label(QString(), TextRole::Body, Qt::AlignRight);
    descuentoValor_->setObjectName(QStringLiteral("montoDescuento"));
    filasDescuento_ = new QWidget;
    auto *fd = new QVBoxLayout(filasDescuento_);
    fd->setContentsMargins(0, 0, 0, 0);
    fd->setSpacing(0);
    fd->addWidget(filaImportePresupuestoForm(subtotalEtiqueta_, subtotalValor_));
    fd->addWidget(filaImportePresupuestoForm(descuentoEtiqueta_, descuentoValor_));
    tot->addWidget(filasDescuento_);
    QLabel *totalEtiqueta = AppTheme::label(QStringLiteral("Total"), TextRole::Subtitle);
    AppTheme::setRole(totalEtiqueta, TextRole::Subtitle, true);
    totalValor_ = AppTheme::label(QString(), TextRole::Title, Qt::AlignRight);
    AppTheme::darRol(totalValor_, QStringLiteral("montoGrande"), QStringLiteral("atencion"));
    totalValor_->setObjectName(QStringLiteral("total"));
    tot->addWidget(filaImportePresupuestoForm(totalEtiqueta, totalValor_));
    tot->addSpacing(16);
    boton_ = new PrimaryButton(edicion() ? QStringLiteral("Guardar cambios") : QStringLiteral("Guardar presupuesto"),
                               [this]() { guardar(); });
    boton_->setObjectName(QStringLiteral("guardarPresupuesto"));
    boton_->setFixedHeight(56);
    tot->addWidget(boton_);
    guardar_ = new AccionGuardar(this, boton_);
    guardar_->fallo(QStringLiteral("No se pudo guardar: "));

    // The two arrangements; aplicarAncho() moves the pieces into the one that fits.
    ancho_ = new QWidget;
    auto *h = new QHBoxLayout(ancho_);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(24);
    panelIzquierdo_ = new QVBoxLayout;
    panelIzquierdo_->setSpacing(0);
    h->addLayout(panelIzquierdo_, 1);
    auto *desplazable = new QScrollArea;
    desplazable->setObjectName(QStringLiteral("panelOpciones"));
    desplazable->setWidgetResizable(true);
    desplazable->setFrameShape(QFrame::NoFrame);
    desplazable->setFixedWidth(kAnchoDerecho);
    desplazable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *derecho = new QWidget;
    derecho->setObjectName(QStringLiteral("panelDerecho"));
    panelDerecho_ = new QVBoxLayout(derecho);
    panelDerecho_->setContentsMargins(0, 0, 8, 0);
    panelDerecho_->setSpacing(0);
    desplazable->setWidget(derecho);
    h->addWidget(desplazable);
    angosto_ = new QWidget;
    columna_ = new QVBoxLayout(angosto_);
    columna_->setContentsMargins(0, 0, 0, 0);
    columna_->setSpacing(0);

    auto *exterior = new QVBoxLayout(cuerpo());
    exterior->setContentsMargins(16, 16, 16, 16);
    exterior->addWidget(ancho_);
    exterior->addWidget(angosto_);

    // Runs once every label and the model exist, as it fills the list and all the totals.
    mostrarLineas();
    // The first arrangement is chosen now; a resize across the line changes it.
    dosPaneles_ = width() < kAnchoDosPaneles;
    aplicarAncho();
}

PresupuestoFormScreen::~PresupuestoFormScreen() = default;

// Shows the chosen validity in the title, so it can be read while the section is folded: "Validez,
// descuento y observaciones (15 días)". It must be set again whenever dias_ changes.
QString PresupuestoFormScreen::textoSeccion() const
{
    QString etiqueta;
    for (const auto &[valor, texto] : kValidez) {
        if (valor == dias_)
            etiqueta = texto;
    }
    return QStringLiteral("Validez, descuento y observaciones (") + etiqueta + QLatin1Char(')');
}

void PresupuestoFormScreen::resizeEvent(QResizeEvent *event)
{
    AppScaffold::resizeEvent(event);
    aplicarAncho();
}

// Moves the shared widgets into the arrangement that fits the width. It runs on every resize, so
// it does nothing unless the width has crossed kAnchoDosPaneles. All three layouts are emptied
// before one is filled, since each widget can sit in only one of them, and just one of the two
// containers is left visible.
void PresupuestoFormScreen::aplicarAncho()
{
    const bool dos = width() >= kAnchoDosPaneles;
    if (dos == dosPaneles_)
        return;
    dosPaneles_ = dos;
    vaciarLayoutPresupuestoForm(panelIzquierdo_);
    vaciarLayoutPresupuestoForm(panelDerecho_);
    vaciarLayoutPresupuestoForm(columna_);
    static const char *kDivisor = "divisorTotales";
    // The divider has no member of its own: it is created on the first pass and found by its
    // object name afterwards. Emptying a layout leaves it a child of its old container, so the
    // search from the screen still reaches it.
    QFrame *linea = findChild<QFrame *>(QLatin1String(kDivisor));
    if (!linea) {
        linea = operaciones::divisor();
        linea->setObjectName(QLatin1String(kDivisor));
    }
    if (dos) {
        panelIzquierdo_->addWidget(buscador_);
        panelIzquierdo_->addSpacing(12);
        panelIzquierdo_->addWidget(panelLineas_, 1);
        panelDerecho_->addWidget(clienteCampo_);
        panelDerecho_->addSpacing(16);
        panelDerecho_->addWidget(opciones_);
        panelDerecho_->addSpacing(16);
        panelDerecho_->addWidget(linea);
        panelDerecho_->addSpacing(16);
        panelDerecho_->addWidget(totales_);
        panelDerecho_->addStretch(1);
        plegable_->hide();
        opciones_->show();
        angosto_->hide();
        ancho_->show();
    } else {
        columna_->addWidget(clienteCampo_);
        columna_->addSpacing(12);
        columna_->addWidget(buscador_);
        columna_->addSpacing(8);
        columna_->addWidget(panelLineas_, 1);
        columna_->addWidget(plegable_);
        columna_->addWidget(opciones_);
        columna_->addSpacing(8);
        columna_->addWidget(linea);
        columna_->addSpacing(8);
        columna_->addWidget(totales_);
        // Shown only after columna_ has taken it in. The button is created without a parent, and
        // showing it in that state would open it as a separate window.
        plegable_->show();
        opciones_->setVisible(plegable_->isChecked());
        ancho_->hide();
        angosto_->show();
    }
}

// To be called after each change to lineas_: the model is given the rows here and does not follow
// the list by itself.
void PresupuestoFormScreen::mostrarLineas()
{
    modelo_->setFilas(lineas_);
    mostrarTotales();
}

// Recomputes the figures after a change of lines or discount text. The subtotal and discount rows
// appear only when there is a discount to show. If the lines do not fit, the subtotal and total
// read "-"; if only the discount text is wrong, the subtotal is still worked out but the total
// reads "-".
void PresupuestoFormScreen::mostrarTotales()
{
    const std::optional<qint64> suma = sumaDeLineas();
    const std::optional<QString> error = errorDescuento();
    campoDescuento_->setErrorText(error);
    const qint64 descuento = suma && !error ? montoDescuento() : 0;
    filasDescuento_->setVisible(descuento > 0);
    subtotalValor_->setText(suma ? importe(*suma) : QStringLiteral("-"));
    descuentoEtiqueta_->setText(QStringLiteral("Descuento ") + descuento_->text() + QLatin1Char('%'));
    descuentoValor_->setText(QStringLiteral("- ") + importe(descuento));
    totalValor_->setText(suma && !error ? importe(total()) : QStringLiteral("-"));
}

void PresupuestoFormScreen::alCambiarCliente(const std::optional<ClienteModel> &cliente)
{
    // Filling the discount below fires its textChanged signal, which refreshes the totals. A
    // percentage filled in this way is then ordinary text in the field, so choosing another
    // customer leaves it as it is.
    cliente_ = cliente;
    clienteCampo_->setCliente(cliente);
    // A customer's own discount fills an empty field; it never replaces a typed one.
    if (cliente && cliente->porcentajeDescuento > 0 && descuento_->text().isEmpty())
        descuento_->setText(QString::number(cliente->porcentajeDescuento));
}

// An article already in the quote opens its existing line instead of getting a second one, which
// keeps the article ids that identify the rows from repeating.
void PresupuestoFormScreen::agregarArticulo(const ArticuloModel &a)
{
    for (int i = 0; i < lineas_.size(); ++i) {
        if (lineas_.at(i).articuloId == a.id) {
            editar(i);
            return;
        }
    }
    if (abierto_)
        return;
    // The line is added provisionally, with quantity 1 and the current price as both price and
    // list price, because dialogoLinea() works on a row of lineas_. The list is not refreshed
    // until the dialog ends, and a cancelled dialog takes the row out again.
    lineas_.append({a.id, a.descripcion, a.precioVigente, a.precioVigente, 1});
    const int fila = int(lineas_.size()) - 1;
    QPointer<PresupuestoFormScreen> self(this);
    launch(this, [self, fila]() -> QCoro::Task<> {
        QCoro::Task<bool> dialogo = self->dialogoLinea(fila, true);
        const bool agregada = co_await std::move(dialogo);
        if (!self)
            co_return;
        // The new line counts only once the dialog gave it a quantity and a price.
        if (!agregada && fila < self->lineas_.size())
            self->lineas_.removeAt(fila);
        self->mostrarLineas();
    });
}

// Edits one row in a dialog and returns true only if the row was changed. False covers a refused
// call, a cancelled dialog and a screen destroyed in the meantime. It does not refresh the view;
// the callers do that with mostrarLineas().
QCoro::Task<bool> PresupuestoFormScreen::dialogoLinea(int fila, bool nueva)
{
    if (abierto_ || fila < 0 || fila >= lineas_.size())
        co_return false;
    abierto_ = true;
    QPointer<PresupuestoFormScreen> self(this);
    auto *d = new LineaDialog(lineas_.at(fila), nueva, this, sumaDeLineas(fila).value_or(0));
    d->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog deletes itself on closing and may be gone when the wait ends, so its result is
    // read through this guarded pointer.
    QPointer<LineaDialog> guardia(d);
    const int r = co_await abrirDialogo(d, d->cantidad()->editor());
    if (!self)
        co_return false;
    // Touches a member, so it must come after the check on self: the screen can be destroyed
    // during the wait. It must also come before the result is examined, or a cancelled dialog
    // would block every later one.
    abierto_ = false;
    if (!guardia || r != QDialog::Accepted || !guardia->resultado() || fila >= lineas_.size())
        co_return false;
    const auto [cantidad, precio] = *guardia->resultado();
    lineas_[fila].cantidad = cantidad;
    lineas_[fila].precio = precio;
    co_return true;
}

void PresupuestoFormScreen::editar(int fila)
{
    QPointer<PresupuestoFormScreen> self(this);
    launch(this, [self, fila]() -> QCoro::Task<> {
        QCoro::Task<bool> dialogo = self->dialogoLinea(fila, false);
        const bool cambio = co_await std::move(dialogo);
        if (self && cambio)
            self->mostrarLineas();
    });
}

// Refused while the line dialog is open, because that dialog remembers its row by number. With row
// 2 open, removing row 0 would shift the rows, and the result would be written to another
// article's line.
void PresupuestoFormScreen::quitar(int fila)
{
    if (abierto_ || fila < 0 || fila >= lineas_.size())
        return;
    lineas_.removeAt(fila);
    mostrarLineas();
}

void PresupuestoFormScreen::guardar()
{
    if (guardar_->ocupada())
        return;
    if (lineas_.isEmpty()) {
        SnackBar::showMessage(this, QStringLiteral("Agregá al menos un artículo"));
        return;
    }
    if (const std::optional<QString> error = errorDescuento()) {
        campoDescuento_->setErrorText(error);
        plegable_->setChecked(true); // the field in sight in one column
        return;
    }
    // Needed before saving because subtotal() turns an overflow into 0 and would hide it.
    if (!sumaDeLineas()) {
        SnackBar::showMessage(this, QStringLiteral("El total del presupuesto es demasiado grande."));
        return;
    }
    state::Container *contenedor = state::Container::current();
    if (!contenedor)
        return;
    // The lines and the other values are copied out before the save starts, so the task works on
    // fixed data and does not use the screen's members while it waits for the service.
    QList<LineaPresupuesto> lineas;
    for (const Linea &l : std::as_const(lineas_)) {
        // A new quote lets the service price the lines at list price; an edit sends every price.
        const bool conPrecio = edicion() || l.precio != l.precioLista;
        lineas.append({l.articuloId, l.cantidad, conPrecio ? std::optional(l.precio) : std::nullopt});
    }
    const std::optional<QString> clienteId = cliente_ ? std::optional(cliente_->id) : std::nullopt;
    // The 0 of "Sin vencimiento" becomes an empty value here, so it is not sent as a validity of
    // zero days.
    const std::optional<qint64> dias = dias_ == 0 ? std::nullopt : std::optional<qint64>(dias_);
    const QString notas = observaciones_->text();
    const double porcentaje = this->porcentaje();
    const std::optional<QString> id = presupuesto_ ? std::optional(presupuesto_->id) : std::nullopt;
    const auto repo = contenedor->read(presupuestosRepositoryProvider);
    // Guarded because the container may be destroyed while the service answers; the quote is then
    // saved but there is nothing left to refresh.
    QPointer<state::Container> c(contenedor);
    guardar_->ejecutarYCerrar([repo, id, clienteId, dias, lineas, notas, porcentaje, c]() -> QCoro::Task<QVariant> {
        PresupuestoModel guardado;
        if (id)
            guardado = co_await repo->actualizar(*id, clienteId, dias, lineas, notas, porcentaje);
        else
            guardado = co_await repo->crear(clienteId, dias, lineas, notas, porcentaje);
        if (c) {
            // Both the list and this quote's detail would otherwise keep the data from before the
            // save. The id comes from the saved quote, since a new one has none until crear()
            // returns.
            c->invalidate(presupuestosListProvider);
            c->invalidate(presupuestoDetailProvider(guardado.id));
        }
        co_return QVariant(guardado.id);
    });
}
