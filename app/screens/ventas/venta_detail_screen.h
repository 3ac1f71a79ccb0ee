#pragma once
// "Detalle de venta": one sale by its id. Its number (with "Anulada" on a voided sale), date and
// time, seller, customer and payment method, its electronic invoice, the Point mark, the reason of a
// void, its lines, its totals and the credit notes issued against it. A user allowed to take returns
// ("ingresar_devoluciones") voids a sale that is not voided, or opens the credit-note form for it.
//
// The sale comes from ventaDetailProvider and the notes from notasCreditoPorVentaProvider: the page
// keeps no copy of its own beyond its busy flag. A void confirmed with a reason invalidates the sale
// and the sales list (not the statistics); a failed one says why and leaves the action enabled.

#include "core/state/watch.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/modelo_lista.h"
#include "models/nota_credito_model.h"
#include "models/venta_model.h"

#include <optional>

class AccionGuardar;
class BotonIcono;
class FacturaArcaSeccion;
class QFrame;
class QLabel;
class QWidget;
class VistaAsincrona;
class VistaLista;

class VentaDetailScreen : public AppScaffold
{
    Q_OBJECT
public:
    explicit VentaDetailScreen(const QString &ventaId, QWidget *parent = nullptr);

    const QString &ventaId() const { return ventaId_; }
    const std::optional<VentaModel> &venta() const { return venta_; }

    // "05/03/2025 09:07", or empty without a time; the time as given (a sale's time is local).
    static QString fecha(const std::optional<QDateTime> &momento);
    // A line of the sale: its description, "2 x $700.00" and the line's subtotal.
    static DatosTarjeta tarjetaLinea(const VentaItemModel &item);
    // A credit note of the sale: "NC #3 — motivo" and "-$" with its total.
    static DatosTarjeta tarjetaNota(const NotaCreditoModel &nota);

    BotonIcono *accionNotaCredito() const { return notaCredito_; }
    BotonIcono *accionAnular() const { return anular_; }
    VistaAsincrona *vista() const { return vista_; }
    FacturaArcaSeccion *factura() const { return factura_; }
    const ModeloLista<VentaItemModel> *lineas() const { return lineas_; }
    const ModeloLista<NotaCreditoModel> *notas() const { return notas_; }
    QWidget *bloqueNotas() const { return bloqueNotas_; }
    bool ocupada() const { return ocupada_; }

    // The void flow: the reason asked in a dialog, then the request.
    void anularVenta();
    // Pushes the credit-note form for the sale on screen.
    void abrirNotaCredito();

private:
    void dibujar(const VentaModel &venta);
    void dibujarNotas();
    void ponerAcciones();
    bool puedeDevolver() const;

    QString ventaId_;
    std::optional<VentaModel> venta_;
    bool ocupada_ = false;

    BotonIcono *notaCredito_;
    BotonIcono *anular_;
    VistaAsincrona *vista_;
    AccionGuardar *guardarAnulacion_;

    QLabel *numero_;
    QLabel *chipAnulada_;
    QLabel *fecha_;
    QLabel *vendedor_;
    QLabel *cliente_;
    QLabel *formaPago_;
    FacturaArcaSeccion *factura_ = nullptr;
    QWidget *point_;
    QLabel *motivoAnulacion_;
    ModeloLista<VentaItemModel> *lineas_;
    QWidget *filaSubtotal_;
    QWidget *filaDescuento_;
    QWidget *filaTotal_;
    QLabel *subtotal_;
    QLabel *descuento_;
    QLabel *total_;
    QWidget *bloqueNotas_;
    ModeloLista<NotaCreditoModel> *notas_;
    state::Watch watchNotas_;
    state::Watch watchUsuario_;
};
