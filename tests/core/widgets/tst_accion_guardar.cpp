// The save action (busy flag, messages, field messages, closed page, focus) and the navigator's
// "page still shown" test and awaited pages.

#include "core/navigation/app_navigator.h"
#include "core/network/http_reply.h"
#include "core/platform/app_services.h"
#include "core/widgets/accion_confirmada.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/campos.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/snack_bar.h"
#include "metatipos_prueba.h"
#include "registro_pruebas.h"
#include "test_helpers.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

// Runs a save action on a page inside a navigator and checks what the user is left with: the busy
// button, the snack bar text, the field messages, the focus and the page on top. The save tests
// start the action with a coroutine that suspends on a signal, then emit that signal and spin the
// event loop until the action settles. Dialog answers are held back the same way. The order
// matters, because an emission made before the coroutine waits is lost. The data slots carry
// exceptions as columns, which needs the metatype declared here.
Q_DECLARE_METATYPE(std::exception_ptr)

namespace {

// Holds a save's steps until the test lets them end, with `error` or not.
class Compuerta : public QObject
{
    Q_OBJECT
public:
    // Read only after the wait ends, so it may be set at any moment before abrir(). Null lets the
    // steps succeed.
    std::exception_ptr error;
    // Counts the runs that began, not those that ended, so 0 proves the action never called its
    // steps.
    int llamadas = 0;

    // The coroutine reaches this object through the closure and reads error after the suspension.
    // The closure must therefore outlive the run, or the capture dangles when the steps resume.
    AccionGuardar::Pasos pasos()
    {
        return [this]() -> QCoro::Task<> {
            ++llamadas;
            co_await qCoro(this, &Compuerta::abierta);
            if (error)
                std::rethrow_exception(error);
        };
    }
    void abrir() { Q_EMIT abierta(); }

Q_SIGNALS:
    void abierta();
};

// A question (an awaited dialog) the test answers: with a text, or none (cancelled).
class PreguntaDePrueba : public QObject
{
    Q_OBJECT
public:
    // No value means cancelled, which is not the same as an empty text.
    std::optional<QString> respuesta;
    int hechas = 0;

    std::function<QCoro::Task<std::optional<QString>>()> pregunta()
    {
        return [this]() -> QCoro::Task<std::optional<QString>> {
            ++hechas;
            co_await qCoro(this, &PreguntaDePrueba::contestada);
            co_return respuesta;
        };
    }
    void contestar(std::optional<QString> r)
    {
        // Stored before the signal, because the resumed coroutine returns whatever this holds.
        respuesta = std::move(r);
        Q_EMIT contestada();
    }

Q_SIGNALS:
    void contestada();
};

// Wraps the failure in a pointer so that a data row or a gate can hold it and the steps can throw
// it later. The same body goes in twice, parsed and as raw bytes.
std::exception_ptr respuesta(int status, const char *body)
{
    return std::make_exception_ptr(
            RequestError::withReply(HttpReply {status, Json::parse(body), QByteArray(body)}, QStringLiteral("x")));
}

// A page in a navigator: a name field, "Guardar" and another field after it in the focus chain.
struct Fixture
{
    QWidget window;
    AppNavigator *nav = new AppNavigator;
    QWidget *page = new QWidget;
    AppTextField *nombre = new AppTextField(QStringLiteral("Nombre"));
    PrimaryButton *boton = new PrimaryButton(QStringLiteral("Guardar"), []() { });
    AppTextField *otro = new AppTextField(QStringLiteral("Otro"));
    // Built from page and boton, so it has to be declared after both: members initialise in
    // declaration order. It goes when the page is deleted, as closedPageIsLeftAlone() checks.
    AccionGuardar *accion = new AccionGuardar(page, boton);
    Compuerta compuerta;

    Fixture()
    {
        auto *l = new QVBoxLayout(page);
        l->addWidget(nombre);
        l->addWidget(boton);
        l->addWidget(otro);
        auto *w = new QVBoxLayout(&window);
        w->addWidget(nav);
        // An empty page at the bottom gives pop() something to return to when the page under test
        // leaves.
        nav->push(new QWidget);
        nav->push(page);
        // Both fields get text because focusStays() looks for a selection, and an empty field
        // could never show one.
        nombre->setText(QStringLiteral("Residencia Sol"));
        otro->setText(QStringLiteral("Texto"));
        accion->exito(QStringLiteral("Guardado"))
                .fallo(QStringLiteral("No se pudo guardar: "), QStringLiteral("nombre"))
                .campo(QStringLiteral("nombre"), nombre);
        window.resize(500, 400);
        window.show();
        // QApplication::focusWidget() only reports a widget of the active window, so the focus
        // checks depend on this and on the wait below.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    // Gives an empty string when no bar is showing, which is what the rows with an empty message
    // expect.
    QString snack() const
    {
        SnackBar *bar = SnackBar::current(&window);
        return bar ? bar->text() : QString();
    }
    // Runs the action to its end with `error`.
    void guardar(std::exception_ptr error = nullptr)
    {
        compuerta.error = error;
        accion->ejecutar(compuerta.pasos());
        // ejecutar() comes back with the steps suspended, so the busy state can be seen here,
        // before the release.
        QVERIFY(boton->isBusy() && accion->ocupada());
        compuerta.abrir();
        QVERIFY(testkit::waitUntil([&]() { return !accion->ocupada(); }));
    }
};

} // namespace

class TestAccionGuardar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void outcome_data();
    void outcome();
    void oneRunAtATime();
    void closedPageIsLeftAlone();
    void focusStays_data();
    void focusStays();
    void browserNotOpenedOffersTheAddress();
    void pageShown();
    void pushForResult();
    void saveAndClose_data();
    void saveAndClose();
    void refusalFocusesFirstField_data();
    void refusalFocusesFirstField();
    void questionThenRequest_data();
    void questionThenRequest();
    void confirmationThenRequest_data();
    void confirmationThenRequest();
};

void TestAccionGuardar::outcome_data()
{
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("fieldError"); // empty: none

    QTest::newRow("success") << std::exception_ptr() << "Guardado" << "";
    // The text for nombre is preferred to the general one: the snack bar says "Muy corto.", not
    // "Datos inválidos". The error for otro does not reach it.
    QTest::newRow("field messages")
            << respuesta(422, R"({"message":"Datos inválidos","errors":{"nombre":["Muy corto."],"otro":["x"]}})")
            << "No se pudo guardar: Muy corto." << "Muy corto.";
    // otro was never bound with campo(), so its text is not used. The reply has no general message
    // either, and a fixed sentence follows the prefix.
    QTest::newRow("other field only")
            << respuesta(422, R"({"errors":{"otro":["x"]}})") << "No se pudo guardar: Revisá los datos ingresados."
            << "";
    QTest::newRow("general") << respuesta(500, R"({"message":"Servicio caído"})")
                             << "No se pudo guardar: Servicio caído" << "";
    // The text given with the timeout, "tiempo", is not what the user reads: a general sentence
    // takes its place.
    QTest::newRow("no reply") << std::make_exception_ptr(
            RequestError::noReply(RequestError::NoReplyKind::Timeout, QStringLiteral("tiempo")))
                              << "No se pudo guardar: Ocurrió un error. Intentá de nuevo." << "";
    // A FormatError, unlike the timeout above, has its own text shown after the prefix.
    QTest::newRow("other failure") << std::make_exception_ptr(FormatError(QStringLiteral("respuesta rara")))
                                   << "No se pudo guardar: respuesta rara" << "";
}

void TestAccionGuardar::outcome()
{
    QFETCH(std::exception_ptr, error);
    QFETCH(QString, message);
    QFETCH(QString, fieldError);

    Fixture f;
    // A message left by an earlier run goes at the start of the next.
    f.nombre->setErrorText(QStringLiteral("viejo"));
    // Connected before the run so that its single emission, which carries whether the save
    // succeeded, is caught.
    QSignalSpy ended(f.accion, &AccionGuardar::terminada);
    f.guardar(error);
    QCOMPARE(f.snack(), message);
    // An absent message counts as empty here, so the rows without a field error also prove that
    // the old "viejo" was cleared.
    QCOMPARE(f.nombre->errorText().value_or(QString()), fieldError);
    QVERIFY(!f.boton->isBusy() && f.boton->isEnabled());
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.first().first().toBool(), !error);
    QCOMPARE(f.nombre->text(), QStringLiteral("Residencia Sol")); // what was typed stays
}

// readAgain is 1 only for the timeout. A 500 is still an answer, so the outcome is known and
// nothing has to be read again.
void TestAccionGuardar::questionThenRequest_data()
{
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("readAgain");

    QTest::newRow("cancelled") << std::optional<QString>() << std::exception_ptr() << "" << 0;
    QTest::newRow("done") << std::optional<QString>("Rota") << std::exception_ptr() << "Guardado" << 0;
    QTest::newRow("refused") << std::optional<QString>("Rota") << respuesta(500, R"({"message":"Servicio caído"})")
                             << "No se pudo guardar: Servicio caído" << 0;
    // With no reply the save may or may not have happened, so the text claims neither and the
    // usual failure prefix is left out.
    QTest::newRow("no reply") << std::optional<QString>("Rota")
                              << std::make_exception_ptr(
                                         RequestError::noReply(RequestError::NoReplyKind::Timeout, QStringLiteral("x")))
                              << "No sabemos si se guardó." << 1;
}

// Walks one action from asking to busy to idle, or from asking straight to idle when the question
// is cancelled.
void TestAccionGuardar::questionThenRequest()
{
    QFETCH(std::optional<QString>, answer);
    QFETCH(std::exception_ptr, error);
    QFETCH(QString, message);
    QFETCH(int, readAgain);

    Fixture f;
    PreguntaDePrueba p;
    int releidas = 0;
    QString enviada;
    QVariant despues;
    // Registers both what to do and what to say when no reply came. Without it a timeout gets the
    // general failure sentence, as in outcome().
    f.accion->sinRespuesta([&]() { ++releidas; }, QStringLiteral("No sabemos si se guardó."));
    // Kept in a local because the request below calls it by reference, and the closure has to live
    // until the steps end.
    const AccionGuardar::Pasos pasos = f.compuerta.pasos();
    f.compuerta.error = error;
    const auto correr = [&]() {
        f.accion->preguntarYEjecutar<QString>(
                p.pregunta(),
                [&](QString r) -> QCoro::Task<QVariant> {
                    // Recorded before the wait, so it shows which answer the request got even when
                    // the steps then fail.
                    enviada = r;
                    co_await pasos();
                    // "Rota" has four letters, so a 4 arriving in despues shows that this very
                    // result was passed on.
                    co_return QVariant(r.size());
                },
                [&](const QVariant &v) { despues = v; });
    };
    correr();
    // Not busy while the question is open, and a second press asks nothing more.
    QVERIFY(f.accion->preguntando() && !f.boton->isBusy());
    correr();
    QCOMPARE(p.hechas, 1);

    p.contestar(answer);
    // Asking and running are separate states, and the button is busy only in the second, so the
    // question has to end before the button is checked.
    QVERIFY(testkit::waitUntil([&]() { return !f.accion->preguntando(); }));
    if (answer) {
        QVERIFY(f.boton->isBusy());
        f.compuerta.abrir();
        QVERIFY(testkit::waitUntil([&]() { return !f.accion->ocupada(); }));
    }
    // For a cancelled question the steps never began, enviada stays empty and no message appears.
    QCOMPARE(f.compuerta.llamadas, answer ? 1 : 0);
    QCOMPARE(enviada, answer.value_or(QString()));
    QCOMPARE(f.snack(), message);
    QCOMPARE(releidas, readAgain);
    // Only a request done gives its result to what follows.
    QCOMPARE(despues, answer && !error ? QVariant(4) : QVariant());
}

void TestAccionGuardar::confirmationThenRequest_data()
{
    QTest::addColumn<bool>("si");
    QTest::newRow("no") << false;
    QTest::newRow("yes") << true;
}

void TestAccionGuardar::confirmationThenRequest()
{
    QFETCH(bool, si);
    Fixture f;
    PreguntaDePrueba p;
    // Named locals, because the lambdas below hold them by reference and the coroutines they start
    // still use their own captures after resuming.
    const auto pregunta = p.pregunta();
    const AccionGuardar::Pasos pasos = f.compuerta.pasos();
    confirmarYEjecutar(
            f.accion,
            [&pregunta]() -> QCoro::Task<bool> {
                // Held in the coroutine's frame, the task stays alive for as long as the wait is
                // suspended.
                QCoro::Task<std::optional<QString>> respuesta = pregunta();
                co_return (co_await std::move(respuesta)).has_value();
            },
            [&pasos]() -> QCoro::Task<QVariant> {
                co_await pasos();
                co_return QVariant();
            });
    QVERIFY(f.accion->preguntando() && !f.boton->isBusy());
    // An empty string still has a value and so means yes; nullopt means no.
    p.contestar(si ? std::optional<QString>(QString()) : std::nullopt);
    QVERIFY(testkit::waitUntil([&]() { return !f.accion->preguntando(); }));
    if (si) {
        QVERIFY(f.boton->isBusy());
        f.compuerta.abrir();
        QVERIFY(testkit::waitUntil([&]() { return !f.accion->ocupada(); }));
    }
    QCOMPARE(f.compuerta.llamadas, si ? 1 : 0);
    QCOMPARE(f.snack(), si ? QStringLiteral("Guardado") : QString());
}

// The first call starts its steps at once and leaves the action busy, so the second has to return
// without calling its own. Had it run them, the count would be 2 before the gate opens.
void TestAccionGuardar::oneRunAtATime()
{
    Fixture f;
    f.accion->ejecutar(f.compuerta.pasos());
    f.accion->ejecutar(f.compuerta.pasos());
    QCOMPARE(f.compuerta.llamadas, 1);
    f.compuerta.abrir();
    QVERIFY(testkit::waitUntil([&]() { return !f.accion->ocupada(); }));
}

void TestAccionGuardar::closedPageIsLeftAlone()
{
    Fixture f;
    QSignalSpy ended(f.accion, &AccionGuardar::terminada);
    f.compuerta.error = respuesta(422, R"({"errors":{"nombre":["Muy corto."]}})");
    // Turns null when the page's deferred deletion takes the action along, which gives the test
    // something to wait for once f.accion can no longer be used.
    QPointer<AccionGuardar> accion(f.accion);
    f.accion->ejecutar(f.compuerta.pasos());
    QVERIFY(f.nav->pop()); // the page leaves; it is deleted later
    // Released before the test returns to the event loop, so the failure arrives while the page is
    // out of the stack but not yet deleted.
    f.compuerta.abrir();
    QVERIFY(testkit::waitUntil([&]() { return !accion; }));
    QVERIFY(f.snack().isEmpty());
    // The signal stays silent too, so a listener cannot take the end of this run for a result on a
    // page that has left.
    QVERIFY(ended.isEmpty());

    // A closed page starts nothing either.
    Fixture g;
    g.nav->pop();
    g.accion->ejecutar(g.compuerta.pasos());
    // The action still exists here, since its deletion waits for the event loop. It has to notice
    // that its page left the stack.
    QCOMPARE(g.compuerta.llamadas, 0);
}

void TestAccionGuardar::focusStays_data()
{
    QTest::addColumn<bool>("onButton"); // else in the name field (Enter saves from there)
    QTest::addColumn<bool>("fails");
    QTest::newRow("button, success") << true << false;
    QTest::newRow("button, failure") << true << true;
    QTest::newRow("field, success") << false << false;
}

// Qt moves the focus on when the focused widget is disabled, and a line edit reached by tabbing
// selects its text. The widget after the button is otro, so a button disabled while busy would
// show up as focus or a selection there.
void TestAccionGuardar::focusStays()
{
    QFETCH(bool, onButton);
    QFETCH(bool, fails);
    Fixture f;
    QWidget *focused = onButton ? static_cast<QWidget *>(f.boton) : f.nombre->lineEdit();
    focused->setFocus(Qt::TabFocusReason);
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    QCOMPARE(QApplication::focusWidget(), focused);
    // The tab focus given above selects the field's whole text. Clearing that first means a
    // selection seen later came from the save.
    f.nombre->lineEdit()->deselect();

    f.compuerta.error = fails ? respuesta(500, R"({"message":"No"})") : nullptr;
    f.accion->ejecutar(f.compuerta.pasos());
    // Busy: the focus went to no other control, and no text got selected.
    QVERIFY(QApplication::focusWidget() != f.otro->lineEdit());
    QVERIFY(!f.otro->lineEdit()->hasSelectedText());
    QVERIFY(!f.nombre->lineEdit()->hasSelectedText());
    // The button may lose the focus while busy and only has to have it again at the end; the field
    // must keep it throughout.
    if (!onButton)
        QCOMPARE(QApplication::focusWidget(), focused);
    f.compuerta.abrir();
    QVERIFY(testkit::waitUntil([&]() { return !f.accion->ocupada(); }));
    QCOMPARE(QApplication::focusWidget(), focused);
    QVERIFY(!f.otro->lineEdit()->hasSelectedText());
}

// The exception carries the address, and the action answers it with a dialog in place of the snack
// bar. guardar() returns with that dialog still visible, so the action does not stay busy until
// the user closes it.
void TestAccionGuardar::browserNotOpenedOffersTheAddress()
{
    Fixture f;
    const QString url = QStringLiteral("https://auth.mercadopago.com.ar/authorization?id=7");
    f.guardar(std::make_exception_ptr(appservices::DireccionNoAbierta(url)));
    // Found by object name under the window, so the dialog's place in the widget tree and the
    // names are part of what is checked.
    auto *dialog = f.window.findChild<QDialog *>(QStringLiteral("direccionNoAbierta"));
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("direccionParaCopiar"))->text(), url);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("copiarDireccion")), Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), url);
    QVERIFY(f.snack().isEmpty()); // the dialog tells it
    dialog->reject();
}

// muestra() follows the stack, not visibility or mere existence: a covered page counts, and a
// popped one does not even while its object is alive. A widget inside a page shares the page's
// answer.
void TestAccionGuardar::pageShown()
{
    Fixture f;
    QWidget *under = f.nav->pages().first();
    QVERIFY(AppNavigator::muestra(f.page));
    QVERIFY(AppNavigator::muestra(f.nombre)); // a widget of the page
    QVERIFY(AppNavigator::muestra(under));    // covered, still in the stack
    QVERIFY(AppNavigator::muestra(f.nav));
    QVERIFY(!AppNavigator::muestra(nullptr));
    QWidget lone;
    QVERIFY(AppNavigator::muestra(&lone)); // outside any navigator: while it exists

    QPointer<QWidget> page(f.page);
    QVERIFY(f.nav->pop());
    QVERIFY(page); // not deleted yet...
    QVERIFY(!AppNavigator::muestra(page)); // ...but no longer shown
    // nombre goes with its page, so this has to be asked before the wait that sees the page
    // deleted.
    QVERIFY(!AppNavigator::muestra(f.nombre));
    QVERIFY(testkit::waitUntil([&]() { return !page; }));
    QVERIFY(!AppNavigator::muestra(page));
}

void TestAccionGuardar::pushForResult()
{
    QWidget window;
    auto *nav = new AppNavigator(&window);
    nav->push(new QWidget);

    // The page sets its result, then closes.
    auto *form = new QWidget;
    std::optional<QVariant> result;
    // The closure is a local that outlives the waits, since the coroutine writes result through
    // its captures after it resumes.
    auto awaitIt = [&](QWidget *page) -> QCoro::Task<> { result = co_await nav->pushForResult(page); };
    auto running = awaitIt(form);
    QCOMPARE(nav->currentPage(), form);
    // Set before the pop, because leaving the stack is what ends the wait.
    AppNavigator::setResult(form, QStringLiteral("guardado"));
    QVERIFY(nav->pop());
    QVERIFY(!result); // resumed from the event loop, not inside pop()
    QVERIFY(testkit::waitUntil([&]() { return result.has_value(); }));
    QCOMPARE(*result, QVariant(QStringLiteral("guardado")));

    // Closed by going back without a result, replaced, or deleted from outside: no result.
    for (int way = 0; way < 3; ++way) {
        // An empty optional means the wait has not ended; an invalid QVariant inside it means it
        // ended without a result. Without this reset the value of the round before would satisfy
        // the wait below at once.
        result.reset();
        auto *page = new QWidget;
        auto again = awaitIt(page);
        if (way == 0)
            nav->pop();
        else if (way == 1)
            nav->replace(new QWidget);
        else
            delete page;
        QVERIFY(testkit::waitUntil([&]() { return result.has_value(); }));
        QVERIFY(!result->isValid());
    }
}

namespace {

// A full-page form opened for a result: two fields far apart in a scrolled page, and its save.
struct Formulario
{
    QWidget window;
    AppNavigator *nav = new AppNavigator;
    QWidget *page = new QWidget;
    CampoTexto *arriba = new CampoTexto(QStringLiteral("Nombre"));
    CampoTexto *abajo = new CampoTexto(QStringLiteral("Email"));
    PrimaryButton *boton = new PrimaryButton(QStringLiteral("Guardar"), []() { });
    QScrollArea *scroll = new QScrollArea;
    AccionGuardar *accion = new AccionGuardar(page, boton);
    Compuerta compuerta;
    // Empty while the page is awaited, an invalid QVariant once it closed without a result, and
    // "r-7" after a save that closed it.
    std::optional<QVariant> resultado;
    QCoro::Task<> esperando;

    Formulario()
    {
        auto *contenido = new QWidget;
        auto *l = new QVBoxLayout(contenido);
        l->addWidget(arriba);
        // The gap is far taller than the 400 pixel window, so the two fields can never be in view
        // together and the visibility check tells them apart.
        l->addSpacing(1500);
        l->addWidget(abajo);
        l->addWidget(boton);
        scroll->setWidgetResizable(true);
        scroll->setWidget(contenido);
        (new QVBoxLayout(page))->addWidget(scroll);
        (new QVBoxLayout(&window))->addWidget(nav);
        nav->push(new QWidget);
        accion->campo(QStringLiteral("nombre"), arriba).campo(QStringLiteral("email"), abajo);
        window.resize(500, 400);
        window.show();
        QApplication::setActiveWindow(&window);
        // The fixture goes as parameters (a capture would live in the closure, gone once this
        // returns), with a guard: the wait ends after the fixture when its page goes with it.
        auto abrir = [](Formulario *f, QPointer<Compuerta> vivo) -> QCoro::Task<> {
            // f is used freely before the suspension, when the fixture surely exists, and
            // afterwards only if the guard is still set.
            const QVariant r = co_await f->nav->pushForResult(f->page);
            if (vivo)
                f->resultado = r;
        };
        // compuerta serves as the guard because it is a QObject that dies with the fixture, which
        // is not a QObject itself.
        esperando = abrir(this, &compuerta);
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    // Runs a save that closes, to its end with `error`.
    void guardar(std::exception_ptr error)
    {
        compuerta.error = error;
        accion->ejecutarYCerrar([this]() -> QCoro::Task<QVariant> {
            co_await compuerta.pasos()();
            co_return QVariant(QStringLiteral("r-7"));
        });
        // Returns right after the release without waiting, so the caller has to wait until the
        // action is no longer busy.
        compuerta.abrir();
    }
};

} // namespace

void TestAccionGuardar::saveAndClose_data()
{
    QTest::addColumn<QString>("volver"); // when the page went (Volver): "nunca", "durante", "antes"
    QTest::newRow("page still open") << "nunca";
    QTest::newRow("page closed meanwhile") << "durante";
    // The page has left the navigator and waits for its deletion: a save started then runs nothing.
    QTest::newRow("page closed before") << "antes";
}

void TestAccionGuardar::saveAndClose()
{
    QFETCH(QString, volver);
    Formulario f;
    QWidget *debajo = f.nav->pages().first();
    const QPointer<QWidget> pagina(f.page);
    const auto pasos = [&f]() -> QCoro::Task<QVariant> {
        co_await f.compuerta.pasos()();
        co_return QVariant(QStringLiteral("r-7"));
    };
    if (volver == QLatin1String("antes")) {
        QVERIFY(f.nav->pop());
        QVERIFY(pagina); // deleted later: the action is still there
        f.accion->ejecutarYCerrar(pasos);
        QCOMPARE(f.compuerta.llamadas, 0);
        QVERIFY(!f.accion->ocupada());
    } else {
        f.accion->ejecutarYCerrar(pasos);
        // The steps are already waiting at this point, so the pop in the "durante" row falls in
        // the middle of the save.
        QCOMPARE(f.compuerta.llamadas, 1);
        if (volver == QLatin1String("durante"))
            QVERIFY(f.nav->pop());
        f.compuerta.abrir();
    }
    // The wait ends in all three rows, since leaving the stack ends it in any case. What differs
    // is whether the value is valid.
    QVERIFY(testkit::waitUntil([&]() { return f.resultado.has_value(); }));
    if (volver == QLatin1String("nunca"))
        QCOMPARE(*f.resultado, QVariant(QStringLiteral("r-7")));
    else
        QVERIFY(!f.resultado->isValid()); // went back: no result
    // Its page gone, the form closed nothing else.
    QVERIFY(testkit::waitUntil([&]() { return !pagina; }));
    // In the "durante" row the save succeeds after its page has left. Closing whatever was on top
    // by then would take debajo away.
    QCOMPARE(f.nav->currentPage(), debajo);
    QCOMPARE(f.nav->pages().size(), 1);
}

// The second row lists email before nombre and still expects the upper field, so the choice cannot
// follow the order of the reply.
void TestAccionGuardar::refusalFocusesFirstField_data()
{
    QTest::addColumn<QByteArray>("respuesta");
    QTest::addColumn<QString>("enfocado"); // "arriba", "abajo"
    QTest::newRow("lower field only")
            << QByteArray(R"({"message":"Revisá","errors":{"email":["No es un email."]}})") << "abajo";
    QTest::newRow("both: the upper one")
            << QByteArray(R"({"errors":{"email":["No es un email."],"nombre":["Falta."]}})") << "arriba";
}

void TestAccionGuardar::refusalFocusesFirstField()
{
    QFETCH(QByteArray, respuesta);
    QFETCH(QString, enfocado);
    Formulario f;
    // The focus starts outside both fields, so finding it in one shows that the refusal moved it.
    f.boton->setFocus();
    // The qualifier is needed because the fetched column hides the function of the same name.
    f.guardar(::respuesta(422, respuesta.constData()));
    QVERIFY(testkit::waitUntil([&]() { return !f.accion->ocupada(); }));
    // The page stays, with the messages, the first field at fault in view and focused.
    QCOMPARE(f.nav->currentPage(), f.page);
    // Still empty: a refused save leaves the page awaited, so the user can correct it and save
    // again.
    QVERIFY(!f.resultado);
    CampoTexto *campo = enfocado == QLatin1String("arriba") ? f.arriba : f.abajo;
    QVERIFY(campo->errorText().has_value());
    QCOMPARE(QApplication::focusWidget(), campo->editor());
    const QRect visible = f.scroll->viewport()->rect();
    // The editor's rectangle in viewport coordinates. contains() asks for all of it, so a field
    // cut off by the edge fails.
    const QRect donde(campo->editor()->mapTo(f.scroll->viewport(), QPoint(0, 0)), campo->editor()->size());
    QVERIFY2(visible.contains(donde), qPrintable(QStringLiteral("%1 not in view").arg(enfocado)));

    // Editing the field takes its message away, and only its own.
    QTest::keyClick(campo->editor(), Qt::Key_A);
    QVERIFY(!campo->errorText());
    if (campo == f.arriba)
        QVERIFY(f.abajo->errorText().has_value());
}

QUELVARA_TEST_MAIN(TestAccionGuardar)
#include "tst_accion_guardar.moc"
