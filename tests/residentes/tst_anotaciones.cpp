// The annotation line, the care styles and the incident card, and the evolutions, care and
// incidents tabs with the incident dialog, driven offscreen against the fake service.

#include "core/navigation/app_navigator.h"
#include "core/network/api_client.h"
#include "core/theme/app_colors.h"
#include "core/widgets/iconos.h"
#include "core/widgets/snack_bar.h"
#include "fake_clock.h"
#include "fake_service.h"
#include "providers/quelvara_providers.h"
#include "screens/residentes/widgets/anotaciones.h"
#include "screens/residentes/widgets/tarjeta_incidencia.h"
#include "sesion_de_prueba.h"
#include "test_helpers.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Full path prefix for the routes the fake service answers, including the /gestion/api that is the
// client's base.
const QString kApi = QStringLiteral("/gestion/api/quelvara");

struct Entorno
{
    // Runs after the members are built, so the session goes into a container that already has its
    // override.
    Entorno() { testkit::sesionDePrueba(contenedor, testkit::usuarioDePrueba({"ver_historia_clinica"})); }
    // Must stay above the container: members are destroyed in reverse, so the service outlives the
    // container whose override reads it.
    FakeService servicio;
    state::Container contenedor {state::override(apiClientProvider, [this](state::Ref &) {
        return std::make_shared<ApiClient>(servicio.url(QStringLiteral("/gestion/api")));
    })};
};

AnotacionModel anotacion(const QByteArray &json)
{
    return AnotacionModel::fromJson(Json::parse(json.toStdString()));
}

// Builds on a base incident that is open, of moderate severity and with no notice to the family.
// For example {"gravedad":null,"tipo":"fuga"} drops the severity and replaces the type, leaving
// the rest as it is.
IncidenciaModel incidencia(Json cambios = Json::object())
{
    Json j {{"id", "in-1"}, {"tipo", "caida"}, {"gravedad", "moderada"}, {"descripcion", "Se cayó del sillón"},
            {"ocurrida_at", "2026-12-15T10:30:00"}};
    // A null in `cambios` takes the key away.
    for (const auto &[clave, valor] : cambios.items()) {
        if (valor.is_null())
            j.erase(clave);
        else
            j[clave] = valor;
    }
    return IncidenciaModel::fromJson(j);
}

// Searches the whole tree below `w` by object name, shown or not. An absent label gives an empty
// list, which is how the tests check that a line was left out. The order is that of the child
// tree, so the comparisons also fix the order of the labels.
QStringList textos(const QWidget *w, const QString &nombre)
{
    QStringList t;
    for (const QLabel *l : w->findChildren<QLabel *>(nombre))
        t << l->text();
    return t;
}

QStringList botones(const QWidget *w)
{
    QStringList t;
    for (const QPushButton *b : w->findChildren<QPushButton *>())
        t << b->text();
    return t;
}

} // namespace

class TestAnotaciones : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void claseYTitulo_data();
    void claseYTitulo();
    void estiloDeCuidado();
    void lineaMuestra_data();
    void lineaMuestra();

    void tarjeta_data();
    void tarjeta();
    void tarjetaMarca_data();
    void tarjetaMarca();
};

void TestAnotaciones::claseYTitulo_data()
{
    QTest::addColumn<QByteArray>("json");
    // The enum travels as an int, and claseYTitulo casts the result the same way before comparing.
    QTest::addColumn<int>("clase");
    QTest::addColumn<QString>("titulo");
    // Alpha is part of the value (0xFF on top), since the check reads rgba().
    QTest::addColumn<QRgb>("color");
    const int inc = int(LineaAnotacion::Clase::incidencia);
    const int cui = int(LineaAnotacion::Clase::cuidado);
    const int evo = int(LineaAnotacion::Clase::evolucion);
    QTest::newRow("incidencia grave") << QByteArray(R"({"tipo":"caida","clase":"incidencia","gravedad":"grave","at":"2026-12-15T10:00:00"})")
                                      << inc << "Incidencia: Caída" << QRgb(0xFFE0505F);
    QTest::newRow("incidencia leve") << QByteArray(R"({"tipo":"ulcera","clase":"incidencia","gravedad":"leve","at":"2026-12-15T10:00:00"})")
                                     << inc << "Incidencia: Úlcera o herida" << QRgb(0xFFE8A23C);
    // A missing severity is expected to look like "leve", and a type outside the vocabulary keeps
    // its raw key as the title.
    QTest::newRow("incidencia sin gravedad, tipo desconocido") << QByteArray(R"({"tipo":"fuga","clase":"incidencia","at":"2026-12-15T10:00:00"})")
                                                               << inc << "Incidencia: fuga" << QRgb(0xFFE8A23C);
    // No "clase" here: a known care type stamped with registrado_at must still come out as care.
    QTest::newRow("cuidado") << QByteArray(R"({"tipo":"higiene","registrado_at":"2026-12-15T10:00:00"})")
                             << cui << "Higiene" << QRgb(0xFF3D8FD1);
    // An explicit class wins over the type. "higiene" is a care key, but as an evolution it is
    // unknown, so the title stays in raw lower case and the colour is the same as for any unknown
    // evolution.
    QTest::newRow("clave de cuidado con otra clase") << QByteArray(R"({"tipo":"higiene","clase":"evolucion","at":"2026-12-15T10:00:00"})")
                                                     << evo << "higiene" << QRgb(0xFF6B4E9B);
    QTest::newRow("evolución médica") << QByteArray(R"({"tipo":"medica","escrita_at":"2026-12-15T10:00:00"})")
                                      << evo << "Médica" << QRgb(0xFFE8896B);
    QTest::newRow("evolución de turno") << QByteArray(R"({"tipo":"turno","escrita_at":"2026-12-15T10:00:00"})")
                                        << evo << "Parte de turno" << QRgb(0xFF6B4E9B);
    QTest::newRow("evolución desconocida") << QByteArray(R"({"tipo":"kinesio","escrita_at":"2026-12-15T10:00:00"})")
                                           << evo << "kinesio" << QRgb(0xFF6B4E9B);
}

void TestAnotaciones::claseYTitulo()
{
    QFETCH(QByteArray, json);
    QFETCH(int, clase);
    QFETCH(QString, titulo);
    QFETCH(QRgb, color);
    const LineaAnotacion::Estilo e = LineaAnotacion::estilo(anotacion(json));
    QCOMPARE(int(e.clase), clase);
    QCOMPARE(e.titulo, titulo);
    QCOMPARE(e.color.rgba(), color);
}

void TestAnotaciones::estiloDeCuidado()
{
    // An unknown key, "otro" and a null string must all get the same fallback style.
    for (const QString &clave : {QStringLiteral("desconocido"), QStringLiteral("otro"), QString()}) {
        const EstiloCuidado e = estiloCuidado(clave);
        QCOMPARE(e.icono, "check_circle");
        QCOMPARE(e.color.rgba(), QRgb(0xFF5E5675));
    }
    // Shows that a known key gets a colour of its own instead of the fallback.
    QCOMPARE(estiloCuidado("deposicion").color.rgba(), QRgb(0xFF8D6E63));
    // Every icon the care types name is drawn.
    for (const Vocablo &v : tiposCuidado())
        QVERIFY2(!iconoPixmap(estiloCuidado(v.clave).icono, Qt::black, 24).toImage().isNull(), qPrintable(v.clave));
}

void TestAnotaciones::lineaMuestra_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("conResidente");
    // A list, not a string, so that an empty one means the label must not exist at all.
    QTest::addColumn<QStringList>("residente");
    QTest::addColumn<QString>("hora");
    QTest::addColumn<QStringList>("texto");
    // The empty text must give no label. The stamp 2026-03-05T09:07 turns into day/month and time,
    // zero padded: "05/03 09:07".
    QTest::newRow("sin autor ni texto") << QByteArray(R"({"tipo":"general","escrita_at":"2026-03-05T09:07:00","texto":""})")
                                        << true << QStringList() << "05/03 09:07" << QStringList();
    // "detalle" fills the text line when there is no "texto", and the author follows the time. The
    // resident is in the data but must not show, as conResidente is false.
    QTest::newRow("autor, texto de detalle") << QByteArray(R"({"tipo":"comida","registrado_at":"2026-03-05T09:07:00","detalle":"Comió la mitad","autor":"Lucía","residente":"Ana Paz"})")
                                             << false << QStringList() << "05/03 09:07 · Lucía" << QStringList {"Comió la mitad"};
    QTest::newRow("con residente") << QByteArray(R"({"tipo":"comida","at":"2026-03-05T09:07:00","residente":"Ana Paz"})")
                                   << true << QStringList {"Ana Paz"} << "05/03 09:07" << QStringList();
}

void TestAnotaciones::lineaMuestra()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, conResidente);
    QFETCH(QStringList, residente);
    QFETCH(QString, hora);
    QFETCH(QStringList, texto);
    // The line is never shown; its labels are looked up straight after construction.
    LineaAnotacion linea(anotacion(json), conResidente);
    QCOMPARE(textos(&linea, "anotacionResidente"), residente);
    QCOMPARE(textos(&linea, "anotacionHora"), QStringList {hora});
    QCOMPARE(textos(&linea, "anotacionTexto"), texto);
}

void TestAnotaciones::tarjeta_data()
{
    // Applied over the base incident by incidencia(), where a null removes the key.
    QTest::addColumn<QByteArray>("cambios");
    QTest::addColumn<QString>("gravedad");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QStringList>("chips");
    QTest::addColumn<QStringList>("botones");
    // Whether the card's border is the plain border colour instead of one of its own.
    QTest::addColumn<bool>("neutral");
    QTest::addColumn<QStringList>("acciones");
    QTest::newRow("abierta sin avisar") << QByteArray(R"({})") << "moderada" << "Caída"
                                        << QStringList {"Falta avisar a la familia"}
                                        << QStringList {"Marcar familia avisada", "Marcar resuelta"} << false
                                        << QStringList();
    // The flag arrives as the number 1, not as true, and must still count as notified: the chip
    // changes and the button for it goes. Two empty photo objects give "2 foto(s)".
    QTest::newRow("abierta avisada, fotos") << QByteArray(R"({"familia_avisada":1,"fotos":[{},{}],"acciones":"Curación"})")
                                            << "moderada" << "Caída"
                                            << QStringList {"Familia avisada", "2 foto(s)"}
                                            << QStringList {"Marcar resuelta"} << false
                                            << QStringList {"Qué se hizo: Curación"};
    // Once resolved, no button is left, even though the family was not notified, and the border
    // turns neutral. The date 2026-12-16 reads "16/12/2026".
    QTest::newRow("resuelta sin avisar") << QByteArray(R"({"resuelta_at":"2026-12-16"})") << "moderada" << "Caída"
                                         << QStringList {"Falta avisar a la familia", "Resuelta 16/12/2026"}
                                         << QStringList() << true << QStringList();
    // With the severity removed, the card must fall back to "leve".
    QTest::newRow("sin gravedad, tipo propio") << QByteArray(R"({"gravedad":null,"tipo":"fuga"})") << "leve" << "fuga"
                                               << QStringList {"Falta avisar a la familia"}
                                               << QStringList {"Marcar familia avisada", "Marcar resuelta"} << false
                                               << QStringList();
}

void TestAnotaciones::tarjeta()
{
    QFETCH(QByteArray, cambios);
    QFETCH(QString, gravedad);
    QFETCH(QString, tipo);
    QFETCH(QStringList, chips);
    QFETCH(QStringList, botones);
    QFETCH(bool, neutral);
    QFETCH(QStringList, acciones);
    // No button is clicked in this test, so the callback can be empty.
    TarjetaIncidencia t(incidencia(Json::parse(cambios.toStdString())), {}, false);
    QCOMPARE(textos(&t, "incidenciaGravedad"), QStringList {gravedad});
    QCOMPARE(textos(&t, "incidenciaTipo"), QStringList {tipo});
    QCOMPARE(textos(&t, "chipTexto"), chips);
    // The local from QFETCH hides the helper of the same name, hence the `::`.
    QCOMPARE(::botones(&t), botones);
    // Compares two booleans, so it checks both ways: neutral rows must match the plain border, and
    // the others must differ from it.
    QCOMPARE(t.property("bordeIncidencia").toString() == QColor::fromRgba(AppColors::border).name(), neutral);
    QCOMPARE(textos(&t, "incidenciaAcciones"), acciones);
    // The one "leve" row is the one that sends no severity, so this also proves that the fallback
    // brings its colour along.
    if (gravedad == "leve")
        QVERIFY(t.findChild<QLabel *>("incidenciaGravedad")->styleSheet().contains("#1e9e6f"));
}

void TestAnotaciones::tarjetaMarca_data()
{
    QTest::addColumn<int>("estado");
    // Whether the card runs its callback, which is expected only when the service accepts the
    // change.
    QTest::addColumn<bool>("llamada");
    QTest::addColumn<QString>("aviso");
    QTest::newRow("bien") << 204 << true << "";
    // The notice is a fixed prefix followed by the message in the reply's body.
    QTest::newRow("rechazada") << 500 << false << "No se pudo actualizar la incidencia: Falló";
}

void TestAnotaciones::tarjetaMarca()
{
    QFETCH(int, estado);
    QFETCH(bool, llamada);
    QFETCH(QString, aviso);
    // Fixes today at 16 December 2026, the date the card must send as resuelta_at.
    FakeClock reloj(QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
    // Declared after the clock, so it is destroyed before the clock it was given.
    FakeClock::Installed instalado(reloj);
    Entorno e;
    // One route answers both clicks below, with the same status.
    e.servicio.on("PUT", kApi + "/incidencias/in-1").respond(estado, Json {{"message", "Falló"}});
    int llamadas = 0;
    // The card has no parent, so the test deletes it at the end, while `e` still exists. The
    // callback holds a reference to llamadas, which must therefore be declared before it.
    auto *t = new TarjetaIncidencia(incidencia(), [&]() { ++llamadas; }, true);
    t->resize(600, 200);
    t->show();
    t->findChild<QPushButton *>("marcarResuelta")->click();
    // Waits until the PUT has arrived and the client has nothing under way. Checking only the
    // second half could pass before the request had even started.
    QVERIFY(testkit::waitUntil([&]() { return testkit::requestsUnderWay(*e.contenedor.read(apiClientProvider)) == 0
                                               && !e.servicio.requestsTo("PUT", (kApi + "/incidencias/in-1").toUtf8()).isEmpty(); }));
    // Retries because the callback may run a little after the reply. When 0 is expected this
    // passes at once, so it can't rule out a late call; the count is checked again further down.
    QTRY_COMPARE(llamadas, llamada ? 1 : 0);
    // The body must hold the changed field alone, not the whole incident.
    QCOMPARE(e.servicio.requestsTo("PUT", (kApi + "/incidencias/in-1").toUtf8()).first().json(),
             (Json {{"resuelta_at", "2026-12-16"}}));
    if (!aviso.isEmpty()) {
        // The notice may come up after the request ends, so this polls before reading its text.
        QTRY_VERIFY(SnackBar::current(t));
        QCOMPARE(SnackBar::current(t)->text(), aviso);
    }
    // In the rejected row the notice is up by now, so the failure has been dealt with and the
    // count must still be 0.
    QCOMPARE(llamadas, llamada ? 1 : 0);
    // The card still has this button after the first change, whether that was accepted or refused,
    // and it must send a second PUT of its own.
    t->findChild<QPushButton *>("marcarFamiliaAvisada")->click();
    QTRY_COMPARE(e.servicio.requestsTo("PUT", (kApi + "/incidencias/in-1").toUtf8()).size(), 2);
    QCOMPARE(e.servicio.requestsTo("PUT", (kApi + "/incidencias/in-1").toUtf8()).last().json(),
             (Json {{"familia_avisada", true}}));
    // Done by hand for want of a parent, and before `e` goes out of scope.
    delete t;
}

QTEST_MAIN(TestAnotaciones)
#include "tst_anotaciones.moc"
