// The wrapping label that keeps its heights.

#include "core/widgets/etiqueta_ajustada.h"
#include "registro_pruebas.h"

#include <QLabel>
#include <QTest>

class TestEtiquetaAjustada : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void etiquetaAjustadaMideComoQLabel();
};

// The wrapping label that keeps its heights answers as a QLabel does, also after its text or
// font changed.
void TestEtiquetaAjustada::etiquetaAjustadaMideComoQLabel()
{
    EtiquetaAjustada ajustada(QStringLiteral("No pudimos cargar los artículos."));
    QLabel etiqueta(ajustada.text());
    for (QLabel *l : {static_cast<QLabel *>(&ajustada), &etiqueta}) {
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignHCenter);
    }
    const auto comparar = [&]() {
        for (const int ancho : {40, 90, 200, 90, 600, 40})
            QCOMPARE(ajustada.heightForWidth(ancho), etiqueta.heightForWidth(ancho));
    };
    comparar();
    const QString largo = QStringLiteral("Un texto bastante más largo que ocupa varias líneas cuando el ancho es poco");
    ajustada.setText(largo);
    etiqueta.setText(largo);
    comparar();
    QFont grande = ajustada.font();
    grande.setPixelSize(30);
    ajustada.setFont(grande);
    etiqueta.setFont(grande);
    comparar();
    ajustada.setContentsMargins(10, 0, 10, 0);
    etiqueta.setContentsMargins(10, 0, 10, 0);
    comparar();
}

QUELVARA_TEST_MAIN(TestEtiquetaAjustada)
#include "tst_etiqueta_ajustada.moc"
