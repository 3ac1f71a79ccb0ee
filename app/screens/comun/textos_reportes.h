#pragma once
// Texts the sales reports and the commissions page share.

#include <QDate>
#include <QString>

// "1 venta", "0 ventas", "3 ventas".
QString textoCantidadVentas(qint64 cantidad);
// "marzo 2025".
QString textoMesMinuscula(QDate mes);
