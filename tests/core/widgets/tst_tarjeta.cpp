// A row's card: its height at a width and in the application's font, its chips and avatar, what a
// screen reader hears of it.

#include "core/theme/app_theme.h"
#include "core/widgets/modelo_lista.h"
#include "core/widgets/tarjeta.h"
#include "listas_de_prueba.h"
#include "registro_pruebas.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

namespace {

QImage pintada(const DatosTarjeta &t, int ancho)
{
    QImage imagen(ancho, DelegadoTarjeta::alto(t, DelegadoTarjeta::Estilo::fila, ancho), QImage::Format_ARGB32);
    imagen.fill(Qt::white);
    QPainter p(&imagen);
    DelegadoTarjeta::pintar(&p, imagen.rect(), t, DelegadoTarjeta::Estilo::fila, QStyle::State_Enabled, 1.0);
    return imagen;
}

} // namespace

class TestTarjeta : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void disposicionesAcotadas();
    void fuenteNuevaDisponeDeNuevo();
    void chipsYAvatar();
};

// The kept layouts follow the application's font: a larger one lays the same row out taller (a
// flat row's texts take the application's size), and the old font brings the old height back.
void TestTarjeta::fuenteNuevaDisponeDeNuevo()
{
    const QFont original = QApplication::font();
    const DatosTarjeta tarjeta {.titulo = QStringLiteral("Yerba mate compuesta con hierbas serranas, paquete de medio kilo"),
                                .subtitulo = QStringLiteral("Almacén · Playadito")};
    const auto estilo = DelegadoTarjeta::Estilo::fila;
    const int antes = DelegadoTarjeta::alto(tarjeta, estilo, 320);
    QFont grande = original;
    grande.setPixelSize(28);
    QApplication::setFont(grande);
    const int conGrande = DelegadoTarjeta::alto(tarjeta, estilo, 320);
    QApplication::setFont(original);
    QVERIFY2(conGrande > antes, qPrintable(QStringLiteral("%1 -> %2").arg(antes).arg(conGrande)));
    QCOMPARE(DelegadoTarjeta::alto(tarjeta, estilo, 320), antes);
}

// Chips take a line of their own (wrapping), in their tone; the avatar shows initials on its tint;
// the row's accessible text says the chips and its description names the action.
void TestTarjeta::chipsYAvatar()
{
    DatosTarjeta t {.titulo = QStringLiteral("Ibuprofeno"), .subtitulo = QStringLiteral("400 mg")};
    const int sinChips = DelegadoTarjeta::alto(t, DelegadoTarjeta::Estilo::fila, 400);
    t.chips = {{QStringLiteral("Alergia"), Tone::Error}, {QStringLiteral("08:00"), std::nullopt, QStringLiteral("schedule")}};
    const int conChips = DelegadoTarjeta::alto(t, DelegadoTarjeta::Estilo::fila, 400);
    QVERIFY(conChips > sinChips);
    // Many chips on a narrow row wrap onto more lines; one far too long is cut, not widened.
    DatosTarjeta muchos = t;
    for (int i = 0; i < 8; ++i)
        muchos.chips.append({QStringLiteral("Etiqueta %1").arg(i)});
    QVERIFY(DelegadoTarjeta::alto(muchos, DelegadoTarjeta::Estilo::fila, 240) > conChips);
    DatosTarjeta largo = t;
    largo.chips = {{QString(200, QLatin1Char('x'))}};
    QCOMPARE(DelegadoTarjeta::alto(largo, DelegadoTarjeta::Estilo::fila, 240),
             DelegadoTarjeta::alto(DatosTarjeta {.titulo = t.titulo, .subtitulo = t.subtitulo, .chips = {{QStringLiteral("x")}}},
                                   DelegadoTarjeta::Estilo::fila, 240));

    // The error chip's fill is painted.
    QColor fondoError = AppTheme::tone(Tone::Error);
    const QImage conError = pintada(t, 400);
    QImage blanco(1, 1, QImage::Format_ARGB32);
    blanco.fill(Qt::white);
    {
        QPainter p(&blanco);
        QColor c = fondoError;
        c.setAlphaF(0.14);
        p.fillRect(blanco.rect(), c);
    }
    QVERIFY(pixelesCercanos(conError, blanco.pixelColor(0, 0)) > 100);
    QCOMPARE(pixelesCercanos(pintada(DatosTarjeta {.titulo = t.titulo}, 400), blanco.pixelColor(0, 0)), 0);

    // The avatar: initials on a round badge of its tint.
    QCOMPARE(DatosTarjeta::iniciales(QStringLiteral("  ana maría pérez ")), QStringLiteral("AP"));
    QCOMPARE(DatosTarjeta::iniciales(QStringLiteral("Marta")), QStringLiteral("M"));
    QCOMPARE(DatosTarjeta::iniciales(QString()), QStringLiteral("?"));
    DatosTarjeta persona {.titulo = QStringLiteral("Ana Pérez"), .avatar = QStringLiteral("AP"), .colorAvatar = QColor(0, 160, 0)};
    QImage tinte(1, 1, QImage::Format_ARGB32);
    tinte.fill(Qt::white);
    {
        QPainter p(&tinte);
        p.fillRect(tinte.rect(), QColor(0, 160, 0, 41));
    }
    QVERIFY(pixelesCercanos(pintada(persona, 400), tinte.pixelColor(0, 0)) > 300);
    QVERIFY(DelegadoTarjeta::alto(persona, DelegadoTarjeta::Estilo::fila, 400) >= 40);

    // What a screen reader hears.
    ModeloLista<DatosTarjeta> modelo([](const DatosTarjeta &d) { return d.titulo; },
                                     [](const DatosTarjeta &d) { return d; });
    DatosTarjeta conAccion = t;
    conAccion.accion = QStringLiteral("more_vert");
    conAccion.nombreAccion = QStringLiteral("Más acciones");
    modelo.setFilas({conAccion});
    QCOMPARE(modelo.index(0, 0).data(Qt::AccessibleTextRole).toString(), "Ibuprofeno. 400 mg. Alergia. 08:00");
    QVERIFY(modelo.index(0, 0).data(Qt::AccessibleDescriptionRole).toString().startsWith("Más acciones"));
}

// The kept layouts are bounded: past the bound the one used longest ago makes room for the new one,
// never all of them at once; a layout in use stays.
void TestTarjeta::disposicionesAcotadas()
{
    DelegadoTarjeta::soltarDisposiciones();
    const auto estilo = DelegadoTarjeta::Estilo::tarjeta;
    const auto tarjeta = [](int i) { return DatosTarjeta {.titulo = QStringLiteral("tarjeta %1").arg(i)}; };
    const int maximo = DelegadoTarjeta::kDisposicionesMaximas;
    for (int i = 0; i < maximo + 500; ++i) {
        DelegadoTarjeta::alto(tarjeta(i), estilo, 320);
        DelegadoTarjeta::alto(tarjeta(0), estilo, 320); // in use all along
        QVERIFY(DelegadoTarjeta::disposicionesGuardadas() <= maximo);
    }
    QCOMPARE(DelegadoTarjeta::disposicionesGuardadas(), maximo);
    QVERIFY(DelegadoTarjeta::disposicionGuardada(tarjeta(0), estilo, 320));
    QVERIFY(!DelegadoTarjeta::disposicionGuardada(tarjeta(1), estilo, 320));
    QVERIFY(!DelegadoTarjeta::disposicionGuardada(tarjeta(500), estilo, 320));
    for (int i = 501; i < maximo + 500; ++i)
        QVERIFY(DelegadoTarjeta::disposicionGuardada(tarjeta(i), estilo, 320));
    // Another width shares the bound: the oldest of the first width goes for it.
    DelegadoTarjeta::alto(tarjeta(7), estilo, 500);
    QCOMPARE(DelegadoTarjeta::disposicionesGuardadas(), maximo);
    QVERIFY(DelegadoTarjeta::disposicionGuardada(tarjeta(7), estilo, 500));
    QVERIFY(!DelegadoTarjeta::disposicionGuardada(tarjeta(501), estilo, 320));
    QVERIFY(DelegadoTarjeta::disposicionGuardada(tarjeta(502), estilo, 320));
}

QUELVARA_TEST_MAIN(TestTarjeta)
#include "tst_tarjeta.moc"
