/*
 * Shows one purchase and lets users with the permission void it. The constructor builds empty
 * labels and binds the view to the purchase's provider; mostrar() then fills them on each reading
 * and keeps the purchase in compra_. That kept copy is what anular() checks before it opens the
 * reason dialog. After a void, the function made by releerCompra() refreshes the purchase and the
 * list, and the new reading passes through mostrar() again, which hides the button.
 */
#include "screens/compras/compra_detail_screen.h"

#include "core/formato.h"
#include "core/state/releer.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/boton_icono.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/piezas.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "providers/proveedores_providers.h"
#include "screens/compras/compras_list_screen.h"
#include "screens/comun/anulacion_dialog.h"
#include "screens/comun/articulos_registro.h"
#include "screens/comun/permisos.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The label starts empty and gets its text in mostrar(). Its object name is the one that
// etiqueta() searches by.
QLabel *texto(const char *nombre, TextRole rol = TextRole::Body)
{
    QLabel *l = AppTheme::label(QString(), rol);
    l->setObjectName(QLatin1String(nombre));
    return l;
}

} // namespace

// The void button is made while the base class is being initialised, before botonAnular_ exists as
// a member. Storing it there at that moment would be undone by the member's own nullptr
// initialiser, so the body looks it up by name afterwards.
CompraDetailScreen::CompraDetailScreen(const QString &compraId, QWidget *parent)
    : AppScaffold(QStringLiteral("Detalle de compra"), new QWidget,
                  {.acciones =
                           [] {
                               QList<QWidget *> acciones;
                               // The permission is read once, when the page is made. Without it
                               // the list of actions is empty and botonAnular_ stays null, which
                               // is why later uses test it first.
                               if (operaciones::puede(QStringLiteral("ingresar_devoluciones"))) {
                                   auto *b = new BotonIcono(QStringLiteral("cancel"),
                                                            QColor::fromRgba(AppColors::white),
                                                            QStringLiteral("Anular compra"));
                                   b->setObjectName(QStringLiteral("botonAnularCompra"));
                                   // Hidden until a reading has shown that the purchase is not
                                   // voided; mostrar() decides from then on.
                                   b->hide();
                                   acciones.append(b);
                               }
                               return acciones;
                           }()},
                  parent),
      compraId_(compraId), items_(modeloArticulosRegistro<CompraItemModel>(this))
{
    setObjectName(QStringLiteral("CompraDetailScreen"));
    botonAnular_ = findChild<BotonIcono *>(QStringLiteral("botonAnularCompra"));
    // The action exists only together with the button, so a null accionAnular_ also tells anular()
    // that this user may not void.
    if (botonAnular_) {
        connect(botonAnular_, &QToolButton::clicked, this, &CompraDetailScreen::anular);
        // setOcupada() follows the action's busy state, and the re-read function is handed over
        // here as well as being called after a successful void in anular().
        accionAnular_ = AnulacionDialog::accionDeAnular(
                this, [this](bool ocupada) { setOcupada(ocupada); }, {botonAnular_}, releerCompra());
        accionAnular_->exito(QStringLiteral("Compra anulada"));
    }

    auto *pagina = new ColumnaCentrada(820, {.margenes = QMargins(16, 16, 16, 32), .desplazable = true,
                                             .vertical = ColumnaCentrada::Vertical::Arriba});
    QVBoxLayout *col = pagina->column();
    col->setSpacing(8);
    auto *cabecera = new QHBoxLayout;
    titulo_ = texto("tituloCompra", TextRole::Title);
    cabecera->addWidget(titulo_, 1);
    chip_ = new QLabel(QStringLiteral("Anulada"));
    chip_->setObjectName(QStringLiteral("chipAnulada"));
    AppTheme::darRol(chip_, QStringLiteral("insignia"), QStringLiteral("error"));
    cabecera->addWidget(chip_, 0, Qt::AlignVCenter);
    col->addLayout(cabecera);
    fecha_ = texto("fechaCompra", TextRole::Caption);
    AppTheme::darRol(fecha_, QStringLiteral("pequena"), QStringLiteral("gris"));
    col->addWidget(fecha_);
    usuario_ = texto("usuarioCompra");
    factura_ = texto("facturaCompra");
    formaPago_ = texto("formaPagoCompra");
    motivo_ = texto("motivoCompra");
    AppTheme::darRol(motivo_, QString(), QStringLiteral("error"));
    for (QLabel *l : {usuario_, factura_, formaPago_, motivo_})
        col->addWidget(l);
    agregarArticulosRegistro(col, items_);
    auto *filaTotal = new QHBoxLayout;
    QLabel *etiquetaTotal = AppTheme::label(QStringLiteral("Total"), TextRole::Subtitle);
    AppTheme::setRole(etiquetaTotal, TextRole::Subtitle, true);
    filaTotal->addWidget(etiquetaTotal, 1);
    total_ = texto("totalCompra", TextRole::Subtitle);
    AppTheme::setRole(total_, TextRole::Subtitle, true);
    total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    filaTotal->addWidget(total_);
    col->addLayout(filaTotal);

    vista_ = new VistaAsincrona(pagina, QStringLiteral("No pudimos cargar la compra."));
    // The binding comes after the labels, items_ and the button are set up, because mostrar()
    // writes to them without checking, the button excepted.
    vista_->mostrar(compraDetailProvider(compraId_), [this](const CompraModel &c) { mostrar(c); });
    auto *exterior = new QVBoxLayout(cuerpo());
    exterior->setContentsMargins(0, 0, 0, 0);
    exterior->addWidget(vista_);
}

CompraDetailScreen::~CompraDetailScreen() = default;

QLabel *CompraDetailScreen::etiqueta(const char *nombre) const
{
    // Gives null for a name that no label on the page has.
    return findChild<QLabel *>(QLatin1String(nombre));
}

QString CompraDetailScreen::fechaHoraCompra(const std::optional<QDateTime> &fecha)
{
    return fecha ? fechaCorta(*fecha) + QLatin1Char(' ') + fecha->toString(QStringLiteral("HH:mm")) : QString();
}

void CompraDetailScreen::mostrar(const CompraModel &c)
{
    // Kept so that anular() can judge the purchase by its latest reading.
    compra_ = c;
    titulo_->setText(c.proveedorNombre.value_or(QStringLiteral("Compra")));
    chip_->setVisible(c.estaAnulada());
    fecha_->setText(fechaHoraCompra(c.fechaDeCreacion));
    // An optional line without a value is hidden as well as emptied, so it leaves no gap in the
    // column. A later reading that brings the value shows it again.
    auto linea = [](QLabel *l, const QString &etiqueta, const std::optional<QString> &valor) {
        l->setText(valor ? etiqueta + *valor : QString());
        l->setVisible(valor.has_value());
    };
    linea(usuario_, QStringLiteral("Cargada por: "), c.usuarioNombre);
    linea(factura_, QStringLiteral("Factura: "), c.numeroDeFactura);
    formaPago_->setText(QStringLiteral("Forma de pago: ") + etiquetaFormaPagoCompra(c.formaPago));
    // The reason counts only on a voided purchase; one stored on a purchase that is not voided is
    // not shown.
    linea(motivo_, QStringLiteral("Motivo de anulación: "),
          c.estaAnulada() ? c.motivoDeAnulacion : std::optional<QString>());
    // A purchase read without its lines empties the table, so rows of an earlier reading do not
    // linger.
    items_->setFilas(c.items.value_or(QList<CompraItemModel>()));
    total_->setText(dinero(c.total));
    // Visibility follows the purchase's state, while setOcupada() handles enabling. The two are
    // independent, so a re-read during a void does not enable the button again.
    if (botonAnular_)
        botonAnular_->setVisible(!c.estaAnulada());
}

void CompraDetailScreen::setOcupada(bool ocupada)
{
    ocupada_ = ocupada;
    if (botonAnular_)
        botonAnular_->setEnabled(!ocupada);
}

void CompraDetailScreen::anular()
{
    state::Container *contenedor = state::Container::current();
    // Nothing happens without the permission, before the first reading has arrived, on a purchase
    // already voided, or without a container. The check on compra_ has to come before its
    // dereference.
    if (!accionAnular_ || !compra_ || compra_->estaAnulada() || !contenedor)
        return;
    const QString id = compraId_;
    const auto repo = contenedor->read(comprasRepositoryProvider);
    // The task captures copies of the repository, the id and the re-read function, and never the
    // page itself. The re-read function is made now, when the action starts, and runs only if the
    // service call returns without throwing.
    AnulacionDialog::anular(accionAnular_, QStringLiteral("Anular compra"),
                             [repo, id, releer = releerCompra()](QString motivo) -> QCoro::Task<> {
                                 // an accepted void whose reply cannot be read is done too
                                 co_await repo->anular(id, motivo);
                                 releer();
                             });
}

std::function<void()> CompraDetailScreen::releerCompra() const
{
    // Nothing is read at this point: the caller gets a function to run later. It covers both
    // providers because the void changes this purchase's detail and may also change its row in the
    // list.
    return state::releer(compraDetailProvider(compraId_), comprasListProvider);
}
