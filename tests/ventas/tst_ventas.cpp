// The sales core: the cart and its attempt id.

#include "fake_platform.h"
#include "providers/cart_providers.h"
#include "test_helpers.h"

#include <QTest>

namespace {

// Both prices are equal, so the expected totals do not depend on which of them the cart reads.
ArticuloModel articulo(const QString &id, qint64 precio)
{
    ArticuloModel a;
    a.id = id;
    a.descripcion = QStringLiteral("Artículo ") + id;
    a.precioVenta = precio;
    a.precioVigente = precio;
    return a;
}

// Writes the cart as text, "ax2@1250 bx3@399" for two of a and three of b, so that one comparison
// covers ids, quantities, prices and order. An empty cart gives an empty text.
QString lineas(const QList<CartItem> &items)
{
    QStringList out;
    for (const CartItem &i : items)
        out << QStringLiteral("%1x%2@%3").arg(i.articulo.id).arg(i.cantidad).arg(i.articulo.precioVigente);
    return out.join(QLatin1Char(' '));
}

} // namespace

// The first two tests run once for each row of their _data() slot; the attempt id has a single
// scenario, because its checks depend on the steps before them.
class TestVentas : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void totalConDescuento_data();
    void totalConDescuento();
    void carrito_data();
    void carrito();
    void intentoDeVenta();
};

void TestVentas::totalConDescuento_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("porcentaje");
    QTest::addColumn<qint64>("esperado");
    // The discount is what gets rounded: 10 % of 1005 is 100.5, taken as 101, which leaves 904.
    QTest::newRow("10 %: 100,5 redondea hacia arriba") << 1005LL << 10LL << 904LL;
    // Here 15 % of 1003 is 150.45, taken as 150, which leaves 853.
    QTest::newRow("15 %: 150,45") << 1003LL << 15LL << 853LL;
    QTest::newRow("sin descuento") << 500LL << 0LL << 500LL;
    QTest::newRow("100 %") << 500LL << 100LL << 0LL;
    // Percentages outside 0 to 100 act as the nearest limit: 130 gives the result of 100, and -10
    // below gives that of 0.
    QTest::newRow("130 % no da negativo") << 500LL << 130LL << 0LL;
    QTest::newRow("-10 % no sube el total") << 500LL << -10LL << 500LL;
}

void TestVentas::totalConDescuento()
{
    QFETCH(qint64, total);
    QFETCH(qint64, porcentaje);
    QFETCH(qint64, esperado);
    // The leading :: is needed because the test slot has the same name and would hide the function
    // under test.
    QCOMPARE(::totalConDescuento(total, porcentaje), esperado);
}

// Each row runs its steps on a fresh cart: "+id:precio" adds, "=id:n" sets the quantity, "-id"
// removes, "0" empties.
void TestVentas::carrito_data()
{
    QTest::addColumn<QStringList>("pasos");
    QTest::addColumn<QString>("esperado");
    QTest::addColumn<qint64>("total");
    // Counts the beeps: one for each "+" step, also when it only raises the quantity of an
    // existing line, and none for the other steps.
    QTest::addColumn<int>("pitidos");
    QTest::newRow("vacío") << QStringList() << QString() << 0LL << 0;
    QTest::newRow("dos veces el mismo: una línea, dos pitidos")
            << QStringList {"+a:1250", "+a:1250"} << "ax2@1250" << 2500LL << 2;
    // The total is 2 x 1250 + 3 x 399 = 2500 + 1197 = 3697.
    QTest::newRow("total de varias líneas") << QStringList {"+a:1250", "+b:399", "=a:2", "=b:3"}
                                            << "ax2@1250 bx3@399" << 3697LL << 2;
    QTest::newRow("3 a 1250 y 1 a 99") << QStringList {"+a:1250", "+b:99", "=a:3"} << "ax3@1250 bx1@99" << 3849LL
                                       << 2;
    // The second "+a" comes at 2000 but only raises the quantity, so the total is 2 x 1250 + 10 =
    // 2510.
    QTest::newRow("el precio del primer agregado queda")
            << QStringList {"+a:1250", "+b:10", "+a:2000"} << "ax2@1250 bx1@10" << 2510LL << 3;
    QTest::newRow("cantidad 0 quita la línea") << QStringList {"+a:100", "+b:5", "=a:0"} << "bx1@5" << 5LL << 2;
    QTest::newRow("cantidad negativa quita la línea") << QStringList {"+a:100", "=a:-3"} << QString() << 0LL << 1;
    // Setting the quantity of an id that is not in the cart must not create a line for it.
    QTest::newRow("id ajeno no cambia nada") << QStringList {"+a:100", "=z:4", "-z"} << "ax1@100" << 100LL << 1;
    // Once removed, b comes back as a new line: at the end, and at its new price of 9 instead of
    // 2.
    QTest::newRow("quitar conserva el orden")
            << QStringList {"+a:1", "+b:2", "+c:3", "-b", "+b:9"} << "ax1@1 cx1@3 bx1@9" << 13LL << 4;
    QTest::newRow("vaciar") << QStringList {"+a:1", "+b:2", "0"} << QString() << 0LL << 2;
}

void TestVentas::carrito()
{
    QFETCH(QStringList, pasos);
    QFETCH(QString, esperado);
    QFETCH(qint64, total);
    QFETCH(int, pitidos);
    // Declared before the container so that it is destroyed after it.
    testkit::FakePlatform plataforma;
    state::Container contenedor;
    const auto cart = contenedor.read(cartNotifierProvider);
    for (const QString &paso : pasos) {
        // Drops the sign and splits the rest: "+a:1250" gives "a" and "1250", and "-b" gives only
        // "b". In "=a:-3" the second minus stays with the number, since only the first character
        // chooses the step.
        const QStringList partes = paso.mid(1).split(QLatin1Char(':'));
        switch (paso.at(0).toLatin1()) {
        case '+':
            cart->agregar(articulo(partes.at(0), partes.at(1).toLongLong()));
            break;
        case '=':
            cart->actualizarCantidad(partes.at(0), partes.at(1).toLongLong());
            break;
        case '-':
            cart->quitar(partes.at(0));
            break;
        default:
            cart->vaciar();
        }
    }
    QCOMPARE(lineas(contenedor.read(cartProvider)), esperado);
    QCOMPARE(contenedor.read(cartTotalProvider), total);
    // Waits for the count, since a sound may be played in a later turn of the event loop.
    QVERIFY(testkit::waitUntil([&] { return plataforma.playedSounds().size() == pitidos; }));
    for (const QString &sonido : plataforma.playedSounds())
        QCOMPARE(sonido, QStringLiteral(":/assets/audio/beep.wav"));
    // The fake platform's list holds only names, so this checks that the sound is really among the
    // program's resources.
    QVERIFY(QFile::exists(QStringLiteral(":/assets/audio/beep.wav")));
}

// Follows one attempt id through its life: it stays while the lines stay, and is replaced when
// they change or when the attempt is closed.
void TestVentas::intentoDeVenta()
{
    testkit::FakePlatform plataforma;
    state::Container contenedor;
    const auto cart = contenedor.read(cartNotifierProvider);
    cart->agregar(articulo(QStringLiteral("a"), 100));
    const QString id = cart->intentoDeVenta();
    // QUuid::fromString() gives a null id for text it cannot parse, so this checks the format too.
    QVERIFY(!QUuid::fromString(id).isNull());
    QCOMPARE(cart->intentoDeVenta(), id);
    cart->actualizarCantidad(QStringLiteral("z"), 3); // the same lines: the same attempt
    // Closing takes effect only for the current id, so a close that names another sale leaves this
    // attempt open.
    cart->cerrarIntento(QStringLiteral("otro"));
    QCOMPARE(cart->intentoDeVenta(), id);

    cart->actualizarCantidad(QStringLiteral("a"), 2); // other lines: another sale
    const QString segundo = cart->intentoDeVenta();
    QVERIFY(segundo != id);
    cart->cerrarIntento(segundo); // registered
    // The lines have not changed since `segundo` was given, so the new id can only come from the
    // close.
    QVERIFY(cart->intentoDeVenta() != segundo);
}

QTEST_MAIN(TestVentas)
#include "tst_ventas.moc"
