#pragma once
// The article endpoints, each call handing back the service's raw reply. Every failure is thrown
// unchanged; identifiers and codes go into paths as one segment.

#include "core/errors.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class ApiClient;

class ArticulosApiService
{
public:
    explicit ArticulosApiService(std::shared_ptr<ApiClient> client);

    // The service went unanswered a moment ago (ApiClient::sinRespuesta): what has a local path
    // takes it at once.
    bool sinRespuesta() const;

    // GET "/articulos", with "search" only when the text is present and not empty (sent as it is).
    QCoro::Task<Json> listar(std::optional<QString> search) const;
    QCoro::Task<Json> ver(QString id) const;
    QCoro::Task<Json> crear(Json cuerpo) const;
    QCoro::Task<Json> actualizar(QString id, Json cuerpo) const;
    QCoro::Task<Json> buscarPorCodigo(QString codigo) const;
    QCoro::Task<Json> movimientos(QString id) const;
    // {"cantidad": signed units, "nota": text}
    QCoro::Task<Json> ajustarStock(QString id, qint64 cantidad, QString nota) const;
    // A multipart form with one file part "archivo".
    QCoro::Task<Json> importar(QByteArray bytes, QString nombreArchivo) const;
    // The catalogue file as bytes.
    QCoro::Task<QByteArray> exportar() const;
    QCoro::Task<Json> actualizarPreciosMasivo(Json cuerpo) const;

private:
    std::shared_ptr<ApiClient> client_;
};
