// The customer picker with its two dialogs, and the money dialogs: account payment, cash payment and
// the three cash register dialogs, their input tables and their refusals (kept text, reason shown).

#include "core/formato.h"
#include "core/json/json.h"
#include "core/network/api_client.h"
#include "fake_clock.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "fake_service_data.h"
#include "providers/articulos_providers.h"
#include "providers/clientes_providers.h"
#include "screens/caja/widgets/caja_dialogs.h"
#include "screens/comun/movimiento_cta_cte_item.h"
#include "screens/comun/pago_cta_cte_dialog.h"
#include "screens/comun/articulo_search_field.h"
#include "core/widgets/campo_con_error.h"
#include "screens/comun/cliente_selector_field.h"
#include "screens/pos/widgets/efectivo_pago_dialog.h"
#include "screens/comun/forma_pago_selector.h"
#include "core/widgets/snack_bar.h"
#include "registro_pruebas.h"
#include "test_helpers.h"

#include <QApplication>
#include <QDir>
#include <QUuid>
#include <QProcess>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

// Finds the confirm button by object name, which the account payment, opening and closing dialogs
// share. Renaming it in one of them makes this return null and the click in its test fail.
QPushButton *confirmar(QWidget *d)
{
    return d->findChild<QPushButton *>(QStringLiteral("dialogoConfirmar"));
}

// Replaces the text with key events instead of setText(), so the field reacts as it does to a
// person typing. An empty texto just leaves the field empty.
void escribir(QLineEdit *campo, const QString &texto)
{
    campo->selectAll();
    QTest::keyClick(campo, Qt::Key_Delete);
    testkit::typeText(campo, texto);
}

// Returns the first visible top-level widget of type D, or null. The visibility check is needed
// because a closed dialog can stay in the list until it is deleted. Tests use it both to get a
// dialog that was just opened and to prove that none is left. D needs Q_OBJECT for qobject_cast.
template<typename D>
D *abiertoDialogosCobro()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *d = qobject_cast<D *>(w); d && d->isVisible())
            return d;
    }
    return nullptr;
}

Json cliente(const char *id, const char *nombre)
{
    return Json {{"id", id}, {"nombre", nombre}, {"condicion_iva", "consumidor_final"}, {"dni_cuit", "20-1"}};
}

// The order of the members matters: the client is built from the service's address, the overrides
// use the client and the folder, and the window is last but for the list, so its fields are
// destroyed while the container still exists.
struct EntornoDialogosCobro
{
    testkit::FakePlatform plataforma;
    FakeClock reloj;
    FakeClock::Installed instalado {reloj};
    FakeService servicio;
    QTemporaryDir dir;
    // Made once and kept here, so nadaEnviado() looks at the very client that the provider hands
    // to the widgets. A client created inside the override would be a different object to inspect.
    std::shared_ptr<ApiClient> api
            = std::make_shared<ApiClient>(servicio.url(QStringLiteral("/gestion/api")));
    state::Container contenedor {state::override(apiClientProvider, [this](state::Ref &) { return api; }),
                                 state::override(appDatabaseProvider, [this](state::Ref &) {
                                     return std::make_shared<AppDatabase>(dir.path());
                                 })};
    QWidget ventana;
    // One entry for each call of a field's callback. An empty optional means that no customer was
    // chosen, which is not the same as an empty list, where the callback did not run.
    QList<std::optional<ClienteModel>> cambios;

    EntornoDialogosCobro()
    {
        ventana.resize(800, 600);
        ventana.show();
        // Both customers come back for whatever search text, so the tests check the text sent in
        // the request and not the matching.
        servicio.on("GET", "/gestion/api/clientes")
                .respond(200, Json {{"data", {cliente("c1", "Marta"), cliente("c2", "Mario")}},
                                    {"current_page", 1},
                                    {"last_page", 1},
                                    {"total", 2}});
    }
    ClienteSelectorField *campo(std::optional<ClienteModel> c = {})
    {
        auto *f = new ClienteSelectorField(
                std::move(c), [this](const std::optional<ClienteModel> &n) { cambios.append(n); }, &contenedor,
                &ventana);
        // The window is already visible by now, and Qt keeps a child added to a visible parent
        // hidden until it is shown.
        f->show();
        return f;
    }
    // Relies on abrirBusqueda() returning while the dialog is still open. The result is null if no
    // dialog appeared, so a test that wants a clear failure checks it first.
    ClienteBuscadorDialog *buscador()
    {
        campo()->abrirBusqueda();
        return abiertoDialogosCobro<ClienteBuscadorDialog>();
    }
    int busquedas() const { return int(servicio.requestsTo("GET", "/gestion/api/clientes").size()); }
    // Nothing `metodo` to the customers was sent: none under way once the posted events have run,
    // and none in the log (a request exists from its send until its reply, by which time the log has it).
    bool nadaEnviado(const QByteArray &metodo) const
    {
        QCoreApplication::processEvents();
        return testkit::requestsUnderWay(*api, metodo, QStringLiteral("/clientes")) == 0
                && servicio.requestsTo(metodo, "/gestion/api/clientes").isEmpty();
    }
};

} // namespace

// The tests share no members: each one builds the environment or the dialogs it needs, so they can
// run alone or in another order. For the slots with a _data partner this happens again for each
// row.
class TestDialogosCobro : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void selectorMuestraYQuita();
    void buscadorPausaYEleccion();
    void buscadorCerradoAntesDeLaPausa();
    void nuevoCliente_data();
    void nuevoCliente();
    void nuevoClienteFallaOCancela();
    void pagoCtaCte_data();
    void pagoCtaCte();
    void efectivo_data();
    void efectivo();
    void efectivoFiltro_data();
    void efectivoFiltro();
    void efectivoConMilesYTexto();
    void dialogosDeCajaDeUnTamano();
    void abrirCaja_data();
    void abrirCaja();
    void movimientoCaja_data();
    void movimientoCaja();
    void cerrarCaja_data();
    void cerrarCaja();
    void formaPago_data();
    void formaPago();
    void movimientoCtaCte_data();
    void movimientoCtaCte();
    void screenshots();
};

void TestDialogosCobro::selectorMuestraYQuita()
{
    EntornoDialogosCobro e;
    // Without a customer the field names the default one and hides the remove button, as there is
    // nothing to remove.
    auto *sin = e.campo();
    QCOMPARE(sin->nombre()->text(), QStringLiteral("Consumidor final"));
    QVERIFY(sin->quitar()->isHidden());
    auto *con = e.campo(ClienteModel(QStringLiteral("c1"), QStringLiteral("Marta")));
    QCOMPARE(con->nombre()->text(), QStringLiteral("Marta"));
    QCOMPARE(con->quitar()->toolTip(), QStringLiteral("Quitar cliente"));
    QTest::mouseClick(con->quitar(), Qt::LeftButton);
    // Exactly one call with no customer. The next check makes sure that the click on the remove
    // button did not also count as a click on the field, which would open the search.
    QCOMPARE(e.cambios, (QList<std::optional<ClienteModel>> {std::nullopt}));
    QVERIFY(!abiertoDialogosCobro<ClienteBuscadorDialog>());
}

void TestDialogosCobro::buscadorPausaYEleccion()
{
    EntornoDialogosCobro e;
    auto *d = e.buscador();
    QVERIFY(d);
    QCOMPARE(d->width(), 400);
    QVERIFY(d->vacio()->isVisible());
    QCOMPARE(d->vacio()->text(), QStringLiteral("Buscá para ver resultados"));
    QTest::keyClicks(d->campo(), QStringLiteral("mar"));
    // The same 350 ms pause as in the article search: nothing at 349 ms, one request at 350.
    e.reloj.advance(349ms);
    QVERIFY(e.nadaEnviado("GET"));
    e.reloj.advance(1ms);
    QVERIFY(testkit::waitUntil([&] { return d->resultados().size() == 2 && !d->cargando(); }));
    QCOMPARE(e.busquedas(), 1);
    QCOMPARE(e.servicio.requestsTo("GET", "/gestion/api/clientes")
                     .first()
                     .queryValue(QStringLiteral("search")),
             QStringLiteral("mar"));
    // Here Enter must neither pick the first hit nor close the dialog, unlike in the article
    // search field.
    QTest::keyClick(d->campo(), Qt::Key_Return); // no effect of its own
    QVERIFY(d->isVisible());

    // Nothing found: the hint again.
    e.servicio.on("GET", "/gestion/api/clientes")
            .respond(200, Json {{"data", Json::array()}, {"current_page", 1}, {"last_page", 1}, {"total", 0}});
    // Typed after the "mar" already there, so this searches for "marz". The new reply was
    // registered first, because the request leaves as soon as the pause ends.
    QTest::keyClicks(d->campo(), QStringLiteral("z"));
    e.reloj.advance(350ms);
    QVERIFY(testkit::waitUntil([&] { return d->resultados().isEmpty() && !d->cargando(); }));
    QVERIFY(d->vacio()->isVisible());

    // "Consumidor final" chooses none and closes.
    QTest::mouseClick(d->consumidorFinal(), Qt::LeftButton);
    // The single entry also shows that neither the searches nor the Enter above reported a
    // customer.
    QCOMPARE(e.cambios, (QList<std::optional<ClienteModel>> {std::nullopt}));
    // The wait allows for a dialog that closes a little after the click.
    QVERIFY(testkit::waitUntil([&] { return !abiertoDialogosCobro<ClienteBuscadorDialog>(); }));
}

void TestDialogosCobro::buscadorCerradoAntesDeLaPausa()
{
    EntornoDialogosCobro e;
    auto *d = e.buscador();
    QTest::keyClicks(d->campo(), QStringLiteral("mar"));
    // The dialog goes away with its pause still running. A second later that pause must not have
    // sent a search or reported a choice.
    d->reject();
    e.reloj.advance(1s);
    QVERIFY(e.nadaEnviado("GET"));
    QVERIFY(e.cambios.isEmpty());
}

// The body is compared byte by byte after dump(), so the order of the keys counts as well as their
// values. The outer blanks are trimmed and the inner one in "341 555" stays. A blank phone leaves
// the key out instead of sending an empty text, and a blank name stops the save.
void TestDialogosCobro::nuevoCliente_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("telefono");
    QTest::addColumn<QByteArray>("cuerpo"); // empty: nothing sent
    QTest::newRow("nombre y teléfono") << "  Núñez " << " 341 555 " << QByteArray(R"({"nombre":"Núñez","condicion_iva":"consumidor_final","telefono":"341 555"})");
    QTest::newRow("teléfono en blanco") << "Ana" << "   " << QByteArray(R"({"nombre":"Ana","condicion_iva":"consumidor_final"})");
    QTest::newRow("nombre en blanco") << "   " << "341" << QByteArray();
}

void TestDialogosCobro::nuevoCliente()
{
    QFETCH(QString, nombre);
    QFETCH(QString, telefono);
    QFETCH(QByteArray, cuerpo);
    EntornoDialogosCobro e;
    // The reply has an id and a name that differ from what is typed, so the test can tell the
    // service's customer from one put together locally.
    e.servicio.on("POST", "/gestion/api/clientes").respond(201, cliente("c9", "Creado"));
    auto *buscador = e.buscador();
    QTest::mouseClick(buscador->nuevo(), Qt::LeftButton);
    auto *d = abiertoDialogosCobro<NuevoClienteDialog>();
    QVERIFY(d);
    testkit::typeText(d->campoNombre()->editor(), nombre);
    testkit::typeText(d->campoTelefono()->editor(), telefono);
    QTest::keyClick(d->campoNombre()->editor(), Qt::Key_Return); // Enter does not save
    // Checked before the click on save, so that a request sent by Enter can't be mistaken for the
    // one the button sends.
    QVERIFY(e.nadaEnviado("POST"));
    QTest::mouseClick(d->guardar(), Qt::LeftButton);
    if (cuerpo.isEmpty()) {
        QVERIFY(e.nadaEnviado("POST"));
        QVERIFY(d->isVisible());
        QVERIFY(d->campoNombre()->error().has_value());
        // The blanks stay in the field: trimming is for the value to send, not for what the person
        // sees.
        QCOMPARE(d->campoNombre()->text(), nombre);
        return;
    }
    QVERIFY(testkit::waitUntil([&] { return !e.cambios.isEmpty(); }));
    // The online try carries the id made for the customer first, so a retry is the same customer.
    const QList<FakeRequest> creaciones = e.servicio.requestsTo("POST", "/gestion/api/clientes");
    QVERIFY(!creaciones.isEmpty());
    Json enviado = Json::parse(creaciones.last().body.toStdString());
    QVERIFY(enviado.is_object() && enviado.contains("id"));
    // fromString() gives a null UUID for a malformed text, so this checks the form of the id. Its
    // value changes from run to run, which is why it is erased before the body is compared with
    // the row.
    QVERIFY(!QUuid::fromString(QString::fromStdString(enviado["id"].get<std::string>())).isNull());
    enviado.erase("id");
    QCOMPARE(QByteArray::fromStdString(enviado.dump()), cuerpo);
    QCOMPARE(e.cambios.size(), 1);
    // The customer handed on is the one from the reply, with its id c9, and not the id generated
    // for the request.
    QCOMPARE(e.cambios[0]->id, QStringLiteral("c9"));
    // Saving closes both dialogs, the new customer one and the search beneath it.
    QVERIFY(testkit::waitUntil([&] { return !abiertoDialogosCobro<ClienteBuscadorDialog>() && !abiertoDialogosCobro<NuevoClienteDialog>(); }));
}

void TestDialogosCobro::nuevoClienteFallaOCancela()
{
    EntornoDialogosCobro e;
    auto *buscador = e.buscador();
    // Fills the search first, so that the end of the test can tell whether opening and cancelling
    // the other dialog disturbed its text or its hits.
    QTest::keyClicks(buscador->campo(), QStringLiteral("mar"));
    e.reloj.advance(350ms);
    QVERIFY(testkit::waitUntil([&] { return buscador->resultados().size() == 2 && !buscador->cargando(); }));

    // Refused: a message, the dialog stays with what was typed.
    e.servicio.on("POST", "/gestion/api/clientes").respond(422, Json {{"message", "El nombre ya existe"}});
    QTest::mouseClick(buscador->nuevo(), Qt::LeftButton);
    auto *d = abiertoDialogosCobro<NuevoClienteDialog>();
    testkit::typeText(d->campoNombre()->editor(), QStringLiteral("Marta"));
    QTest::mouseClick(d->guardar(), Qt::LeftButton);
    // Read straight after the click, before events are processed and so before the reply is
    // handled. The button has to be disabled already, or a second click could create the customer
    // twice.
    QVERIFY(d->guardando());
    QVERIFY(!d->guardar()->isEnabled());
    QVERIFY(testkit::waitUntil([&] { return !d->guardando(); }));
    QVERIFY(d->isVisible());
    // A refusal must enable the button again; otherwise the person could not correct the name and
    // retry.
    QVERIFY(d->guardar()->isEnabled());
    QVERIFY(SnackBar::current(d));
    // Just the start of the message is fixed here; the rest depends on the error.
    QVERIFY(SnackBar::current(d)->text().startsWith(QStringLiteral("No pudimos crear el cliente: ")));
    QCOMPARE(d->campoNombre()->text(), QStringLiteral("Marta"));

    // Cancelled: back to the search with its text and hits.
    d->reject();
    QVERIFY(testkit::waitUntil([&] { return !abiertoDialogosCobro<NuevoClienteDialog>(); }));
    QVERIFY(buscador->isVisible());
    QCOMPARE(buscador->campo()->text(), QStringLiteral("mar"));
    QCOMPARE(buscador->resultados().size(), 2);
    // Neither the refused save nor the cancel may report a customer.
    QVERIFY(e.cambios.isEmpty());
}

// Balance and result are in centavos. A "," starts the decimals and a "." followed by three digits
// groups thousands, so "1.234,50" is 123450. The rows also fix which message wins: "-5" is told it
// must be above zero, and the huge number is told it is too big, not that it exceeds the balance.
void TestDialogosCobro::pagoCtaCte_data()
{
    QTest::addColumn<qint64>("saldo");
    QTest::addColumn<QString>("monto");
    QTest::addColumn<QString>("nota");
    QTest::addColumn<qint64>("centavos"); // -1: refused
    QTest::addColumn<QString>("error");
    const QString invalido = QStringLiteral("Escribí el importe así: 1.500,50");
    const QString cero = QStringLiteral("El monto tiene que ser mayor que cero.");
    const QString supera = QStringLiteral("El monto no puede superar el saldo adeudado.");
    QTest::newRow("12,5") << 5000LL << "12,5" << "  " << 1250LL << QString();
    QTest::newRow("igual al saldo") << 5000LL << "50" << "efectivo" << 5000LL << QString();
    QTest::newRow("1.234,50: miles") << 500000LL << "1.234,50" << "" << 123450LL << QString();
    QTest::newRow("1.2.3") << 500000LL << "1.2.3" << "" << -1LL << invalido;
    QTest::newRow("0") << 5000LL << "0" << "" << -1LL << cero;
    QTest::newRow("-5") << 5000LL << "-5" << "" << -1LL << cero;
    QTest::newRow("texto") << 5000LL << "abc" << "" << -1LL << invalido;
    QTest::newRow("vacío") << 5000LL << "" << "" << -1LL << invalido;
    QTest::newRow("demasiado grande") << 5000LL << "99999999999" << "" << -1LL
                                      << QStringLiteral("Es demasiado grande: revisá el número.");
    // 50,01 is 5001 centavos against a balance of 5000: one centavo over is enough to refuse,
    // while the row with the exact balance passes.
    QTest::newRow("supera") << 5000LL << "50,01" << "" << -1LL << supera;
    QTest::newRow("saldo cero, un centavo") << 0LL << "0,01" << "" << -1LL << supera;
    // Rounding comes before the checks: 0,004 is 0.4 centavos and becomes 0, so it gets the zero
    // message. With 0,005 the half centavo rounds up to 1 and is a valid payment.
    QTest::newRow("0,004 es 0 centavos: no es un pago") << 0LL << "0,004" << "" << -1LL << cero;
    QTest::newRow("1e300") << 5000LL << "1e300" << "" << -1LL << invalido;
    QTest::newRow("0,005 es un centavo") << 5000LL << "0,005" << "" << 1LL << QString();
}

void TestDialogosCobro::pagoCtaCte()
{
    QFETCH(qint64, saldo);
    QFETCH(QString, monto);
    QFETCH(QString, nota);
    QFETCH(qint64, centavos);
    QFETCH(QString, error);
    PagoCtaCteDialog d(saldo);
    d.show();
    QCOMPARE(d.selector()->seleccionado(), QStringLiteral("efectivo"));
    QVERIFY(d.selector()->muestraChips());
    QCOMPARE(d.selector()->botones().size(), 4);
    // Picks a method other than the preselected "efectivo"; otherwise the result would look right
    // even if the choice were ignored.
    d.selector()->botones()[2]->click(); // "Transferencia"
    testkit::typeText(d.campoMonto()->editor(), monto);
    testkit::typeText(d.campoNota()->editor(), nota);
    QTest::mouseClick(confirmar(&d), Qt::LeftButton);
    if (centavos < 0) {
        QVERIFY(d.isVisible());
        // The exact message is compared, because a wrong reason would mislead the person as much
        // as a missing one.
        QCOMPARE(d.campoMonto()->error(), std::optional<QString>(error));
        QCOMPARE(d.campoMonto()->text(), monto);
        return;
    }
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.resultado()->monto, centavos);
    QCOMPARE(d.resultado()->formaPago, QStringLiteral("transferencia"));
    // The note is trimmed, and one with nothing but blanks becomes no note instead of an empty
    // text.
    QCOMPARE(d.resultado()->nota, nota.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(nota.trimmed()));
}

// The total is 1000 centavos. An empty field is not treated as too little: it shows a change of
// $0.00 without a warning, but can't be confirmed. "9,99" falls one centavo short, "10" is just
// enough, and in "10.5" the point is read as a decimal one, leaving 50 centavos of change.
void TestDialogosCobro::efectivo_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("vuelto"); // empty: the warning shows
    QTest::addColumn<bool>("confirma");
    QTest::newRow("nada") << "" << "$0.00" << false;
    QTest::newRow("20") << "20" << "$10.00" << true;
    QTest::newRow("9,99") << "9,99" << "" << false;
    QTest::newRow("10") << "10" << "$0.00" << true;
    QTest::newRow("10.5") << "10.5" << "$0.50" << true;
}

void TestDialogosCobro::efectivo()
{
    QFETCH(QString, texto);
    QFETCH(QString, vuelto);
    QFETCH(bool, confirma);
    EfectivoPagoDialog d(1000);
    d.show();
    QCOMPARE(d.width(), 320);
    testkit::typeText(d.campoMonto()->editor(), texto);
    QCOMPARE(d.confirmar()->isEnabled(), confirma);
    // The warning and the change exclude each other, so an empty vuelto in the row selects which
    // of the two must be visible.
    if (vuelto.isEmpty()) {
        QVERIFY(d.aviso()->isVisible());
        QCOMPARE(d.aviso()->text(), QStringLiteral("El monto no alcanza a cubrir el total."));
        QVERIFY(!d.vuelto()->isVisible());
    } else {
        QVERIFY(!d.aviso()->isVisible());
        QCOMPARE(d.vuelto()->text(), vuelto);
    }
    // Enter has to obey the same condition as the button: with too little money the dialog stays
    // open.
    QTest::keyClick(d.campoMonto()->editor(), Qt::Key_Return);
    QCOMPARE(d.isVisible(), !confirma);
    if (confirma)
        QCOMPARE(d.result(), int(QDialog::Accepted));
}

// The field drops characters as they are typed. In "1,2.3" the second separator is discarded and
// the 3 joins the decimals, giving "1,23". After a comma a third decimal is dropped too. A
// separator with digits on just one side still reads, but a lone "." stays in the field without
// being an amount.
void TestDialogosCobro::efectivoFiltro_data()
{
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("queda");
    QTest::addColumn<qint64>("centavos"); // -1: none
    QTest::newRow("5,5") << "5,5" << "5,5" << 550LL;
    QTest::newRow(",5") << ",5" << ",5" << 50LL;
    QTest::newRow("5,") << "5," << "5," << 500LL;
    QTest::newRow("tercer decimal") << "1,234" << "1,23" << 123LL;
    QTest::newRow("segundo separador") << "1,2.3" << "1,23" << 123LL;
    QTest::newRow("letra") << "12a3" << "123" << 12300LL;
    QTest::newRow("punto solo") << "." << "." << -1LL;
}

void TestDialogosCobro::efectivoFiltro()
{
    QFETCH(QString, tecleado);
    QFETCH(QString, queda);
    QFETCH(qint64, centavos);
    EfectivoPagoDialog d(100);
    d.show();
    testkit::typeText(d.campoMonto()->editor(), tecleado);
    QCOMPARE(d.campoMonto()->text(), queda);
    // -1 stands for no amount, so a lone "." can't be confused with a real 0.
    QCOMPARE(d.entregadoCentavos().value_or(-1), centavos);
}

// The dialog shows totals with a "." for the thousands: "10.000" is ten thousand; a text that cannot
// be read says how to write it where the change goes.
void TestDialogosCobro::efectivoConMilesYTexto()
{
    // The total is $9,090.00. "10.000" is 1000000 centavos, which leaves 91000, the $910.00 below.
    // Read as a decimal number it would be ten and would not cover the total.
    EfectivoPagoDialog d(909000);
    d.show();
    testkit::typeText(d.campoMonto()->editor(), QStringLiteral("10.000"));
    QCOMPARE(d.vuelto()->text(), QStringLiteral("$910.00"));
    QVERIFY(d.confirmar()->isEnabled());
    d.campoMonto()->editor()->clear();
    // Four digits after the point fit neither decimals nor a group of thousands. The field keeps
    // the text, since a third digit after a point can be valid, and the dialog explains the format
    // instead of guessing an amount.
    testkit::typeText(d.campoMonto()->editor(), QStringLiteral("1.2345"));
    QVERIFY(!d.confirmar()->isEnabled());
    QVERIFY(d.aviso()->isVisible());
    QCOMPARE(d.aviso()->text(), QStringLiteral("Escribí el importe así: 1.500,50"));
    d.campoMonto()->editor()->clear();
    // 909050 minus 909000 leaves 50 centavos. The warning from the previous text has to disappear
    // once the amount reads again.
    testkit::typeText(d.campoMonto()->editor(), QStringLiteral("9.090,5"));
    QCOMPARE(d.vuelto()->text(), QStringLiteral("$0.50"));
    QVERIFY(!d.aviso()->isVisible());
}

// The cash dialogs keep their size while the person types (an amount that does not read yet, then
// does; a warning that comes and goes), and are wide enough for their fields.
void TestDialogosCobro::dialogosDeCajaDeUnTamano()
{
    // Declared before the dialogs so that it is in place when AbrirCajaDialog looks for the stored
    // device name, and destroyed after them.
    testkit::FakePlatform plataforma;
    EfectivoPagoDialog efectivo(100000);
    AbrirCajaDialog abrir;
    MovimientoDialog movimiento;
    CerrarCajaDialog cerrar(ResumenCierre {845000, 150000});
    // The movement dialog appears twice, once for each of its fields, so it is shown again after a
    // reject(). That works because reject() hides it and does not delete it.
    const QList<std::pair<QDialog *, CampoConError *>> dialogos {{&efectivo, efectivo.campoMonto()},
                                                                 {&abrir, abrir.campoMonto()},
                                                                 {&movimiento, movimiento.campoMonto()},
                                                                 {&movimiento, movimiento.campoMotivo()},
                                                                 {&cerrar, cerrar.campoMonto()}};
    for (const auto &[dialogo, campo] : dialogos) {
        dialogo->show();
        // The reference size is taken after the window is exposed, since a size read earlier could
        // still change for reasons unrelated to typing.
        QVERIFY(QTest::qWaitForWindowExposed(dialogo));
        QVERIFY2(dialogo->width() >= 320, qPrintable(dialogo->objectName()));
        const QSize tamano = dialogo->size();
        // "5" does not cover the total, "5." and "1.2345" do not read, "1.234,5" does.
        for (const QString &texto : {QStringLiteral("5"), QStringLiteral("1.2345"), QStringLiteral("1.234,5"),
                                     QStringLiteral("Cambio para el turno de la tarde")}) {
            campo->editor()->clear();
            // One character at a time, because the states in between matter: "1.234,5" passes
            // through "1." and "1.2", where an error or a warning may come or go.
            for (const QChar c : texto) {
                testkit::typeText(campo->editor(), QString(c));
                // Layout changes are posted as events. Without running them the size would be
                // compared before the dialog had a chance to grow.
                QCoreApplication::processEvents();
                QVERIFY2(dialogo->size() == tamano, qPrintable(dialogo->objectName() + QLatin1Char(' ') + campo->text()));
            }
        }
        dialogo->reject();
    }
}

// A null guardado means nothing stored and a null nombre leaves the loaded name, while "" and
// blanks replace it. An opening amount of 0 is valid but "-0" is not. "12.34" has two digits after
// the point and reads as decimals; "1.500" has three and reads as thousands, 150000 centavos.
// "1,005" is 100.5 centavos and rounds up to 101.
void TestDialogosCobro::abrirCaja_data()
{
    QTest::addColumn<QString>("guardado"); // null: nothing stored
    QTest::addColumn<QString>("nombre"); // typed over what was loaded; null keeps it
    QTest::addColumn<QString>("monto");
    QTest::addColumn<qint64>("centavos"); // -1: refused
    QTest::newRow("2,5 con nombre") << QString() << "Mostrador 1" << "2,5" << 250LL;
    QTest::newRow("0 con nombre guardado") << "Caja A" << QString() << "0" << 0LL;
    QTest::newRow("12.34, nombre en blanco") << "Caja A" << "  " << "12.34" << 1234LL;
    QTest::newRow("-5") << QString() << "" << "-5" << -1LL;
    QTest::newRow("vacío") << QString() << "" << "" << -1LL;
    QTest::newRow("1.234,56") << QString() << "" << "1.234,56" << 123456LL;
    QTest::newRow("1.500: punto de miles") << QString() << "" << "1.500" << 150000LL;
    QTest::newRow("1.50.0: puntos ambiguos") << QString() << "" << "1.50.0" << -1LL;
    QTest::newRow("1e308") << QString() << "" << "1e308" << -1LL;
    QTest::newRow("-0") << QString() << "" << "-0" << -1LL;
    QTest::newRow("sobre el tope") << QString() << "" << "1000000000,01" << -1LL;
    QTest::newRow("medio centavo") << QString() << "" << "1,005" << 101LL;
}

void TestDialogosCobro::abrirCaja()
{
    QFETCH(QString, guardado);
    QFETCH(QString, nombre);
    QFETCH(QString, monto);
    QFETCH(qint64, centavos);
    testkit::FakePlatform plataforma;
    // Stored before the dialog is built, so that its load finds the name.
    if (!guardado.isNull())
        plataforma.setKeychainValue(QStringLiteral("device_nombre"), guardado);
    AbrirCajaDialog d;
    d.show();
    // The stored name is loaded after the dialog opens. Typing before it arrives could mix the two
    // texts or lose the typed one.
    QVERIFY(testkit::waitUntil([&] { return d.nombreCargado(); }));
    // With nothing stored this compares a null string with the empty field, which QString counts
    // as equal.
    QCOMPARE(d.campoNombre()->text(), guardado);
    if (!nombre.isNull())
        escribir(d.campoNombre()->editor(), nombre);
    testkit::typeText(d.campoMonto()->editor(), monto);
    QTest::mouseClick(confirmar(&d), Qt::LeftButton);
    if (centavos < 0) {
        // Gives a close that was only queued the chance to happen; otherwise the dialog would look
        // open just because it was checked too soon.
        QCoreApplication::processEvents();
        QVERIFY(d.isVisible());
        QVERIFY(d.campoMonto()->error().has_value());
        QCOMPARE(d.campoMonto()->text(), monto);
        // A refused amount must leave the stored device name as it was, even though the name field
        // itself was acceptable.
        QCOMPARE(plataforma.keychainValue(QStringLiteral("device_nombre")),
                 guardado.isNull() ? std::nullopt : std::optional<QString>(guardado));
        return;
    }
    // An accepted dialog may close later than the click, so the result is read once it is gone.
    QVERIFY(testkit::waitUntil([&] { return !d.isVisible(); }));
    const QString esperado = (nombre.isNull() ? guardado : nombre).trimmed();
    QCOMPARE(d.resultado()->montoInicial, centavos);
    QCOMPARE(d.resultado()->nombreDispositivo,
             esperado.isEmpty() ? std::nullopt : std::optional<QString>(esperado));
    // A blank name is stored as an empty text, while the result above carries no name at all. For
    // the "12.34" row this means that the stored "Caja A" is replaced, not kept.
    QCOMPARE(plataforma.keychainValue(QStringLiteral("device_nombre")), std::optional<QString>(esperado));
}

// Unlike the opening amount, a movement of 0 is refused, and so is an exponent such as "1e2",
// which some number parsers would read as 100. The last row has a good amount, so its refusal can
// come from nothing but the blank reason.
void TestDialogosCobro::movimientoCaja_data()
{
    QTest::addColumn<bool>("retiro");
    QTest::addColumn<QString>("monto");
    QTest::addColumn<QString>("motivo");
    QTest::addColumn<qint64>("centavos"); // -1: refused
    QTest::newRow("retiro de 2") << true << "2" << " cambio " << 200LL;
    QTest::newRow("ingreso 100,5") << false << "100,5" << "fondo" << 10050LL;
    QTest::newRow("exponente 1e2") << false << "1e2" << "fondo" << -1LL;
    QTest::newRow("1e308") << false << "1e308" << "fondo" << -1LL;
    QTest::newRow("0") << false << "0" << "fondo" << -1LL;
    QTest::newRow("motivo en blanco") << true << "2" << "   " << -1LL;
}

void TestDialogosCobro::movimientoCaja()
{
    QFETCH(bool, retiro);
    QFETCH(QString, monto);
    QFETCH(QString, motivo);
    QFETCH(qint64, centavos);
    MovimientoDialog d;
    d.show();
    QVERIFY(d.ingreso()->isChecked());
    if (retiro)
        QTest::mouseClick(d.retiro(), Qt::LeftButton);
    // With two options, this says that the one checked matches the row: after choosing a
    // withdrawal, the income button must have been unchecked.
    QVERIFY(d.ingreso()->isChecked() != retiro);
    testkit::typeText(d.campoMonto()->editor(), monto);
    testkit::typeText(d.campoMotivo()->editor(), motivo);
    QTest::keyClick(d.campoMotivo()->editor(), Qt::Key_Return); // Enter confirms, as the button does
    if (centavos < 0) {
        QVERIFY(d.isVisible());
        // The rows fail for different reasons, so an error in either field is accepted here.
        QVERIFY(d.campoMonto()->error() || d.campoMotivo()->error());
        return;
    }
    QCOMPARE(d.resultado()->monto, centavos);
    // The trimmed reason travels as the note of the movement.
    QCOMPARE(d.resultado()->nota, motivo.trimmed());
    QCOMPARE(d.resultado()->tipo, retiro ? QStringLiteral("retiro") : QStringLiteral("ingreso"));
}

// The expected cash is 950 centavos in the rows with a summary. A credit total of 0 adds no line,
// and 150 adds one saying that the money is not in the drawer. Without a summary the text says
// that the total is worked out on syncing, instead of showing a $0.00 that would look real.
void TestDialogosCobro::cerrarCaja_data()
{
    QTest::addColumn<bool>("conResumen");
    QTest::addColumn<qint64>("cuentaCorriente");
    QTest::addColumn<QString>("esperado");
    QTest::addColumn<QString>("lineaCtaCte"); // empty: none
    QTest::newRow("sin cuenta corriente") << true << 0LL << "Efectivo esperado: $9.50" << QString();
    QTest::newRow("con cuenta corriente")
            << true << 150LL << "Efectivo esperado: $9.50" << "A cuenta corriente: $1.50 (no está en el cajón)";
    QTest::newRow("sin conexión") << false << 0LL << "Sin conexión: el total esperado se calcula al sincronizar."
                                  << QString();
}

void TestDialogosCobro::cerrarCaja()
{
    QFETCH(bool, conResumen);
    QFETCH(qint64, cuentaCorriente);
    QFETCH(QString, esperado);
    QFETCH(QString, lineaCtaCte);
    CerrarCajaDialog d(conResumen ? std::optional<ResumenCierre>(ResumenCierre {950, cuentaCorriente}) : std::nullopt);
    d.show();
    QCOMPARE(d.esperado()->text(), esperado);
    // The label does not exist when there is nothing on credit, so the pointer is checked and its
    // absence is compared as an empty text.
    QCOMPARE(d.cuentaCorriente() ? d.cuentaCorriente()->text() : QString(), lineaCtaCte);
    // A refusal first, then a correction in the same dialog: the error from "-1" must not block
    // the valid amount that follows.
    testkit::typeText(d.campoMonto()->editor(), QStringLiteral("-1"));
    QTest::mouseClick(confirmar(&d), Qt::LeftButton);
    QVERIFY(d.isVisible());
    QVERIFY(d.campoMonto()->error().has_value());
    escribir(d.campoMonto()->editor(), QStringLiteral("0"));
    QTest::mouseClick(confirmar(&d), Qt::LeftButton);
    // A count of 0 is a real result for an empty drawer, different from the empty optional of a
    // dialog that was not confirmed.
    QCOMPARE(d.resultado(), std::optional<qint64>(0));
}

// The rows fix the limits: three options show no chips even when narrow and asked for; four
// without asking change between 700 and 699 pixels; five with chips asked for keep them at 1200.
void TestDialogosCobro::formaPago_data()
{
    QTest::addColumn<int>("opciones");
    QTest::addColumn<bool>("chips");
    QTest::addColumn<int>("ancho");
    QTest::addColumn<bool>("muestraChips");
    QTest::newRow("3 opciones, angosta") << 3 << true << 500 << false;
    QTest::newRow("4 sin chips a 700") << 4 << false << 700 << false;
    QTest::newRow("4 sin chips a 699") << 4 << false << 699 << true;
    QTest::newRow("5 con chips a 1200") << 5 << true << 1200 << true;
}

void TestDialogosCobro::formaPago()
{
    QFETCH(int, opciones);
    QFETCH(bool, chips);
    QFETCH(int, ancho);
    QFETCH(bool, muestraChips);
    const QStringList todas {QStringLiteral("efectivo"), QStringLiteral("tarjeta"), QStringLiteral("cuenta_corriente"),
                             QStringLiteral("mercado_pago"), QStringLiteral("transferencia")};
    QWidget ventana;
    ventana.resize(ancho, 200);
    QStringList elegidos;
    // Starts with a value that is not among the options. The options are the first ones of the
    // list, and as the rows use three or more, button 1 is "tarjeta" in all of them.
    auto *s = new FormaPagoSelector(QStringLiteral("otro"), [&](const QString &v) { elegidos.append(v); },
                                    todas.mid(0, opciones), chips, &ventana);
    s->resize(ancho, 100);
    ventana.show();
    QCOMPARE(s->muestraChips(), muestraChips);
    for (QAbstractButton *b : s->botones())
        QVERIFY(!b->isChecked()); // a value outside the options marks nothing
    s->botones()[1]->click();
    // Choosing the same method again is reported again: the selector does not filter repeats and
    // leaves that to its owner.
    s->botones()[1]->click();
    QCOMPARE(elegidos, (QStringList {QStringLiteral("tarjeta"), QStringLiteral("tarjeta")}));
    // A screen reader's "toggle" (the button's toggle(), not a click) asks for its method the same
    // way, and the marks stay with the owner's choice: never two chosen at once.
    s->setSeleccionado(QStringLiteral("efectivo"));
    s->botones()[1]->toggle();
    QCOMPARE(elegidos.last(), QStringLiteral("tarjeta"));
    // The toggle added exactly one call to the two clicks. Putting the mark back on "efectivo"
    // must not count as another request.
    QCOMPARE(elegidos.size(), 3);
    QStringList marcados;
    for (QAbstractButton *b : s->botones()) {
        if (b->isChecked())
            marcados << b->property("valor").toString();
    }
    QCOMPARE(marcados, QStringList {QStringLiteral("efectivo")});
    s->setSeleccionado(QStringLiteral("tarjeta")); // the owner's choice, set by the program: nobody asked
    QCOMPARE(elegidos.size(), 3);
    QCOMPARE(etiquetaFormaPago(QStringLiteral("cuenta_corriente")), QStringLiteral("Cuenta corriente"));
    // A method without a label of its own is shown with its first letter in upper case, so an
    // unknown value still reads well.
    QCOMPARE(etiquetaFormaPago(QStringLiteral("cheque")), QStringLiteral("Cheque"));
}

// A positive amount gets a plus sign and the red tone. A payment is negative, and its sign goes
// after the currency symbol: -150 is "$-1.50". Zero has no sign and is not red. A type that is
// neither a sale nor a payment is titled "Ajuste".
void TestDialogosCobro::movimientoCtaCte_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<qint64>("monto");
    QTest::addColumn<bool>("conUsuarioYNota");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("importe");
    QTest::addColumn<bool>("rojo");
    QTest::newRow("venta") << "venta" << 150LL << true << "Venta a cuenta corriente" << "+$1.50" << true;
    QTest::newRow("pago") << "pago" << -150LL << false << "Pago" << "$-1.50" << false;
    QTest::newRow("otro es ajuste") << "correccion" << 0LL << false << "Ajuste" << "$0.00" << false;
}

void TestDialogosCobro::movimientoCtaCte()
{
    QFETCH(QString, tipo);
    QFETCH(qint64, monto);
    QFETCH(bool, conUsuarioYNota);
    QFETCH(QString, titulo);
    QFETCH(QString, importe);
    QFETCH(bool, rojo);
    CuentaCorrienteMovimientoModel m;
    m.tipo = tipo;
    m.monto = monto;
    // The day and the month differ, so a swapped order would show in "05/03/2025". The hour is set
    // but must not appear in the subtitle.
    m.fechaDeCreacion = QDateTime(QDate(2025, 3, 5), QTime(9, 7));
    if (conUsuarioYNota) {
        m.usuario = QStringLiteral("Ana");
        m.nota = QStringLiteral("fiado");
    }
    QCOMPARE(MovimientoCtaCteItem::titulo(m), titulo);
    QCOMPARE(MovimientoCtaCteItem::monto(m), importe);
    QCOMPARE(MovimientoCtaCteItem::tono(m), rojo ? QRgb(0xFFE0505F) : QRgb(0xFF1E9E6F));
    // The user and the note are added when present; without them the date stands alone, with no
    // separators left over.
    QCOMPARE(MovimientoCtaCteItem::subtitulo(m),
             conUsuarioYNota ? QStringLiteral("05/03/2025 · Ana · fiado") : QStringLiteral("05/03/2025"));
}

// Pictures for a look by eye, with the stand-in's demo data, written only when QUELVARA_SHOTS names a
// folder. Under an X server each window is captured from the server (what the user sees); without
// one, the window grabs itself.
void TestDialogosCobro::screenshots()
{
    if (testkit::carpetaFotos().isEmpty())
        QSKIP("QUELVARA_SHOTS is not set");
    testkit::FakePlatform plataforma;
    plataforma.setKeychainValue(QStringLiteral("device_nombre"), QStringLiteral("Mostrador 1"));
    FakeClock reloj;
    FakeClock::Installed instalado(reloj);
    FakeService servicio;
    QString error;
    // The route files are found through the source folder fixed at build time, so the working
    // directory does not matter. Loading stops the test with its own error text, as later waits
    // would otherwise fail with no clear cause.
    QVERIFY2(loadRouteFiles(servicio, QStringLiteral(QUELVARA_SOURCE_DIR "/standin/data/routes"), &error),
             qPrintable(error));
    QTemporaryDir dir;
    // The overrides capture local variables by reference, so the service and the folder are
    // declared before the container and outlive it. Unlike in the other tests, the client gets a
    // token when it is created, before its first request.
    state::Container contenedor {
            state::override(apiClientProvider,
                            [&](state::Ref &) {
                                auto api = std::make_shared<ApiClient>(servicio.url(QStringLiteral("/gestion/api")));
                                api->setToken(QStringLiteral("demo-token-quelvara"));
                                return api;
                            }),
            state::override(appDatabaseProvider,
                            [&](state::Ref &) { return std::make_shared<AppDatabase>(dir.path()); })};
    // The QVERIFY returns from the lambda and not from the test: a picture that can't be saved
    // marks the test as failed, but the steps after it still run.
    const auto guardar = [](QWidget *ventana, const QString &nombre) { QVERIFY(testkit::foto(ventana, nombre)); };

    QWidget ventana;
    ventana.setWindowTitle(QStringLiteral("Buscar artículo"));
    ventana.resize(520, 380);
    auto *columna = new QVBoxLayout(&ventana);
    auto *busqueda = new ArticuloSearchField([](const ArticuloModel &) {}, false, nullptr, &contenedor, &ventana);
    columna->addWidget(busqueda);
    auto *cliente = new ClienteSelectorField(std::nullopt, [](const std::optional<ClienteModel> &) {}, &contenedor,
                                             &ventana);
    columna->addWidget(cliente);
    columna->addStretch(1);
    ventana.show();
    testkit::typeText(busqueda->campo(), QStringLiteral("promo"));
    reloj.advance(350ms);
    QVERIFY(testkit::waitUntil([&] { return !busqueda->resultados().isEmpty() && !busqueda->cargando(); }));
    guardar(&ventana, QStringLiteral("articulo_search_field"));
    busqueda->campo()->clear();

    cliente->abrirBusqueda();
    auto *buscador = abiertoDialogosCobro<ClienteBuscadorDialog>();
    testkit::typeText(buscador->campo(), QStringLiteral("marta"));
    reloj.advance(350ms);
    QVERIFY(testkit::waitUntil([&] { return !buscador->resultados().isEmpty() && !buscador->cargando(); }));
    guardar(buscador, QStringLiteral("cliente_buscador"));
    QTest::mouseClick(buscador->nuevo(), Qt::LeftButton);
    auto *nuevo = abiertoDialogosCobro<NuevoClienteDialog>();
    // Saving with no name brings up the error that the picture is meant to show. The phone is
    // typed afterwards, so the picture also has a filled field.
    QTest::mouseClick(nuevo->guardar(), Qt::LeftButton);
    testkit::typeText(nuevo->campoTelefono()->editor(), QStringLiteral("341 555 0101"));
    guardar(nuevo, QStringLiteral("cliente_nuevo_con_error"));
    nuevo->reject();
    buscador->reject();

    // This dialog and the ones below have the window as parent but live on the stack. They are
    // declared after it, so they are destroyed first and leave its list of children; in the
    // opposite order the window would try to delete them. The balance is $45,800.00, so typing
    // 50000 exceeds it and shows the error.
    PagoCtaCteDialog pago(4580000, &ventana);
    pago.show();
    testkit::typeText(pago.campoMonto()->editor(), QStringLiteral("50000"));
    QTest::mouseClick(confirmar(&pago), Qt::LeftButton);
    guardar(&pago, QStringLiteral("pago_cta_cte_con_error"));
    pago.reject();

    // The total is $12,345.50. Paying 15000 shows a change of $2,654.50, and the "100,5" typed
    // later falls short and shows the warning instead.
    EfectivoPagoDialog efectivo(1234550, &ventana);
    efectivo.show();
    testkit::typeText(efectivo.campoMonto()->editor(), QStringLiteral("15000"));
    guardar(&efectivo, QStringLiteral("efectivo_vuelto"));
    efectivo.campoMonto()->editor()->clear();
    testkit::typeText(efectivo.campoMonto()->editor(), QStringLiteral("100,5"));
    guardar(&efectivo, QStringLiteral("efectivo_no_alcanza"));
    efectivo.reject();

    AbrirCajaDialog abrir(&ventana);
    abrir.show();
    // Waits for the stored "Mostrador 1", so that the picture shows it in the name field.
    QVERIFY(testkit::waitUntil([&] { return abrir.nombreCargado(); }));
    // An amount that the opening dialog refuses, so the picture has the error in it.
    testkit::typeText(abrir.campoMonto()->editor(), QStringLiteral("1.50.0"));
    QTest::mouseClick(confirmar(&abrir), Qt::LeftButton);
    guardar(&abrir, QStringLiteral("caja_abrir_con_error"));
    abrir.reject();
    MovimientoDialog movimiento(&ventana);
    movimiento.show();
    QTest::mouseClick(movimiento.retiro(), Qt::LeftButton);
    testkit::typeText(movimiento.campoMonto()->editor(), QStringLiteral("1500"));
    guardar(&movimiento, QStringLiteral("caja_movimiento"));
    movimiento.reject();
    CerrarCajaDialog cerrar(ResumenCierre {845000, 150000}, &ventana);
    cerrar.show();
    guardar(&cerrar, QStringLiteral("caja_cerrar"));
    cerrar.reject();
    // A second closing dialog, because the summary is given when it is built: the empty optional
    // selects the offline text.
    CerrarCajaDialog cerrarSinConexion(std::nullopt, &ventana);
    cerrarSinConexion.show();
    guardar(&cerrarSinConexion, QStringLiteral("caja_cerrar_sin_conexion"));
    cerrarSinConexion.reject();
}

QUELVARA_TEST_MAIN(TestDialogosCobro)
#include "tst_dialogos_cobro.moc"
