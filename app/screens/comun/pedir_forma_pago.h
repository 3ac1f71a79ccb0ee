#pragma once
// "Convertir en venta": the question of a document turned into a sale (a delivery note, a quote):
// the payment method, starting on "efectivo", among cash, card, transfer, Mercado Pago and the
// current account. Gives the method chosen on "Confirmar", none when the dialog was cancelled or
// closed.
//
// convertirEnVenta() is the whole conversion on the page's action: the question; a current account
// without a customer says `sinCliente` and sends nothing; else `enviar(forma)` (the sale's id when
// the reply carries it) and the sale's detail in the page's place.

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class AccionGuardar;
class QPushButton;
class QWidget;

QCoro::Task<std::optional<QString>> pedirFormaPagoDeConversion(QWidget *pagina);

void convertirEnVenta(AccionGuardar *accion, QWidget *pagina, bool conCliente, const QString &sinCliente,
                      std::function<QCoro::Task<std::optional<QString>>(QString)> enviar);

// The foot of such a page: "Convertir en venta" (primary) and "Anular" (outlined, in red), both 48
// high, named `nombreConvertir` and `nombreAnular`.
struct BotonesConversion
{
    QPushButton *convertir;
    QPushButton *anular;
};
BotonesConversion botonesConversion(const QString &nombreConvertir, const QString &nombreAnular);
