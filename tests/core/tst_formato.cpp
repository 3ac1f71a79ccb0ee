/*
 * Checks the texts the program shows for money, dates, greetings, measures and counts, and the
 * reading of an amount typed by hand. Each test takes its rows from the matching _data slot. Typed
 * amounts become whole cents or a reason for refusal, and accepted ones are also formatted with
 * pesosDeCentavos and read again, which ties the reader to the writer. Dates and greetings are
 * built from fixed values, so results do not depend on the clock.
 */
#include "core/formato.h"
#include "registro_pruebas.h"

#include <QTest>

// Lets the enumeration travel through addColumn and QFETCH. The macro has to stand at global
// scope, outside any namespace or class.
Q_DECLARE_METATYPE(MontoTecleado::Falla)

class TestFormato : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pesos_data();
    void pesos();
    void fechaLarga_data();
    void fechaLarga();
    void fechaLargaNoConvierteLaZona();
    void saludo_data();
    void saludo();
    void montoTecleado_data();
    void montoTecleado();
    void medidasYCantidades_data();
    void medidasYCantidades();
};

void TestFormato::montoTecleado_data()
{
    using Falla = MontoTecleado::Falla;
    QTest::addColumn<QString>("texto");
    QTest::addColumn<qint64>("centesimos"); // -1: refused
    QTest::addColumn<Falla>("falla");
    // Takes UTF-8 text and the expected cents; success always goes with Falla::Ninguna.
    const auto bien = [](const char *nombre, const char *texto, qint64 c) {
        QTest::newRow(nombre) << QString::fromUtf8(texto) << c << Falla::Ninguna;
    };
    // Takes a QString, unlike bien, because some refused rows are built at run time, such as the
    // one of 40 digits. The -1 matches what the test puts in place of a missing amount, and it
    // cannot be mistaken for an accepted one because negatives are refused.
    const auto mal = [](const char *nombre, const QString &texto, Falla f) {
        QTest::newRow(nombre) << texto << qint64(-1) << f;
    };
    bien("entero", "1500", 150000);
    bien("con coma", " 1500,50 ", 150050);
    bien("un decimal", "0,5", 50);
    bien("coma al final", "5,", 500);
    bien("coma al principio", ",5", 50);
    // The third decimal rounds half up: 100,5 cents become 101.
    bien("medio centavo hacia arriba", "1,005", 101);
    // Rounding has to happen once. Rounding digit by digit from the right would first reach 1,005
    // and then 101.
    bien("menos de medio centavo", "1,0049999", 100);
    bien("ceros a la izquierda", "000012", 1200);
    bien("cero", "0", 0);
    // A single point followed by one or two digits is a decimal point; followed by exactly three
    // it groups thousands, so "12.34" is 1234 cents but "1.500" is 150000.
    bien("punto decimal con dos cifras", "12.34", 1234);
    bien("punto decimal con una", "10.5", 1050);
    bien("el tope", "1000000000", MontoTecleado::kMaximo);
    bien("2^53 + 1 centavos no pasa por un double", "90071992,55", 9007199255);
    mal("vacío", "   ", Falla::Vacio);
    mal("menos cero", "-0", Falla::Negativo);
    mal("negativo", "-5", Falla::Negativo);
    // The program shows "$ 9.090,50": a "." that groups thousands exactly is read so.
    bien("punto de miles", "10.000", 1000000);
    bien("miles justos", "1.500", 150000);
    bien("millones y coma", "1.234.567,89", 123456789);
    bien("miles y coma", " 9.090,5 ", 909050);
    bien("punto decimal con dos cifras en cero", "10.50", 1050);
    bien("cero punto decimal", "0.50", 50);
    mal("dos puntos", "1.2.3", Falla::Punto);
    mal("grupo de cuatro", "1.2345", Falla::Punto);
    mal("grupo corto entre puntos", "1.23.456", Falla::Punto);
    mal("primer grupo largo", "1234.567", Falla::Punto);
    // A first group of thousands may not start with zero, so "0.500" is neither thousands nor a
    // two-digit decimal. It is refused instead of being guessed as half a peso.
    mal("cero y tres decimales", "0.500", Falla::Punto);
    mal("primer grupo con cero", "01.500", Falla::Punto);
    mal("punto tras la coma", "1,5.0", Falla::Punto);
    // Once a comma marks the decimals, points before it can only group thousands, and "1.5" does
    // not.
    mal("punto decimal y coma", "1.5,0", Falla::Punto);
    mal("miles de más de mil millones", "1.000.000.000,01", Falla::Excede);
    mal("exponente", "1e308", Falla::NoEsNumero);
    mal("signo más", "+5", Falla::NoEsNumero);
    mal("dos comas", "1,2,3", Falla::NoEsNumero);
    mal("coma sola", ",", Falla::NoEsNumero);
    mal("letras", "diez", Falla::NoEsNumero);
    mal("espacio adentro", "1 500", Falla::NoEsNumero);
    mal("infinito", "inf", Falla::NoEsNumero);
    // These are digits to Unicode, and QChar::isDigit accepts them; only 0 to 9 may count here.
    mal("dígitos de otra escritura", QStringLiteral("١٢"), Falla::NoEsNumero);
    mal("sobre el tope por un centavo", "1000000000,01", Falla::Excede);
    mal("2^53 + 1", "9007199254740993", Falla::Excede);
    // Too long for a qint64, so the reader must notice the size before or while accumulating. It
    // has to report Excede, not a wrapped value.
    mal("40 cifras", QString(40, QLatin1Char('9')), Falla::Excede);
    // Leading zeros do not count towards the size, but the 21 digits after them do: 10^20 is past
    // the range of qint64.
    mal("mil ceros y un uno", QString(1000, QLatin1Char('0')) + QStringLiteral("1") + QString(20, QLatin1Char('0')),
        Falla::Excede);
}

void TestFormato::montoTecleado()
{
    QFETCH(QString, texto);
    QFETCH(qint64, centesimos);
    QFETCH(MontoTecleado::Falla, falla);
    const MontoTecleado m = leerMontoTecleado(texto);
    // A refused amount has no value, so it is compared as -1, the mark used in the rows.
    QCOMPARE(m.centesimos.value_or(-1), centesimos);
    QCOMPARE(m.falla, falla);
    // Blank text is refused yet carries no message, just like a good amount; a caller has to look
    // at falla to tell them apart. The round trip further down cuts the two characters "$ " with
    // mid(2): 150050 is shown as "$ 1.500,50" and "1.500,50" must read as 150050.
    QCOMPARE(m.mensaje().isEmpty(), falla == MontoTecleado::Falla::Ninguna || falla == MontoTecleado::Falla::Vacio);
    // A text that does not read says how to write it.
    if (falla == MontoTecleado::Falla::Punto || falla == MontoTecleado::Falla::NoEsNumero)
        QCOMPARE(m.mensaje(), QStringLiteral("Escribí el importe así: 1.500,50"));
    // What the program shows reads back as the same amount.
    if (m.centesimos && *m.centesimos <= MontoTecleado::kMaximo)
        QCOMPARE(leerMontoTecleado(pesosDeCentavos(*m.centesimos).mid(2)).centesimos, m.centesimos);
}

void TestFormato::pesos_data()
{
    QTest::addColumn<double>("valor");
    QTest::addColumn<QString>("texto");
    QTest::newRow("cero") << 0.0 << "$ 0";
    QTest::newRow("entero") << 5.0 << "$ 5";
    QTest::newRow("tres cifras sin separador") << 999.0 << "$ 999";
    QTest::newRow("cuatro cifras") << 1234.0 << "$ 1.234";
    QTest::newRow("mil justos") << 1000.0 << "$ 1.000";
    QTest::newRow("medio centavo de decena") << 1234.5 << "$ 1.234,50";
    QTest::newRow("centavos con cero") << 0.05 << "$ 0,05";
    QTest::newRow("un decimal") << 100.1 << "$ 100,10";
    QTest::newRow("medio hacia arriba") << 12.345 << "$ 12,35";
    // Halves round away from zero on both sides, and the minus goes before the "$".
    QTest::newRow("medio negativo lejos del cero") << -12.345 << "-$ 12,35";
    QTest::newRow("negativo menor que un peso") << -0.25 << "-$ 0,25";
    // The sign is decided after rounding: -0,4 cents become 0, which must not show as "-$ 0".
    QTest::newRow("negativo que redondea a cero") << -0.004 << "$ 0";
    // 0.29 * 100 is 28.999999999999996 in a double, so truncating would show 28 cents.
    QTest::newRow("0.29 en coma flotante") << 0.29 << "$ 0,29";
    // 99999,9 cents round to 100000. The carry reaches the pesos, adds the thousands point and
    // leaves no cents to show.
    QTest::newRow("centavos que llevan al peso") << 999.999 << "$ 1.000";
    QTest::newRow("millón") << 1000000.0 << "$ 1.000.000";
    QTest::newRow("millones negativos") << -1234567.891 << "-$ 1.234.567,89";
    QTest::newRow("seis cifras") << 123456.7 << "$ 123.456,70";
}

void TestFormato::pesos()
{
    QFETCH(double, valor);
    QFETCH(QString, texto);
    // The slot has the same name and hides the free function inside the class, hence the "::". The
    // same goes for fechaLarga and saludo.
    QCOMPARE(::pesos(valor), texto);
}

void TestFormato::fechaLarga_data()
{
    QTest::addColumn<QDateTime>("momento");
    QTest::addColumn<QString>("texto");
    QTest::newRow("lunes") << QDateTime(QDate(2025, 3, 3), QTime(10, 0)) << "lunes 3 de marzo";
    QTest::newRow("miércoles") << QDateTime(QDate(2025, 7, 9), QTime(23, 59)) << "miércoles 9 de julio";
    QTest::newRow("primero del mes, sin cero")
            << QDateTime(QDate(2025, 2, 1), QTime(0, 0)) << "sábado 1 de febrero";
    QTest::newRow("domingo de diciembre")
            << QDateTime(QDate(2024, 12, 29), QTime(12, 0)) << "domingo 29 de diciembre";
    QTest::newRow("septiembre") << QDateTime(QDate(2025, 9, 11), QTime(8, 0)) << "jueves 11 de septiembre";
}

void TestFormato::fechaLarga()
{
    QFETCH(QDateTime, momento);
    QFETCH(QString, texto);
    QCOMPARE(::fechaLarga(momento), texto);
}

void TestFormato::fechaLargaNoConvierteLaZona()
{
    // 23:30 on a Friday in UTC is already Saturday in some zones; the value's own fields count.
    const QDateTime utc(QDate(2025, 1, 31), QTime(23, 30), Qt::UTC);
    QCOMPARE(::fechaLarga(utc), "viernes 31 de enero");
    QCOMPARE(::saludo(utc), "Buenas noches");
}

// The rows sit on both sides of each change: morning until 12:59:59, afternoon from 13:00 to
// 19:59:59, night from 20:00. The hours after midnight already count as "Buen día".
void TestFormato::saludo_data()
{
    QTest::addColumn<QTime>("hora");
    QTest::addColumn<QString>("texto");
    QTest::newRow("00:30") << QTime(0, 30) << "Buen día";
    QTest::newRow("12:59") << QTime(12, 59, 59) << "Buen día";
    QTest::newRow("13:00") << QTime(13, 0) << "Buenas tardes";
    QTest::newRow("19:59") << QTime(19, 59, 59) << "Buenas tardes";
    QTest::newRow("20:00") << QTime(20, 0) << "Buenas noches";
    QTest::newRow("23:59") << QTime(23, 59) << "Buenas noches";
}

void TestFormato::saludo()
{
    QFETCH(QTime, hora);
    QFETCH(QString, texto);
    QCOMPARE(::saludo(QDateTime(QDate(2025, 3, 3), hora)), texto);
}

// The functions under test run here, while the rows are built; the test body only compares the
// finished texts.
void TestFormato::medidasYCantidades_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("temperatura") << decimal(36.4, 1) << "36,4";
    QTest::newRow("peso redondeado") << decimal(62.44, 1) << "62,4";
    QTest::newRow("sin decimales") << decimal(80, 0) << "80";
    QTest::newRow("una foto") << cantidad(1, QStringLiteral("foto"), QStringLiteral("fotos")) << "1 foto";
    // Zero takes the plural; only 1 takes the singular.
    QTest::newRow("cero fotos") << cantidad(0, QStringLiteral("foto"), QStringLiteral("fotos")) << "0 fotos";
    QTest::newRow("dos personas") << cantidad(2, QStringLiteral("persona"), QStringLiteral("personas")) << "2 personas";
    // A code the labels do not know still reads as words.
    QTest::newRow("código") << textoDeCodigo(QStringLiteral("pendiente_firma")) << "Pendiente firma";
    // Runs of "_" and "-" become one space, the ends are trimmed and just the first letter is
    // raised.
    QTest::newRow("código con guiones") << textoDeCodigo(QStringLiteral(" no__categorizado-aun ")) << "No categorizado aun";
    QTest::newRow("código vacío") << textoDeCodigo(QString()) << "";
}

// Measures are written with the interface's ",", counts with their word in the right number and
// codes as words.
void TestFormato::medidasYCantidades()
{
    QFETCH(QString, texto);
    QFETCH(QString, esperado);
    QCOMPARE(texto, esperado);
}

QUELVARA_TEST_GUILESS_MAIN(TestFormato)
#include "tst_formato.moc"
