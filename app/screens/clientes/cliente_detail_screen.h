#pragma once
// A customer's page, "Detalle del cliente", for the customer's id: the record, what it bought today,
// this month and this year, its current account (balance against its limit, movements, a payment for
// users allowed to) and its sales. The four reads go out together when the page is made, and each
// block shows its own loading and failure; a customer that cannot be read leaves only its error.
//
// "Registrar pago" stays disabled from the dialog's opening until the payment has been answered and
// the account read again. A payment that got no reply may have been recorded, so the account is
// read again before the failure is said.

#include "core/widgets/app_scaffold.h"
#include "core/widgets/modelo_lista.h"
#include "models/cliente_model.h"
#include "models/movimiento_cuenta_model.h"
#include "models/venta_model.h"

#include <QColor>
#include <QString>

#include <optional>

class BloqueCuentaCorriente;
class BotonIcono;
class QLabel;
class QPushButton;
class VistaAsincrona;
class VistaLista;

class ClienteDetailScreen : public AppScaffold
{
    Q_OBJECT
public:
    explicit ClienteDetailScreen(const QString &clienteId, QWidget *parent = nullptr);
    ~ClienteDetailScreen() override;

    const QString &clienteId() const { return clienteId_; }

    // The balance's colour: green at zero or below, amber owed within the limit (or without one),
    // red over the limit.
    static QColor colorSaldo(qint64 saldo, const std::optional<qint64> &limite);
    // "0 ventas", "1 venta", "2 ventas".
    static QString textoVentas(qint64 cantidad);

    void registrarPago();
    void editar();

    VistaAsincrona *vistaCliente() const { return cliente_; }
    VistaAsincrona *vistaEstadisticas() const { return estadisticas_; }
    VistaAsincrona *vistaCuenta() const;
    VistaAsincrona *vistaVentas() const { return ventas_; }
    QLabel *saldo() const;
    QLabel *limite() const;
    QPushButton *botonPago() const;
    BotonIcono *botonEditar() const { return botonEditar_; }
    VistaLista *listaMovimientos() const;
    VistaLista *listaVentas() const { return listaVentas_; }
    const ModeloLista<CuentaCorrienteMovimientoModel> *movimientos() const;
    const ModeloLista<VentaModel> *ventas() const { return ventasModelo_; }

private:
    QWidget *bloqueCliente();
    QWidget *bloqueEstadisticas();
    QWidget *bloqueVentas();
    void mostrarCliente(const ClienteModel &c);
    void abrirVenta(const VentaModel &venta);

    QString clienteId_;
    std::optional<ClienteModel> ultimo_;

    VistaAsincrona *cliente_ = nullptr;
    VistaAsincrona *estadisticas_ = nullptr;
    BloqueCuentaCorriente *cuenta_ = nullptr;
    VistaAsincrona *ventas_ = nullptr;
    BotonIcono *botonEditar_ = nullptr;

    QLabel *nombre_ = nullptr;
    QLabel *inactivo_ = nullptr;
    QLabel *condicion_ = nullptr;
    QLabel *datos_ = nullptr;
    QList<QLabel *> periodos_; // title, total and count of each card, in order

    ModeloLista<VentaModel> *ventasModelo_;
    VistaLista *listaVentas_ = nullptr;
};
