/*
 * Drives the form widgets with clicks, keys and setters, then checks what they show and report: a
 * text field, a date field, a labelled value and a row of two controls. Qt Test runs the private
 * slots one by one, and a slot ending in _data fills the table whose rows its namesake reads with
 * QFETCH. The slots share no state: each builds its own widgets on the stack or under a stack
 * window that deletes them. Date picks come back through callbacks that write into locals captured
 * by reference, and the picker itself is reached by polling the window with selectorAbierto.
 */
#include "core/widgets/campos.h"
#include "core/theme/app_theme.h"
#include "fake_clock.h"
#include "registro_pruebas.h"
#include "test_helpers.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

class TestCampos : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void campoTextoLineasYTeclado_data();
    void campoTextoLineasYTeclado();
    void campoTextoCreceHastaCuatroLineasMas();
    void campoFechaSinValorYSinLimites();
    void campoFechaConValor();
    void campoFechaCancelarNoCambiaNada();
    void dato();
    void campoTextoLineaDeError_data();
    void campoTextoLineaDeError();
    void filaDeDosAlineada_data();
    void filaDeDosAlineada();
};

namespace {

// Polls for the picker by object name until it is on screen. `d` is assigned before visibility is
// tested, so when the wait gives up the result is whatever the last poll found: null, or a dialog
// that is still hidden.
QDialog *selectorAbierto(QWidget *ventana)
{
    QDialog *d = nullptr;
    testkit::waitUntil([&]() {
        d = ventana->findChild<QDialog *>(QStringLiteral("selectorFecha"));
        return d && d->isVisible();
    });
    return d;
}

} // namespace

void TestCampos::campoTextoLineasYTeclado_data()
{
    QTest::addColumn<int>("lineas");
    QTest::addColumn<int>("teclado"); // -1: not given
    // Keyboards travel as plain ints, so that one column type can hold both the enum values and
    // the -1 marker.
    QTest::addColumn<int>("esperado");
    QTest::addColumn<int>("minimas");
    QTest::addColumn<int>("maximas");
    QTest::newRow("una línea") << 1 << -1 << int(Teclado::Texto) << 1 << 1;
    // A field of several lines may grow by four more: 3 gives 7, and 2 gives 6 in the last row. A
    // field of one line never grows, even when the multi-line keyboard is asked for.
    QTest::newRow("tres líneas") << 3 << -1 << int(Teclado::Multilinea) << 3 << 7;
    QTest::newRow("una línea numérica") << 1 << int(Teclado::Numero) << int(Teclado::Numero) << 1 << 1;
    QTest::newRow("una línea multilínea sigue en una")
            << 1 << int(Teclado::Multilinea) << int(Teclado::Multilinea) << 1 << 1;
    QTest::newRow("dos líneas de teléfono")
            << 2 << int(Teclado::Telefono) << int(Teclado::Telefono) << 2 << 6;
}

void TestCampos::campoTextoLineasYTeclado()
{
    QFETCH(int, lineas);
    QFETCH(int, teclado);
    QFETCH(int, esperado);
    QFETCH(int, minimas);
    QFETCH(int, maximas);
    CampoTexto::Opciones o;
    o.lineas = lineas;
    // With -1 the option is left untouched, so the field picks the keyboard from its line count:
    // Texto for one line, Multilinea for three.
    if (teclado >= 0)
        o.teclado = Teclado(teclado);
    o.sufijo = QStringLiteral("kg");
    o.ayuda = QStringLiteral("Peso en kilos");
    CampoTexto campo(QStringLiteral("Peso"), o);
    QCOMPARE(int(campo.teclado()), esperado);
    QCOMPARE(campo.lineasMinimas(), minimas);
    QCOMPARE(campo.lineasMaximas(), maximas);
    // The editor's class follows the line limit, not the keyboard: a QLineEdit exactly when the
    // maximum is 1. The row with one line and the multi-line keyboard therefore still expects a
    // QLineEdit.
    QCOMPARE(qobject_cast<QLineEdit *>(campo.editor()) != nullptr, maximas == 1);
    QCOMPARE(campo.findChild<QLabel *>("campoSufijo")->text(), "kg");
    QCOMPARE(campo.findChild<QLabel *>("campoAyuda")->text(), "Peso en kilos");
    if (esperado == int(Teclado::Numero))
        QVERIFY(campo.editor()->inputMethodHints() & Qt::ImhFormattedNumbersOnly);

    QSignalSpy cambios(&campo, &CampoTexto::textChanged);
    // The outer spaces and the decimal comma must come back as given, even under the numeric
    // keyboard: setText neither trims nor parses. It must also announce the change once, not once
    // per internal step.
    campo.setText(QStringLiteral(" 72,5 "));
    QCOMPARE(campo.text(), " 72,5 ");
    QCOMPARE(cambios.size(), 1);
}

void TestCampos::campoTextoCreceHastaCuatroLineasMas()
{
    QWidget ventana;
    // The options are given by position here, so this line depends on the order of the members of
    // Opciones; the 3 is the line count.
    auto *campo = new CampoTexto(QStringLiteral("Observaciones"), CampoTexto::Opciones {{}, 3}, &ventana);
    (new QVBoxLayout(&ventana))->addWidget(campo);
    ventana.resize(400, 400);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));

    QCOMPARE(campo->lineasVisibles(), 3);
    // Heights are compared with each other rather than with a pixel figure, which would depend on
    // the font.
    const int alto3 = campo->editor()->height();
    campo->setText(QStringLiteral("uno\ndos\ntres\ncuatro\ncinco"));
    QCOMPARE(campo->lineasVisibles(), 5);
    // Ten lines exceed the limit, so the field stops at 3 + 4 = 7; the five lines before it fitted
    // whole.
    campo->setText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10"));
    QCOMPARE(campo->lineasVisibles(), 7);
    const int alto7 = campo->editor()->height();
    QVERIFY(alto7 > alto3);
    // Emptying the text must bring the field back to its minimum of 3 lines and to exactly the
    // first height, so growth leaves nothing behind.
    campo->setText(QString());
    QCOMPARE(campo->lineasVisibles(), 3);
    QCOMPARE(campo->editor()->height(), alto3);
}

void TestCampos::campoFechaSinValorYSinLimites()
{
    // Today is pinned to 10 June 2025, because a picker opened without a value starts on the
    // current day and the selected date is checked below.
    FakeClock reloj(QDateTime(QDate(2025, 6, 10), QTime(11, 0)));
    FakeClock::Installed instalado(reloj);
    // Declared before the window so that it outlives the field, whose callback holds a reference
    // to it.
    QList<std::optional<QDate>> recibidas;

    QWidget ventana;
    auto *campo = new CampoFecha(
            QStringLiteral("Fecha de nacimiento"), std::nullopt,
            [&](std::optional<QDate> d) { recibidas.append(d); }, {}, {}, &ventana);
    (new QVBoxLayout(&ventana))->addWidget(campo);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));

    QCOMPARE(campo->textoMostrado(), QString());
    QVERIFY(campo->findChild<QLabel *>("campoFechaIcono")->isVisible());
    QVERIFY(!campo->findChild<QToolButton *>("campoFechaQuitar")->isVisible());

    // The click lands on the label inside the field, not on the field itself, so this also checks
    // that a child does not swallow the press.
    QTest::mouseClick(campo->findChild<QLabel *>("campoFechaValor"), Qt::LeftButton);
    QDialog *selector = selectorAbierto(&ventana);
    QVERIFY(selector);
    QCOMPARE(selector->windowModality(), Qt::WindowModal);
    auto *calendario = selector->findChild<QCalendarWidget *>();
    // With both limits left empty the picker falls back to a fixed range, 1 January 1990 to 1
    // January 2030.
    QCOMPARE(calendario->minimumDate(), QDate(1990, 1, 1));
    QCOMPARE(calendario->maximumDate(), QDate(2030, 1, 1));
    QCOMPARE(calendario->selectedDate(), QDate(2025, 6, 10));

    calendario->setSelectedDate(QDate(1942, 12, 1)); // before the first day: stays in range
    calendario->setSelectedDate(QDate(2024, 3, 5));
    selector->accept();
    // The answer may arrive from the event loop after accept() has returned, hence the wait. The
    // comparison that follows also proves there was a single call.
    QVERIFY(testkit::waitUntil([&]() { return !recibidas.isEmpty(); }));
    QCOMPARE(recibidas, (QList<std::optional<QDate>> {QDate(2024, 3, 5)}));
    // The form keeps the value: the field shows what it is given, not what was picked.
    QCOMPARE(campo->textoMostrado(), QString());
    campo->setValor(QDate(2024, 3, 5));
    QCOMPARE(campo->textoMostrado(), "05/03/2024");
}

void TestCampos::campoFechaConValor()
{
    QList<std::optional<QDate>> recibidas;
    QWidget ventana;
    auto *campo = new CampoFecha(
            QStringLiteral("Desde"), QDate(2024, 3, 5), [&](std::optional<QDate> d) { recibidas.append(d); },
            QDate(2024, 1, 1), QDate(2024, 12, 31), &ventana);
    (new QVBoxLayout(&ventana))->addWidget(campo);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));

    QCOMPARE(campo->findChild<QLabel *>("campoFechaValor")->text(), "05/03/2024");
    QVERIFY(!campo->findChild<QLabel *>("campoFechaIcono")->isVisible());
    auto *quitar = campo->findChild<QToolButton *>("campoFechaQuitar");
    QVERIFY(quitar->isVisible());
    QCOMPARE(quitar->toolTip(), "Quitar fecha");
    // Clearing reports nullopt within the click itself, so the list is compared without waiting.
    QTest::mouseClick(quitar, Qt::LeftButton);
    QCOMPARE(recibidas, (QList<std::optional<QDate>> {std::nullopt}));
    QVERIFY(!ventana.findChild<QDialog *>("selectorFecha")); // clearing opens no picker

    QTest::keyClick(campo, Qt::Key_Space);
    QDialog *selector = selectorAbierto(&ventana);
    QVERIFY(selector);
    auto *calendario = selector->findChild<QCalendarWidget *>();
    QCOMPARE(calendario->minimumDate(), QDate(2024, 1, 1));
    QCOMPARE(calendario->maximumDate(), QDate(2024, 12, 31));
    // The picker still opens on 5 March although the clear button was pressed: the callback only
    // reported the wish, and nobody called setValor.
    QCOMPARE(calendario->selectedDate(), QDate(2024, 3, 5));
    selector->reject();
}

void TestCampos::campoFechaCancelarNoCambiaNada()
{
    int llamadas = 0;
    QWidget ventana;
    auto *campo = new CampoFecha(
            QStringLiteral("Hasta"), std::nullopt, [&](std::optional<QDate>) { ++llamadas; }, {}, {},
            &ventana);
    (new QVBoxLayout(&ventana))->addWidget(campo);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));

    QTest::mouseClick(campo, Qt::LeftButton);
    // A QPointer, because the dialog is destroyed after it closes; it turns null by itself where a
    // plain pointer would dangle.
    QPointer<QDialog> selector = selectorAbierto(&ventana);
    QVERIFY(selector);
    selector->reject();
    QVERIFY(testkit::waitUntil([&]() { return selector.isNull(); })); // the picker goes away
    QCOMPARE(llamadas, 0);

    // A picker closed by its window going away counts as cancelled, and the field opens again.
    QTest::mouseClick(campo, Qt::LeftButton);
    selector = selectorAbierto(&ventana);
    QVERIFY(selector);
    // Destroys the picker while it is open, with neither accept() nor reject(). The field must
    // drop its hold on it, or the next click would open nothing.
    delete selector.data();
    QCoreApplication::processEvents(); // the field hears of it from the event loop, once it is gone
    QTest::mouseClick(campo, Qt::LeftButton);
    QVERIFY(selectorAbierto(&ventana));
    QCOMPARE(llamadas, 0);
}

void TestCampos::dato()
{
    QWidget ventana;
    auto *columna = new QVBoxLayout(&ventana);
    auto *conValor = new Dato(QStringLiteral("Obra social"), QStringLiteral("PAMI"), &ventana);
    // Text made only of blanks counts as no value, just like nullopt in the next line.
    auto *blancos = new Dato(QStringLiteral("DNI"), QStringLiteral("   "), &ventana);
    // Created without a parent; adding it to the layout gives it one, and with it an owner.
    auto *ninguno = new Dato(QStringLiteral("Teléfono"), std::nullopt);
    columna->addWidget(conValor);
    columna->addWidget(blancos);
    columna->addWidget(ninguno);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));

    QVERIFY(conValor->isVisible());
    QCOMPARE(conValor->findChild<QLabel *>("datoEtiqueta")->text(), "Obra social");
    QCOMPARE(conValor->findChild<QLabel *>("datoValor")->text(), "PAMI");
    QVERIFY(!blancos->isVisible()); // not even the label
    QVERIFY(!ninguno->isVisible());

    ninguno->setValor(QStringLiteral("011 4444-5555"));
    QVERIFY(ninguno->isVisible());
    conValor->setValor(std::nullopt);
    QVERIFY(!conValor->isVisible());

    // A Dato made without a parent and given a value later shows with the layout it joins.
    auto *suelto = new Dato(QStringLiteral("Dieta"), std::nullopt);
    suelto->setValor(QStringLiteral("Blanda"));
    // A widget without a parent is a window of its own, so showing it in setValor would pop up a
    // stray window. It is still parentless here, so the check really demands that it stay hidden.
    QVERIFY(!suelto->isWindow() || !suelto->isVisible());
    columna->addWidget(suelto);
    // QLayout shows a newly added child from the event loop, not inside addWidget, so visibility
    // has to be waited for.
    QVERIFY(testkit::waitUntil([&]() { return suelto->isVisible(); }));
}

QUELVARA_TEST_MAIN(TestCampos)
void TestCampos::campoTextoLineaDeError_data()
{
    // One line and three lines use different editor classes, so the error handling is run against
    // both.
    QTest::addColumn<int>("lineas");
    QTest::newRow("una línea") << 1;
    QTest::newRow("varias líneas") << 3;
}

// The message shows under the field, is told to the accessibility layer, and goes with the next
// edit; the editor is named by its label.
void TestCampos::campoTextoLineaDeError()
{
    QFETCH(int, lineas);
    QWidget ventana;
    auto *campo = new CampoTexto(QStringLiteral("Email"), {.ayuda = QStringLiteral("Ej.: ana@correo.com"), .lineas = lineas});
    (new QVBoxLayout(&ventana))->addWidget(campo);
    // No wait for exposure is needed: isVisible() holds once show() returns, and the key below is
    // sent straight to the editor.
    ventana.show();
    QCOMPARE(campo->editor()->accessibleName(), QStringLiteral("Email"));
    auto *linea = campo->findChild<QLabel *>(QStringLiteral("campoError"));
    QVERIFY(linea && !linea->isVisible());
    QVERIFY(!campo->errorText());

    campo->setErrorText(QStringLiteral("No es un email."));
    QVERIFY(linea->isVisible());
    QCOMPARE(linea->text(), QStringLiteral("No es un email."));
    QCOMPARE(campo->errorText(), std::optional<QString>(QStringLiteral("No es un email.")));
    QCOMPARE(campo->editor()->accessibleDescription(), QStringLiteral("No es un email."));
    // The help text stays.
    QVERIFY(campo->findChild<QLabel *>(QStringLiteral("campoAyuda"))->isVisible());

    campo->editor()->setFocus();
    // A typed key, not setText, stands for the user's edit; it must clear both the visible line
    // and the stored message.
    QTest::keyClick(campo->editor(), Qt::Key_X);
    QVERIFY(!linea->isVisible());
    QVERIFY(!campo->errorText());

    campo->setErrorText(QStringLiteral("Otra vez."));
    campo->setErrorText(QString()); // an empty message hides the line too
    QVERIFY(!linea->isVisible());
}

#include "tst_campos.moc"

// Every control of a form row has one height and starts at one height, whatever it is (a text
// field with or without a help line, a drop-down under its label, a date with or without a value).
void TestCampos::filaDeDosAlineada_data()
{
    QTest::addColumn<int>("izquierda");
    QTest::addColumn<int>("derecha");
    // 0 text field, 1 text field with a help line, 2 drop-down with its label, 3 date with a
    // value, 4 date without one
    QTest::newRow("DNI y Sexo") << 0 << 2;
    // The two states hold different parts, a clear button with a value and an icon without one,
    // which must not change the height of the box.
    QTest::newRow("dos fechas") << 3 << 4;
    QTest::newRow("Vínculo con ayuda y Teléfono") << 1 << 0;
    QTest::newRow("Desde y Hasta") << 3 << 3;
}

void TestCampos::filaDeDosAlineada()
{
    QFETCH(int, izquierda);
    QFETCH(int, derecha);
    AppTheme::light().applyToApplication();
    // Builds one control and returns the widget that goes into the row, while `caja` receives the
    // inner box to measure. The two differ because a label or a help line makes the whole taller:
    // in the row 1 and 0 only the boxes can match.
    const auto control = [](int tipo, QWidget **caja) -> QWidget * {
        switch (tipo) {
        case 0:
        case 1: {
            auto *c = new CampoTexto(QStringLiteral("Campo"),
                                     {.ayuda = tipo == 1 ? QStringLiteral("Ej.: Hija") : QString()});
            *caja = c->editor();
            return c;
        }
        // A drop-down has no label of its own, so conEtiqueta wraps it; the box to measure is the
        // combo alone.
        case 2: {
            auto *combo = new QComboBox;
            combo->addItems({QStringLiteral("Femenino"), QStringLiteral("Masculino")});
            *caja = combo;
            return conEtiqueta(QStringLiteral("Sexo"), combo);
        }
        default: {
            auto *f = new CampoFecha(QStringLiteral("Fecha"), tipo == 3 ? std::optional(QDate(2026, 12, 16)) : std::nullopt,
                                     [](std::optional<QDate>) { });
            *caja = f->findChild<QWidget *>(QStringLiteral("campoFechaCaja"));
            return f;
        }
        }
    };
    QWidget ventana;
    auto *col = new QVBoxLayout(&ventana);
    QWidget *a = nullptr;
    QWidget *b = nullptr;
    // The two calls may run in either order, but each writes its own pointer, so both boxes are
    // known before the row is shown.
    col->addLayout(filaDeDos(control(izquierda, &a), control(derecha, &b)));
    // The stretch takes the spare height of the window, so the row is measured at its natural
    // height.
    col->addStretch(1);
    ventana.resize(640, 240);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    QVERIFY(a && b);
    // The boxes sit in different parents, so their positions are mapped to the window before the
    // tops are compared.
    const QRect ra(a->mapTo(&ventana, QPoint(0, 0)), a->size());
    const QRect rb(b->mapTo(&ventana, QPoint(0, 0)), b->size());
    QCOMPARE(ra.top(), rb.top());
    QCOMPARE(ra.height(), rb.height());
    // One check is enough, as both heights were just found equal; it also catches the two boxes
    // drifting together.
    QCOMPARE(ra.height(), 42);
}
