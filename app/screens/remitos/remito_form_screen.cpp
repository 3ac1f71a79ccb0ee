#include "screens/remitos/remito_form_screen.h"

#include "core/async.h"
#include "core/formato.h"
#include "core/theme/app_theme.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/vista_lista.h"
#include "screens/compras/widgets/lineas_por_articulo.h"
#include "providers/remitos_providers.h"
#include "screens/ventas/widgets/articulo_search_field.h"
#include "screens/ventas/widgets/cliente_selector_field.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

const QString RemitoFormScreen::kTextoConfirmacion = QStringLiteral(
        "Al generar el remito la mercadería se descuenta del stock de inmediato, aunque todavía no se haya cobrado.");

namespace {

std::optional<qint64> importeLinea(const ItemCantidadDraft &d)
{
    qint64 r = 0;
    if (__builtin_mul_overflow(d.cantidad, d.articulo.precioVigente, &r))
        return std::nullopt;
    return r;
}

} // namespace

RemitoFormScreen::RemitoFormScreen(QWidget *parent)
    : AppScaffold(QStringLiteral("Nuevo remito"), new QWidget, {}, parent),
      lineas_(this, &ItemCantidadDialog::pedir, [this]() { mostrarLineas(); }, [this]() { return guardando(); }),
      modelo_(new ModeloLista<ItemCantidadDraft>([](const ItemCantidadDraft &d) { return d.articulo.id; },
                                                 &RemitoFormScreen::tarjetaLinea, this))
{
    setObjectName(QStringLiteral("RemitoFormScreen"));
    auto *pagina = new QWidget;
    auto *col = new QVBoxLayout(pagina);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(10);

    selector_ = new ClienteSelectorField(std::nullopt, [this](const std::optional<ClienteModel> &c) { setCliente(c); });
    col->addWidget(selector_);
    QPointer<RemitoFormScreen> self(this);
    buscador_ = new ArticuloSearchField([self](const ArticuloModel &a) {
        if (self)
            launch(self, [self, a]() -> QCoro::Task<> {
                if (self)
                    co_await self->_agregarArticulo(a);
            });
    });
    col->addWidget(buscador_);

    auto *filas = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
    filas->setModel(modelo_);
    listaLineas_ = new VistaLista(filas);
    listaLineas_->setObjectName(QStringLiteral("lineasRemito"));
    listaLineas_->setTextoVacio(QStringLiteral("Todavía no agregaste artículos"));
    connect(listaLineas_, &VistaLista::activada, this, [self](int fila) {
        launch(self, [self, fila]() -> QCoro::Task<> {
            if (self)
                co_await self->_editarItem(fila);
        });
    });
    connect(listaLineas_, &VistaLista::accion, this, &RemitoFormScreen::_quitar);
    col->addWidget(listaLineas_, 1);

    auto *linea = new QFrame;
    linea->setFrameShape(QFrame::HLine);
    linea->setProperty("divider", true);
    col->addWidget(linea);
    auto *filaTotal = new QHBoxLayout;
    auto *etiqueta = new QLabel(QStringLiteral("Total"));
    AppTheme::darRol(etiqueta, QStringLiteral("tituloFicha"));
    filaTotal->addWidget(etiqueta, 1);
    total_ = new QLabel;
    total_->setObjectName(QStringLiteral("totalRemito"));
    AppTheme::darRol(total_, QStringLiteral("montoGrande"));
    filaTotal->addWidget(total_);
    col->addLayout(filaTotal);

    boton_ = new PrimaryButton(QStringLiteral("Generar remito"), [this]() { _guardar(); });
    boton_->setObjectName(QStringLiteral("generarRemito"));
    boton_->setMinimumHeight(56);
    QFont f = boton_->font();
    f.setPixelSize(17);
    boton_->setFont(f);
    col->addWidget(boton_);

    auto *exterior = new QVBoxLayout(cuerpo());
    exterior->setContentsMargins(0, 0, 0, 0);
    exterior->addWidget(new ColumnaCentrada(pagina, 820));

    // While the note is being sent, what it is made of cannot change.
    const QList<QWidget *> controles {selector_, buscador_, listaLineas_};
    guardar_ = new AccionGuardar(this, ocupadoConControles(boton_, controles), controles);
    guardar_->fallo(QStringLiteral("No se pudo guardar: "));
    mostrarLineas();
}

RemitoFormScreen::~RemitoFormScreen() = default;

bool RemitoFormScreen::guardando() const
{
    return guardar_->ocupada();
}

std::optional<qint64> RemitoFormScreen::total(const QList<ItemCantidadDraft> &lineas)
{
    qint64 suma = 0;
    for (const ItemCantidadDraft &d : lineas) {
        const std::optional<qint64> s = importeLinea(d);
        if (!s || __builtin_add_overflow(suma, *s, &suma))
            return std::nullopt;
    }
    return suma;
}

DatosTarjeta RemitoFormScreen::tarjetaLinea(const ItemCantidadDraft &d)
{
    const std::optional<qint64> s = importeLinea(d);
    return DatosTarjeta {.titulo = d.articulo.descripcion,
                         .subtitulo = QString::number(d.cantidad) + QStringLiteral(" x ") + dinero(d.articulo.precioVigente),
                         .chips = {ChipTarjeta {.texto = s ? dinero(*s) : QStringLiteral("-")}},
                         .accion = QStringLiteral("close"),
                         .nombreAccion = QStringLiteral("Quitar ") + d.articulo.descripcion};
}

void RemitoFormScreen::setCliente(const std::optional<ClienteModel> &cliente)
{
    if (guardando())
        return;
    cliente_ = cliente;
    selector_->setCliente(cliente_);
}

void RemitoFormScreen::mostrarLineas()
{
    modelo_->setFilas(lineas());
    const std::optional<qint64> t = total(lineas());
    total_->setText(t ? dinero(*t) : QStringLiteral("-"));
}

QCoro::Task<> RemitoFormScreen::_agregarArticulo(ArticuloModel articulo)
{
    return lineas_.agregar(std::move(articulo));
}

QCoro::Task<> RemitoFormScreen::_editarItem(int fila)
{
    return lineas_.editar(fila);
}

void RemitoFormScreen::_quitar(int fila)
{
    lineas_.quitar(fila);
}

void RemitoFormScreen::_guardar()
{
    if (guardando() || preguntando_)
        return;
    if (lineas().isEmpty()) {
        SnackBar::showMessage(this, QStringLiteral("Agregá al menos un artículo"));
        return;
    }
    preguntando_ = true;
    QPointer<RemitoFormScreen> self(this);
    launch(this, [self]() -> QCoro::Task<> {
        QCoro::Task<bool> pregunta = preguntar(self, QStringLiteral("Confirmar remito"), kTextoConfirmacion,
                                               QStringLiteral("Confirmar"));
        const bool si = co_await std::move(pregunta);
        if (!self)
            co_return;
        self->preguntando_ = false;
        state::Container *contenedor = state::Container::current();
        if (!si || !contenedor || self->guardando())
            co_return;
        const auto repo = contenedor->read(remitosRepositoryProvider);
        QPointer<state::Container> c(contenedor);
        const std::optional<QString> clienteId = self->cliente_ ? std::optional(self->cliente_->id) : std::nullopt;
        QList<RemitoLineaNueva> lineas;
        for (const ItemCantidadDraft &d : self->lineas())
            lineas.append({d.articulo.id, d.cantidad});
        self->guardar_->ejecutarYCerrar([repo, c, clienteId, lineas]() -> QCoro::Task<QVariant> {
            // A note the service took is done even when its reply cannot be read.
            co_await repo->crear(clienteId, lineas);
            if (c)
                c->invalidate(remitosListProvider);
            co_return QVariant();
        });
    });
}
