// The studies tab and the page of one study, offscreen against the fake service and the fake
// platform: uploads one after another (empty files left out), the page by media type, deleting
// after the question, and the names of the files handed to printing and sharing.

#include "core/navigation/app_navigator.h"
#include "core/network/api_client.h"
#include "core/platform/app_services.h"
#include "core/widgets/campos.h"
#include "core/widgets/snack_bar.h"
#include "core/theme/app_theme.h"
#include "fake_platform.h"
#include "fake_service_data.h"
#include "screens/residentes/incidencias_residente.h"
#include "screens/residentes/residente_screen.h"
#include "screens/residentes/widgets/form_incidencia.h"
#include "fake_service.h"
#include "providers/quelvara_providers.h"
#include "registro_pruebas.h"
#include "screens/residentes/estudios_residente.h"
#include "screens/residentes/widgets/dialogos_clinicos.h"
#include "screens/residentes/widgets/visor_estudio.h"
#include "sesion_de_prueba.h"
#include "test_helpers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTabWidget>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QPushButton>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Path prefix for the resident the tests use. The list is read and files are uploaded under it, at
// "/adjuntos", while one study is downloaded or deleted by its own id at
// /gestion/api/quelvara/adjuntos/<id>, outside this prefix.
const QByteArray kR1Estudios = "/gestion/api/quelvara/residentes/r1";

// The date is fixed so that the row texts can be compared word for word. Without a description the
// key is left out of the object instead of being sent as null.
Json adjunto(const char *id, const char *nombre, const char *mime, std::optional<const char *> descripcion = {})
{
    Json j {{"id", id}, {"nombre_original", nombre}, {"mime", mime}, {"created_at", "2026-12-10T13:05:00"}};
    if (descripcion)
        j["descripcion"] = *descripcion;
    return j;
}

// A file that can't be opened gives an empty array, with no failure raised here. It shows up
// later, when the wait for a Ready document in paginaSegunTipo() runs out.
QByteArray pdfDemo()
{
    QFile f(QStringLiteral(QUELVARA_SOURCE_DIR "/standin/data/residencia/archivos/estudio.pdf"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The setup shared by most tests. Members are destroyed in reverse order, so the container goes
// before the service its client talks to. Tests declare this before their widgets for the same
// reason: the widgets go first.
struct EntornoEstudios
{
    EntornoEstudios()
    {
        testkit::sesionDePrueba(contenedor, testkit::usuarioDePrueba({"ver_historia_clinica"}));
        // The order matters: row 0 is a1, a PDF with a description, and row 1 is a2, a picture
        // without one. lineas() and borrar() rely on these positions.
        servicio.on("GET", QString::fromUtf8(kR1Estudios + "/adjuntos"))
                .respond(200, Json {{"data", Json::array({adjunto("a1", "lab.pdf", "application/pdf", "Laboratorio"),
                                                          adjunto("a2", "rx.jpg", "image/jpeg")})}});
        // The default answer is a successful upload with no body. subidaRechazada() sets the same
        // route again and counts on the later answer being the one used.
        servicio.on("POST", QString::fromUtf8(kR1Estudios + "/adjuntos")).respond(FakeResponse::empty(201));
    }
    // Gives false when the wait runs out, so callers wrap it in QVERIFY. It is also true before a
    // request has started, which is why tests that count requests run the pending events and call
    // it a second time.
    bool quieto()
    {
        return testkit::waitUntil([this]() { return testkit::requestsUnderWay(*contenedor.read(apiClientProvider)) == 0; });
    }
    QList<FakeRequest> pedidos(const QByteArray &metodo, const QByteArray &ruta) const
    {
        return servicio.requestsTo(metodo, ruta);
    }
    FakeService servicio;
    // The lambda holds this object's address, so a copied or moved EntornoEstudios would still
    // reach for the first one's service.
    state::Container contenedor {state::override(apiClientProvider, [this](state::Ref &) {
        return std::make_shared<ApiClient>(servicio.url(QStringLiteral("/gestion/api")));
    })};
    testkit::FakePlatform plataforma;
};

// Answers the description dialog of `tab` with `texto` ("-": cancels it); gives its title.
QString responder(QWidget *tab, const QString &texto)
{
    // The dialog opens some time after the click, once the file selection has answered, so it is
    // looked for until it turns up. If it doesn't, the empty title returned makes the caller's
    // comparison fail.
    TextoDialog *d = nullptr;
    if (!testkit::waitUntil([&]() { return (d = tab->findChild<TextoDialog *>()) != nullptr; }))
        return QString();
    // Read before answering, because the dialog may not outlive its own closing.
    const QString titulo = d->windowTitle();
    // Any other text is confirmed, the empty one included, which is how a test uploads without a
    // description.
    if (texto == "-") {
        d->reject();
    } else {
        d->campo()->setText(texto);
        d->findChild<QPushButton *>("dialogoConfirmar")->click();
    }
    return titulo;
}

} // namespace

// Qt Test runs the slots in the order declared here and feeds each one from the slot of the same
// name ending in _data. Having Q_OBJECT in a .cpp file is what makes the .moc include at the end
// necessary.
class TestEstudios : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void lineas();
    void subidaEnOrden_data();
    void subidaEnOrden();
    void subidaRechazada();
    void paginaSegunTipo_data();
    void paginaSegunTipo();
    void descargaFallida();
    void borrar_data();
    void borrar();
    void nombreDeArchivo_data();
    void nombreDeArchivo();
    void imprimirYCompartir();
    void zoomHastaSeis();
    void screenshots();
};

// Registered once for the whole run on the shared channel, while each test brings its own
// FakePlatform to answer it.
void TestEstudios::initTestCase()
{
    appservices::registerFileSelector(PlatformChannel::instance());
    appservices::registerPrinting(PlatformChannel::instance());
}

void TestEstudios::lineas()
{
    EntornoEstudios e;
    EstudiosResidente tab("r1");
    tab.show();
    QVERIFY(testkit::waitUntil([&]() { return tab.tarjetas().size() == 2; }));
    const QList<DatosTarjeta> filas = tab.tarjetas();
    QCOMPARE(filas.at(0).titulo, "Laboratorio");
    QCOMPARE(filas.at(1).titulo, "rx.jpg");
    // The title is the description here, so the file name moves to the second line after the date:
    // 2026-12-10T13:05:00 becomes "10/12 13:05". Row 1 has its file name as title and doesn't
    // repeat it.
    QCOMPARE(filas.at(0).subtitulo, "10/12 13:05 · lab.pdf");
    QCOMPARE(filas.at(1).subtitulo, "10/12 13:05");
    QCOMPARE(filas.at(0).icono, "picture_as_pdf");
    QCOMPARE(filas.at(1).icono, "image");
    QCOMPARE(filas.at(1).nombreAccion, "Borrar");
    QCOMPARE(EstudiosResidente::tituloSubida(1), "Subir estudio");
    QCOMPARE(EstudiosResidente::tituloSubida(3), "Subir 3 estudios");
}

void TestEstudios::subidaEnOrden_data()
{
    QTest::addColumn<QList<testkit::FakeFile>>("archivos");
    QTest::addColumn<QString>("descripcion");
    QTest::addColumn<QString>("titulo");
    // Written as "name|description", in the order the requests arrived, so one comparison covers
    // which files went, their order and their text.
    QTest::addColumn<QStringList>("enviados"); // file name and description part of each upload
    QTest::addColumn<QString>("aviso");
    // The title counts the files chosen, 3, although v.jpg has no bytes and just two are sent. The
    // spaces around the description are trimmed, and both uploads carry the same text.
    QTest::newRow("tres, uno vacío") << QList<testkit::FakeFile> {{"a.pdf", "/t/a.pdf", "%PDF-a"}, {"v.jpg", "/t/v.jpg", {}}, {"b.png", "/t/b.png", "PNG"}}
                                     << "  Laboratorio de octubre " << "Subir 3 estudios"
                                     << QStringList {"a.pdf|Laboratorio de octubre", "b.png|Laboratorio de octubre"} << "Guardado.";
    // A description of spaces trims to nothing. The expected "a.pdf|" holds whether the part is
    // sent empty or left out.
    QTest::newRow("uno sin descripción") << QList<testkit::FakeFile> {{"a.pdf", "/t/a.pdf", "%PDF-a"}} << "   "
                                         << "Subir estudio" << QStringList {"a.pdf|"} << "Guardado.";
    // The description is still asked for when there is nothing to send; the notice comes after
    // confirming.
    QTest::newRow("todos vacíos") << QList<testkit::FakeFile> {{"v.jpg", "/t/v.jpg", {}}} << "" << "Subir estudio"
                                  << QStringList() << "No se subió nada: los archivos elegidos están vacíos.";
    QTest::newRow("cancelado") << QList<testkit::FakeFile> {{"a.pdf", "/t/a.pdf", "%PDF-a"}} << "-" << "Subir estudio"
                               << QStringList() << "";
}

void TestEstudios::subidaEnOrden()
{
    QFETCH(QList<testkit::FakeFile>, archivos);
    QFETCH(QString, descripcion);
    QFETCH(QString, titulo);
    QFETCH(QStringList, enviados);
    QFETCH(QString, aviso);
    EntornoEstudios e;
    EstudiosResidente tab("r1");
    tab.show();
    QVERIFY(e.quieto());
    // Counted once the first load is over, so the checks below measure just the reads caused by
    // the upload.
    const int lecturas = e.pedidos("GET", kR1Estudios + "/adjuntos").size();
    // Queued before the click, so the answer is ready when the button asks for files.
    e.plataforma.queueOpenAnswer(archivos);
    tab.subirBoton()->click();
    QCOMPARE(responder(&tab, descripcion), titulo);
    QCOMPARE(e.plataforma.openRequests().first().value("filters").toStringList(), EstudiosResidente::extensiones());
    // The notice is waited for first, because quieto() alone could return before the upload has
    // begun. A cancelled dialog gives no notice to wait for.
    if (!aviso.isEmpty())
        QVERIFY(testkit::waitUntil([&]() { return SnackBar::current(&tab) != nullptr; }));
    QVERIFY(e.quieto());
    // Holds for every row, cancelled and all-empty ones too: the tab must be ready for another
    // upload.
    QVERIFY(!tab.subiendo());
    QVERIFY(tab.subirBoton()->isEnabled());
    QStringList hechos;
    for (const FakeRequest &r : e.pedidos("POST", kR1Estudios + "/adjuntos")) {
        QString archivo, desc;
        for (const MultipartPart &p : r.multipart()) {
            if (p.name == "archivo")
                archivo = QString::fromUtf8(p.fileName.value_or(QByteArray()));
            else if (p.name == "descripcion")
                desc = p.text();
        }
        hechos << archivo + "|" + desc;
    }
    QCOMPARE(hechos, enviados);
    QCOMPARE(SnackBar::current(&tab) ? SnackBar::current(&tab)->text() : QString(), aviso);
    // Something sent: the list is read again; nothing sent: nothing is, once the events ran.
    if (!enviados.isEmpty())
        QVERIFY(testkit::waitUntil([&]() { return e.pedidos("GET", kR1Estudios + "/adjuntos").size() == lecturas + 1; }));
    // A reload still queued as an event would start in processEvents(), and the second wait lets
    // it finish before the final count. This is what shows that there was no extra read.
    QVERIFY(e.quieto());
    QCoreApplication::processEvents();
    QVERIFY(e.quieto());
    QCOMPARE(e.pedidos("GET", kR1Estudios + "/adjuntos").size(), lecturas + (enviados.isEmpty() ? 0 : 1));
}

void TestEstudios::subidaRechazada()
{
    EntornoEstudios e;
    // The answer has a general message and one for the field; the notice must show the field's,
    // which tells the user what to change.
    e.servicio.on("POST", QString::fromUtf8(kR1Estudios + "/adjuntos"))
            .respond(422, Json {{"message", "Datos inválidos"}, {"errors", {{"archivo", {"El archivo supera 10 MB."}}}}});
    EstudiosResidente tab("r1");
    tab.show();
    QVERIFY(e.quieto());
    // Two files, so that a stop after the first refusal can be told from carrying on: one POST
    // instead of two.
    e.plataforma.queueOpenAnswer({{"a.pdf", "/t/a.pdf", "%PDF-a"}, {"b.pdf", "/t/b.pdf", "%PDF-b"}});
    tab.subirBoton()->click();
    responder(&tab, "");
    QVERIFY(testkit::waitUntil([&]() { return SnackBar::current(&tab) != nullptr; }));
    QCOMPARE(SnackBar::current(&tab)->text(), "El archivo supera 10 MB.");
    QVERIFY(e.quieto());
    QCoreApplication::processEvents();
    QVERIFY(e.quieto());
    QCOMPARE(e.pedidos("POST", kR1Estudios + "/adjuntos").size(), 1); // the rest is not sent
    QVERIFY(!tab.subiendo());
}

void TestEstudios::paginaSegunTipo_data()
{
    QTest::addColumn<QString>("mime");
    QTest::addColumn<bool>("pdf");
    QTest::newRow("pdf") << "application/pdf" << true;
    // The type need not be exactly "application/pdf" for the PDF view to be chosen.
    QTest::newRow("pdf en otro lugar") << "application/x-pdf-viejo" << true;
    QTest::newRow("jpeg") << "image/jpeg" << false;
    QTest::newRow("heic") << "image/heic" << false;
}

void TestEstudios::paginaSegunTipo()
{
    QFETCH(QString, mime);
    QFETCH(bool, pdf);
    EntornoEstudios e;
    // The picture rows get bytes that are no image on purpose, to see that the page opens all the
    // same.
    e.servicio.on("GET", "/gestion/api/quelvara/adjuntos/a9").respondBytes(200, pdf ? pdfDemo() : QByteArray("no image"), mime.toUtf8());
    AppNavigator nav;
    auto *tab = new EstudiosResidente("r1");
    nav.push(tab);
    nav.show();
    QVERIFY(e.quieto());
    // This study isn't in the list, so ver() has to work from the model it is given. The .bin
    // ending says nothing about the content, which leaves the media type to decide the view.
    AdjuntoResModel a {.id = "a9", .nombreOriginal = "estudio.bin", .mime = mime};
    tab->ver(a);
    QVERIFY(testkit::waitUntil([&]() { return qobject_cast<VisorEstudio *>(nav.currentPage()) != nullptr; }));
    auto *pagina = qobject_cast<VisorEstudio *>(nav.currentPage());
    QCOMPARE(pagina->titulo(), "estudio.bin");
    // Exactly one of the two views exists, and the other accessor gives null.
    QCOMPARE(pagina->vistaPdf() != nullptr, pdf);
    QCOMPARE(pagina->vistaImagen() != nullptr, !pdf);
    if (pdf) {
        // The page can be current before its document has finished loading, so the page count is
        // read after Ready.
        QVERIFY(testkit::waitUntil([&]() { return pagina->documento()->status() == QPdfDocument::Status::Ready; }));
        QVERIFY(pagina->documento()->pageCount() >= 1);
    } else {
        QVERIFY(!pagina->vistaImagen()->valida()); // shown with a note, not a crash
    }
}

void TestEstudios::descargaFallida()
{
    EntornoEstudios e;
    e.servicio.on("GET", "/gestion/api/quelvara/adjuntos/a9").respond(500, Json {{"message", "No"}});
    AppNavigator nav;
    auto *tab = new EstudiosResidente("r1");
    nav.push(tab);
    nav.show();
    QVERIFY(e.quieto());
    tab->ver(AdjuntoResModel {.id = "a9", .nombreOriginal = "x.pdf", .mime = "application/pdf"});
    // The tab shows its own text and not the server's "No", and it stays the current page: no
    // study page is opened without its bytes.
    QVERIFY(testkit::waitUntil([&]() { return SnackBar::current(tab) != nullptr; }));
    QCOMPARE(SnackBar::current(tab)->text(), "No se pudo abrir el archivo.");
    QCOMPARE(nav.currentPage(), tab);
}

void TestEstudios::borrar_data()
{
    QTest::addColumn<bool>("confirma");
    QTest::addColumn<int>("estado");
    QTest::addColumn<QString>("aviso");
    // The 204 is never used in this row, since going back sends no DELETE.
    QTest::newRow("volver") << false << 204 << "";
    QTest::newRow("borrado") << true << 204 << "";
    // The tab's own words come first, then the general error text, as the 500 answer has no body
    // with a message.
    QTest::newRow("falla") << true << 500 << "No se pudo borrar el estudio: Ocurrió un error. Intentá de nuevo.";
}

void TestEstudios::borrar()
{
    QFETCH(bool, confirma);
    QFETCH(int, estado);
    QFETCH(QString, aviso);
    EntornoEstudios e;
    e.servicio.on("DELETE", "/gestion/api/quelvara/adjuntos/a2").respond(FakeResponse::empty(estado));
    EstudiosResidente tab("r1");
    tab.show();
    QVERIFY(testkit::waitUntil([&]() { return tab.tarjetas().size() == 2; }));
    const int lecturas = e.pedidos("GET", kR1Estudios + "/adjuntos").size();
    // Emitting the signal stands in for pressing "Borrar" on row 1, which is a2, the id in the
    // DELETE route above.
    Q_EMIT tab.listaTarjetas()->accion(1);
    ConfirmarDialog *d = nullptr;
    QVERIFY(testkit::waitUntil([&]() { return (d = tab.findChild<ConfirmarDialog *>()) != nullptr; }));
    QCOMPARE(d->windowTitle(), "¿Borrar este estudio?");
    QCOMPARE(d->findChild<QLabel *>("dialogoTexto")->text(), "Se borra \"rx.jpg\" del servidor. No se puede deshacer.");
    d->findChild<QPushButton *>(confirma ? "dialogoConfirmar" : "dialogoCancelar")->click();
    if (!aviso.isEmpty())
        QVERIFY(testkit::waitUntil([&]() { return SnackBar::current(&tab) != nullptr; }));
    QVERIFY(e.quieto());
    QCoreApplication::processEvents();
    QVERIFY(e.quieto());
    QCOMPARE(e.pedidos("DELETE", "/gestion/api/quelvara/adjuntos/a2").size(), confirma ? 1 : 0);
    // An empty notice on a confirmed row means success, and that alone reloads the list: "volver"
    // expects 0 more reads, "borrado" 1 and "falla" 0.
    QCOMPARE(e.pedidos("GET", kR1Estudios + "/adjuntos").size(), lecturas + (confirma && aviso.isEmpty() ? 1 : 0));
    QCOMPARE(SnackBar::current(&tab) ? SnackBar::current(&tab)->text() : QString(), aviso);
}

// A study is named after its original file alone: the folders an upload carried stay out.
void TestEstudios::nombreDeArchivo_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("seguro");
    QTest::newRow("común") << "Laboratorio octubre.pdf" << "Laboratorio octubre.pdf";
    // The last part of the path is kept, "passwd", and gets the .pdf ending it lacks.
    QTest::newRow("ruta unix") << "../../etc/passwd" << "passwd.pdf";
    // Backslashes separate folders on any platform, and the ending comes out in lower case.
    QTest::newRow("ruta windows") << "C:\\temp\\..\\x.PDF" << "x.pdf";
    // Nothing is left after the slash, so the fixed name "estudio" is used.
    QTest::newRow("solo una carpeta") << "informes/" << "estudio.pdf";
    // The leading dot goes as well, so the result is not a hidden file.
    QTest::newRow("oculto") << "/home/ana/.informe" << "informe.pdf";
}

void TestEstudios::nombreDeArchivo()
{
    QFETCH(QString, nombre);
    QFETCH(QString, seguro);
    QCOMPARE(VisorEstudio::nombreDeArchivo(AdjuntoResModel {.id = "a1", .nombreOriginal = nombre}), seguro);
}

void TestEstudios::imprimirYCompartir()
{
    EntornoEstudios e;
    AppNavigator nav;
    const QByteArray pdf = pdfDemo();
    // Built straight from the bytes, with no download. The name has a folder part and no ending,
    // so both platform calls must get the cleaned "informe.pdf".
    auto *pagina = new VisorEstudio(AdjuntoResModel {.id = "a1", .nombreOriginal = "../informe", .mime = "application/pdf"}, pdf);
    nav.push(pagina);
    nav.show();
    pagina->findChild<QToolButton *>("imprimirEstudio")->click();
    pagina->findChild<QToolButton *>("compartirEstudio")->click();
    QVERIFY(testkit::waitUntil([&]() { return e.plataforma.prints().size() == 1 && e.plataforma.shares().size() == 1; }));
    QCOMPARE(e.plataforma.prints().first().name, "informe.pdf");
    QCOMPARE(e.plataforma.shares().first().name, "informe.pdf");
    QCOMPARE(e.plataforma.shares().first().bytes, pdf);
}

void TestEstudios::zoomHastaSeis()
{
    // Same size as the viewer below, so the picture and the widget share their middle at (200,
    // 150).
    QImage imagen(400, 300, QImage::Format_RGB32);
    imagen.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    imagen.save(&buffer, "PNG");
    VisorImagen visor(png);
    visor.resize(400, 300);
    QVERIFY(visor.valida());
    // The scale is held between 1 and 6: 10 comes back as 6, and 0.2 as 1, which is also where the
    // next zoom starts.
    visor.setEscala(10);
    QCOMPARE(visor.escala(), 6.0);
    visor.setEscala(0.2);
    QCOMPARE(visor.escala(), 1.0);
    // (100, 100) lies 100 left of the middle and 50 above it. Doubling around the middle would
    // push that point another 100 left and 50 up, so the offset has to be positive on both axes to
    // bring it back.
    visor.setEscala(2, QPointF(100, 100));
    // The point under the pointer stays under it: the image moved towards the lower right.
    QVERIFY(visor.desplazamiento().x() > 0 && visor.desplazamiento().y() > 0);
}

// Pictures for a look by eye, with the stand-in's demo data, written only when QUELVARA_SHOTS names a
// folder: the record's evolutions, care, incidents and studies tabs, the incident dialog and the two
// study pages.
void TestEstudios::screenshots()
{
    if (testkit::carpetaFotos().isEmpty())
        QSKIP("QUELVARA_SHOTS is not set");
    // Changes the style of the whole application and isn't undone here; this is the last slot, so
    // no other test runs under it.
    AppTheme::light().applyToApplication();
    testkit::FakePlatform plataforma;
    FakeService servicio;
    QString error;
    QVERIFY2(loadRouteFiles(servicio, QStringLiteral(QUELVARA_SOURCE_DIR "/standin/data/routes"), &error),
             qPrintable(error));
    state::Container contenedor {state::override(apiClientProvider, [&](state::Ref &) {
        auto api = std::make_shared<ApiClient>(servicio.url(QStringLiteral("/gestion/api")));
        api->setToken(QStringLiteral("demo-token-quelvara"));
        return api;
    })};
    testkit::sesionDePrueba(contenedor, testkit::usuarioDePrueba({}, {"admin_comercio"}));
    // QVERIFY in a lambda leaves just the lambda: a failed picture marks the test as failed, but
    // the ones after it are still taken.
    const auto guardar = [](QWidget *ventana, const QString &nombre) {
        QCoreApplication::processEvents();
        QVERIFY(testkit::foto(ventana, nombre));
    };
    const auto quieto = [&]() {
        return testkit::waitUntil([&]() { return testkit::requestsUnderWay(*contenedor.read(apiClientProvider)) == 0; });
    };

    AppNavigator nav;
    auto *ficha = new ResidenteScreen(QStringLiteral("res-0001"));
    nav.push(ficha);
    nav.resize(1280, 860);
    nav.show();
    // The tabs are used once the resident has loaded.
    QVERIFY(testkit::waitUntil([&]() { return ficha->residente().has_value(); }));
    const QStringList nombres {"evoluciones", "cuidados", "incidencias", "estudios"};
    for (int i = 0; i < nombres.size(); ++i) {
        // The four clinical tabs sit together from index 3, so "evoluciones" is 3 and "estudios"
        // is 6. Moving tabs in the record means changing this number or the list of names.
        ficha->tabs()->setCurrentIndex(3 + i);
        QVERIFY(quieto());
        guardar(&nav, QStringLiteral("clinica-") + nombres.at(i));
    }

    auto *incidencias = ficha->findChild<IncidenciasResidente *>();
    ficha->tabs()->setCurrentWidget(incidencias);
    incidencias->registrar();
    FormIncidencia *form = nullptr;
    QVERIFY(testkit::waitUntil([&]() { return (form = nav.findChild<FormIncidencia *>()) != nullptr; }));
    // Save is pressed with nothing filled in, and the dialog is pictured after that, so it has to
    // be still open; reject() then closes it.
    form->guardarBoton()->click();
    guardar(form, QStringLiteral("clinica-incidencia-dialogo"));
    form->reject();

    auto *estudios = ficha->findChild<EstudiosResidente *>();
    ficha->tabs()->setCurrentWidget(estudios);
    QVERIFY(testkit::waitUntil([&]() { return estudios->tarjetas().size() == 2; }));
    estudios->ver(AdjuntoResModel {.id = "adj-0001", .nombreOriginal = "Laboratorio_noviembre_2026.pdf",
                                   .mime = "application/pdf", .descripcion = QStringLiteral("Análisis de sangre de rutina")});
    QVERIFY(testkit::waitUntil([&]() { return qobject_cast<VisorEstudio *>(nav.currentPage()) != nullptr; }));
    // The page being current doesn't mean that the PDF has been drawn, hence a fixed pause before
    // the picture.
    QTest::qWait(800);
    guardar(&nav, QStringLiteral("clinica-estudio-pdf"));
    nav.pop();
    // Without this wait, the next search for a VisorEstudio could match the page that is just
    // being left.
    QVERIFY(testkit::waitUntil([&]() { return nav.currentPage() == ficha; }));
    estudios->ver(AdjuntoResModel {.id = "adj-0002", .nombreOriginal = "ECG_diciembre.jpg", .mime = "image/jpeg"});
    QVERIFY(testkit::waitUntil([&]() { return qobject_cast<VisorEstudio *>(nav.currentPage()) != nullptr; }));
    guardar(&nav, QStringLiteral("clinica-estudio-imagen"));
}

QUELVARA_TEST_MAIN(TestEstudios)
#include "tst_estudios.moc"
