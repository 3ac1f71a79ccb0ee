/*
 * Builds the widgets that forms made of article lines share and passes the user's gestures on them
 * to the caller's actions. Choosing an article or activating a row starts a coroutine through
 * launch, while removing a row is a plain call. The rows come from the caller's model and the
 * total label is handed back empty, so the form has to keep both current itself.
 */
#include "screens/comun/lineas_formulario.h"

#include "core/async.h"
#include "core/formato.h"
#include "core/theme/app_theme.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/vista_lista.h"
#include "screens/comun/articulo_search_field.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

LineasFormulario agregarLineasFormulario(QVBoxLayout *col, QWidget *duena, QAbstractItemModel *modelo,
                                         const QString &nombreLista, const QString &nombreTotal, AccionesLineas acciones)
{
    // The search field's callback is not a Qt connection, so nothing disconnects it when duena is
    // destroyed; this guarded pointer makes it do nothing from then on.
    QPointer<QWidget> self(duena);
    LineasFormulario out {};
    out.buscador = new ArticuloSearchField([self, agregar = acciones.agregar](const ArticuloModel &a) {
        if (self)
            launch(self, [agregar, a]() { return agregar(a); });
    });
    col->addWidget(out.buscador);

    auto *filas = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
    filas->setModel(modelo);
    out.lista = new VistaLista(filas);
    out.lista->setObjectName(nombreLista);
    out.lista->setTextoVacio(QStringLiteral("Todavía no agregaste artículos"));
    QObject::connect(out.lista, &VistaLista::activada, duena, [self, editar = acciones.editar](int fila) {
        if (self)
            launch(self, [editar, fila]() { return editar(fila); });
    });
    // quitar is connected without a wrapper because it starts no coroutine; with duena as the
    // context object, Qt drops the connection when duena is destroyed.
    QObject::connect(out.lista, &VistaLista::accion, duena, acciones.quitar);
    // Of the items added here only the list has a stretch factor, so it takes the spare height and
    // the total row stays below it.
    col->addWidget(out.lista, 1);

    auto *linea = new QFrame;
    linea->setFrameShape(QFrame::HLine);
    linea->setProperty("divider", true);
    col->addWidget(linea);
    auto *filaTotal = new QHBoxLayout;
    auto *etiqueta = new QLabel(QStringLiteral("Total"));
    AppTheme::darRol(etiqueta, QStringLiteral("tituloFicha"));
    filaTotal->addWidget(etiqueta, 1);
    out.total = new QLabel;
    out.total->setObjectName(nombreTotal);
    AppTheme::darRol(out.total, QStringLiteral("montoGrande"));
    filaTotal->addWidget(out.total);
    col->addLayout(filaTotal);
    return out;
}

// importe is not worked out here from cantidad and precioUnitario, so the caller must pass the one
// that matches them.
DatosTarjeta tarjetaLineaArticulo(const ArticuloModel &articulo, qint64 cantidad, qint64 precioUnitario,
                                  const std::optional<qint64> &importe)
{
    return DatosTarjeta {.titulo = articulo.descripcion,
                         .subtitulo = QString::number(cantidad) + QStringLiteral(" x ") + dinero(precioUnitario),
                         .chips = {ChipTarjeta {.texto = importe ? dinero(*importe) : QStringLiteral("-")}},
                         .accion = QStringLiteral("close"),
                         .nombreAccion = QStringLiteral("Quitar ") + articulo.descripcion};
}

PrimaryButton *botonGuardarFormulario(const QString &texto, const QString &nombre, std::function<void()> accion)
{
    // Created without a parent: the caller must place it in a layout or otherwise own it.
    auto *boton = new PrimaryButton(texto, std::move(accion));
    boton->setObjectName(nombre);
    boton->setMinimumHeight(56);
    QFont f = boton->font();
    f.setPixelSize(17);
    boton->setFont(f);
    return boton;
}
