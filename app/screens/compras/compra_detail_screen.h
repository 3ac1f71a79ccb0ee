#pragma once
// "Detalle de compra": one purchase, read by its id: the supplier (or "Compra") with "Anulada" on a
// voided one, the date and time, who entered it, the invoice, the payment method, the void's reason,
// its lines and the total. Users allowed to take returns void a purchase that is not voided from the
// title row ("Anular compra"): a reason is asked first, a blank one sends nothing; the action stays
// disabled until the service has answered, and the purchase and the list are read again after a
// void the service took (also when its reply cannot be read), or when no reply came at all.

#include "core/widgets/app_scaffold.h"
#include "core/widgets/modelo_lista.h"
#include "models/proveedor_model.h"

#include <functional>
#include <optional>

class AccionGuardar;
class BotonIcono;
class QLabel;
class VistaAsincrona;
class VistaLista;

class CompraDetailScreen : public AppScaffold
{
    Q_OBJECT
public:
    explicit CompraDetailScreen(const QString &compraId, QWidget *parent = nullptr);
    ~CompraDetailScreen() override;

    const QString &compraId() const { return compraId_; }
    // "05/03/2025 14:07"; empty without a date.
    static QString fechaHoraCompra(const std::optional<QDateTime> &fecha);

    void anular();

    VistaAsincrona *vista() const { return vista_; }
    BotonIcono *botonAnular() const { return botonAnular_; }
    bool ocupada() const { return ocupada_; }
    const ModeloLista<CompraItemModel> *items() const { return items_; }
    QLabel *etiqueta(const char *nombre) const;

private:
    void mostrar(const CompraModel &c);
    void setOcupada(bool ocupada);
    // Reads the purchase and the list again.
    std::function<void()> releerCompra() const;

    QString compraId_;
    std::optional<CompraModel> compra_;
    bool ocupada_ = false;
    VistaAsincrona *vista_ = nullptr;
    BotonIcono *botonAnular_ = nullptr;
    AccionGuardar *accionAnular_ = nullptr;
    ModeloLista<CompraItemModel> *items_;
    QLabel *titulo_ = nullptr;
    QLabel *chip_ = nullptr;
    QLabel *fecha_ = nullptr;
    QLabel *usuario_ = nullptr;
    QLabel *factura_ = nullptr;
    QLabel *formaPago_ = nullptr;
    QLabel *motivo_ = nullptr;
    QLabel *total_ = nullptr;
};
