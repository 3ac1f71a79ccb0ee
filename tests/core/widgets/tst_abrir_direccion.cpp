// Opening an address in the browser: when nothing takes it, the page that asked offers it to copy,
// and only while that page is still shown.

#include "core/navigation/app_navigator.h"
#include "core/platform/app_services.h"
#include "core/platform/platform_channel.h"
#include "core/widgets/abrir_direccion.h"
#include "fake_platform.h"
#include "registro_pruebas.h"
#include "test_helpers.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Counts the offers of an address shown anywhere in the application (also one whose page went).
class OfertasDeDireccion : public QObject
{
public:
    OfertasDeDireccion() { qApp->installEventFilter(this); }
    int mostradas = 0;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() == QEvent::Show && objeto->objectName() == QLatin1String("direccionNoAbierta"))
            ++mostradas;
        return false;
    }
};

} // namespace

class TestAbrirDireccion : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { appservices::registerUrlLauncher(PlatformChannel::instance()); }
    void abreONoOfrece_data();
    void abreONoOfrece();
    void direccionSeCopia();
};

void TestAbrirDireccion::abreONoOfrece_data()
{
    QTest::addColumn<bool>("abre"); // a browser takes the address
    QTest::addColumn<bool>("paginaSigue"); // the page that asked is still in its navigator
    QTest::addColumn<bool>("ofrecida");
    QTest::newRow("el navegador la abre") << true << true << false;
    QTest::newRow("sin navegador: se ofrece") << false << true << true;
    QTest::newRow("sin navegador y la página se fue") << false << false << false;
}

void TestAbrirDireccion::abreONoOfrece()
{
    QFETCH(bool, abre);
    QFETCH(bool, paginaSigue);
    QFETCH(bool, ofrecida);
    testkit::FakePlatform plataforma;
    plataforma.setUrlOpenResult(abre);
    QWidget ventana;
    auto *nav = new AppNavigator(&ventana);
    (new QVBoxLayout(&ventana))->addWidget(nav);
    auto *pagina = new QWidget;
    auto *boton = new QPushButton(QStringLiteral("Ver contrato"), pagina);
    nav->push(new QWidget);
    nav->push(pagina);
    ventana.show();
    const QString url = QStringLiteral("https://quelvara.com.ar/contrato?v=3");
    if (!paginaSigue)
        QVERIFY(nav->pop()); // left, not deleted yet
    OfertasDeDireccion ofertas;

    auto abierta = testkit::start(abrirDireccion(boton, url));
    QVERIFY(testkit::waitUntil([&]() { return abierta->done; }));
    QVERIFY(!abierta->error);
    QCOMPARE(ofertas.mostradas, ofrecida ? 1 : 0);
    QCOMPARE(*abierta->value, abre);
    QCOMPARE(plataforma.openedUrls(), QStringList {url}); // the browser is asked once, whatever it says
    auto *dialogo = ventana.findChild<QDialog *>(QStringLiteral("direccionNoAbierta"));
    QCOMPARE(dialogo != nullptr, ofrecida);
    if (dialogo) {
        QVERIFY(dialogo->isVisible());
        QCOMPARE(dialogo->windowModality(), Qt::WindowModal);
        QCOMPARE(dialogo->findChild<QLineEdit *>(QStringLiteral("direccionParaCopiar"))->text(), url);
    }
}

// "Copiar dirección" puts the whole address on the clipboard and says so; nothing is offered
// without a widget to hang the dialog on.
void TestAbrirDireccion::direccionSeCopia()
{
    QVERIFY(!ofrecerDireccion(nullptr, QStringLiteral("https://x")));
    QWidget ventana;
    ventana.show();
    QGuiApplication::clipboard()->setText(QStringLiteral("antes"));
    const QString url = QStringLiteral("https://auth.mercadopago.com.ar/authorization?id=7&state=a%20b");
    QDialog *dialogo = ofrecerDireccion(&ventana, url);
    QVERIFY(dialogo);
    auto *copiar = dialogo->findChild<QPushButton *>(QStringLiteral("copiarDireccion"));
    QCOMPARE(dialogo->focusWidget(), copiar);
    QTest::mouseClick(copiar, Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), url);
    QCOMPARE(copiar->text(), QStringLiteral("Dirección copiada"));
    QVERIFY(dialogo->isVisible()); // copying leaves it open to paste elsewhere
}

QUELVARA_TEST_MAIN(TestAbrirDireccion)
#include "tst_abrir_direccion.moc"
