/*
 * Turns the charges of the Point terminals into cards and ties a row of exclusive chips to a paged
 * list. A click on a chip goes to elegirFiltro, which marks the chip, translates its key into the
 * repository's arguments and gives the list a loader that takes a page number. tarjetaDe draws
 * each charge with the help of estadoDe and ventaDe, and activating a row goes to abrir, which
 * pushes the sale's detail. The paging and loading state lives in cobros_; the short accessors at
 * the end only pass it on.
 */
#include "screens/point/point_cobros_screen.h"

#include "core/app_sections.h"
#include "core/formato.h"
#include "core/navigation/app_navigator.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/flujo.h"
#include "core/widgets/lista_paginada.h"
#include "core/widgets/vista_lista.h"
#include "providers/mercado_pago_providers.h"
#include "screens/pantallas.h"
#include "screens/point/point_logging.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kAnchoMaximoCobros = 900;
// Key of a chip that is not a charge state: elegirFiltro catches it and sends it to the repository
// as a flag instead of a state.
const QString kSinVenta = QStringLiteral("sin_venta");

struct Estado
{
    QString etiqueta;
    QString icono;
    QRgb color;
};

// Label, icon and colour of a charge's state; an unknown state reads as pending.
Estado estadoDe(const QString &estado)
{
    if (estado == QLatin1String("aprobado"))
        return {QStringLiteral("Aprobado"), QStringLiteral("check_circle"), AppColors::success};
    if (estado == QLatin1String("rechazado"))
        return {QStringLiteral("Rechazado"), QStringLiteral("cancel"), AppColors::error};
    if (estado == QLatin1String("cancelado"))
        return {QStringLiteral("Cancelado"), QStringLiteral("block"), AppColors::cancelled};
    if (estado == QLatin1String("devuelto"))
        return {QStringLiteral("Devuelto"), QStringLiteral("undo"), AppColors::refunded};
    // "esperando", the key behind the "Pendientes" chip, has no branch of its own and ends here
    // too.
    return {QStringLiteral("Pendiente"), QStringLiteral("schedule"), AppColors::warning};
}

// The sale line of a charge.
QString ventaDe(const PointCobroModel &c)
{
    // Tested before the missing sale: a charge that counts as taken without a sale must get this
    // text and not the neutral "Sin venta".
    if (c.cobradoSinVenta())
        return QStringLiteral("Cobrado sin venta registrada");
    if (!c.ventaId)
        return QStringLiteral("Sin venta");
    // A cancelled sale number 152 gives "Venta #152 (anulada)"; a sale whose number is not known
    // gives just "Venta #".
    QString t = QStringLiteral("Venta #") + (c.ventaNumero ? QString::number(*c.ventaNumero) : QString());
    if (c.ventaAnulada)
        t += QStringLiteral(" (anulada)");
    return t;
}

} // namespace

// The container is taken once, when the screen is built, and held by a QPointer, so elegirFiltro
// can tell when it is gone. The chips and the list must exist before the closing elegirFiltro
// call, which marks the first and loads the second.
PointCobrosScreen::PointCobrosScreen(QWidget *parent)
    : AppScaffold(QStringLiteral("Cobros con Point"), new QWidget, {.seccion = AppSection::ventas}, parent),
      contenedor_(state::Container::current())
{
    setObjectName(QStringLiteral("PointCobrosScreen"));

    auto *chips = new QWidget;
    chips->setObjectName(QStringLiteral("pointFiltros"));
    auto *flujo = new Flujo(8, chips);
    grupo_ = new QButtonGroup(this);
    grupo_->setExclusive(true);
    for (const auto &[clave, etiqueta] : filtros()) {
        auto *chip = new QPushButton(etiqueta);
        chip->setProperty("class", QStringLiteral("chip"));
        chip->setCheckable(true);
        chip->setChecked(!clave);
        grupo_->addButton(chip);
        flujo->addWidget(chip);
        connect(chip, &QPushButton::clicked, this, [this, clave]() { elegirFiltro(clave); });
    }

    // The id tells the list which charge a row is; tarjetaDe gives the row its look.
    cobros_ = new ListaPaginada<PointCobroModel>([](const PointCobroModel &c) { return c.id; }, &tarjetaDe);
    cobros_->tarjetas()->setObjectName(QStringLiteral("pointCobros"));
    cobros_->textoVacio()->setObjectName(QStringLiteral("pointCobrosVacio"));
    cobros_->reintentar()->setObjectName(QStringLiteral("pointCobrosReintentar"));
    cobros_->setTextos(QStringLiteral("No hay cobros para mostrar."), QStringLiteral("No pudimos cargar los cobros."));
    cobros_->alActivar([this](const PointCobroModel &c) { abrir(c); });
    cobros_->refrescarDesde(this);

    auto *pagina = new QWidget;
    auto *columna = new QVBoxLayout(pagina);
    columna->setContentsMargins(16, 16, 16, 16);
    columna->setSpacing(12);
    columna->addWidget(chips);
    columna->addWidget(cobros_, 1);

    auto *cuerpoLayout = new QVBoxLayout(cuerpo());
    cuerpoLayout->setContentsMargins(0, 0, 0, 0);
    cuerpoLayout->addWidget(new ColumnaCentrada(pagina, kAnchoMaximoCobros));

    elegirFiltro(std::nullopt);
}

const QList<std::pair<std::optional<QString>, QString>> &PointCobrosScreen::filtros()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // The order matters: elegirFiltro pairs entry i with chip i.
    static const QList<std::pair<std::optional<QString>, QString>> lista {
            {std::nullopt, QStringLiteral("Todos")},
            {QStringLiteral("aprobado"), QStringLiteral("Aprobados")},
            {QStringLiteral("rechazado"), QStringLiteral("Rechazados")},
            {QStringLiteral("cancelado"), QStringLiteral("Cancelados")},
            {QStringLiteral("esperando"), QStringLiteral("Pendientes")},
            {QStringLiteral("devuelto"), QStringLiteral("Devueltos")},
            {kSinVenta, QStringLiteral("Sin venta")},
    };
    return lista;
}

QList<QPushButton *> PointCobrosScreen::chips() const
{
    QList<QPushButton *> out;
    // The group returns its buttons in the order they were added, which is the order of filtros().
    // The cast holds because the constructor puts nothing but QPushButton objects in the group.
    for (QAbstractButton *b : grupo_->buttons())
        out.append(static_cast<QPushButton *>(b));
    return out;
}

QString PointCobrosScreen::fecha(const std::optional<QDateTime> &momento)
{
    if (!momento)
        return QString();
    return momento->toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

DatosTarjeta PointCobrosScreen::tarjetaDe(const PointCobroModel &c)
{
    const Estado e = estadoDe(c.estado);
    QString primera = fecha(c.createdAt);
    // The separator goes in only after a date; without one the line is the user alone, and with
    // neither the line is left out below.
    if (c.usuario)
        primera += (primera.isEmpty() ? QString() : QStringLiteral(" · ")) + *c.usuario;
    QStringList lineas;
    if (!primera.isEmpty())
        lineas << primera;
    lineas << ventaDe(c);
    if (c.mpPaymentId)
        lineas << QStringLiteral("Pago en Mercado Pago: ") + *c.mpPaymentId;
    // The arrow appears exactly when abrir has a sale to open.
    DatosTarjeta t {.titulo = dinero(c.monto) + QStringLiteral(" · ") + e.etiqueta,
                    .subtitulo = lineas.join(QLatin1Char('\n')),
                    .icono = e.icono,
                    .colorIcono = QColor::fromRgba(e.color),
                    .chevron = c.ventaId.has_value()};
    // Charged on the card and recorded by no sale: the line stands out in amber.
    if (c.cobradoSinVenta()) {
        // The sale text moves from the subtitle to the chip. It is found by its text, so ventaDe
        // must return the same string here as when the line was added.
        lineas.removeAll(ventaDe(c));
        t.subtitulo = lineas.join(QLatin1Char('\n'));
        t.chips = {{ventaDe(c), Tone::Warning, QStringLiteral("report")}};
    }
    return t;
}

void PointCobrosScreen::elegirFiltro(const std::optional<QString> &filtro)
{
    const QList<QPushButton *> botones = chips();
    for (int i = 0; i < botones.size(); ++i)
        botones.at(i)->setChecked(filtros().at(i).first == filtro);
    std::shared_ptr<MercadoPagoRepository> repo;
    if (contenedor_)
        repo = contenedor_->read(mercadoPagoRepositoryProvider);
    const bool sinVenta = filtro == kSinVenta;
    const std::optional<QString> estado = sinVenta ? std::nullopt : filtro;
    // The loader keeps its own copies of the repository and the filter, so every page it asks for
    // belongs to the filter it was made with, whatever chip is chosen later.
    cobros_->leer([repo, estado, sinVenta](int pagina) -> QCoro::Task<PaginatedResponse<PointCobroModel>> {
        if (!repo)
            throw std::logic_error("la lista de cobros con Point no tiene contenedor de estado");
        return repo->listarCobros(estado, pagina, sinVenta);
    });
}

QCoro::Task<> PointCobrosScreen::cargar(bool reiniciar)
{
    return cobros_->cargar(reiniciar);
}

const ModeloLista<PointCobrosScreen::Fila> *PointCobrosScreen::filas() const
{
    return cobros_->modelo();
}

VistaLista *PointCobrosScreen::lista() const
{
    return cobros_->lista();
}

QLabel *PointCobrosScreen::textoVacio() const
{
    return cobros_->textoVacio();
}

QPushButton *PointCobrosScreen::reintentar() const
{
    return cobros_->reintentar();
}

bool PointCobrosScreen::cargando() const
{
    return cobros_->cargando();
}

bool PointCobrosScreen::hayMas() const
{
    return cobros_->hayMas();
}

void PointCobrosScreen::abrir(const PointCobroModel &cobro)
{
    // A charge without a sale has nothing to open, so activating its row does nothing; the same
    // happens when no navigator is found above the screen.
    if (!cobro.ventaId)
        return;
    if (AppNavigator *navegador = AppNavigator::of(this))
        navegador->push(crearDetalleVenta(*cobro.ventaId));
}
