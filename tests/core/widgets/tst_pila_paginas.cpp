// The stack of pages that keeps its measures: it answers as QStackedLayout does, also after the shown
// page changed size, a page was added or taken, or another page became current.

#include "core/widgets/pila_paginas.h"
#include "registro_pruebas.h"

#include <QLabel>
#include <QTest>

#include <tuple>

namespace {

// The same pages in a PilaPaginas and in a QStackedLayout.
struct DosPilas
{
    QWidget conPila;
    QWidget conQt;
    PilaPaginas *pila = new PilaPaginas(&conPila);
    QStackedLayout *qt = new QStackedLayout(&conQt);
    QList<QLabel *> enPila;
    QList<QLabel *> enQt;

    void agregar(const QString &texto)
    {
        for (auto [pagina, lista, layout] : {std::tuple {new QLabel(texto), &enPila, static_cast<QStackedLayout *>(pila)},
                                             std::tuple {new QLabel(texto), &enQt, qt}}) {
            pagina->setWordWrap(true);
            lista->append(pagina);
            layout->addWidget(pagina);
        }
    }
    void mismasMedidas()
    {
        for (const int ancho : {60, 120, 400, 120}) {
            QCOMPARE(pila->heightForWidth(ancho), qt->heightForWidth(ancho));
            QCOMPARE(pila->minimumSize(), qt->minimumSize());
        }
    }
};

} // namespace

class TestPilaPaginas : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void mideComoQStackedLayout();
};

void TestPilaPaginas::mideComoQStackedLayout()
{
    DosPilas p;
    p.agregar(QStringLiteral("Cargando..."));
    p.agregar(QStringLiteral("No pudimos cargar las notificaciones. Revisá la conexión y probá de nuevo."));
    p.conPila.show();
    p.conQt.show();
    p.mismasMedidas();

    // The shown page's text grows, as the text of a failed read does.
    const QString largo = QStringLiteral("Un texto mucho más largo que ocupa varias líneas en una columna angosta, "
                                         "y algunas más todavía cuando la columna es más angosta.");
    p.enPila[0]->setText(largo);
    p.enQt[0]->setText(largo);
    p.mismasMedidas();

    p.pila->setCurrentIndex(1);
    p.qt->setCurrentIndex(1);
    p.mismasMedidas();

    // A page changed while hidden counts once it shows.
    QFont grande = p.enPila[0]->font();
    grande.setPixelSize(40);
    p.enPila[0]->setFont(grande);
    p.enQt[0]->setFont(grande);
    p.pila->setCurrentIndex(0);
    p.qt->setCurrentIndex(0);
    p.mismasMedidas();

    p.agregar(largo + largo);
    p.mismasMedidas();

    delete p.enPila.takeLast();
    delete p.enQt.takeLast();
    p.mismasMedidas();
}

QUELVARA_TEST_MAIN(TestPilaPaginas)
#include "tst_pila_paginas.moc"
