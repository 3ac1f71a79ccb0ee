#pragma once
// The grid of the screen kit, and the press-and-hold of a row's action.
//
//  - CuadriculaTarjetas: a ListaTarjetas (vista_lista.h) that lays the rows out left to right in
//    as many columns as its width holds, `separacion` apart, and on down. Without `anchoMinimo`
//    each item keeps its delegate's size (tiles: DelegadoBaldosa, baldosa.h); with it the columns
//    are at least that wide and share the width out, at most `maxColumnas` of them (0: no limit),
//    and each card is drawn at its column's width. Every line is as high as its highest item; cards
//    of DelegadoTarjeta::Estilo::tarjeta keep their own gap under them, other items get
//    `separacion`. Adjusted (setAjustada(true)) it asks for the height of all its lines and never
//    scrolls itself: the page around it does.
//    Keyboard: Left and Right go to the previous and next item (on across lines), Up and Down to
//    the item above and below (Down on the line before a shorter last line goes to its last item),
//    Home/End to the first and last, Page Up/Down by the lines shown; in a VistaLista Enter and
//    Space choose the item and the Menu key runs its action, as on any list.
//  - mantenerParaAccion(lista): a press held kMantenerFila on a row that has an action
//    (DatosTarjeta::accion) emits the list's accion(fila), and its release then chooses nothing.
//    A press that moves away, or is let go earlier, is a plain click.
//
//     auto *grilla = new CuadriculaTarjetas(DelegadoTarjeta::Estilo::tarjeta, {.separacion = 8});
//     grilla->setItemDelegate(new DelegadoBaldosa(QSize(104, 76), grilla));
//     grilla->setAjustada(true);
//     grilla->setModel(modelo);
//     auto *vista = new VistaLista(grilla);
//     mantenerParaAccion(vista);

#include "core/widgets/vista_lista.h"

#include <chrono>

struct OpcionesCuadricula
{
    int separacion = 12;
    int anchoMinimo = 0;
    int maxColumnas = 0;
};

class CuadriculaTarjetas : public ListaTarjetas
{
    Q_OBJECT
public:
    using Opciones = OpcionesCuadricula;

    explicit CuadriculaTarjetas(DelegadoTarjeta::Estilo estilo, Opciones opciones = {}, QWidget *parent = nullptr);

    // The columns shown now, and the place each item is drawn in.
    int columnas() const { return columnas_; }
    QSize celda() const { return celda_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QRect visualRect(const QModelIndex &index) const override;
    void doItemsLayout() override;

protected:
    QModelIndex moveCursor(CursorAction accion, Qt::KeyboardModifiers modificadores) override;

private:
    struct Medida
    {
        int columnas = 1;
        QSize celda;
        QSize rejilla;
        int margen = 0;
    };
    // The columns and the cell at the view's width.
    Medida medir() const;
    int lineas(int columnas) const;

    Opciones opciones_;
    int columnas_ = 1;
    QSize celda_;
    // Where the first column starts, so that the columns stand centred.
    int margen_ = 0;
};

// How long a press is held before it counts as the row's action.
inline constexpr std::chrono::milliseconds kMantenerFila {500};

// Turns on press-and-hold for the rows of `lista` that have an action.
void mantenerParaAccion(VistaLista *lista);
