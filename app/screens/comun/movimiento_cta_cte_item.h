#pragma once
// One current-account movement as a list row: its kind ("Venta a cuenta corriente", or "Compra a
// cuenta corriente" in a supplier's account, "Pago", "Ajuste"), the date, who made it and the note,
// and the signed amount (red when it raises what is owed, green otherwise). No tap action.

#include "core/widgets/tarjeta.h"
#include "models/movimiento_cuenta_model.h"

#include <QWidget>

class QLabel;

class MovimientoCtaCteItem : public QWidget
{
    Q_OBJECT
public:
    explicit MovimientoCtaCteItem(const CuentaCorrienteMovimientoModel &movimiento, QWidget *parent = nullptr);

    static QString titulo(const CuentaCorrienteMovimientoModel &m, TitularCuenta titular = TitularCuenta::cliente);
    static QString subtitulo(const CuentaCorrienteMovimientoModel &m);
    static QString monto(const CuentaCorrienteMovimientoModel &m);
    // The amount's tone: danger above zero, success otherwise.
    static QRgb tono(const CuentaCorrienteMovimientoModel &m);
    // The movement as a row of a list on the kit (ModeloLista): the amount as a chip in its tone.
    static DatosTarjeta tarjeta(const CuentaCorrienteMovimientoModel &m, TitularCuenta titular = TitularCuenta::cliente);
};
