// The diagnosis and medicine searches driven offscreen against the fake service: the pause after
// typing, the minimum length, stale replies, the texts of the results area and what each way of
// closing gives.

#include "fake_clock.h"
#include "fake_service.h"
#include "core/widgets/vista_lista.h"
#include "providers/quelvara_providers.h"
#include "registro_pruebas.h"
#include "screens/residentes/widgets/buscadores.h"
#include "test_helpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// listo is kept apart from valor because an empty valor has two readings: the dialog is still
// open, or it closed with nothing chosen.
template<typename T>
struct Resultado
{
    std::optional<T> valor;
    bool listo = false;
};

// Turns the awaited task into something a test can poll. The shared pointer is taken by value, so
// the coroutine keeps the result alive even when the test drops what abrir returned, as
// respuestaViejaSeDescarta does. valor is written before listo, so whoever sees listo true reads a
// settled value.
template<typename T>
QCoro::Task<> esperar(QCoro::Task<std::optional<T>> tarea, std::shared_ptr<Resultado<T>> r)
{
    r->valor = co_await std::move(tarea);
    r->listo = true;
}

Json cie10(const char *codigo, const char *descripcion)
{
    return Json {{"codigo", codigo}, {"descripcion", descripcion}};
}

} // namespace

// Each test opens a search with abrir, types into its field and moves clock_ past the 300 ms
// pause, which starts the request. The reply then comes through the event loop, so it is waited
// for with waitUntil and not with the clock. The dialog's own result arrives separately in a
// Resultado, once the dialog closes.
class TestBuscadores : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void pausaYLargoMinimo();
    void respuestaViejaSeDescarta();
    void falloDejaLoQueHabia();
    void borrarQuitaUsar();
    void eleccionCie10_data();
    void eleccionCie10();
    void eleccionMedicamento();

private:
    // Starts the search without waiting for its end and looks the dialog up at once, so the dialog
    // must already be a child of ventana_ when the task first suspends. If it is not found, both
    // buscador_ and campo_ are null. The other helpers need a dialog opened here first.
    template<typename T>
    std::shared_ptr<Resultado<T>> abrir(QCoro::Task<std::optional<T>> tarea)
    {
        auto r = std::make_shared<Resultado<T>>();
        esperar(std::move(tarea), r);
        buscador_ = ventana_->findChild<Buscador *>();
        campo_ = buscador_ ? buscador_->findChild<QLineEdit *>(QStringLiteral("buscadorCampo")) : nullptr;
        return r;
    }
    QString mensaje() const
    {
        return buscador_->findChild<QLabel *>(QStringLiteral("buscadorMensaje"))->text();
    }
    BotonTarjeta *usar() const
    {
        return buscador_->findChild<BotonTarjeta *>(QStringLiteral("buscadorUsar"));
    }
    // What the result rows show.
    QList<DatosTarjeta> filas() const
    {
        // Read from the row model and not from the painted list, so rows scrolled out of view
        // count too.
        QList<DatosTarjeta> t;
        for (int i = 0; i < buscador_->resultados()->rowCount(); ++i)
            t << buscador_->resultados()->tarjeta(i);
        return t;
    }
    // An item view takes mouse events on its viewport, and visualRect gives viewport coordinates,
    // so the click must go there and not to the view itself.
    void tocarFila(int fila) const
    {
        QAbstractItemView *vista = buscador_->lista()->vista();
        QTest::mouseClick(vista->viewport(), Qt::LeftButton, {},
                          vista->visualRect(vista->model()->index(fila, 0)).center());
    }
    // Adds to what the field holds: "L", then "o", then "s" leaves "Los".
    void escribir(const QString &texto) { testkit::typeText(campo_, texto); }
    // The count runs from the start of the test, since init makes a new service: a second search
    // gives 2, not 1.
    int pedidos(const QByteArray &ruta) const
    {
        return int(service_->requestsTo("GET", "/gestion/api/quelvara" + ruta).size());
    }
    // Takes the last request of the list, so at least one must have reached the service before
    // this is called.
    QString ultimaBusqueda(const QByteArray &ruta) const
    {
        return service_->requestsTo("GET", "/gestion/api/quelvara" + ruta)
                .last()
                .queryValue(QStringLiteral("search"));
    }

    // Lives as long as the test object, across all its tests, so tests move it by relative steps
    // and do not rely on an absolute time.
    FakeClock clock_;
    std::unique_ptr<FakeClock::Installed> installed_;
    std::unique_ptr<FakeService> service_;
    std::unique_ptr<state::Container> container_;
    // Weak, so that it watches the client without keeping it alive; cleanup waits for it to
    // expire.
    std::weak_ptr<ApiClient> cliente_;
    std::unique_ptr<QWidget> ventana_;
    // Becomes null by itself when the dialog is deleted. eleccionCie10 waits for that, and cleanup
    // uses it to tell whether a dialog is left to close.
    QPointer<Buscador> buscador_;
    // Belongs to the dialog and is valid only while buscador_ is set; abrir renews it.
    QLineEdit *campo_ = nullptr;
};

// Qt Test runs this before each test function and again before each data row, so no row sees
// another's requests or replies.
void TestBuscadores::init()
{
    installed_ = std::make_unique<FakeClock::Installed>(clock_);
    service_ = std::make_unique<FakeService>();
    // The reply is the same whatever text is searched. Two rows therefore mean that a reply was
    // shown, not that the text matched.
    service_->on("GET", QStringLiteral("/gestion/api/quelvara/cie10"))
            .respond(200,
                     Json {{"data",
                            {cie10("F03", "Demencia, no especificada"), cie10("G30.9", "Alzheimer")}}});
    service_->on("GET", QStringLiteral("/gestion/api/quelvara/medicamentos"))
            .respond(200,
                     Json {{"data",
                            {{{"id", 7},
                              {"nombre_comercial", "Losacor"},
                              {"presentacion", "50 mg x 30 comprimidos"},
                              {"principio_activo", "Losartán"},
                              {"laboratorio", "Roemmers"}}}}});
    // Copied into the lambda below, which runs when the provider is created and may outlive this
    // function's locals.
    const QString base = service_->url(QStringLiteral("/gestion/api"));
    container_ = std::make_unique<state::Container>(std::initializer_list<state::Override> {
            state::override(apiClientProvider, [this, base](state::Ref &) {
                auto cliente = std::make_shared<ApiClient>(base);
                cliente_ = cliente;
                return cliente;
            })});
    ventana_ = std::make_unique<QWidget>();
    ventana_->resize(900, 700);
    ventana_->show();
}

// The order matters: the dialog closes first, then the window and the container let go of their
// objects, and the service stays up until the client is gone, so that a request under way can
// still end. The clock is uninstalled last.
void TestBuscadores::cleanup()
{
    if (buscador_)
        buscador_->reject();
    QCoreApplication::processEvents();
    ventana_.reset();
    container_.reset();
    // A search still running when its dialog closed ends (its reply ignored) and lets the client go.
    QVERIFY(testkit::waitUntil([&]() { return cliente_.expired(); }));
    service_.reset();
    installed_.reset();
}

void TestBuscadores::pausaYLargoMinimo()
{
    auto r = abrir(BuscadorMedicamento::pedir(ventana_.get(), container_.get()));
    QVERIFY(buscador_);
    QVERIFY(buscador_->isVisible());
    QCOMPARE(buscador_->windowModality(), Qt::WindowModal);
    QCOMPARE(buscador_->parentWidget(), ventana_.get());
    QCOMPARE(mensaje(), QStringLiteral("Escribí para buscar."));
    QVERIFY(!usar()->isVisible());

    // One character: after the pause the free-text row shows, but nothing is asked (minimum 2).
    escribir(QStringLiteral("L"));
    // 299 ms and then 1 ms pin the pause at exactly 300 ms.
    clock_.advance(299ms);
    QVERIFY(!usar()->isVisible()); // nothing below the field changes on a keystroke
    clock_.advance(1ms);
    QVERIFY(usar()->isVisible());
    QCOMPARE(usar()->titulo(), QStringLiteral("Usar \"L\""));
    QCOMPARE(mensaje(), QStringLiteral("Escribí para buscar."));

    // Typing on restarts the pause: one request, for the text that rested.
    escribir(QStringLiteral("o"));
    clock_.advance(200ms);
    escribir(QStringLiteral("s"));
    // By now 499 ms have passed since "o" but only 299 since "s". A pause that did not restart
    // would have run out at 300 and sent "Lo".
    clock_.advance(299ms);
    QCoreApplication::processEvents();
    QCOMPARE(pedidos("/medicamentos"), 0);
    clock_.advance(1ms);
    // Checked with no wait: the timer fires inside advance, so the search is already under way
    // when it returns.
    QVERIFY(buscador_->ocupado());
    QCOMPARE(mensaje(), QString()); // blank while the first search runs
    QVERIFY(testkit::waitUntil([&]() { return !buscador_->ocupado(); }));
    QCOMPARE(pedidos("/medicamentos"), 1);
    QCOMPARE(ultimaBusqueda("/medicamentos"), QStringLiteral("Los"));
    QCOMPARE(filas().size(), 1);
    QCOMPARE(filas().first().titulo, QStringLiteral("Losacor"));
    QCOMPARE(filas().first().subtitulo, QStringLiteral("50 mg x 30 comprimidos · Losartán · Roemmers"));
    QCOMPARE(filas().first().lineasSubtitulo, 2);
    // Showing results does not finish the task; it stays pending while the dialog is open.
    QVERIFY(!r->listo);
}

// A reply for a text that changed since is dropped; only the current text's reply shows.
void TestBuscadores::respuestaViejaSeDescarta()
{
    abrir(BuscadorCie10::pedir(ventana_.get(), container_.get()));
    escribir(QStringLiteral("dem"));
    clock_.advance(300ms);
    QVERIFY(buscador_->ocupado());
    escribir(QStringLiteral("e")); // before the reply for "dem" is in
    QVERIFY(testkit::waitUntil([&]() { return !buscador_->ocupado(); }));
    // The service did get "dem" and answered with two rows, so the zero below comes from dropping
    // the reply, not from an empty one.
    QCOMPARE(ultimaBusqueda("/cie10"), QStringLiteral("dem"));
    QCOMPARE(buscador_->cantidadResultados(), 0);
    QCOMPARE(mensaje(), QStringLiteral("Sin resultados."));

    // From here on the service finds nothing. The message is then the same as before, so the
    // request count and the text "deme" are what prove the second search ran.
    service_->on("GET", QStringLiteral("/gestion/api/quelvara/cie10"))
            .respond(200, Json {{"data", Json::array()}});
    clock_.advance(300ms);
    QVERIFY(testkit::waitUntil([&]() { return pedidos("/cie10") == 2 && !buscador_->ocupado(); }));
    QCOMPARE(ultimaBusqueda("/cie10"), QStringLiteral("deme"));
    QCOMPARE(mensaje(), QStringLiteral("Sin resultados."));
}

void TestBuscadores::falloDejaLoQueHabia()
{
    abrir(BuscadorCie10::pedir(ventana_.get(), container_.get()));
    escribir(QStringLiteral("F0"));
    clock_.advance(300ms);
    QVERIFY(testkit::waitUntil([&]() { return filas().size() == 2; }));

    service_->on("GET", QStringLiteral("/gestion/api/quelvara/cie10"))
            .respond(500, Json {{"message", "Error"}});
    escribir(QStringLiteral("3"));
    clock_.advance(300ms);
    // The count shows that "F03" was asked and ocupado that its failure was handled; only then
    // does finding the two rows of "F0" mean they were kept.
    QVERIFY(testkit::waitUntil([&]() { return pedidos("/cie10") == 2 && !buscador_->ocupado(); }));
    QCOMPARE(filas().size(), 2);
    QVERIFY(buscador_->isVisible());
}

void TestBuscadores::borrarQuitaUsar()
{
    abrir(BuscadorCie10::pedir(ventana_.get(), container_.get()));
    // One character is enough for this search, while the medicine search asks for two.
    escribir(QStringLiteral("F"));
    clock_.advance(300ms);
    QVERIFY(testkit::waitUntil([&]() { return filas().size() == 2; }));
    QVERIFY(usar()->isVisible());

    QTest::keyClick(campo_, Qt::Key_Backspace);
    escribir(QStringLiteral("   ")); // only blanks count as empty
    clock_.advance(300ms);
    // No wait is needed: an emptied field sends nothing, so the rows go as soon as the pause ends.
    QCOMPARE(filas().size(), 0);
    QVERIFY(!usar()->isVisible());
    QCOMPARE(mensaje(), QStringLiteral("Escribí para buscar."));
    QCOMPARE(pedidos("/cie10"), 1);
}

void TestBuscadores::eleccionCie10_data()
{
    QTest::addColumn<QString>("como");
    QTest::addColumn<bool>("hayResultado");
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("descripcion");
    QTest::newRow("una fila") << "fila" << true << "G30.9"
                              << "Alzheimer";
    // Free text comes back with an empty code and with its outer blanks removed; closing without a
    // choice gives no value at all.
    QTest::newRow("el texto escrito") << "usar" << true << ""
                                      << "demencia senil";
    QTest::newRow("Cerrar") << "cerrar" << false << ""
                            << "";
    QTest::newRow("Escape") << "escape" << false << ""
                            << "";
}

void TestBuscadores::eleccionCie10()
{
    QFETCH(QString, como);
    QFETCH(bool, hayResultado);
    QFETCH(QString, codigo);
    QFETCH(QString, descripcion);
    auto r = abrir(BuscadorCie10::pedir(ventana_.get(), container_.get()));
    escribir(QStringLiteral("  demencia senil "));
    clock_.advance(300ms);
    QVERIFY(testkit::waitUntil([&]() { return filas().size() == 2; }));
    QCOMPARE(usar()->titulo(), QStringLiteral("Usar \"demencia senil\""));

    // Row 1 is the second one, G30.9. The close button is looked up without a name, so it must
    // stay the first QPushButton found in the dialog.
    if (como == QLatin1String("fila"))
        tocarFila(1);
    else if (como == QLatin1String("usar"))
        QTest::mouseClick(usar(), Qt::LeftButton);
    else if (como == QLatin1String("cerrar"))
        QTest::mouseClick(buscador_->findChild<QPushButton *>(), Qt::LeftButton);
    else
        QTest::keyClick(campo_, Qt::Key_Escape);

    QVERIFY(testkit::waitUntil([&]() { return r->listo; }));
    QCOMPARE(r->valor.has_value(), hayResultado);
    if (hayResultado) {
        QCOMPARE(r->valor->codigo, codigo);
        QCOMPARE(r->valor->descripcion, descripcion);
    }
    // Deletion may come after the result, so it is waited for on its own.
    QVERIFY(testkit::waitUntil([&]() { return !buscador_; })); // the dialog goes
}

void TestBuscadores::eleccionMedicamento()
{
    auto r = abrir(BuscadorMedicamento::pedir(ventana_.get(), container_.get()));
    escribir(QStringLiteral(" Enalapril "));
    clock_.advance(300ms);
    // Clicked without waiting for the reply: the typed text can be used while its search is still
    // running. cleanup then sees that search end.
    QTest::mouseClick(usar(), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&]() { return r->listo; }));
    QVERIFY(r->valor);
    // Id 0 marks a medicine that was typed and not picked from the catalogue; the remaining
    // details stay empty.
    QCOMPARE(r->valor->id, qint64(0));
    QCOMPARE(r->valor->nombreComercial, QStringLiteral("Enalapril"));
    QVERIFY(!r->valor->presentacion && !r->valor->principioActivo && !r->valor->laboratorio);
}

QUELVARA_TEST_MAIN(TestBuscadores)
#include "tst_buscadores.moc"
