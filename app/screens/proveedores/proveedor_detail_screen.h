#pragma once
// "Detalle del proveedor", for the supplier's id: its data, its current account (balance, movements,
// "Registrar pago" for users allowed to change suppliers) and its purchases, each block read and
// failing on its own. "Registrar pago" stays disabled from the dialog's opening until the payment has
// been answered and, after a payment the service took (any 2xx), the account read again, so a second
// payment is checked against the new balance.

#include "core/widgets/app_scaffold.h"
#include "core/widgets/modelo_lista.h"
#include "models/proveedor_model.h"

#include <QColor>
#include <QString>

#include <optional>

class BloqueCuentaCorriente;
class BotonIcono;
class QLabel;
class QPushButton;
class VistaAsincrona;
class VistaLista;

class ProveedorDetailScreen : public AppScaffold
{
    Q_OBJECT
public:
    explicit ProveedorDetailScreen(const QString &proveedorId, QWidget *parent = nullptr);
    ~ProveedorDetailScreen() override;

    const QString &proveedorId() const { return proveedorId_; }
    // Green at zero or below, amber above zero (owed to the supplier).
    static QColor colorSaldo(qint64 saldo);
    // "CUIT: ...", "Contacto: ", "Dirección: ", "Teléfono: ", "Email: ", one a line, those it has.
    static QString datos(const ProveedorModel &p);

    void registrarPago();
    void editar();

    VistaAsincrona *vistaProveedor() const { return proveedor_; }
    VistaAsincrona *vistaCuenta() const;
    VistaAsincrona *vistaCompras() const { return compras_; }
    QLabel *saldo() const;
    QLabel *nombre() const { return nombre_; }
    QLabel *inactivo() const { return inactivo_; }
    QPushButton *botonPago() const;
    BotonIcono *botonEditar() const { return botonEditar_; }
    const ModeloLista<CuentaCorrienteMovimientoModel> *movimientos() const;
    const ModeloLista<CompraModel> *listaCompras() const { return comprasModelo_; }
    VistaLista *vistaListaCompras() const { return listaCompras_; }

private:
    QWidget *bloqueProveedor();
    QWidget *bloqueCompras();
    void mostrarProveedor(const ProveedorModel &p);

    QString proveedorId_;
    std::optional<ProveedorModel> ultimo_;

    VistaAsincrona *proveedor_ = nullptr;
    BloqueCuentaCorriente *cuenta_ = nullptr;
    VistaAsincrona *compras_ = nullptr;
    BotonIcono *botonEditar_ = nullptr;
    QLabel *nombre_ = nullptr;
    QLabel *inactivo_ = nullptr;
    QLabel *datos_ = nullptr;
    ModeloLista<CompraModel> *comprasModelo_;
    VistaLista *listaCompras_ = nullptr;
};
