/*
 * Joins a read-only field to a dialog that searches suppliers. Opening the field launches a
 * coroutine that builds the dialog, waits until it closes and then deletes it. The search text
 * goes to the suppliers repository, the rows found fill the list, and activating one accepts the
 * dialog and calls the owner's callback. The field's text changes only through setProveedor, so
 * the owner has to call that for a choice to show.
 */
#include "screens/comun/proveedor_selector_field.h"

#include "core/async.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/vista_lista.h"
#include "providers/proveedores_providers.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// "Elegir proveedor": the search field, then the results in an area 280 high.
class ProveedorBuscadorDialog : public QDialog
{
public:
    ProveedorBuscadorDialog(AlElegirProveedor onChanged, state::Container *container, QWidget *parent)
        : QDialog(parent), onChanged_(std::move(onChanged))
    {
        setObjectName(QStringLiteral("proveedorBuscadorDialog"));
        setWindowTitle(QStringLiteral("Elegir proveedor"));
        setFixedWidth(400);
        auto *columna = new QVBoxLayout(this);
        columna->addWidget(dialogos::titulo(QStringLiteral("Elegir proveedor"), this));

        // Held weakly because a search may run after the container has gone; the search then
        // throws instead of reading through a dangling pointer.
        QPointer<state::Container> contenedor(container);
        busqueda_ = new CajaBusqueda<ProveedorModel>(
                {.nombre = QStringLiteral("proveedorBuscador"),
                 .textoAyuda = QStringLiteral("Buscar por nombre...")},
                [](const ProveedorModel &p) { return p.id; },
                [](const ProveedorModel &p) {
                    return DatosTarjeta {.titulo = p.nombre, .subtitulo = p.cuit.value_or(QString())};
                },
                [contenedor](QString texto) -> QCoro::Task<QList<ProveedorModel>> {
                    if (!contenedor)
                        throw std::logic_error("el selector de proveedores no tiene contenedor de estado");
                    const auto repo = contenedor->read(proveedoresRepositoryProvider);
                    co_return (co_await repo->listar(texto)).data;
                },
                this);
        columna->addWidget(busqueda_);
        columna->addSpacing(12);

        auto *lista = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
        lista->setObjectName(QStringLiteral("proveedorBuscadorLista"));
        lista->setModel(busqueda_->modelo());
        auto *area = new VistaLista(lista, this);
        area->setFixedHeight(280);
        area->setTextoVacio(QStringLiteral("Buscá para ver resultados"));
        QObject::connect(area, &VistaLista::activada, this, [this](int f) {
            // The row is checked against the model as it is now: with 3 rows, 0 to 2 are accepted,
            // while -1 or 3 does nothing.
            if (f >= 0 && f < busqueda_->modelo()->rowCount())
                elegir(busqueda_->modelo()->fila(f));
        });
        columna->addWidget(area);

        auto *acciones = new QHBoxLayout;
        acciones->addStretch(1);
        auto *cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
        cancelar->setObjectName(QStringLiteral("cancelar"));
        cancelar->setProperty("class", "text");
        // Buttons in a QDialog are auto-default unless told otherwise; without this, Return in the
        // search field could press "Cancelar" and close the dialog.
        cancelar->setAutoDefault(false);
        QObject::connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
        acciones->addWidget(cancelar);
        columna->addLayout(acciones);

        setFocusProxy(busqueda_);
        // accept() and reject() both emit finished, so choosing and cancelling alike reach the
        // search box's cerrar().
        QObject::connect(this, &QDialog::finished, busqueda_, &CajaBusquedaBase::cerrar);
    }

    QLineEdit *campo() const { return busqueda_->campo(); }

private:
    void elegir(const ProveedorModel &p)
    {
        // The dialog is accepted before the call, so the callback finds it already closed; the
        // local copy keeps the function alive without relying on the dialog's member.
        const AlElegirProveedor alCambiar = onChanged_;
        accept();
        if (alCambiar)
            alCambiar(p);
    }

    AlElegirProveedor onChanged_;
    CajaBusqueda<ProveedorModel> *busqueda_;
};

} // namespace

ProveedorSelectorField::ProveedorSelectorField(std::optional<ProveedorModel> proveedor,
                                               AlElegirProveedor onChanged, state::Container *container,
                                               QWidget *parent)
    : CampoElegir(QStringLiteral("Proveedor"), QStringLiteral("proveedorSelector"), parent),
      onChanged_(std::move(onChanged)), container_(container ? container : state::Container::current())
{
    connect(this, &CampoElegir::elegir, this, &ProveedorSelectorField::abrirBusqueda);
    setProveedor(std::move(proveedor));
}

void ProveedorSelectorField::setProveedor(std::optional<ProveedorModel> proveedor)
{
    proveedor_ = std::move(proveedor);
    setTexto(proveedor_ ? proveedor_->nombre : QStringLiteral("Elegí un proveedor"));
}

void ProveedorSelectorField::abrirBusqueda()
{
    // This method is public, so a call from code must respect the disabled state just as a click
    // does.
    if (!isEnabled())
        return;
    // The coroutine gets weak pointers and a copy of the callback instead of `this`, because the
    // field may be destroyed before it runs.
    QPointer<ProveedorSelectorField> self(this);
    AlElegirProveedor alCambiar = onChanged_;
    QPointer<state::Container> container = container_;
    launch(this, [self, alCambiar, container]() -> QCoro::Task<> {
        if (self)
            co_await buscar(self, alCambiar, container);
    });
}

QCoro::Task<> ProveedorSelectorField::buscar(QWidget *parent, AlElegirProveedor onChanged,
                                             state::Container *container)
{
    // The parent window owns the dialog and may destroy it while the await below is pending. The
    // QPointer then turns null and the deleteLater() is skipped; otherwise the closed dialog would
    // stay until its window went.
    QPointer<ProveedorBuscadorDialog> dialogo = new ProveedorBuscadorDialog(
            std::move(onChanged), container ? container : state::Container::current(),
            dialogos::ventana(parent));
    co_await abrirDialogo(dialogo, dialogo->campo());
    if (dialogo)
        dialogo->deleteLater();
}
