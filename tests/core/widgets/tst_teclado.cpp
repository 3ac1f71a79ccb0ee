// One rule for the keyboard and the screen reader, held by every dialog and form the kit builds and
// every page of the page table: a page or a dialog opens on its first field or list; Enter in a field
// presses the default action (a dialog's, a form's save), Enter on a focused button presses that
// button, Esc leaves; every control Tab stops at is named for a screen reader and can be seen.

#include "core/navigation/app_navigator.h"
#include "core/network/api_client.h"
#include "core/theme/app_theme.h"
#include "core/widgets/accesible.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/campos.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/campo_dialog.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/iconos.h"
#include "core/widgets/modelo_lista.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "demo_con_sesion.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "fake_service_data.h"
#include "providers/auth_providers.h"
#include "registro_pruebas.h"
#include "screens/articulos/widgets/actualizar_precios_masivo_dialog.h"
#include "screens/articulos/widgets/ajustar_stock_dialog.h"
#include "screens/pantallas.h"
#include "screens/comun/item_cantidad_dialog.h"
#include "test_helpers.h"

#include <QAccessible>
#include <QCoro/QCoroSignal>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

// A read that ends when the test opens it.
class CompuertaTeclado : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void abierta();
};

namespace {

// What a screen reader says a control is: its name; for a combo box, which is named by its value on
// this platform, the label that names it (the label relation).
QString nombreLeidoTeclado(QWidget *w)
{
    QAccessibleInterface *i = QAccessible::queryAccessibleInterface(w);
    if (!i)
        return {};
    if (qobject_cast<QComboBox *>(w)) {
        for (const auto &[etiqueta, relacion] : i->relations(QAccessible::Label)) {
            if (etiqueta)
                return etiqueta->text(QAccessible::Name);
        }
        return {};
    }
    return i->text(QAccessible::Name).trimmed();
}

// Every control under `raiz` that takes the keyboard with Tab and shows, unnamed: "class objectName".
QStringList sinNombreTeclado(QWidget *raiz)
{
    QStringList faltan;
    for (QWidget *w : raiz->findChildren<QWidget *>()) {
        if (!(w->focusPolicy() & Qt::TabFocus) || w->focusProxy() || !w->isVisible() || !w->isEnabled())
            continue;
        if (nombreLeidoTeclado(w).isEmpty())
            faltan << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
    }
    return faltan;
}

// Why a focus stop cannot be seen (empty when it can): nothing of it inside its window once every
// parent has cut it to its own rectangle (a control scrolled away, one left under a page that does
// not scroll), or a scroll area, which shows nothing of its own when it has the keyboard.
QString invisibleTeclado(QWidget *w)
{
    QRect visto(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        visto &= QRect(p->mapTo(w->window(), QPoint(0, 0)), p->size());
    if (!w->isVisible() || visto.isEmpty())
        return QStringLiteral("fuera de la vista");
    if (qobject_cast<QScrollArea *>(w))
        return QStringLiteral("un área de desplazamiento");
    return {};
}

// The window active with the keyboard, as the user has it.
bool activarTeclado(QWidget *ventana)
{
    ventana->show();
    QApplication::setActiveWindow(ventana->window());
    return QTest::qWaitForWindowActive(ventana->window());
}

// A dialog the test opens: how it is made, how to fill its fields so that its action can go, and
// where Enter is pressed.
struct DialogoDePrueba
{
    std::function<QDialog *(QWidget *)> crear;
    std::function<void(QDialog *)> llenar;
    std::function<QWidget *(QDialog *)> campoFinal; // where Enter goes
};

QHash<QString, DialogoDePrueba> dialogosDePrueba()
{
    const auto enLinea = [](const char *nombre) {
        return [nombre](QDialog *d) -> QWidget * { return d->findChild<QLineEdit *>(QLatin1String(nombre)); };
    };
    QHash<QString, DialogoDePrueba> t;
    t.insert(QStringLiteral("marco con un campo"),
             {[](QWidget *padre) -> QDialog * {
                  auto *d = new MarcoDialogo(QStringLiteral("Nueva habitación"), padre);
                  auto *nombre = new CampoTexto(QStringLiteral("Nombre"));
                  nombre->setObjectName(QStringLiteral("campoNombre"));
                  d->cuerpo()->addWidget(nombre);
                  auto *tipo = new QComboBox;
                  tipo->addItems({QStringLiteral("Simple"), QStringLiteral("Doble")});
                  d->cuerpo()->addWidget(conEtiqueta(QStringLiteral("Tipo"), tipo));
                  d->acciones({{QStringLiteral("Cancelar"), MarcoDialogo::Cancelar, "cancelar"},
                               {QStringLiteral("Crear"), MarcoDialogo::Primaria, "crear"}});
                  return d;
              },
              [](QDialog *d) { testkit::typeText(d->findChild<CampoTexto *>()->editor(), QStringLiteral("Sala 1")); },
              [](QDialog *d) -> QWidget * { return d->findChild<CampoTexto *>()->editor(); }});
    t.insert(QStringLiteral("un texto"),
             {[](QWidget *padre) -> QDialog * {
                  return new CampoDialog({.titulo = QStringLiteral("Nuevo rubro"),
                                          .ayuda = QStringLiteral("Nombre del rubro"),
                                          .accion = QStringLiteral("Crear"),
                                          .nombreCampo = "campoRubro",
                                          .nombreAccion = "crearRubro"},
                                         padre);
              },
              [](QDialog *d) { testkit::typeText(d->findChild<CampoTexto *>()->editor(), QStringLiteral("Lácteos")); },
              [](QDialog *d) -> QWidget * { return d->findChild<CampoTexto *>()->editor(); }});
    t.insert(QStringLiteral("ajustar stock"),
             {[](QWidget *padre) -> QDialog * { return new AjustarStockDialog(padre); },
              [](QDialog *d) {
                  QTest::keyClicks(d->findChild<QLineEdit *>(QStringLiteral("ajusteCantidad")), QStringLiteral("3"));
                  QTest::keyClicks(d->findChild<QLineEdit *>(QStringLiteral("ajusteMotivo")), QStringLiteral("Rotura"));
              },
              enLinea("ajusteMotivo")});
    t.insert(QStringLiteral("cantidad de un artículo"),
             {[](QWidget *padre) -> QDialog * {
                  ArticuloModel a;
                  a.id = QStringLiteral("a1");
                  a.descripcion = QStringLiteral("Galletitas");
                  a.precioVenta = 950;
                  a.precioVigente = 950;
                  return new ItemCantidadDialog(a, std::nullopt, padre);
              },
              [](QDialog *) {}, // it opens with 1
              [](QDialog *d) -> QWidget * { return d->focusProxy(); }});
    t.insert(QStringLiteral("precios masivo"),
             {[](QWidget *padre) -> QDialog * { return new ActualizarPreciosMasivoDialog(padre); },
              [](QDialog *d) { QTest::keyClicks(d->findChild<QLineEdit *>(QStringLiteral("masivoValor")), QStringLiteral("10")); },
              enLinea("masivoValor")});
    return t;
}

} // namespace

class TestTeclado : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void dialogoAbreEnSuCampoYEnterConfirma_data();
    void dialogoAbreEnSuCampoYEnterConfirma();
    void dialogoEscOBotonEnfocadoCancelan_data();
    void dialogoEscOBotonEnfocadoCancelan();
    void preguntaDeBorrarNoSeConfirmaConEnter();
    void formularioEnterGuardaDesdeSusCampos_data();
    void formularioEnterGuardaDesdeSusCampos();
    void lupaConNombreYCampoNombrado();
    void ordenDeLecturaSigueLosLayouts();
    void paginaSinContenidoEsperaSuLectura();
    void cadaPaginaNombradaYSinParadasInvisibles_data();
    void cadaPaginaNombradaYSinParadasInvisibles();

private:
    std::unique_ptr<testkit::DemoConSesion> demo_;
};

void TestTeclado::initTestCase()
{
    AppTheme::installControlDefaults(); // the keys every control shares, as the program has them
}

void TestTeclado::cleanupTestCase()
{
    demo_.reset();
}

void TestTeclado::dialogoAbreEnSuCampoYEnterConfirma_data()
{
    QTest::addColumn<QString>("dialogo");
    for (const QString &nombre : dialogosDePrueba().keys())
        QTest::newRow(qPrintable(nombre)) << nombre;
}

// The dialog opens with the keyboard in a field, names every control, and Enter in its last field
// presses its default action (the question of the mass price change comes up: the action ran).
void TestTeclado::dialogoAbreEnSuCampoYEnterConfirma()
{
    QFETCH(QString, dialogo);
    const DialogoDePrueba prueba = dialogosDePrueba().value(dialogo);
    QWidget ventana;
    ventana.resize(900, 700);
    QVERIFY(activarTeclado(&ventana));
    QPointer<QDialog> d = prueba.crear(&ventana);
    auto fin = testkit::start(abrirDialogo(d));
    QVERIFY(QTest::qWaitForWindowActive(d));
    QVERIFY(testkit::waitUntil([&]() { return QApplication::focusWidget() && d->isAncestorOf(QApplication::focusWidget()); }));
    QVERIFY2(esCampoOLista(QApplication::focusWidget()), QApplication::focusWidget()->metaObject()->className());
    const QStringList faltan = sinNombreTeclado(d);
    QVERIFY2(faltan.isEmpty(), qPrintable(faltan.join(QStringLiteral(", "))));

    prueba.llenar(d);
    QWidget *campo = prueba.campoFinal(d);
    QVERIFY(campo);
    campo->setFocus();
    QTest::keyClick(campo, Qt::Key_Return);
    if (dialogo == QLatin1String("precios masivo")) {
        QDialog *pregunta = nullptr;
        QVERIFY(testkit::waitUntil([&]() {
            pregunta = ventana.findChild<QDialog *>(QStringLiteral("dialogoPregunta"));
            return pregunta && pregunta->isVisible();
        }));
        pregunta->reject();
        d->reject();
    }
    QVERIFY(testkit::waitUntil([&]() { return fin->done; }));
    QCOMPARE(*fin->value, dialogo == QLatin1String("precios masivo") ? int(QDialog::Rejected) : int(QDialog::Accepted));
    delete d;
}

void TestTeclado::dialogoEscOBotonEnfocadoCancelan_data()
{
    QTest::addColumn<QString>("dialogo");
    QTest::addColumn<bool>("esc"); // else Enter on the focused "Cancelar"
    for (const QString &nombre : dialogosDePrueba().keys()) {
        QTest::newRow(qPrintable(nombre + QStringLiteral(", Esc"))) << nombre << true;
        QTest::newRow(qPrintable(nombre + QStringLiteral(", Enter en Cancelar"))) << nombre << false;
    }
}

// Esc leaves a filled dialog; so does Enter on its focused "Cancelar" (Enter presses the button that
// has the keyboard, not the default one).
void TestTeclado::dialogoEscOBotonEnfocadoCancelan()
{
    QFETCH(QString, dialogo);
    QFETCH(bool, esc);
    const DialogoDePrueba prueba = dialogosDePrueba().value(dialogo);
    QWidget ventana;
    ventana.resize(900, 700);
    QVERIFY(activarTeclado(&ventana));
    QPointer<QDialog> d = prueba.crear(&ventana);
    auto fin = testkit::start(abrirDialogo(d));
    QVERIFY(QTest::qWaitForWindowActive(d));
    prueba.llenar(d);
    if (esc) {
        QTest::keyClick(prueba.campoFinal(d), Qt::Key_Escape);
    } else {
        QPushButton *cancelar = nullptr;
        for (QPushButton *b : d->findChildren<QPushButton *>()) {
            if (b->text() == QLatin1String("Cancelar"))
                cancelar = b;
        }
        QVERIFY(cancelar);
        cancelar->setFocus(Qt::TabFocusReason);
        QTest::keyClick(cancelar, Qt::Key_Return);
    }
    QVERIFY(testkit::waitUntil([&]() { return fin->done; }));
    QCOMPARE(*fin->value, int(QDialog::Rejected));
    delete d;
}

// A question before a delete has no default: Enter on it presses the focused "Volver".
void TestTeclado::preguntaDeBorrarNoSeConfirmaConEnter()
{
    QWidget ventana;
    ventana.resize(900, 700);
    QVERIFY(activarTeclado(&ventana));
    auto fin = testkit::start(confirmar(&ventana, QStringLiteral("¿Borrar la receta?"), QStringLiteral("No se puede deshacer.")));
    QDialog *d = nullptr;
    QVERIFY(testkit::waitUntil([&]() {
        d = ventana.findChild<QDialog *>();
        return d && d->isActiveWindow() && QApplication::focusWidget();
    }));
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("no"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(testkit::waitUntil([&]() { return fin->done; }));
    QCOMPARE(*fin->value, false);
}

void TestTeclado::formularioEnterGuardaDesdeSusCampos_data()
{
    QTest::addColumn<QString>("donde");
    QTest::addColumn<bool>("guarda");
    QTest::newRow("primer campo") << "nombre" << true;
    QTest::newRow("último campo") << "nota" << true;
    QTest::newRow("una elección") << "tipo" << true;
    QTest::newRow("un campo que atiende su Enter") << "codigo" << false;
    QTest::newRow("varias líneas") << "detalle" << false;
    QTest::newRow("una lista") << "lista" << false;
}

// Enter in a form's field presses its save, as in a dialog; not in a field that answers Enter itself
// (a code read on Enter), a text of several lines or a list. The form opens in its first field and
// Esc leaves it.
void TestTeclado::formularioEnterGuardaDesdeSusCampos()
{
    QFETCH(QString, donde);
    QFETCH(bool, guarda);
    AppNavigator nav;
    nav.resize(1000, 700);
    nav.push(new AppScaffold(QStringLiteral("Inicio"), new QWidget));
    QVERIFY(activarTeclado(&nav));

    auto *form = new AppScaffold(QStringLiteral("Nuevo artículo"), new QWidget);
    auto *col = new QVBoxLayout(form->cuerpo());
    auto *nombre = new CampoTexto(QStringLiteral("Nombre"));
    auto *codigo = new CampoTexto(QStringLiteral("Código"));
    int buscados = 0;
    QObject::connect(static_cast<QLineEdit *>(codigo->editor()), &QLineEdit::returnPressed, form, [&]() { ++buscados; });
    auto *tipo = new QComboBox;
    tipo->addItems({QStringLiteral("Unidad"), QStringLiteral("Kilo")});
    auto *detalle = new CampoTexto(QStringLiteral("Detalle"), {.lineas = 3});
    auto *modelo = new ModeloLista<QString>([](const QString &s) { return s; },
                                            [](const QString &s) { return DatosTarjeta {.titulo = s}; }, form);
    modelo->setFilas({QStringLiteral("Uno"), QStringLiteral("Dos")});
    auto *filas = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
    filas->setModel(modelo);
    auto *lista = new VistaLista(filas);
    auto *nota = new CampoTexto(QStringLiteral("Nota"));
    int guardados = 0;
    auto *guardar = new PrimaryButton(QStringLiteral("Guardar"), [&]() { ++guardados; });
    col->addWidget(nombre);
    col->addWidget(codigo);
    col->addWidget(conEtiqueta(QStringLiteral("Unidad de venta"), tipo));
    col->addWidget(detalle);
    col->addWidget(lista);
    col->addWidget(nota);
    col->addWidget(guardar);
    new AccionGuardar(form, guardar);
    nav.push(form);
    QVERIFY(testkit::waitUntil([&]() { return QApplication::focusWidget() == nombre->editor(); }));

    const QHash<QString, QWidget *> campos {{"nombre", nombre->editor()}, {"nota", nota->editor()},
                                            {"tipo", tipo},           {"codigo", codigo->editor()},
                                            {"detalle", detalle->editor()}, {"lista", filas}};
    QWidget *campo = campos.value(donde);
    campo->setFocus(Qt::TabFocusReason);
    QTest::keyClick(campo, Qt::Key_Return);
    QCOMPARE(guardados, guarda ? 1 : 0);
    QCOMPARE(buscados, donde == QLatin1String("codigo") ? 1 : 0);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(nav.depth(), 1);
}

// The magnifier of a search field is a button named "Buscar" that takes the keyboard to the field; a
// field with only a hint is named by it, in a page and in a dialog.
void TestTeclado::lupaConNombreYCampoNombrado()
{
    QWidget ventana;
    auto *col = new QVBoxLayout(&ventana);
    auto *campo = new QLineEdit;
    campo->setPlaceholderText(QStringLiteral("Buscar por nombre..."));
    ponerLupa(campo);
    auto *otro = new QLineEdit;
    col->addWidget(campo);
    col->addWidget(otro);
    QVERIFY(activarTeclado(&ventana));
    QCOMPARE(nombreLeidoTeclado(campo), QStringLiteral("Buscar por nombre..."));
    QList<QToolButton *> botones = campo->findChildren<QToolButton *>();
    QCOMPARE(botones.size(), 1);
    QCOMPARE(nombreLeidoTeclado(botones.first()), QStringLiteral("Buscar"));
    otro->setFocus();
    QTest::mouseClick(botones.first(), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), campo);

    // A field given its hint after it was made is named when its dialog opens.
    auto *d = new MarcoDialogo(QStringLiteral("Elegir proveedor"), &ventana);
    auto *busqueda = new QLineEdit;
    d->cuerpo()->addWidget(busqueda);
    busqueda->setPlaceholderText(QStringLiteral("Buscar proveedor..."));
    auto fin = testkit::start(abrirDialogo(d, busqueda));
    QCOMPARE(nombreLeidoTeclado(busqueda), QStringLiteral("Buscar proveedor..."));
    d->reject();
    QVERIFY(testkit::waitUntil([&]() { return fin->done; }));
}

// Tab follows the layouts' order, not the order the parts were made in: a button made last but laid
// out first comes first; a part that places its children itself keeps their order.
void TestTeclado::ordenDeLecturaSigueLosLayouts()
{
    QWidget ventana;
    auto *col = new QVBoxLayout(&ventana);
    auto *fila = new QHBoxLayout;
    col->addLayout(fila);
    auto *despues = new QPushButton(QStringLiteral("Después"));
    fila->addWidget(despues);
    auto *suelto = new QWidget;
    col->addWidget(suelto);
    auto *a = new QPushButton(QStringLiteral("A"), suelto);
    auto *b = new QPushButton(QStringLiteral("B"), suelto);
    auto *primero = new QPushButton(QStringLiteral("Primero")); // made last, laid out first
    fila->insertWidget(0, primero);
    QCOMPARE(ordenDeLectura(&ventana), (QList<QWidget *> {primero, despues, a, b}));
    ordenarTab(&ventana);
    QVERIFY(activarTeclado(&ventana));
    primero->setFocus(Qt::TabFocusReason);
    QStringList visitas;
    for (int i = 0; i < 4; ++i) {
        visitas << static_cast<QPushButton *>(QApplication::focusWidget())->text();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(visitas, (QStringList {"Primero", "Después", "A", "B"}));
}

// A page whose list is still being read holds the keyboard (not the top bar) and hands it to the list
// once the rows are there.
void TestTeclado::paginaSinContenidoEsperaSuLectura()
{
    CompuertaTeclado compuerta;
    const auto entrada = state::future<QList<QString>>([&compuerta](state::Ref &) -> QCoro::Task<QList<QString>> {
        co_await qCoro(&compuerta, &CompuertaTeclado::abierta);
        co_return QList<QString> {QStringLiteral("Uno"), QStringLiteral("Dos")};
    });
    state::Container contenedor;
    AppNavigator nav;
    nav.resize(1000, 700);
    nav.push(new AppScaffold(QStringLiteral("Inicio"), new QWidget));
    QVERIFY(activarTeclado(&nav));

    auto *pagina = new AppScaffold(QStringLiteral("Rubros"), new QWidget);
    auto *modelo = new ModeloLista<QString>([](const QString &s) { return s; },
                                            [](const QString &s) { return DatosTarjeta {.titulo = s}; }, pagina);
    auto *filas = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
    filas->setModel(modelo);
    auto *vista = new VistaAsincrona(new VistaLista(filas), QStringLiteral("No pudimos cargar los rubros."));
    (new QVBoxLayout(pagina->cuerpo()))->addWidget(vista);
    vista->mostrar(contenedor, entrada, [modelo](const QList<QString> &l) { modelo->setFilas(l); });
    QCOMPARE(vista->estado(), VistaAsincrona::Estado::cargando);
    nav.push(pagina);
    QCOMPARE(QApplication::focusWidget(), pagina);
    Q_EMIT compuerta.abierta();
    QVERIFY(testkit::waitUntil([&]() { return QApplication::focusWidget() == filas; }));
    QCOMPARE(nombreLeidoTeclado(filas), QStringLiteral("Rubros")); // a list is named by its page
}

void TestTeclado::cadaPaginaNombradaYSinParadasInvisibles_data()
{
    QTest::addColumn<QString>("pantalla");
    QTest::addColumn<QSize>("tamano");
    QStringList pantallas {QStringLiteral("HomeScreen"), QStringLiteral("NotificacionesScreen"),
                           QStringLiteral("PerfilScreen"), QStringLiteral("StockFaltanteScreen"),
                           QStringLiteral("PointCobrosScreen"), QStringLiteral("CajaHistorialScreen"),
                           QStringLiteral("DispositivosListScreen"), QStringLiteral("ArcaScreen")};
    for (const AppSectionEntry &e : buildAppSections(AccesoSecciones {.administrador = true})) {
        if (!pantallas.contains(e.screen))
            pantallas << e.screen;
    }
    for (const QSize &tamano : {QSize(1440, 900), QSize(800, 600)}) {
        for (const QString &p : std::as_const(pantallas))
            QTest::addRow("%s %dx%d", qPrintable(p), tamano.width(), tamano.height()) << p << tamano;
    }
}

// Every page of the table, opened over the home with the demo data, at the two sizes: it opens with
// the keyboard in its own content (not in the top bar or the sidebar); Tab goes round it without
// being held, stopping only at controls that can be seen and are named; Esc leaves it.
void TestTeclado::cadaPaginaNombradaYSinParadasInvisibles()
{
    QFETCH(QString, pantalla);
    QFETCH(QSize, tamano);
    if (!demo_) {
        demo_ = std::make_unique<testkit::DemoConSesion>();
        QVERIFY2(demo_->error.isEmpty(), qPrintable(demo_->error));
        QVERIFY(demo_->sesionLista());
    }
    AppNavigator nav;
    nav.resize(tamano);
    nav.push(crearInicio());
    QVERIFY(activarTeclado(&nav));
    nav.push(crearPantalla(pantalla));
    QWidget *pagina = nav.currentPage();
    // The page's reads end (with a value or a failure); the home's order of Tab is put right.
    QVERIFY(testkit::waitUntil([&]() {
        const QList<VistaAsincrona *> vistas = pagina->findChildren<VistaAsincrona *>();
        return std::none_of(vistas.cbegin(), vistas.cend(),
                            [](const VistaAsincrona *v) { return v->estado() == VistaAsincrona::Estado::cargando; });
    }));
    QCoreApplication::processEvents();

    QWidget *foco = QApplication::focusWidget();
    QVERIFY2(foco && (pagina->isAncestorOf(foco) || foco == pagina), foco ? foco->metaObject()->className() : "nada");
    const QWidget *barra = pagina->findChild<QWidget *>(QStringLiteral("homeTopBar"));
    for (const QWidget *fuera : {barra, static_cast<const QWidget *>(pagina->findChild<QWidget *>(QStringLiteral("appSidebar")))}) {
        if (fuera && foco)
            QVERIFY2(!fuera->isAncestorOf(foco), qPrintable(foco->objectName()));
    }

    // Round the page with Tab: at most a few hundred stops, back to the first.
    QStringList problemas;
    QList<QWidget *> visitas;
    QWidget *actual = foco && foco != pagina ? foco : nullptr;
    if (!actual) {
        QTest::keyClick(pagina, Qt::Key_Tab);
        actual = QApplication::focusWidget();
    }
    QVERIFY(actual);
    for (int i = 0; i < 400 && actual && !visitas.contains(actual); ++i) {
        visitas << actual;
        if (const QString por = invisibleTeclado(actual); !por.isEmpty())
            problemas << QStringLiteral("%1 %2: %3").arg(actual->metaObject()->className(), actual->objectName(), por);
        if (nombreLeidoTeclado(actual).isEmpty())
            problemas << QStringLiteral("%1 %2: sin nombre").arg(actual->metaObject()->className(), actual->objectName());
        QTest::keyClick(actual, Qt::Key_Tab);
        QWidget *siguiente = QApplication::focusWidget();
        if (siguiente == actual && visitas.size() > 1) {
            problemas << QStringLiteral("%1 %2: Tab no sale").arg(actual->metaObject()->className(), actual->objectName());
            break;
        }
        actual = siguiente;
    }
    QVERIFY2(problemas.isEmpty(), qPrintable(problemas.join(QStringLiteral("; "))));

    if (pantalla != QLatin1String("HomeScreen")) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY2(nav.depth() == 1, "Esc no deja la página");
    }
}

QUELVARA_TEST_MAIN(TestTeclado)
#include "tst_teclado.moc"
