#pragma once
// What the kit's list tests share: a row type keyed by its first letter, the models and lists they
// fill with it, and the pixels they count in a painted card.

#include "core/widgets/modelo_lista.h"
#include "core/widgets/tarjeta.h"
#include "core/widgets/vista_lista.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

struct Fila
{
    QString id;
    QString texto;
    bool operator==(const Fila &) const = default;
};

// "a b' c": one row per word, the id is the letter, a quote changes the text.
inline QList<Fila> filas(const QString &descripcion)
{
    QList<Fila> resultado;
    for (const QString &palabra : descripcion.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        resultado.append({palabra.left(1), palabra});
    return resultado;
}

// A card list of `modelo` filling `ventana`, shown at `tamano`.
inline VistaLista *listaEnVentana(QWidget &ventana, QAbstractItemModel *modelo, QSize tamano)
{
    auto *tarjetas = new ListaTarjetas(DelegadoTarjeta::Estilo::tarjeta);
    tarjetas->setModel(modelo);
    auto *lista = new VistaLista(tarjetas);
    (new QVBoxLayout(&ventana))->addWidget(lista);
    ventana.resize(tamano);
    ventana.show();
    return lista;
}

inline ModeloLista<Fila> *nuevoModelo(QObject *parent)
{
    return new ModeloLista<Fila>([](const Fila &f) { return f.id; },
                                 [](const Fila &f) { return DatosTarjeta {.titulo = f.texto}; }, parent);
}

// A long list's rows, "fila 0" on: their ids are their numbers.
inline QList<Fila> filasLargas(int cuantas)
{
    QList<Fila> lista;
    lista.reserve(cuantas);
    for (int i = 0; i < cuantas; ++i)
        lista.append({QString::number(i), QStringLiteral("fila %1").arg(i)});
    return lista;
}

inline QStringList titulos(const QAbstractItemModel &m)
{
    QStringList t;
    for (int i = 0; i < m.rowCount(); ++i)
        t << m.index(i, 0).data().toString();
    return t;
}

// The pixels of `imagen` within a small distance of `color`.
inline int pixelesCercanos(const QImage &imagen, const QColor &color)
{
    int n = 0;
    for (int y = 0; y < imagen.height(); ++y)
        for (int x = 0; x < imagen.width(); ++x) {
            const QColor c = imagen.pixelColor(x, y);
            if (qAbs(c.red() - color.red()) + qAbs(c.green() - color.green()) + qAbs(c.blue() - color.blue()) < 12)
                ++n;
        }
    return n;
}
