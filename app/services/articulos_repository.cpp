#include "services/articulos_repository.h"

#include "core/clock.h"
#include "core/form_values.h"
#include "core/json/json_reader.h"
#include "core/offline/app_database.h"
#include "core/offline/busqueda_articulos.h"
#include "core/offline/negocio_local.h"

ArticulosRepository::ArticulosRepository(std::shared_ptr<ArticulosApiService> api, std::shared_ptr<AppDatabase> db,
                                         QString negocio)
    : api_(std::move(api)), db_(std::move(db)), negocio_(std::move(negocio))
{ }

QCoro::Task<PaginatedResponse<ArticuloModel>> ArticulosRepository::listar(std::optional<QString> search) const
{
    auto api = api_;
    // While the service is unanswered the local search answers at once, without a network wait.
    if (!api->sinRespuesta()) {
        try {
            const Json respuesta = co_await api->listar(search);
            co_return PaginatedResponse<ArticuloModel>::fromJson(
                    respuesta, [](const Json &e) { return ArticuloModel::fromJson(e); });
        } catch (const RequestError &e) {
            if (e.hasReply())
                throw;
        }
    }
    co_return co_await listarOffline(std::move(search));
}

QCoro::Task<PaginatedResponse<ArticuloModel>> ArticulosRepository::listarOffline(std::optional<QString> search) const
{
    auto base = db_;
    const QString texto = search.value_or(QString()).trimmed();
    const QString negocio = negocio_;
    const QDateTime ahora = appClock().now();
    // The articles are made on the worker, from rows it alone holds, so that each value is moved once
    // and the caller's thread only takes the finished page. Only the rows of a store this business
    // owns: another business's copies are never shown here.
    auto consulta = base->read([texto, negocio, ahora](Tx &tx) {
        PaginatedResponse<ArticuloModel> pagina;
        pagina.currentPage = 1;
        pagina.lastPage = 1;
        if (!negociolocal::esDe(tx, negocio))
            return pagina;
        busquedaarticulos::Resultado hallados = busquedaarticulos::buscar(tx, texto);
        pagina.data.reserve(hallados.filas.size());
        for (LocalArticulo &fila : hallados.filas)
            pagina.data.append(articuloModelFromLocal(std::move(fila), ahora));
        pagina.lastPage = hallados.hayMas ? 2 : 1;
        pagina.total = pagina.data.size();
        return pagina;
    });
    co_return co_await std::move(consulta);
}

ArticuloModel ArticulosRepository::articuloModelFromLocal(LocalArticulo fila, const QDateTime &ahora)
{
    ArticuloModel a;
    a.id = std::move(fila.id);
    a.descripcion = std::move(fila.descripcion);
    a.codigoBarras = std::move(fila.codigoBarras);
    a.marca = std::move(fila.marca);
    a.rubro = std::move(fila.rubro);
    a.imagenUrl = std::move(fila.imagenUrl);
    a.precioCosto = fila.precioCosto;
    a.precioVenta = fila.precioVenta;
    a.precioPromocional = fila.precioPromocional;
    a.promocionDesde = fila.promocionDesde;
    a.promocionHasta = fila.promocionHasta;
    a.stockActual = fila.stockActual;
    a.alicuotaIva = 21;
    a.enPromocion = fila.precioPromocional.has_value() && (!fila.promocionDesde || !(ahora < *fila.promocionDesde))
            && (!fila.promocionHasta || !(ahora > *fila.promocionHasta));
    a.precioVigente = a.enPromocion ? *fila.precioPromocional : fila.precioVenta;
    return a;
}

QCoro::Task<std::optional<ProductoLookupResult>> ArticulosRepository::buscarPorCodigo(QString codigo) const
{
    auto api = api_;
    try {
        const Json respuesta = co_await api->buscarPorCodigo(std::move(codigo));
        co_return ProductoLookupResult::fromJson(respuesta);
    } catch (const RequestError &e) {
        if (e.status() != 404)
            throw;
    }
    co_return std::nullopt;
}

QCoro::Task<ArticuloModel> ArticulosRepository::ver(QString id) const
{
    auto api = api_;
    co_return ArticuloModel::fromJson(co_await api->ver(std::move(id)));
}

QCoro::Task<ArticuloModel> ArticulosRepository::crear(Json cuerpo) const
{
    auto api = api_;
    co_return ArticuloModel::fromJson(co_await api->crear(std::move(cuerpo)));
}

QCoro::Task<ArticuloModel> ArticulosRepository::actualizar(QString id, Json cuerpo) const
{
    auto api = api_;
    co_return ArticuloModel::fromJson(co_await api->actualizar(std::move(id), std::move(cuerpo)));
}

QCoro::Task<ArticuloModel> ArticulosRepository::crear(const DatosArticulo &datos) const
{
    return crear(cuerpoArticulo(datos, true));
}

QCoro::Task<ArticuloModel> ArticulosRepository::actualizar(QString id, const DatosArticulo &datos) const
{
    return actualizar(std::move(id), cuerpoArticulo(datos, false));
}

Json ArticulosRepository::cuerpoArticulo(const DatosArticulo &d, bool nuevo)
{
    const auto textoONulo = [](const std::optional<QString> &texto) {
        return texto ? Json(texto->toStdString()) : Json(nullptr);
    };
    Json b = Json::object();
    b["descripcion"] = d.descripcion.trimmed().toStdString();
    const std::pair<const char *, const QString *> textos[] {
            {"codigo_barras", &d.codigoBarras}, {"marca", &d.marca}, {"rubro", &d.rubro}, {"imagen_url", &d.imagenUrl}};
    for (const auto &[clave, texto] : textos) {
        if (const std::optional<QString> t = textoONull(*texto))
            b[clave] = t->toStdString();
    }
    b["precio_costo"] = d.precioCosto;
    b["precio_venta"] = d.precioVenta;
    b["precio_promocional"] = d.precioPromocional ? Json(*d.precioPromocional) : Json(nullptr);
    b["promocion_desde"] = textoONulo(fechaApi(d.promocionDesde));
    b["promocion_hasta"] = textoONulo(fechaApi(d.promocionHasta));
    if (nuevo && d.stockInicial)
        b["stock_inicial"] = *d.stockInicial;
    b["stock_minimo"] = d.stockMinimo ? Json(*d.stockMinimo) : Json(nullptr);
    b["alicuota_iva"] = d.alicuotaIva;
    return b;
}

QCoro::Task<QList<MovimientoStockModel>> ArticulosRepository::movimientos(QString id) const
{
    auto api = api_;
    const Json respuesta = co_await api->movimientos(std::move(id));
    co_return json::listOf<MovimientoStockModel>(json::object(respuesta), "data", [](const Json &e) {
        return MovimientoStockModel::fromJson(e);
    });
}

QCoro::Task<> ArticulosRepository::ajustarStock(QString id, qint64 cantidad, QString nota) const
{
    auto api = api_;
    co_await api->ajustarStock(std::move(id), cantidad, std::move(nota));
}

QCoro::Task<ImportacionArticulos> ArticulosRepository::importar(QByteArray bytes, QString nombreArchivo) const
{
    auto api = api_;
    const Json respuesta = co_await api->importar(std::move(bytes), std::move(nombreArchivo));
    const Json &o = json::object(respuesta);
    ImportacionArticulos r;
    r.actualizados = json::integer(o, "actualizados");
    for (const Json &codigo : json::list(o, "no_encontrados")) {
        if (!codigo.is_string())
            json::mismatch("no_encontrados", QStringLiteral("una lista de textos"), &codigo);
        r.noEncontrados.append(json::qstr(codigo.get<std::string>()));
    }
    co_return r;
}

QCoro::Task<QByteArray> ArticulosRepository::exportar() const
{
    auto api = api_;
    co_return co_await api->exportar();
}

QCoro::Task<qint64> ArticulosRepository::actualizarPreciosMasivo(QString campo, std::optional<QString> marca,
                                                                 std::optional<QString> rubro, QString tipo,
                                                                 qint64 valor) const
{
    auto api = api_;
    auto textoONulo = [](const std::optional<QString> &t) { return t ? Json(t->toStdString()) : Json(nullptr); };
    Json cuerpo = Json::object();
    cuerpo["marca"] = textoONulo(marca);
    cuerpo["rubro"] = textoONulo(rubro);
    cuerpo["campo"] = campo.toStdString();
    cuerpo["tipo"] = tipo.toStdString();
    cuerpo["valor"] = valor;
    const Json respuesta = co_await api->actualizarPreciosMasivo(std::move(cuerpo));
    co_return json::integer(json::object(respuesta), "actualizados");
}
