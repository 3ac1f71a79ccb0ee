#pragma once
// The catalogue's data layer for the screens. Only two failures are handled here: a search that got
// no reply at all answers from the local copy of the catalogue, and a barcode the service does not
// know (404) gives none. Everything else is thrown to the caller, with the reply when there was one.

#include "core/network/paginated_response.h"
#include "models/articulo_model.h"
#include "services/articulos_api_service.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class AppDatabase;
struct LocalArticulo;

struct ImportacionArticulos
{
    qint64 actualizados = 0;
    QStringList noEncontrados;
};

// An article as the form saves it. Texts as typed; amounts in cents.
struct DatosArticulo
{
    QString descripcion; // trimmed
    QString codigoBarras; // these four only when not blank, trimmed
    QString marca;
    QString rubro;
    QString imagenUrl;
    qint64 precioCosto = 0;
    qint64 precioVenta = 0;
    std::optional<qint64> precioPromocional; // null without one
    std::optional<QDate> promocionDesde;
    std::optional<QDate> promocionHasta;
    std::optional<qint64> stockInicial; // sent only when creating
    std::optional<qint64> stockMinimo; // null without one
    double alicuotaIva = 21;
};

class ArticulosRepository
{
public:
    // `negocio` is the signed-in business: the local search shows only the rows of a store it owns.
    ArticulosRepository(std::shared_ptr<ArticulosApiService> api, std::shared_ptr<AppDatabase> db, QString negocio);

    // The service's first page; without any reply, every local article that matches (page 1 of 1).
    QCoro::Task<PaginatedResponse<ArticuloModel>> listar(std::optional<QString> search) const;
    // None when the service answers 404.
    QCoro::Task<std::optional<ProductoLookupResult>> buscarPorCodigo(QString codigo) const;
    QCoro::Task<ArticuloModel> ver(QString id) const;
    QCoro::Task<ArticuloModel> crear(Json cuerpo) const;
    QCoro::Task<ArticuloModel> actualizar(QString id, Json cuerpo) const;
    // The same with the form's article (cuerpoArticulo).
    QCoro::Task<ArticuloModel> crear(const DatosArticulo &datos) const;
    QCoro::Task<ArticuloModel> actualizar(QString id, const DatosArticulo &datos) const;
    // "descripcion", the texts given, the prices, the promotion's days ("yyyy-MM-dd" or null),
    // "stock_inicial" when given for a new article (a saved one's stock moves only through its
    // adjustments), "stock_minimo", "alicuota_iva", in that order.
    static Json cuerpoArticulo(const DatosArticulo &datos, bool nuevo);
    // The list under "data", in the reply's order.
    QCoro::Task<QList<MovimientoStockModel>> movimientos(QString id) const;
    QCoro::Task<> ajustarStock(QString id, qint64 cantidad, QString nota) const;
    QCoro::Task<ImportacionArticulos> importar(QByteArray bytes, QString nombreArchivo) const;
    // Empty when the reply has no body.
    QCoro::Task<QByteArray> exportar() const;
    // Sends {"marca", "rubro", "campo", "tipo", "valor"} in that order; gives "actualizados".
    QCoro::Task<qint64> actualizarPreciosMasivo(QString campo, std::optional<QString> marca,
                                                std::optional<QString> rubro, QString tipo, qint64 valor) const;

    // The local search: rows of local_articulos whose description, barcode or internal code contain
    // the trimmed text ("%" and "_" match themselves; case is ignored for ASCII letters only), in the
    // table's order, inactive ones too; a blank text matches every row. At most
    // busquedaarticulos::kLimite rows (page 1); when more match, the last page is 2. The promotion's
    // date-times are at the local offset of each instant: the local day and time, in another time spec.
    QCoro::Task<PaginatedResponse<ArticuloModel>> listarOffline(std::optional<QString> search) const;
    // A local row as an article, its promotion decided at `ahora` by instants: a last day stored as
    // midnight ends the promotion at that midnight. The local copy keeps no VAT rate (21) and no
    // minimum stock.
    static ArticuloModel articuloModelFromLocal(LocalArticulo fila, const QDateTime &ahora);

private:
    std::shared_ptr<ArticulosApiService> api_;
    std::shared_ptr<AppDatabase> db_;
    QString negocio_;
};
