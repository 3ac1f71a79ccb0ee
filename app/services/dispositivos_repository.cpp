/*
 * Turns device operations into HTTP requests and their replies into models. The service half
 * builds the path and body and sends them through pedir(); the repository half awaits the JSON and
 * parses it, or hands the task straight back when there is nothing to parse. The two halves share
 * no state beyond the client pointer each service holds.
 */
#include "services/dispositivos_repository.h"

#include "core/network/pedido.h"

using namespace pedido;

QCoro::Task<Json> DispositivosApiService::listar()
{
    return pedir(client_, Verbo::Get, QStringLiteral("/dispositivos"));
}

QCoro::Task<> DispositivosApiService::desactivar(QString id)
{
    // hecho() turns the JSON task into one without a value, so the reply's content never reaches
    // the caller.
    return hecho(pedir(client_, Verbo::Post, ApiEndpoints::dispositivoDesactivar(id)));
}

QCoro::Task<> DispositivosApiService::reactivar(QString id)
{
    return hecho(pedir(client_, Verbo::Post, ApiEndpoints::dispositivoReactivar(id)));
}

QCoro::Task<Json> DispositivosApiService::cerrarCaja(QString id, qint64 montoFinalDeclarado)
{
    Json cuerpo = Json::object();
    cuerpo["monto_final_declarado"] = montoFinalDeclarado;
    return pedir(client_, Verbo::Post, ApiEndpoints::dispositivoCerrarCaja(id), std::move(cuerpo));
}

QCoro::Task<QList<DispositivoModel>> DispositivosRepository::listar() const
{
    const Json respuesta = co_await api_->listar();
    co_return json::listOf<DispositivoModel>(respuesta, [](const Json &e) { return DispositivoModel::fromJson(e); },
                                             QStringLiteral("dispositivos"));
}

QCoro::Task<> DispositivosRepository::desactivar(QString id) const
{
    // Not a coroutine itself: it returns the service's task, and the id is moved along with it.
    return api_->desactivar(std::move(id));
}

QCoro::Task<> DispositivosRepository::reactivar(QString id) const
{
    return api_->reactivar(std::move(id));
}

QCoro::Task<CajaModel> DispositivosRepository::cerrarCaja(QString id, qint64 montoFinalDeclarado) const
{
    const Json respuesta = co_await api_->cerrarCaja(std::move(id), montoFinalDeclarado);
    co_return CajaModel::fromJson(json::object(respuesta));
}
