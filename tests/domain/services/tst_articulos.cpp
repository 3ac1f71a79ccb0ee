// Articles: the readers on their edge cases, the repository's requests against the fake service, the
// barcode lookup's 404, and the local search taken only when no reply came.

#include "core/network/api_client.h"
#include "core/offline/app_database.h"
#include "fake_clock.h"
#include "fake_service.h"
#include "registro_pruebas.h"
#include "services/articulos_repository.h"
#include "test_helpers.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// A complete article row as the service sends it, with the optional fields null. Tests start from
// this copy and change one key, so a failure points at that key. It leaves out "precio_vigente"
// and "promocion_vigente" on purpose of the checks below: without them the reader must fall back
// to precio_venta (1000) and to no promotion.
Json articuloJson()
{
    return Json {{"id", "a1"},
                 {"descripcion", "Agua mineral 500"},
                 {"codigo_barras", "779000000001"},
                 {"codigo_interno", nullptr},
                 {"marca", "Sierra"},
                 {"rubro", nullptr},
                 {"imagen_url", nullptr},
                 {"precio_costo", 500},
                 {"precio_venta", 1000},
                 {"precio_promocional", nullptr},
                 {"promocion_desde", nullptr},
                 {"promocion_hasta", nullptr},
                 {"stock_actual", 4},
                 {"stock_minimo", nullptr},
                 {"alicuota_iva", 21},
                 {"activo", true}};
}

// Wraps rows in the paging envelope that listar reads. "total" stays 1 whatever the array holds,
// so this suits replies of a single row.
Json pagina(Json data)
{
    return Json {{"data", std::move(data)}, {"current_page", 1}, {"last_page", 1}, {"total", 1}};
}

// A fresh service, database and repository for one test. The member order matters: db needs the
// path of dir, and repo needs both the service's URL and db. Destruction runs backwards, so the
// repository and this handle on the database go before the temporary directory is removed. The
// repository shares db, which lets a test seed rows directly and then read them back through
// listar.
struct EntornoArticulos
{
    FakeService servicio;
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> db = std::make_shared<AppDatabase>(dir.path());
    ArticulosRepository repo {std::make_shared<ArticulosApiService>(
                                      std::make_shared<ApiClient>(servicio.url(QStringLiteral("/gestion/api")))),
                              db, QStringLiteral("Almacén Demo")};

    // Seeds one row straight into the local table, without going through the repository or the
    // service. The last number, 1000, is the sale price that the local search reports when no
    // promotion applies. Stock, minimum stock and promotion columns are left unset, and some tests
    // rely on their absence.
    void local(const QString &id, const QString &descripcion, std::optional<QString> codigoInterno = {},
               bool activo = true)
    {
        auto c = LocalArticulosCompanion::insert(id, descripcion, 100, 1000);
        c.codigoInterno = codigoInterno;
        c.activo = activo;
        testkit::run(db->localArticulos().insert(c));
    }
    // Reduces a page to its ids in the order listar gave them, so comparing with an expected list
    // checks the order as well as the contents.
    QStringList ids(const std::optional<QString> &search)
    {
        QStringList out;
        const auto p = testkit::run(repo.listar(search));
        for (const ArticuloModel &a : p.data)
            out.append(a.id);
        return out;
    }
};

} // namespace

// Qt Test runs the private slots as tests, except that a slot ending in _data supplies the rows
// for the slot it is named after. Rename both together, or the test loses its rows.
class TestArticulos : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lectorArticulo_data();
    void lectorArticulo();
    void lectorAlicuota_data();
    void lectorAlicuota();
    void lectorBusquedaYMovimiento();
    void pedidos();
    void buscarPorCodigo();
    void busquedaLocalSoloSinRespuesta();
    void busquedaLocal_data();
    void busquedaLocal();
    void promocionLocal_data();
    void promocionLocal();
};

// Each row changes at most one key of articuloJson(). In the rows that must fail, the three
// expected numbers are only fillers, since the test returns before fetching them.
void TestArticulos::lectorArticulo_data()
{
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QByteArray>("valor"); // JSON text; empty: the key removed
    QTest::addColumn<bool>("valido");
    QTest::addColumn<qint64>("promocional"); // -1: none
    QTest::addColumn<qint64>("vigente");
    QTest::addColumn<qint64>("stock"); // -1: none

    QTest::newRow("tal cual") << "" << QByteArray() << true << -1LL << 1000LL << 4LL;
    // The fraction is cut, not rounded: 1234.9 gives 1234. The effective price stays 1000, because
    // a promotional price alone does not put the article in promotion.
    QTest::newRow("promocional decimal cortado") << "precio_promocional" << QByteArray("1234.9") << true << 1234LL
                                                 << 1000LL << 4LL;
    // precio_venta is read more strictly than the optional amounts: the JSON parser keeps 1234.0
    // as a floating-point number, and the reader accepts only an integer here, even when the
    // fraction is zero.
    QTest::newRow("precio_venta 1234.0 no es entero") << "precio_venta" << QByteArray("1234.0") << false << 0LL
                                                      << 0LL << 0LL;
    QTest::newRow("precio_venta texto") << "precio_venta" << QByteArray("\"1000\"") << false << 0LL << 0LL << 0LL;
    // Cutting goes toward zero, so -2.7 becomes -2 and not -3. Negative stock is valid.
    QTest::newRow("stock decimal cortado") << "stock_actual" << QByteArray("-2.7") << true << -1LL << 1000LL << -2LL;
    QTest::newRow("stock nulo") << "stock_actual" << QByteArray("null") << true << -1LL << 1000LL << -1LL;
    // When the service sends an effective price it wins over precio_venta: 800.5 is cut to 800
    // although the sale price is 1000.
    QTest::newRow("vigente del servicio") << "precio_vigente" << QByteArray("800.5") << true << -1LL << 800LL << 4LL;
    // Cutting a decimal must be preceded by a range check. 1e300 and -1e19 do not fit a qint64,
    // and converting such a double is undefined behaviour in C++, so the reader has to throw.
    QTest::newRow("stock 1e300 falla") << "stock_actual" << QByteArray("1e300") << false << 0LL << 0LL << 0LL;
    QTest::newRow("stock -1e19 falla") << "stock_actual" << QByteArray("-1e19") << false << 0LL << 0LL << 0LL;
    // The parser stores this as an unsigned 64-bit integer. A plain cast to qint64 would turn it
    // into -1 without any error, hence the demand for a failure.
    QTest::newRow("promocional 2^64 - 1 falla") << "precio_promocional" << QByteArray("18446744073709551615") << false
                                                << 0LL << 0LL << 0LL;
    // One more than the largest qint64, 9223372036854775807: the smallest positive integer that
    // must be refused.
    QTest::newRow("vigente 2^63 falla") << "precio_vigente" << QByteArray("9223372036854775808") << false << 0LL << 0LL
                                        << 0LL;
    QTest::newRow("codigo_interno numérico falla") << "codigo_interno" << QByteArray("12") << false << 0LL << 0LL
                                                   << 0LL;
    QTest::newRow("activo texto falla") << "activo" << QByteArray("\"si\"") << false << 0LL << 0LL << 0LL;
    QTest::newRow("id numérico falla") << "id" << QByteArray("1") << false << 0LL << 0LL << 0LL;
    // The empty value removes the key, so this row covers a missing required field, which is a
    // different case from a null one.
    QTest::newRow("sin descripcion falla") << "descripcion" << QByteArray() << false << 0LL << 0LL << 0LL;
    QTest::newRow("fecha ilegible falla") << "promocion_desde" << QByteArray("\"ayer\"") << false << 0LL << 0LL
                                          << 0LL;
}

void TestArticulos::lectorArticulo()
{
    QFETCH(QString, clave);
    QFETCH(QByteArray, valor);
    QFETCH(bool, valido);
    Json j = articuloJson();
    // An empty key leaves the base article untouched, for the first row. Otherwise an empty value
    // erases the key, while the text "null" is parsed and stored as a JSON null; the two cases
    // stay apart.
    if (!clave.isEmpty()) {
        if (valor.isEmpty())
            j.erase(clave.toStdString());
        else
            j[clave.toStdString()] = Json::parse(valor.toStdString());
    }
    if (!valido) {
        QVERIFY_THROWS_EXCEPTION(FormatError, ArticuloModel::fromJson(j));
        return;
    }
    QFETCH(qint64, promocional);
    QFETCH(qint64, vigente);
    QFETCH(qint64, stock);
    const ArticuloModel a = ArticuloModel::fromJson(j);
    // -1 stands for an absent value here and in the stock check, so no row may expect a real -1 in
    // either column.
    QCOMPARE(a.precioPromocional.value_or(-1), promocional);
    QCOMPARE(a.precioVigente, vigente);
    QCOMPARE(a.stockActual.value_or(-1), stock);
    QCOMPARE(a.enPromocion, false); // "promocion_vigente" absent
}

// The rate is the lenient field: numbers, texts with a point or a comma, and "exento" in either
// spelling are read, and whatever cannot be read becomes 21 instead of a FormatError. A zero is a
// real rate and must not be taken for a missing one.
void TestArticulos::lectorAlicuota_data()
{
    QTest::addColumn<QByteArray>("valor"); // empty: absent
    QTest::addColumn<double>("alicuota");
    QTest::newRow("10.5") << QByteArray("10.5") << 10.5;
    QTest::newRow("texto 10.50") << QByteArray("\"10.50\"") << 10.5;
    QTest::newRow("texto 10,5") << QByteArray("\"10,5\"") << 10.5;
    QTest::newRow("exento") << QByteArray("\"exento\"") << 0.0;
    QTest::newRow("Exento") << QByteArray("\"Exento\"") << 0.0;
    QTest::newRow("0") << QByteArray("0") << 0.0;
    QTest::newRow("21.0") << QByteArray("21.0") << 21.0;
    QTest::newRow("nulo") << QByteArray("null") << 21.0;
    QTest::newRow("ausente") << QByteArray() << 21.0;
    QTest::newRow("ilegible") << QByteArray("\"general\"") << 21.0;
}

void TestArticulos::lectorAlicuota()
{
    QFETCH(QByteArray, valor);
    QFETCH(double, alicuota);
    Json j = articuloJson();
    // The base article already carries 21, the same number as the default. Without this erase the
    // absent row would pass without ever reaching the default.
    j.erase("alicuota_iva");
    if (!valor.isEmpty())
        j["alicuota_iva"] = Json::parse(valor.toStdString());
    QCOMPARE(ArticuloModel::fromJson(j).alicuotaIva, alicuota);
}

void TestArticulos::lectorBusquedaYMovimiento()
{
    // Promotion dates are kept as written: "Z" in UTC, none in local time.
    Json j = articuloJson();
    j["promocion_desde"] = "2026-12-01";
    j["promocion_hasta"] = "2026-12-31T23:59:59Z";
    j["promocion_vigente"] = true;
    const ArticuloModel a = ArticuloModel::fromJson(j);
    // A date without a time reads as midnight local time, which is what this QDateTime constructor
    // builds.
    QCOMPARE(*a.promocionDesde, QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
    QCOMPARE(a.promocionHasta->timeSpec(), Qt::UTC);
    QVERIFY(a.enPromocion);

    // The origin decides which member is required: "comercio" needs "articulo" and "catalogo"
    // needs "sugerencia". The two calls further down omit that member and must throw, not return a
    // half-filled result.
    const auto propio = ProductoLookupResult::fromJson(Json {{"origen", "comercio"}, {"articulo", articuloJson()}});
    QVERIFY(propio.esArticuloPropio());
    QCOMPARE(propio.articulo->id, QStringLiteral("a1"));

    const auto sugerido = ProductoLookupResult::fromJson(
            Json {{"origen", "catalogo"}, {"sugerencia", {{"descripcion", "Yerba 1 kg"}}}});
    QVERIFY(!sugerido.esArticuloPropio());
    QCOMPARE(sugerido.descripcion, QStringLiteral("Yerba 1 kg"));
    QVERIFY(!sugerido.marca && !sugerido.imagenUrl);
    QVERIFY_THROWS_EXCEPTION(FormatError, ProductoLookupResult::fromJson(Json {{"origen", "catalogo"}}));
    QVERIFY_THROWS_EXCEPTION(FormatError, ProductoLookupResult::fromJson(Json {{"origen", "comercio"}}));

    const auto m = MovimientoStockModel::fromJson(Json {{"id", "m1"},
                                                        {"cantidad", -3},
                                                        {"motivo", "Venta"},
                                                        {"nota", nullptr},
                                                        {"usuario", nullptr},
                                                        {"created_at", "2026-03-05T12:00:00Z"}});
    QVERIFY(!m.usuarioNombre);
    // QDateTime equality compares instants, so this passes whatever zone the value is held in. The
    // next check is what pins the conversion to local time, unlike the promotion dates, which keep
    // their UTC form.
    QCOMPARE(m.fechaDeCreacion, QDateTime(QDate(2026, 3, 5), QTime(12, 0), Qt::UTC));
    QCOMPARE(m.fechaDeCreacion.timeSpec(), Qt::LocalTime);
}

void TestArticulos::pedidos()
{
    EntornoArticulos e;
    // Routes are all registered first; afterwards each call is checked through lastRequest()
    // before the next one is made, since a later request would replace it.
    e.servicio.on("GET", "/gestion/api/articulos").respond(200, pagina(Json::array({articuloJson()})));
    e.servicio.on("POST", "/gestion/api/articulos/{id}/ajustar-stock").respond(200, Json::object());
    e.servicio.on("POST", "/gestion/api/articulos/importar")
            .respond(200, Json {{"actualizados", 3}, {"no_encontrados", {"X1", "X2"}}});
    e.servicio.on("GET", "/gestion/api/articulos/exportar").respond(FakeResponse::empty(200));
    e.servicio.on("POST", "/gestion/api/articulos/actualizar-precios-masivo").respond(200, Json {{"actualizados", 7}});
    e.servicio.on("GET", "/gestion/api/articulos/{id}/movimientos").respond(200, Json {{"data", Json::array()}});

    // Blanks are sent as they are; an empty text sends no key.
    testkit::run(e.repo.listar(QStringLiteral("  ")));
    QCOMPARE(e.servicio.lastRequest().queryValue(QStringLiteral("search")), QStringLiteral("  "));
    testkit::run(e.repo.listar(QString()));
    QVERIFY(e.servicio.lastRequest().rawQuery.isEmpty());

    testkit::run(e.repo.ajustarStock(QStringLiteral("a/1"), -2, QStringLiteral("rotura")));
    // The slash inside the id must travel as %2F. Sent raw, "a/1" would become two path segments
    // and the request would no longer match the {id} route.
    QCOMPARE(e.servicio.lastRequest().path, QByteArray("/gestion/api/articulos/a%2F1/ajustar-stock"));
    QCOMPARE(e.servicio.lastRequest().json(), (Json {{"cantidad", -2}, {"nota", "rotura"}}));

    const auto imp = testkit::run(e.repo.importar("codigo;precio\n", QStringLiteral("precios.csv")));
    QCOMPARE(imp.actualizados, 3);
    QCOMPARE(imp.noEncontrados, (QStringList {QStringLiteral("X1"), QStringLiteral("X2")}));
    const auto partes = e.servicio.lastRequest().multipart();
    QCOMPARE(partes.size(), 1);
    QCOMPARE(partes[0].name, QByteArray("archivo"));
    QCOMPARE(partes[0].fileName, std::optional<QByteArray>("precios.csv"));
    QCOMPARE(partes[0].body, QByteArray("codigo;precio\n"));

    // A 200 reply with no body is a valid, empty export and not an error.
    QVERIFY(testkit::run(e.repo.exportar()).isEmpty());

    QCOMPARE(testkit::run(e.repo.actualizarPreciosMasivo(QStringLiteral("precio_venta"), std::nullopt,
                                                         QStringLiteral("Bebidas"), QStringLiteral("porcentaje"), 10)),
             7);
    // Comparing raw bytes also fixes the key order and shows that a brand not given is sent as
    // null, not left out.
    QCOMPARE(e.servicio.lastRequest().body,
             QByteArray(R"({"marca":null,"rubro":"Bebidas","campo":"precio_venta","tipo":"porcentaje","valor":10})"));

    QVERIFY(testkit::run(e.repo.movimientos(QStringLiteral("a1"))).isEmpty());
    // Registering the same route again replaces its reply. The list must come inside "data": an
    // empty list there is fine, but a bare array is a FormatError.
    e.servicio.on("GET", "/gestion/api/articulos/{id}/movimientos").respond(200, Json::array());
    QVERIFY_THROWS_EXCEPTION(FormatError, testkit::run(e.repo.movimientos(QStringLiteral("a1"))));
}

void TestArticulos::buscarPorCodigo()
{
    EntornoArticulos e;
    // One handler serves all the codes and picks its reply from the decoded path parameter: 000 is
    // unknown, 500 breaks the service and the rest find an article.
    e.servicio.on("GET", "/gestion/api/articulos/buscar-codigo/{codigo}").handle([](const FakeRequest &r) {
        if (r.params.value(QStringLiteral("codigo")) == QLatin1String("000"))
            return FakeResponse::json(404, Json {{"message", "No encontrado"}});
        if (r.params.value(QStringLiteral("codigo")) == QLatin1String("500"))
            return FakeResponse::json(500, Json::object());
        return FakeResponse::json(200, Json {{"origen", "comercio"}, {"articulo", articuloJson()}});
    });

    // Only the 404 means "no such code" and gives an empty result. The 500 must throw, or a
    // failing service would look like an unknown product.
    QVERIFY(!testkit::run(e.repo.buscarPorCodigo(QStringLiteral("000"))));
    QVERIFY_THROWS_EXCEPTION(RequestError, testkit::run(e.repo.buscarPorCodigo(QStringLiteral("500"))));
    // Reserved characters must survive the trip: unescaped, "?" would start a query and "#" a
    // fragment. The dots in "a..b" are ordinary text, because only a whole segment of dots has a
    // special meaning in a path.
    for (const QString &codigo : {QStringLiteral("a/b"), QStringLiteral("x?y#z"), QStringLiteral("a..b")}) {
        const auto r = testkit::run(e.repo.buscarPorCodigo(codigo));
        QVERIFY(r && r->esArticuloPropio());
        QCOMPARE(e.servicio.lastRequest().params.value(QStringLiteral("codigo")), codigo);
    }
    // A code that is a dot segment never reaches another resource: the client refuses it unsent.
    const auto antes = e.servicio.requests().size();
    QVERIFY_THROWS_EXCEPTION(AppError, testkit::run(e.repo.buscarPorCodigo(QStringLiteral(".."))));
    QCOMPARE(e.servicio.requests().size(), antes);
    e.servicio.setMode(FakeService::Mode::Refuse);
    // Unlike listar, the lookup has no local fallback, so a refused connection reaches the caller
    // as an error.
    QVERIFY_THROWS_EXCEPTION(RequestError, testkit::run(e.repo.buscarPorCodigo(QStringLiteral("1"))));
}

void TestArticulos::busquedaLocalSoloSinRespuesta()
{
    EntornoArticulos e;
    // This row matches the search "agua", so a wrong fallback would return it instead of throwing.
    // The 500 and the malformed 200 are both replies, and neither may be hidden behind local data.
    e.local(QStringLiteral("loc1"), QStringLiteral("Agua mineral 500"));
    e.servicio.on("GET", "/gestion/api/articulos").respond(500, Json {{"message", "caído"}});
    QVERIFY_THROWS_EXCEPTION(RequestError, testkit::run(e.repo.listar(QStringLiteral("agua"))));
    e.servicio.on("GET", "/gestion/api/articulos").respond(200, Json {{"data", "no"}});
    QVERIFY_THROWS_EXCEPTION(FormatError, testkit::run(e.repo.listar(QStringLiteral("agua"))));

    e.servicio.setMode(FakeService::Mode::Refuse);
    // Now nothing answers, and the same search succeeds from the local table as page 1 of 1.
    const auto p = testkit::run(e.repo.listar(QStringLiteral("agua")));
    QCOMPARE(p.data.size(), 1);
    QCOMPARE(p.currentPage, 1);
    QCOMPARE(p.lastPage, 1);
    // The seeded row has no rate or stock. The rate falls back to 21, while an unknown stock stays
    // empty and does not become 0.
    QCOMPARE(p.data[0].alicuotaIva, 21.0);
    QVERIFY(!p.data[0].minimoDeStock);
    QVERIFY(!p.data[0].stockActual);
}

void TestArticulos::busquedaLocal_data()
{
    QTest::addColumn<QString>("busqueda");
    QTest::addColumn<QStringList>("ids");
    // The order in which busquedaLocal inserts the rows, which is neither by id nor by
    // description. The comparison is sensitive to it, so keep both lists in step.
    const QStringList todos {"agua", "codigo", "inactivo", "porcentaje", "guion"};
    // The local search trims blanks, although the same text is sent to the service untouched. The
    // "codigo" row matches through its internal code AGUA-20; its description is "Bidón".
    QTest::newRow("blancos alrededor") << "  agua " << QStringList {"agua", "codigo"};
    QTest::newRow("mayúsculas ASCII") << "AGUA" << QStringList {"agua", "codigo"};
    QTest::newRow("vacío") << "" << todos;
    QTest::newRow("solo blancos") << "   " << todos;
    QTest::newRow("inactivo encontrado") << "fideos" << QStringList {"inactivo"};
    // Treated as a LIKE wildcard, "%" would match all five rows. As plain text it is found only in
    // "Descuento 10% jubilados", and likewise "_" only in the code JB_1.
    QTest::newRow("% literal") << "%" << QStringList {"porcentaje"};
    QTest::newRow("_ literal") << "_" << QStringList {"guion"};
    QTest::newRow("nada") << "zzz" << QStringList {};
}

void TestArticulos::busquedaLocal()
{
    QFETCH(QString, busqueda);
    QFETCH(QStringList, ids);
    EntornoArticulos e;
    e.local(QStringLiteral("agua"), QStringLiteral("Agua mineral 500"));
    e.local(QStringLiteral("codigo"), QStringLiteral("Bidón"), QStringLiteral("AGUA-20"));
    e.local(QStringLiteral("inactivo"), QStringLiteral("Fideos"), std::nullopt, false);
    e.local(QStringLiteral("porcentaje"), QStringLiteral("Descuento 10% jubilados"));
    e.local(QStringLiteral("guion"), QStringLiteral("Jabón"), QStringLiteral("JB_1"));
    // Seeding goes straight to the database, so only the search itself meets the refused
    // connection and takes the local path.
    e.servicio.setMode(FakeService::Mode::Refuse);
    QCOMPARE(e.ids(busqueda), ids);
}

// An invalid QDateTime means that the limit is not set, which leaves that side of the promotion
// open.
void TestArticulos::promocionLocal_data()
{
    QTest::addColumn<bool>("conPromocional");
    QTest::addColumn<QDateTime>("desde");
    QTest::addColumn<QDateTime>("hasta");
    QTest::addColumn<bool>("enPromocion");
    // "Now" is 2026-12-16 09:00 local.
    const QDateTime hoy0(QDate(2026, 12, 16), QTime(0, 0));
    const QDateTime manana0(QDate(2026, 12, 17), QTime(0, 0));
    QTest::newRow("sin fechas") << true << QDateTime() << QDateTime() << true;
    QTest::newRow("empieza mañana") << true << manana0 << QDateTime() << false;
    // The end is an exact instant, not a whole day: a promotion ending on the 16th at 00:00 is
    // already over at 09:00 that day.
    QTest::newRow("termina a la medianoche de hoy") << true << QDateTime() << hoy0 << false;
    QTest::newRow("termina a la medianoche de mañana") << true << hoy0 << manana0 << true;
    // Midnight plus 9 * 3600 = 32400 seconds is 09:00, exactly "now", so the start is inclusive.
    QTest::newRow("empieza justo ahora") << true << hoy0.addSecs(9 * 3600) << QDateTime() << true;
    QTest::newRow("sin precio promocional") << false << QDateTime() << QDateTime() << false;
}

void TestArticulos::promocionLocal()
{
    QFETCH(bool, conPromocional);
    QFETCH(QDateTime, desde);
    QFETCH(QDateTime, hasta);
    QFETCH(bool, enPromocion);
    FakeClock reloj;
    // The fake clock must be in place before listar runs, since the promotion is judged against
    // the current time. Without it the rows would change result with the day of the run.
    FakeClock::Installed instalado(reloj);
    EntornoArticulos e;
    auto c = LocalArticulosCompanion::insert(QStringLiteral("p"), QStringLiteral("Galletitas"), 500, 1000);
    if (conPromocional)
        c.precioPromocional = 900;
    // An invalid date is skipped so that the column stays unset instead of receiving an invalid
    // value.
    if (desde.isValid())
        c.promocionDesde = desde;
    if (hasta.isValid())
        c.promocionHasta = hasta;
    c.stockActual = 12;
    testkit::run(e.db->localArticulos().insert(c));
    e.servicio.setMode(FakeService::Mode::Refuse);
    // value(0) gives a default article if the page is empty, so a lost row shows up as a failed
    // comparison and not as an out-of-range access.
    const ArticuloModel a = testkit::run(e.repo.listar(std::nullopt)).data.value(0);
    QCOMPARE(a.enPromocion, enPromocion);
    // The effective price is worked out locally from the same decision: 900 while the promotion
    // runs, otherwise the sale price of 1000.
    QCOMPARE(a.precioVigente, enPromocion ? 900 : 1000);
    QCOMPARE(a.stockActual, std::optional<qint64>(12));
}

QUELVARA_TEST_GUILESS_MAIN(TestArticulos)
#include "tst_articulos.moc"
