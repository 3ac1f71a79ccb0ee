/*
 * Gathers a customer and article lines into a new delivery note and sends it through the remitos
 * repository. The lines live in lineas_, which is given mostrarLineas() to repaint the list and
 * the total, and guardando() to know when a note is being sent. guardar() checks the lines and the
 * total, asks for confirmation, then copies what it needs and hands the request to accionGuardar_.
 * That object's busy state is what guardando() reports, so it also holds back setCliente() and a
 * second guardar().
 */
#include "screens/remitos/remito_form_screen.h"

#include "core/async.h"
#include "core/formato.h"
#include "core/importes.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/vista_lista.h"
#include "screens/comun/lineas_por_articulo.h"
#include "providers/remitos_providers.h"
#include "screens/comun/lineas_formulario.h"
#include "screens/comun/articulo_search_field.h"
#include "screens/comun/cliente_selector_field.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

const QString RemitoFormScreen::kTextoConfirmacion = QStringLiteral(
        "Al generar el remito la mercadería se descuenta del stock de inmediato, aunque todavía no se haya cobrado.");

namespace {

// Both total() and tarjetaLinea() take a line's amount from here, so the rows and the total cannot
// disagree.
std::optional<qint64> importeLinea(const ItemCantidadDraft &d)
{
    return importes::linea(d.cantidad, d.articulo.precioVigente);
}

} // namespace

// guardando() reads accionGuardar_, which is set only near the end of this constructor, so neither
// it nor setCliente() may run before that point.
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
    const LineasFormulario partes =
            agregarLineasFormulario(col, this, modelo_, QStringLiteral("lineasRemito"), QStringLiteral("totalRemito"));
    buscador_ = partes.buscador;
    listaLineas_ = partes.lista;
    total_ = partes.total;

    boton_ = botonGuardarFormulario(QStringLiteral("Generar remito"), QStringLiteral("generarRemito"),
                                    [this]() { guardar(); });
    col->addWidget(boton_);

    auto *exterior = new QVBoxLayout(cuerpo());
    exterior->setContentsMargins(0, 0, 0, 0);
    exterior->addWidget(new ColumnaCentrada(pagina, 820));

    // While the note is being sent, what it is made of cannot change.
    const QList<QWidget *> controles {selector_, buscador_, listaLineas_};
    // The list above copies the pointers, so this has to come after selector_, buscador_,
    // listaLineas_ and boton_ are set.
    accionGuardar_ = new AccionGuardar(this, ocupadoConControles(boton_, controles), controles);
    accionGuardar_->fallo(QStringLiteral("No se pudo guardar: "));
    // Called once by hand so that the total's label has a text before any line is added.
    mostrarLineas();
}

RemitoFormScreen::~RemitoFormScreen() = default;

bool RemitoFormScreen::guardando() const
{
    return accionGuardar_->ocupada();
}

std::optional<qint64> RemitoFormScreen::total(const QList<ItemCantidadDraft> &lineas)
{
    return sumaLineas(lineas, &importeLinea);
}

DatosTarjeta RemitoFormScreen::tarjetaLinea(const ItemCantidadDraft &d)
{
    return tarjetaLineaArticulo(d.articulo, d.cantidad, d.articulo.precioVigente, importeLinea(d));
}

// The selector's own callback comes through here as well, so cliente_ and the selector are set
// together. During a request the change is dropped.
void RemitoFormScreen::setCliente(const std::optional<ClienteModel> &cliente)
{
    if (guardando())
        return;
    cliente_ = cliente;
    selector_->setCliente(cliente_);
}

// A total that does not fit shows as "-" instead of a partial sum; guardar() refuses to send in
// the same case.
void RemitoFormScreen::mostrarLineas()
{
    modelo_->setFilas(lineas());
    const std::optional<qint64> t = total(lineas());
    total_->setText(t ? dinero(*t) : QStringLiteral("-"));
}

QCoro::Task<> RemitoFormScreen::agregarArticulo(ArticuloModel articulo)
{
    return lineas_.agregar(std::move(articulo));
}

QCoro::Task<> RemitoFormScreen::editarItem(int fila)
{
    return lineas_.editar(fila);
}

void RemitoFormScreen::quitar(int fila)
{
    lineas_.quitar(fila);
}

// Two guards cover two stretches of time: preguntando_ from the click to the answer, guardando()
// while the request runs. Without the first, a second click would open another question.
void RemitoFormScreen::guardar()
{
    if (guardando() || preguntando_)
        return;
    if (lineas().isEmpty()) {
        SnackBar::showMessage(this, QStringLiteral("Agregá al menos un artículo"));
        return;
    }
    if (!total(lineas())) {
        SnackBar::showMessage(this, QStringLiteral("El total del remito es demasiado grande."));
        return;
    }
    preguntando_ = true;
    QPointer<RemitoFormScreen> self(this);
    launch(this, [self]() -> QCoro::Task<> {
        // The task gets its own statement so that the temporary strings of its arguments do not
        // live across the co_await.
        QCoro::Task<bool> pregunta = preguntar(self, QStringLiteral("Confirmar remito"), kTextoConfirmacion,
                                               QStringLiteral("Confirmar"));
        const bool si = co_await std::move(pregunta);
        if (!self)
            co_return;
        // Cleared for either answer, so that after a "no" the button can ask again; self has to be
        // checked first, since the page may have gone while the question was open.
        self->preguntando_ = false;
        state::Container *contenedor = state::Container::current();
        if (!si || !contenedor || self->guardando())
            co_return;
        const auto repo = contenedor->read(remitosRepositoryProvider);
        QPointer<state::Container> c(contenedor);
        // From here on the request works with copies, so it does not need the page. Only article
        // ids and quantities go into the lines, not the amounts shown.
        const std::optional<QString> clienteId = self->cliente_ ? std::optional(self->cliente_->id) : std::nullopt;
        QList<RemitoLineaNueva> lineas;
        for (const ItemCantidadDraft &d : self->lineas())
            lineas.append({d.articulo.id, d.cantidad});
        self->accionGuardar_->ejecutarYCerrar([repo, c, clienteId, lineas]() -> QCoro::Task<QVariant> {
            // A note the service took is done even when its reply cannot be read.
            co_await repo->crear(clienteId, lineas);
            // Reached only when crear() did not throw. The container is held weakly because it may
            // be gone by the time the reply comes.
            if (c)
                c->invalidate(remitosListProvider);
            co_return QVariant();
        });
    });
}
