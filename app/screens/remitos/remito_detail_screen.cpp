/*
 * Shows one delivery note with its items and total, and lets it be voided or converted into a sale
 * while it is in force. The constructor builds the widgets and two actions, then ties the page to
 * the note's provider; each read passes through mostrar(), which keeps the note and refreshes the
 * buttons. Both actions share one busy flag, so while either runs neither button can be pressed.
 * After an accepted change the note and the list are read again, and that new read is what updates
 * the page.
 */
#include "screens/remitos/remito_detail_screen.h"

#include "core/formato.h"
#include "core/navigation/app_navigator.h"
#include "core/state/releer.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/piezas.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "providers/remitos_providers.h"
#include "screens/comun/anulacion_dialog.h"
#include "screens/comun/articulos_registro.h"
#include "screens/comun/forma_pago_selector.h"
#include "screens/comun/pedir_forma_pago.h"
#include "screens/comun/permisos.h"
#include "screens/pantallas.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// Handed to the conversion together with whether the note has a customer, for the case of billing
// to a current account without one.
const QString RemitoDetailScreen::kSinClienteCuentaCorriente
        = QStringLiteral("Este remito no tiene cliente asociado, no se puede facturar a cuenta corriente.");

namespace {

QLabel *textoRemito(const char *nombre)
{
    QLabel *l = AppTheme::label(QString(), TextRole::Body);
    l->setObjectName(QLatin1String(nombre));
    return l;
}

} // namespace

RemitoDetailScreen::RemitoDetailScreen(const QString &remitoId, QWidget *parent)
    : AppScaffold(QStringLiteral("Detalle de remito"), new QWidget, {}, parent), remitoId_(remitoId),
      items_(modeloArticulosRegistro<RemitoItemModel>(this))
{
    setObjectName(QStringLiteral("RemitoDetailScreen"));
    auto *pagina = new ColumnaCentrada(820, {.margenes = QMargins(16, 16, 16, 32), .desplazable = true,
                                             .vertical = ColumnaCentrada::Vertical::Arriba});
    QVBoxLayout *col = pagina->column();
    col->setSpacing(8);
    auto *cabecera = new QHBoxLayout;
    titulo_ = AppTheme::label(QString(), TextRole::Title);
    titulo_->setObjectName(QStringLiteral("tituloRemito"));
    cabecera->addWidget(titulo_, 1);
    chip_ = new QLabel;
    chip_->setObjectName(QStringLiteral("chipEstado"));
    // A pill from the start: the theme gives a label its padding when it first styles it.
    AppTheme::darRol(chip_, QStringLiteral("insignia"));
    cabecera->addWidget(chip_, 0, Qt::AlignVCenter);
    col->addLayout(cabecera);
    fecha_ = textoRemito("fechaRemito");
    AppTheme::darRol(fecha_, QStringLiteral("pequena"), QStringLiteral("gris"));
    col->addWidget(fecha_);
    col->addSpacing(16);
    cliente_ = textoRemito("clienteRemito");
    vendedor_ = textoRemito("vendedorRemito");
    motivo_ = textoRemito("motivoRemito");
    AppTheme::darRol(motivo_, QString(), QStringLiteral("error"));
    col->addWidget(cliente_);
    col->addWidget(vendedor_);
    col->addWidget(motivo_);
    agregarArticulosRegistro(col, items_);
    auto *filaTotal = new QHBoxLayout;
    auto *etiquetaTotal = new QLabel(QStringLiteral("Total"));
    AppTheme::darRol(etiquetaTotal, QStringLiteral("tituloFicha"));
    filaTotal->addWidget(etiquetaTotal, 1);
    total_ = new QLabel;
    total_->setObjectName(QStringLiteral("totalRemito"));
    AppTheme::darRol(total_, QStringLiteral("montoGrande"));
    filaTotal->addWidget(total_);
    col->addLayout(filaTotal);

    const BotonesConversion pie
            = botonesConversion(QStringLiteral("convertirEnVenta"), QStringLiteral("anularRemito"));
    botonConvertir_ = pie.convertir;
    botonAnular_ = pie.anular;
    connect(botonConvertir_, &QPushButton::clicked, this, &RemitoDetailScreen::convertir);
    connect(botonAnular_, &QPushButton::clicked, this, &RemitoDetailScreen::anular);
    col->addSpacing(24);
    col->addWidget(botonConvertir_);
    col->addSpacing(8);
    col->addWidget(botonAnular_);
    // Both start hidden, since neither the state nor the permission has been checked yet;
    // mostrarBotones() shows them once a note has arrived.
    botonConvertir_->hide();
    botonAnular_->hide();
    // Both actions report through this one function, so starting one also disables the other's
    // button.
    const auto ocupado = [this](bool ocupada) { setOcupada(ocupada); };
    // The actions are given the button pointers, so they have to be made after the buttons.
    accionAnular_ = AnulacionDialog::accionDeAnular(this, ocupado, {botonConvertir_, botonAnular_},
                                                     releerRemito());
    accionConvertir_ = new AccionGuardar(this, ocupado, {botonConvertir_, botonAnular_});
    // A lost reply leaves the outcome unknown, so this case has its own message and reads the note
    // again instead of reporting a plain failure.
    accionConvertir_->fallo(QStringLiteral("No se pudo convertir: "))
            .sinRespuesta(releerRemito(), QStringLiteral("No hubo respuesta: no sabemos si se convirtió en venta. "
                                                          "Revisalo antes de reintentar."));

    vista_ = new VistaAsincrona(pagina, QStringLiteral("No pudimos cargar el remito."));
    // Attached last because its callback writes to the labels, the item model and the buttons,
    // which must all exist by then.
    vista_->mostrar(remitoDetailProvider(remitoId_), [this](const RemitoModel &r) { mostrar(r); });
    auto *exterior = new QVBoxLayout(cuerpo());
    exterior->setContentsMargins(0, 0, 0, 0);
    exterior->addWidget(vista_);
}

RemitoDetailScreen::~RemitoDetailScreen() = default;

QRgb RemitoDetailScreen::colorEstado(const QString &estado)
{
    // These two states have their own colours; any other text, an unknown state included, falls
    // through to the error colour.
    if (estado == QLatin1String("vigente"))
        return AppColors::openGreen;
    if (estado == QLatin1String("convertido"))
        return AppColors::success;
    return AppColors::error;
}

void RemitoDetailScreen::mostrar(const RemitoModel &r)
{
    // Stored first because mostrarBotones(), called at the end, decides from remito_ and not from
    // r.
    remito_ = r;
    titulo_->setText(QStringLiteral("Remito #") + QString::number(r.numero));
    chip_->setText(RemitoModel::etiquetaEstado(r.estado));
    AppTheme::darRol(chip_, QStringLiteral("insignia"), AppTheme::nombreTono(QColor::fromRgba(colorEstado(r.estado))));
    fecha_->setText(r.fechaDeCreacion ? fechaCorta(*r.fechaDeCreacion) : QString());
    // An absent value both clears and hides its line, so text from an earlier read cannot linger.
    auto linea = [](QLabel *l, const QString &etiqueta, const std::optional<QString> &valor) {
        l->setText(valor ? etiqueta + *valor : QString());
        l->setVisible(valor.has_value());
    };
    linea(cliente_, QStringLiteral("Cliente: "), r.clienteNombre);
    linea(vendedor_, QStringLiteral("Cargado por: "), r.vendedorNombre);
    // The reason is passed on just for a voided note; in any other state the line stays hidden
    // even if the model carries one.
    linea(motivo_, QStringLiteral("Motivo de anulación: "), r.estaAnulado() ? r.motivoAnulacion : std::nullopt);
    // A note that comes without an item list empties the table instead of keeping the previous
    // rows.
    items_->setFilas(r.items.value_or(QList<RemitoItemModel>()));
    total_->setText(dinero(r.total));
    mostrarBotones();
}

void RemitoDetailScreen::mostrarBotones()
{
    // Visibility follows the state and the user's permission, while enabling follows the busy
    // flag. During a conversion the buttons stay visible but disabled; once the note is read again
    // as converted, both disappear.
    const bool vigente = remito_ && remito_->estaVigente();
    botonConvertir_->setVisible(vigente && operaciones::puede(QStringLiteral("ingresar_ventas")));
    botonAnular_->setVisible(vigente && operaciones::puede(QStringLiteral("ingresar_devoluciones")));
    botonConvertir_->setEnabled(!ocupada_);
    botonAnular_->setEnabled(!ocupada_);
}

void RemitoDetailScreen::setOcupada(bool ocupada)
{
    // The flag is stored, not just applied, because a read that arrives in the middle of an action
    // calls mostrarBotones() too and must not enable the buttons again.
    ocupada_ = ocupada;
    mostrarBotones();
}

std::function<void()> RemitoDetailScreen::releerRemito() const
{
    // Gives back a function to be run later and reads nothing itself. It covers the list as well
    // as the detail, because the list also shows notes whose state has changed.
    return state::releer(remitoDetailProvider(remitoId_), remitosListProvider);
}

void RemitoDetailScreen::anular()
{
    state::Container *contenedor = state::Container::current();
    // The state is checked again here, since this method is public and can be called without the
    // button.
    if (ocupada_ || !remito_ || !remito_->estaVigente() || !contenedor)
        return;
    const QString id = remitoId_;
    const auto repo = contenedor->read(remitosRepositoryProvider);
    // The function captures the repository, the id and the re-read by value, not this, so it does
    // not depend on the page while it waits.
    AnulacionDialog::anular(accionAnular_, QStringLiteral("Anular remito"),
                             [repo, id, releer = releerRemito()](QString motivo) -> QCoro::Task<> {
                                 // an accepted void whose reply cannot be read is done too
                                 co_await repo->anular(id, motivo);
                                 // Reached when the void did not throw; a refused one skips the
                                 // re-read here.
                                 releer();
                             });
}

void RemitoDetailScreen::convertir()
{
    state::Container *contenedor = state::Container::current();
    if (ocupada_ || !remito_ || !remito_->estaVigente() || !contenedor)
        return;
    const QString id = remitoId_;
    // Having a customer is judged by the name in the note last read.
    const bool conCliente = remito_->clienteNombre.has_value();
    const auto repo = contenedor->read(remitosRepositoryProvider);
    convertirEnVenta(accionConvertir_, this, conCliente, kSinClienteCuentaCorriente,
                     [repo, id, releer = releerRemito()](QString forma) -> QCoro::Task<std::optional<QString>> {
                         const VentaConvertida v = co_await repo->convertirAVenta(id, forma);
                         // The re-read is started before the sale's id is returned, so the note is
                         // already being refreshed when the caller goes on with the new sale.
                         releer();
                         co_return v.ventaId;
                     });
}
