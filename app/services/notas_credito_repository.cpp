/*
 * Builds the body of a new credit note and reads the replies into NotaCreditoModel, singly, as a
 * list or as a page. Each request method copies api_ into its coroutine before awaiting, so the
 * API object stays alive until the reply is in, whatever happens to the repository.
 */
#include "services/notas_credito_repository.h"

#include "core/json/json_reader.h"

Json NotasCreditoRepository::cuerpo(const QList<NotaCreditoItemDraft> &items, const QString &motivo)
{
    Json c = Json::object();
    c["motivo"] = json::str(motivo);
    Json lineas = Json::array();
    for (const NotaCreditoItemDraft &item : items) {
        Json linea = Json::object();
        linea["venta_item_id"] = json::str(item.ventaItemId);
        linea["cantidad"] = item.cantidad;
        lineas.push_back(std::move(linea));
    }
    // Set outside the loop, so the key is there even without lines: no items gives "items": [].
    c["items"] = std::move(lineas);
    return c;
}

QCoro::Task<NotaCreditoModel> NotasCreditoRepository::crear(QString ventaId, QList<NotaCreditoItemDraft> items,
                                                             QString motivo) const
{
    auto api = api_;
    const Json reply = co_await api->crear(std::move(ventaId), cuerpo(items, motivo));
    co_return NotaCreditoModel::fromJson(reply);
}

QCoro::Task<QList<NotaCreditoModel>> NotasCreditoRepository::porVenta(QString ventaId) const
{
    auto api = api_;
    const Json reply = co_await api->porVenta(std::move(ventaId));
    co_return json::listOf<NotaCreditoModel>(reply, &NotaCreditoModel::fromJson, QStringLiteral("notas de crédito"));
}

QCoro::Task<PaginatedResponse<NotaCreditoModel>> NotasCreditoRepository::listar() const
{
    auto api = api_;
    const Json reply = co_await api->listar();
    co_return PaginatedResponse<NotaCreditoModel>::fromJson(reply, &NotaCreditoModel::fromJson);
}
