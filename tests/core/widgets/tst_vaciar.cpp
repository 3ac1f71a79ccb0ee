// Taking widgets out of a view being rebuilt: a widget leaves its parent at once and is deleted on a
// later turn (also one whose own slot is running), and a layout is emptied down its nested layouts.

#include "core/widgets/vaciar.h"
#include "registro_pruebas.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Runs the deletions a retirarWidget queued.
void borrarPendientes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestVaciar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void retiradoSaleYSeBorraDespues();
    void retiradoDesdeSuPropioClic();
    void vaciarLayoutAnidado();
};

void TestVaciar::retiradoSaleYSeBorraDespues()
{
    QWidget padre;
    QPointer<QLabel> etiqueta = new QLabel(QStringLiteral("Fila"), &padre);
    padre.show();
    retirarWidget(etiqueta);
    QVERIFY(etiqueta); // not yet deleted
    QVERIFY(!etiqueta->parent());
    QVERIFY(!etiqueta->isVisible());
    QVERIFY(padre.findChildren<QLabel *>().isEmpty());
    borrarPendientes();
    QVERIFY(!etiqueta);
    retirarWidget(nullptr);
}

// A button that takes itself out from its own click handler: the handler ends on a living button.
void TestVaciar::retiradoDesdeSuPropioClic()
{
    QWidget padre;
    QPointer<QPushButton> boton = new QPushButton(QStringLiteral("Quitar"), &padre);
    bool terminado = false;
    QObject::connect(boton, &QPushButton::clicked, boton, [&]() {
        retirarWidget(boton);
        terminado = boton && boton->text() == QLatin1String("Quitar");
    });
    padre.show();
    QTest::mouseClick(boton, Qt::LeftButton);
    QVERIFY(terminado);
    borrarPendientes();
    QVERIFY(!boton);
}

void TestVaciar::vaciarLayoutAnidado()
{
    QWidget padre;
    auto *columna = new QVBoxLayout(&padre);
    QPointer<QLabel> arriba = new QLabel(QStringLiteral("Arriba"));
    columna->addWidget(arriba);
    auto *fila = new QHBoxLayout;
    QPointer<QLabel> izquierda = new QLabel(QStringLiteral("Izquierda"));
    QPointer<QLabel> derecha = new QLabel(QStringLiteral("Derecha"));
    fila->addWidget(izquierda);
    fila->addStretch(1);
    fila->addWidget(derecha);
    columna->addLayout(fila);
    columna->addStretch(1);
    padre.show();

    vaciarLayout(columna);
    QCOMPARE(columna->count(), 0);
    QVERIFY(padre.findChildren<QLabel *>().isEmpty());
    borrarPendientes();
    QVERIFY(!arriba && !izquierda && !derecha);
    // The emptied layout takes new content.
    columna->addWidget(new QLabel(QStringLiteral("Nueva")));
    QCOMPARE(padre.findChildren<QLabel *>().size(), 1);
}

QUELVARA_TEST_MAIN(TestVaciar)
#include "tst_vaciar.moc"
