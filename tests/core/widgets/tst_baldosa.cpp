// A tile painted in its tone.

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/tonos.h"
#include "core/widgets/baldosa.h"
#include "core/widgets/tarjeta.h"
#include "listas_de_prueba.h"
#include "registro_pruebas.h"

#include <QPainter>
#include <QTest>

class TestBaldosa : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void baldosaEnSuTono();
};

// A tile is painted in its tone: the free (success) ground and the brand's; each tone's bold text
// reads on its ground.
void TestBaldosa::baldosaEnSuTono()
{
    const auto pintar = [](const QString &tono) {
        QImage imagen(104, 76, QImage::Format_ARGB32);
        imagen.fill(Qt::white);
        QPainter p(&imagen);
        DatosTarjeta t {.titulo = QStringLiteral("Libre"), .subtitulo = QStringLiteral("Cama A"), .icono = QStringLiteral("bed")};
        t.tinte = coloresTono(tono).color;
        DelegadoBaldosa::pintar(&p, imagen.rect(), t, QStyle::State_Enabled, nullptr);
        p.end();
        return imagen;
    };
    const QImage libre = pintar(QStringLiteral("exito"));
    const QImage ocupada = pintar(QStringLiteral("marca"));
    // The ground inside the border, away from the texts.
    const QColor fondoLibre = libre.pixelColor(8, 40);
    const QColor fondoOcupada = ocupada.pixelColor(8, 40);
    QVERIFY(fondoLibre.green() > fondoLibre.red());
    QCOMPARE(fondoOcupada, QColor::fromRgba(AppColors::lavender));
    QVERIFY(pixelesCercanos(libre, coloresTono(QStringLiteral("exito")).color) > 10); // the icon
    QVERIFY(pixelesCercanos(ocupada, QColor::fromRgba(AppColors::purple)) > 10);
    // Every tone's bold text reads on its ground.
    for (const QString &tono : {QStringLiteral("exito"), QStringLiteral("marca"), QStringLiteral("aviso"), QString()}) {
        const ColoresTono c = coloresTono(tono);
        QColor fondo = c.fondo;
        const qreal a = fondo.alphaF();
        fondo = QColor(int(fondo.red() * a + 255 * (1 - a)), int(fondo.green() * a + 255 * (1 - a)),
                       int(fondo.blue() * a + 255 * (1 - a)));
        QVERIFY2(AppTheme::contraste(c.texto, fondo) >= 4.5, qPrintable(tono));
    }
}

QUELVARA_TEST_MAIN(TestBaldosa)
#include "tst_baldosa.moc"
