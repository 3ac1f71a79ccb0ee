#pragma once
// The supplier of the purchase being entered: a read-only box labelled "Proveedor" showing the chosen
// supplier's name, or "Elegí un proveedor" without one. A click (or Space, Enter) opens the search
// dialog "Elegir proveedor", which asks the service's supplier list 350 ms (on appClock()) after the
// typing rests; choosing a row calls the change callback and closes it, "Cancelar" calls nothing. A
// blank text empties the results with no request; a failed search keeps the results without a word.
// The field keeps no choice of its own: the owner stores it and calls setProveedor.

#include "models/proveedor_model.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
namespace state {
class Container;
}

using AlElegirProveedor = std::function<void(const ProveedorModel &)>;

class ProveedorSelectorField : public QWidget
{
    Q_OBJECT
public:
    ProveedorSelectorField(std::optional<ProveedorModel> proveedor, AlElegirProveedor onChanged,
                           state::Container *container = nullptr, QWidget *parent = nullptr);

    void setProveedor(std::optional<ProveedorModel> proveedor);
    QLabel *nombre() const { return nombre_; }

    // Opens the search dialog.
    void _elegir();
    // The dialog, shown window-modal over `parent`'s window; ends when it closes.
    static QCoro::Task<> buscar(QWidget *parent, AlElegirProveedor onChanged, state::Container *container = nullptr);

protected:
    void changeEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<ProveedorModel> proveedor_;
    AlElegirProveedor onChanged_;
    QPointer<state::Container> container_;
    QLabel *nombre_;
};
