#pragma once
// The supplier of the purchase being entered: a read-only box labelled "Proveedor" showing the chosen
// supplier's name, or "Elegí un proveedor" without one. A click (or Space, Enter) opens the search
// dialog "Elegir proveedor", which searches the service's supplier list as the search-picker piece
// does (core/widgets/caja_busqueda.h); choosing a row calls the change callback and closes it, "Cancelar"
// calls nothing. The field keeps no choice of its own: the owner stores it and calls setProveedor.

#include "core/widgets/caja_busqueda.h"
#include "models/proveedor_model.h"

#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace state {
class Container;
}

using AlElegirProveedor = std::function<void(const ProveedorModel &)>;

class ProveedorSelectorField : public CampoElegir
{
    Q_OBJECT
public:
    ProveedorSelectorField(std::optional<ProveedorModel> proveedor, AlElegirProveedor onChanged,
                           state::Container *container = nullptr, QWidget *parent = nullptr);

    void setProveedor(std::optional<ProveedorModel> proveedor);

    // Opens the search dialog.
    void abrirBusqueda();
    // The dialog, shown window-modal over `parent`'s window; ends when it closes.
    static QCoro::Task<> buscar(QWidget *parent, AlElegirProveedor onChanged,
                                state::Container *container = nullptr);

private:
    std::optional<ProveedorModel> proveedor_;
    AlElegirProveedor onChanged_;
    QPointer<state::Container> container_;
};
