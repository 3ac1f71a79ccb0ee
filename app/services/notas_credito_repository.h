#pragma once
// Credit notes through the service, online only: creating one for a sale, the notes of a sale and
// the business's first page of notes. Failures (no reply, an error status, a reply that does not
// read) reach the caller unchanged.

#include "core/json/json_fwd.h"
#include "core/network/paginated_response.h"
#include "models/nota_credito_model.h"
#include "services/notas_credito_api_service.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>

class NotasCreditoRepository
{
public:
    explicit NotasCreditoRepository(std::shared_ptr<NotasCreditoApiService> api) : api_(std::move(api)) { }

    // Sends {"motivo", "items": [{"venta_item_id", "cantidad"}, ...]} with the lines in the order
    // given; the created note.
    QCoro::Task<NotaCreditoModel> crear(QString ventaId, QList<NotaCreditoItemDraft> items, QString motivo) const;
    // The sale's notes in the service's order; the reply must be a list.
    QCoro::Task<QList<NotaCreditoModel>> porVenta(QString ventaId) const;
    // The first page of the business's notes.
    QCoro::Task<PaginatedResponse<NotaCreditoModel>> listar() const;

    static Json cuerpo(const QList<NotaCreditoItemDraft> &items, const QString &motivo);

private:
    std::shared_ptr<NotasCreditoApiService> api_;
};
