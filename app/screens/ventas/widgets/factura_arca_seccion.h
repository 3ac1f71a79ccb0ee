#pragma once
// The electronic voucher of a sale in its detail. Without a voucher, and only while e-invoicing is
// active and the sale is neither voided nor only on this device: "Hacer factura electrónica". With
// one: a box in the colour of its state (authorised green, rejected red, anything else amber) with
// its title, a "Prueba" chip outside production, its CAE line or its error, and its actions: the
// authorised invoice printed (A4 or 80 mm ticket), saved as a PDF, its link copied or sent by
// WhatsApp; for any other state "Reintentar ahora". Printing and the PDF stay available while a
// request runs, and a print or save that fails says why (it never looks done).
//
// Asking for the voucher calls `alCambiar` once the service answered (also when the panel has gone
// meanwhile), so the detail reloads the sale; a voucher that came back not authorised shows its
// error (or "ARCA no la autorizó todavía."). Every failure is one transient message.
//
// The WhatsApp address the service prepares is opened as given, and only when the URL launcher
// takes its scheme (platform::isOpenableUrl); any other is refused with a message, as is an address
// nothing could open.

#include "core/state/watch.h"
#include "models/venta_model.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class Spinner;

class FacturaArcaSeccion : public QWidget
{
    Q_OBJECT
public:
    FacturaArcaSeccion(const VentaModel &venta, std::function<void()> alCambiar, QWidget *parent = nullptr);

    void setVenta(const VentaModel &venta);
    bool ocupada() const { return ocupada_; }

    // The title, colour and icon of a voucher's state.
    struct Aspecto
    {
        QString titulo;
        QRgb color;
        QString icono;
    };
    static Aspecto aspecto(const ComprobanteArcaModel &comprobante);

    // The flows, also for tests.
    void facturar();
    void enlace(bool soloCopiar);
    // The system's print dialog with the A4 invoice or the 80 mm ticket.
    void imprimir(bool ticket);
    // The A4 invoice handed to the system's save dialog.
    void compartir();

private:
    void dibujar();
    void setOcupada(bool ocupada);
    static QCoro::Task<> correrFacturar(QPointer<FacturaArcaSeccion> self, QString ventaId, std::function<void()> alCambiar);
    static QCoro::Task<> correrEnlace(QPointer<FacturaArcaSeccion> self, QString ventaId, bool soloCopiar);

    VentaModel venta_;
    std::function<void()> alCambiar_;
    bool ocupada_ = false;
    bool activo_ = false;

    QPushButton *hacer_;
    QFrame *caja_;
    QLabel *icono_;
    QLabel *titulo_;
    QLabel *prueba_;
    QLabel *detalle_;
    QWidget *accionesAutorizado_;
    QPushButton *whatsapp_;
    QPushButton *copiar_;
    QPushButton *reintentar_;
    Spinner *girando_;
    QHBoxLayout *filaBotones_;
    state::Watch watch_;
};
