// The dialog frame and its awaited wait, and the question before a delete.

#include "core/widgets/dialogo.h"
#include "registro_pruebas.h"
#include "test_helpers.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <optional>

class TestDialogo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void dialogoEsperado_data();
    void dialogoEsperado();
    void marcoDialogo();
    void marcoCreceConSuTexto();
    void preguntaAntesDeBorrar_data();
    void preguntaAntesDeBorrar();
};

void TestDialogo::dialogoEsperado_data()
{
    QTest::addColumn<QString>("como");
    QTest::addColumn<int>("esperado");
    QTest::newRow("primaria") << "primaria" << int(QDialog::Accepted);
    QTest::newRow("cancelar") << "cancelar" << int(QDialog::Rejected);
    QTest::newRow("Esc") << "esc" << int(QDialog::Rejected);
    QTest::newRow("cerrado por una guardia") << "borrado" << int(QDialog::Rejected);
}

// A dialog is window-modal over its window and awaited without a nested loop: the wait ends with its
// result, Esc cancels it, and a dialog deleted while open (a gate took the screen) ends the wait.
void TestDialogo::dialogoEsperado()
{
    QFETCH(QString, como);
    QFETCH(int, esperado);
    QWidget ventana;
    auto *pagina = new QWidget(&ventana);
    ventana.resize(600, 400);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));

    QPointer<MarcoDialogo> d = new MarcoDialogo(QStringLiteral("Nueva habitación"), pagina);
    auto *campo = new QLineEdit;
    d->cuerpo()->addWidget(campo);
    d->acciones({{QStringLiteral("Cancelar"), MarcoDialogo::Cancelar, "cancelar"},
                 {QStringLiteral("Crear"), MarcoDialogo::Primaria, "crear"}});
    std::optional<int> resultado;
    bool seguiaAhi = false; // the dialog, as the code after the wait finds it
    auto abrir = [&]() -> QCoro::Task<> {
        const int r = co_await abrirDialogo(d, campo);
        seguiaAhi = !d.isNull();
        resultado = r;
    };
    QCoro::Task<> tarea = abrir();
    QVERIFY(d->isVisible());
    QCOMPARE(d->windowModality(), Qt::WindowModal);
    QVERIFY(!resultado); // awaited, not run to its end inside the call
    QVERIFY(QTest::qWaitForWindowActive(d));
    QTRY_COMPARE(QApplication::focusWidget(), campo);

    if (como == QLatin1String("primaria"))
        QTest::mouseClick(d->primaria(), Qt::LeftButton);
    else if (como == QLatin1String("cancelar"))
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("cancelar")), Qt::LeftButton);
    else if (como == QLatin1String("esc"))
        QTest::keyClick(campo, Qt::Key_Escape);
    else
        delete pagina; // the dialog goes with its page
    QVERIFY(testkit::waitUntil([&]() { return resultado.has_value(); }));
    QCOMPARE(*resultado, esperado);
    // A deleted dialog is gone for the code after the wait, not half destroyed under its pointer.
    QCOMPARE(seguiaAhi, como != QLatin1String("borrado"));
    if (d)
        QVERIFY(!d->isVisible());
}

// The frame: its title, the actions in the order given at the right end, the primary one styled as
// primary and the default; a dialog that was never given is awaited as refused.
void TestDialogo::marcoDialogo()
{
    MarcoDialogo d(QStringLiteral("Quitar franja"));
    const QList<QPushButton *> b = d.acciones({{QStringLiteral("Cancelar")},
                                               {QStringLiteral("Ver turnos"), MarcoDialogo::Otra},
                                               {QStringLiteral("Quitar"), MarcoDialogo::Primaria}});
    QCOMPARE(d.titulo()->text(), QStringLiteral("Quitar franja"));
    QCOMPARE(d.windowTitle(), QStringLiteral("Quitar franja"));
    QCOMPARE(b.size(), 3);
    d.show();
    QVERIFY(b[0]->x() < b[1]->x() && b[1]->x() < b[2]->x());
    QCOMPARE(b[2]->property("class").toString(), QStringLiteral("primary"));
    QCOMPARE(b[0]->property("class").toString(), QStringLiteral("text"));
    QVERIFY(b[2]->isDefault() && !b[0]->isDefault());
    QCOMPARE(d.primaria(), b[2]);
    QSignalSpy otra(b[1], &QPushButton::clicked);
    b[1]->click();
    QCOMPARE(otra.size(), 1);
    QVERIFY(d.isVisible()); // "Otra" closes nothing

    std::optional<int> resultado;
    auto abrir = [&]() -> QCoro::Task<> { resultado = co_await abrirDialogo(nullptr); };
    QCoro::Task<> tarea = abrir();
    QVERIFY(testkit::waitUntil([&]() { return resultado.has_value(); }));
    QCOMPARE(*resultado, int(QDialog::Rejected));
}

// A dialog already shown whose text grows onto more lines grows with it, so nothing of it is cut.
void TestDialogo::marcoCreceConSuTexto()
{
    MarcoDialogo d(QStringLiteral("Cobrar"));
    auto *contenido = new QWidget;
    contenido->setFixedWidth(320);
    auto *columna = new QVBoxLayout(contenido);
    auto *texto = new QLabel(QStringLiteral("Listo."));
    texto->setWordWrap(true);
    columna->addWidget(texto);
    d.cuerpo()->addWidget(contenido);
    d.acciones({{QStringLiteral("Cerrar")}});
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    const int antes = d.height();
    texto->setText(QStringLiteral("El cobro puede seguir abierto: cancelalo en la terminal antes de cerrar. Si la "
                                  "tarjeta ya se cobró, no vuelvas a cobrar y registralo sin la terminal."));
    QVERIFY(testkit::waitUntil([&]() { return texto->height() >= texto->heightForWidth(texto->width()); }));
    QVERIFY(d.height() > antes);
}

void TestDialogo::preguntaAntesDeBorrar_data()
{
    QTest::addColumn<QString>("boton"); // "si", "no", "" (Esc)
    QTest::addColumn<bool>("confirmado");
    QTest::newRow("borrar") << "si" << true;
    QTest::newRow("volver") << "no" << false;
    QTest::newRow("esc") << "" << false;
}

// The question before a delete names what goes; only its "Borrar" confirms it, and the focus starts
// on "Volver", so that Enter alone deletes nothing.
void TestDialogo::preguntaAntesDeBorrar()
{
    QFETCH(QString, boton);
    QFETCH(bool, confirmado);
    QWidget ventana;
    ventana.resize(600, 400);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    auto resultado = testkit::start(confirmar(&ventana, QStringLiteral("¿Borrar a Ana Pérez?"),
                                              QStringLiteral("No se puede deshacer.")));
    MarcoDialogo *d = nullptr;
    QVERIFY(testkit::waitUntil([&]() { return (d = ventana.findChild<MarcoDialogo *>()) && d->isVisible(); }));
    QCOMPARE(d->titulo()->text(), QStringLiteral("¿Borrar a Ana Pérez?"));
    auto *no = d->findChild<QPushButton *>(QStringLiteral("no"));
    auto *si = d->findChild<QPushButton *>(QStringLiteral("si"));
    QCOMPARE(no->text(), QStringLiteral("Volver"));
    QCOMPARE(si->text(), QStringLiteral("Borrar"));
    QCOMPARE(d->focusWidget(), no);
    if (boton.isEmpty())
        QTest::keyClick(d, Qt::Key_Escape);
    else
        QTest::mouseClick(boton == QLatin1String("si") ? si : no, Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&]() { return resultado->done; }));
    QCOMPARE(*resultado->value, confirmado);
}

QUELVARA_TEST_MAIN(TestDialogo)
#include "tst_dialogo.moc"
