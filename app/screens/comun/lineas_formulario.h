#pragma once
// What the forms of a shop document made of article lines share (a purchase, a delivery note): the
// article search, the lines' list (a click or Enter opens a line's dialog, its trailing action
// removes it), a divider and the "Total" row under it, a line's row, the lines' sum and the form's
// large save button. The lines themselves are kept by LineasPorArticulo (compras/widgets).

#include "core/importes.h"
#include "core/widgets/tarjeta.h"
#include "models/articulo_model.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class ArticuloSearchField;
class PrimaryButton;
class QAbstractItemModel;
class QLabel;
class QVBoxLayout;
class QWidget;
class VistaLista;

struct LineasFormulario
{
    ArticuloSearchField *buscador;
    VistaLista *lista;
    QLabel *total;
};

struct AccionesLineas
{
    std::function<QCoro::Task<>(ArticuloModel)> agregar; // an article chosen in the search
    std::function<QCoro::Task<>(int)> editar; // a line chosen
    std::function<void(int)> quitar; // a line's remove action
};

// Adds the search, the list of `modelo` (object name `nombreLista`), the divider and the total row
// (its amount's label named `nombreTotal`) to `col`. The actions run while `duena` lives.
LineasFormulario agregarLineasFormulario(QVBoxLayout *col, QWidget *duena, QAbstractItemModel *modelo,
                                         const QString &nombreLista, const QString &nombreTotal, AccionesLineas acciones);

// The same for a form whose own members do it: agregarArticulo(articulo), editarItem(fila) and
// quitar(fila).
template<typename F>
LineasFormulario agregarLineasFormulario(QVBoxLayout *col, F *form, QAbstractItemModel *modelo,
                                         const QString &nombreLista, const QString &nombreTotal)
{
    return agregarLineasFormulario(
            col, form, modelo, nombreLista, nombreTotal,
            {.agregar = [form](ArticuloModel a) { return form->agregarArticulo(std::move(a)); },
             .editar = [form](int fila) { return form->editarItem(fila); },
             .quitar =
                     [form](int fila) {
                         form->quitar(fila);
                     }});
}

// A line as its row shows it: the description, "3 x $150.00" (the unit price), the amount (or "-"
// when it does not fit) and the remove action.
DatosTarjeta tarjetaLineaArticulo(const ArticuloModel &articulo, qint64 cantidad, qint64 precioUnitario,
                                  const std::optional<qint64> &importe);

// The form's save button: large, at the foot of the form.
PrimaryButton *botonGuardarFormulario(const QString &texto, const QString &nombre, std::function<void()> accion);

// The sum of the lines' amounts, in cents; none when a line's amount or the sum does not fit
// (core/importes.h).
template<typename D, typename F>
std::optional<qint64> sumaLineas(const QList<D> &lineas, F importe)
{
    return importes::total(lineas, importe);
}
