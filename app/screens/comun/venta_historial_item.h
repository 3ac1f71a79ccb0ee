#pragma once
// One sale as a row of a sales history: a red crossed circle for a voided sale or a green receipt,
// "Venta #<número> · $<total>", then the time, the payment method and the Point and voided marks.
// Tapping it runs the given action (the callers open the sale).

#include "core/widgets/tarjeta.h"
#include "models/venta_model.h"

#include <QWidget>

#include <functional>

class VentaHistorialItem : public QWidget
{
    Q_OBJECT
public:
    VentaHistorialItem(const VentaModel &venta, std::function<void()> alTocar, QWidget *parent = nullptr);

    static QString titulo(const VentaModel &v);
    static QString subtitulo(const VentaModel &v);
    // The sale as a card of a list on the kit (ModeloLista): its icon on a round badge, red for a
    // voided sale and green otherwise, and a chevron (the row opens the sale).
    static DatosTarjeta tarjeta(const VentaModel &v);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> alTocar_;
};
