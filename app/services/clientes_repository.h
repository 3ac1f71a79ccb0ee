#pragma once
// The customers' data layer. Reads and updates are online only; creating a customer without any
// reply from the service writes the customer locally and queues its creation, both in one
// transaction, for the sync to replay. The new customer's id is made before the request and sent
// with it, so the request, the local row and the replay are one customer at the service.

#include "core/network/paginated_response.h"
#include "models/cliente_model.h"
#include "models/venta_model.h"
#include "services/clientes_api_service.h"
#include "services/secure_storage_service.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

class AppDatabase;

// What the customer form holds when "Guardar" is pressed: the texts as typed and the two choices.
struct EntradaCliente
{
    QString nombre;
    QString dniCuit;
    QString condicionIva;
    QString direccion;
    QString telefono;
    QString email;
    QString zona;
    QString descuento;
    QString limite;
    bool activo = true;
};

// The request body of a save, keys in the order the service reads them ("activo" only when
// editing, empty fields left out, "limite_cuenta_corriente" always, null without a limit), or the
// message that refuses the input.
std::variant<Json, QString> cuerpoCliente(const EntradaCliente &entrada, bool edicion);
// The body of a customer created from the point of sale: the name trimmed, a final consumer, the
// phone only when typed.
Json cuerpoClienteRapido(const QString &nombre, const QString &telefono);

class ClientesRepository
{
public:
    // `negocio` is the signed-in business: its offline work is stored only in a local store it owns
    // (core/offline/negocio_local.h).
    ClientesRepository(std::shared_ptr<ClientesApiService> api, std::shared_ptr<AppDatabase> db, QString negocio,
                       SecureStorageService storage = SecureStorageService());

    QCoro::Task<PaginatedResponse<ClienteModel>> listar(std::optional<QString> search) const;
    QCoro::Task<ClienteModel> ver(QString id) const;
    // The created customer; without any reply, the one created locally (see crearOffline). A reply
    // with an error is thrown and nothing is stored. The body gets "id" first: a fresh UUID.
    QCoro::Task<ClienteModel> crear(Json cuerpo) const;
    QCoro::Task<ClienteModel> actualizar(QString id, Json cuerpo) const;
    QCoro::Task<ClienteCuentaCorrienteModel> cuentaCorriente(QString id) const;
    QCoro::Task<ClienteEstadisticasModel> estadisticas(QString id) const;
    // The customer's sales, first page only.
    QCoro::Task<PaginatedResponse<VentaModel>> ventas(QString id) const;
    // Sends the payment with this device's id. Any 2xx is a success: the account's new balance when
    // the reply carries an integer "saldo", else none (the caller reloads the account anyway).
    QCoro::Task<std::optional<qint64>> registrarPago(QString id, QString formaPago, qint64 monto,
                                                     std::optional<QString> nota) const;

    // The body's "id" (a fresh UUID when it has none) as the id, the row in local_clientes (pending; VAT condition and discount
    // defaulted when the body lacks them) and the queued "crear_cliente" (the body as sent, plus
    // "id" and "ocurrida_en"), written together or not at all.
    QCoro::Task<ClienteModel> crearOffline(Json cuerpo) const;

private:
    std::shared_ptr<ClientesApiService> api_;
    std::shared_ptr<AppDatabase> db_;
    QString negocio_;
    SecureStorageService storage_;
};
