// The names the program suggests for files: whatever a customer's name or the service's reply holds,
// the name can be written as it is, in any folder, and says what it is.

#include "core/nombres_de_archivo.h"
#include "registro_pruebas.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Each row is checked twice: against the exact expected name, and by creating a file with that
// name in a temporary folder.
class TestNombresDeArchivo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void nombreSeguro_data();
    void nombreSeguro();
};

void TestNombresDeArchivo::nombreSeguro_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("seguro");
    QTest::newRow("común") << "Laboratorio octubre.pdf" << "Laboratorio octubre.pdf";
    QTest::newRow("sin extensión") << "informe" << "informe.pdf";
    QTest::newRow("extensión en mayúsculas") << "x.PDF" << "x.pdf";
    QTest::newRow("separadores") << "Factura A 0003/42\\x" << "Factura A 0003-42-x.pdf";
    // Each slash becomes "-", giving "..-..-etc-passwd", and then the leading dots go.
    QTest::newRow("ruta") << "../../etc/passwd" << "-..-etc-passwd.pdf";
    QTest::newRow("oculto") << ".bashrc" << "bashrc.pdf";
    QTest::newRow("solo puntos") << ".." << "documento.pdf";
    QTest::newRow("vacío") << "" << "documento.pdf";
    QTest::newRow("caracteres raros") << "a<b>:c?\"d|*\n.pdf" << "abcd.pdf";
    // Line breaks and tabs become one space each, so "\r\n" leaves two; the other control
    // characters are simply dropped.
    QTest::newRow("saltos y tabuladores") << "Ana\r\nPérez\tGómez" << "Ana  Pérez Gómez.pdf";
    QTest::newRow("otros controles") << QString(QStringLiteral("a") + QChar(0) + QChar(7) + QChar(0x85) + "b") << "ab.pdf";
    const QString cjk(300, QChar(0x6F22)); // 3 bytes each in UTF-8
    // 65 * 3 bytes plus the 4 of ".pdf" make 199; one more ideogram would make 202, over the 200
    // allowed.
    QTest::newRow("300 ideogramas: 65 caben") << cjk << QString(QString(65, QChar(0x6F22)) + ".pdf");
    QTest::newRow("130 letras acentuadas: 98 caben") << QString(130, QChar(0xE9)) << QString(QString(98, QChar(0xE9)) + ".pdf");
    const QString emoji = QString::fromUtf8("\xF0\x9F\xA9\xBA"); // 4 bytes, two UTF-16 units
    // 1 + 48 * 4 + 4 is 197 bytes. The cut falls between whole characters, since half a surrogate
    // pair has no valid UTF-8 form.
    QTest::newRow("pares sin partir") << QString("a" + emoji.repeated(60)) << QString("a" + emoji.repeated(48) + ".pdf");
    QTest::newRow("mitad de un par sola") << QString(QStringLiteral("a") + QChar(0xD800) + "b" + QChar(0xDC00) + "c.pdf") << "abc.pdf";
    // These marks change the order in which a name is displayed, so its real extension could
    // appear elsewhere; they are removed and the letters stay.
    QTest::newRow("marcas bidireccionales") << QString(QChar(0x202E) + QStringLiteral("fdp.exe") + QChar(0x2066) + "x" + QChar(0x2069) + ".pdf") << "fdp.exex.pdf";
    QTest::newRow("con") << "con.pdf" << "_con.pdf";
    // Windows reserves device names whatever extension follows, so the part before the first dot
    // is what counts.
    QTest::newRow("nul con otra extensión") << "nul.txt.pdf" << "_nul.txt.pdf";
    QTest::newRow("COM1 en mayúsculas") << "COM1" << "_COM1.pdf";
    QTest::newRow("console no es un dispositivo") << "console.pdf" << "console.pdf";
    // 196 bytes remain for the stem, so the cut leaves 195 letters and the dot. That dot is
    // dropped too, or the name would end in "..pdf".
    QTest::newRow("cortado antes de un punto final") << QString(QString(195, QLatin1Char('a')) + ".bbbb")
                                                     << QString(QString(195, QLatin1Char('a')) + ".pdf");
    QTest::newRow("un mega") << QString(1024 * 1024, QLatin1Char('a')) << QString(QString(196, QLatin1Char('a')) + ".pdf");
}

void TestNombresDeArchivo::nombreSeguro()
{
    QFETCH(QString, nombre);
    QFETCH(QString, seguro);
    const QString resultado = nombreDeArchivoSeguro(nombre, QStringLiteral("pdf"), QStringLiteral("documento"));
    QCOMPARE(resultado, seguro);
    QVERIFY(resultado.toUtf8().size() <= kMaxBytesNombreDeArchivo);
    // It can be written as it is, and it is a file of that folder.
    QTemporaryDir carpeta;
    // Declared after the folder, so the file is closed before the folder is deleted; an open file
    // would block that on Windows.
    QFile archivo(carpeta.filePath(resultado));
    QVERIFY2(archivo.open(QIODevice::WriteOnly), qPrintable(archivo.errorString()));
    QCOMPARE(QFileInfo(archivo).fileName(), resultado);
    // A separator left in the name would put the file in another folder, and this or the previous
    // check would fail.
    QCOMPARE(QFileInfo(archivo).absolutePath(), carpeta.path());
}

QUELVARA_TEST_GUILESS_MAIN(TestNombresDeArchivo)
#include "tst_nombres_de_archivo.moc"
