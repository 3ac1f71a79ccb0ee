#include "screens/point/point_cobros_screen.h"

#include "core/app_sections.h"
#include "core/async.h"
#include "core/formato.h"
#include "core/navigation/app_navigator.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/flujo.h"
#include "core/widgets/spinner.h"
#include "core/widgets/vista_lista.h"
#include "providers/mercado_pago_providers.h"
#include "screens/pantallas.h"
#include "screens/point/point_logging.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

constexpr int kAnchoMaximoCobros = 900;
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
    return {QStringLiteral("Pendiente"), QStringLiteral("schedule"), AppColors::warning};
}

// The sale line of a charge.
QString ventaDe(const PointCobroModel &c)
{
    if (c.cobradoSinVenta())
        return QStringLiteral("Cobrado sin venta registrada");
    if (!c.ventaId)
        return QStringLiteral("Sin venta");
    QString t = QStringLiteral("Venta #") + (c.ventaNumero ? QString::number(*c.ventaNumero) : QString());
    if (c.ventaAnulada)
        t += QStringLiteral(" (anulada)");
    return t;
}

QString claveDe(const PointCobrosScreen::Fila &f)
{
    return f.cobro ? f.cobro->id : QStringLiteral("\x1F" "pie");
}

} // namespace

PointCobrosScreen::PointCobrosScreen(QWidget *parent)
    : AppScaffold(QStringLiteral("Cobros con Point"), new QWidget, {.seccion = AppSection::ventas}, parent),
      contenedor_(state::Container::current())
{
    setObjectName(QStringLiteral("PointCobrosScreen"));

    filas_ = new ModeloLista<Fila>(&claveDe,
                                   [this](const Fila &f) {
                                       if (f.cobro)
                                           return tarjetaDe(*f.cobro);
                                       return DatosTarjeta {
                                               .titulo = cargando_ ? QStringLiteral("Cargando...")
                                                         : fallo_  ? QStringLiteral("Reintentar")
                                                                   : QStringLiteral("Cargar más"),
                                               .icono = cargando_ ? QStringLiteral("schedule")
                                                                  : QStringLiteral("refresh")};
                                   },
                                   this);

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

    auto *vista = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
    vista->setModel(filas_);
    vista->setObjectName(QStringLiteral("pointCobros"));

    // Without charges: the spinner while loading, else the text (and "Reintentar" after a failure).
    auto *vacio = new QWidget;
    vacio_ = new QStackedLayout(vacio);
    vacio_->addWidget(cargandoCentrado(24));
    auto *aviso = new QWidget;
    auto *colAviso = new QVBoxLayout(aviso);
    colAviso->addStretch(1);
    textoVacio_ = AppTheme::label(QString(), TextRole::Body, Qt::AlignHCenter);
    textoVacio_->setObjectName(QStringLiteral("pointCobrosVacio"));
    textoVacio_->setWordWrap(true);
    colAviso->addWidget(textoVacio_);
    reintentar_ = new QPushButton(QStringLiteral("Reintentar"));
    reintentar_->setObjectName(QStringLiteral("pointCobrosReintentar"));
    reintentar_->setProperty("class", QStringLiteral("outlined"));
    colAviso->addSpacing(12);
    colAviso->addWidget(reintentar_, 0, Qt::AlignHCenter);
    colAviso->addStretch(2);
    vacio_->addWidget(aviso);
    connect(reintentar_, &QPushButton::clicked, this, [this]() { lanzarCarga(true); });

    lista_ = new VistaLista(vista);
    lista_->setVacio(vacio);
    connect(lista_, &VistaLista::activada, this, &PointCobrosScreen::activar);

    auto *pagina = new QWidget;
    auto *columna = new QVBoxLayout(pagina);
    columna->setContentsMargins(16, 16, 16, 16);
    columna->setSpacing(12);
    columna->addWidget(chips);
    columna->addWidget(lista_, 1);

    auto *cuerpoLayout = new QVBoxLayout(cuerpo());
    cuerpoLayout->setContentsMargins(0, 0, 0, 0);
    cuerpoLayout->addWidget(new ColumnaCentrada(pagina, kAnchoMaximoCobros));

    setRefresco([self = QPointer<PointCobrosScreen>(this)]() -> QCoro::Task<> {
        if (self)
            co_await self->cargar(true);
    });

    dibujar();
    lanzarCarga(true);
}

void PointCobrosScreen::lanzarCarga(bool reiniciar)
{
    launch(this, [self = QPointer<PointCobrosScreen>(this), reiniciar]() -> QCoro::Task<> {
        if (self)
            co_await self->cargar(reiniciar);
    });
}

const QList<std::pair<std::optional<QString>, QString>> &PointCobrosScreen::filtros()
{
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
    if (c.usuario)
        primera += (primera.isEmpty() ? QString() : QStringLiteral(" · ")) + *c.usuario;
    QStringList lineas;
    if (!primera.isEmpty())
        lineas << primera;
    lineas << ventaDe(c);
    if (c.mpPaymentId)
        lineas << QStringLiteral("Pago en Mercado Pago: ") + *c.mpPaymentId;
    DatosTarjeta t {.titulo = dinero(c.monto) + QStringLiteral(" · ") + e.etiqueta,
                    .subtitulo = lineas.join(QLatin1Char('\n')),
                    .icono = e.icono,
                    .colorIcono = QColor::fromRgba(e.color),
                    .chevron = c.ventaId.has_value()};
    // Charged on the card and recorded by no sale: the line stands out in amber.
    if (c.cobradoSinVenta()) {
        lineas.removeAll(ventaDe(c));
        t.subtitulo = lineas.join(QLatin1Char('\n'));
        t.chips = {{ventaDe(c), Tone::Warning, QStringLiteral("report")}};
    }
    return t;
}

void PointCobrosScreen::elegirFiltro(const std::optional<QString> &filtro)
{
    filtro_ = filtro;
    const QList<QPushButton *> botones = chips();
    for (int i = 0; i < botones.size(); ++i)
        botones.at(i)->setChecked(filtros().at(i).first == filtro);
    cobros_.clear();
    lanzarCarga(true);
}

QCoro::Task<> PointCobrosScreen::cargar(bool reiniciar)
{
    const int numero = ++pedido_;
    cargando_ = true;
    fallo_ = false;
    const int pagina = reiniciar ? 1 : pagina_ + 1;
    const bool sinVenta = filtro_ == kSinVenta;
    const std::optional<QString> estado = sinVenta ? std::nullopt : filtro_;
    dibujar();
    std::shared_ptr<MercadoPagoRepository> repo;
    if (contenedor_)
        repo = contenedor_->read(mercadoPagoRepositoryProvider);
    return recibir(this, numero, reiniciar, repo, estado, pagina, sinVenta);
}

QCoro::Task<> PointCobrosScreen::recibir(QPointer<PointCobrosScreen> self, int numero, bool reiniciar,
                                         std::shared_ptr<MercadoPagoRepository> repo, std::optional<QString> estado,
                                         int pagina, bool sinVenta)
{
    std::optional<PaginatedResponse<PointCobroModel>> respuesta;
    try {
        if (!repo)
            throw std::logic_error("la lista de cobros con Point no tiene contenedor de estado");
        respuesta = co_await repo->listarCobros(estado, pagina, sinVenta);
    } catch (const std::exception &e) {
        qCDebug(lcUiPoint) << "No se pudieron cargar los cobros con Point:" << e.what();
    }
    // A closed screen, or a newer load started meanwhile: this reply is dropped.
    if (!self || numero != self->pedido_)
        co_return;
    self->cargando_ = false;
    if (respuesta) {
        if (reiniciar)
            self->cobros_.clear();
        self->cobros_.append(respuesta->data);
        self->pagina_ = int(respuesta->currentPage);
        self->hayMas_ = respuesta->currentPage < respuesta->lastPage;
    } else {
        self->fallo_ = true;
    }
    self->dibujar();
}

void PointCobrosScreen::dibujar()
{
    QList<Fila> filas;
    filas.reserve(cobros_.size() + 1);
    for (const PointCobroModel &c : cobros_)
        filas.append(Fila {c});
    if (!cobros_.isEmpty() && (hayMas_ || fallo_))
        filas.append(Fila {});
    filas_->setFilas(filas);
    // The last row's text follows the flags, not its key: redraw it.
    if (!filas.isEmpty() && !filas.last().cobro) {
        const QModelIndex ultimo = filas_->index(int(filas.size()) - 1, 0);
        Q_EMIT filas_->dataChanged(ultimo, ultimo);
    }
    vacio_->setCurrentIndex(cargando_ ? 0 : 1);
    textoVacio_->setText(fallo_ ? QStringLiteral("No pudimos cargar los cobros.")
                                : QStringLiteral("No hay cobros para mostrar."));
    reintentar_->setVisible(fallo_);
}

void PointCobrosScreen::activar(int fila)
{
    const Fila &f = filas_->fila(fila);
    if (!f.cobro) {
        if (!cargando_)
            lanzarCarga(false);
        return;
    }
    const std::optional<QString> venta = f.cobro->ventaId;
    if (!venta)
        return;
    if (AppNavigator *navegador = AppNavigator::of(this))
        navegador->push(crearDetalleVenta(*venta));
}
