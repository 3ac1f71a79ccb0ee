#pragma once
// The tile of a grid: a small rounded box of a fixed size with an icon at the top and two centred
// lines under it, coloured by the state of its row. Set it on a CuadriculaTarjetas (cuadricula.h);
// the grid takes its cell from the tile's size.
//
// It paints the row's DatosTarjeta (the model's roles::RolTarjeta):
//  - icono: the line icon at the top, in the tone's colour;
//  - subtitulo: a small grey line under the icon (a bed's name);
//  - titulo: the bold line at the bottom, cut with an ellipsis (the occupant, "Libre");
//  - tinte: the colour of a tone of the theme's roles (coloresTono("exito").color, core/theme/
//    tonos.h): the tile takes that tone's ground, border, icon colour and bold text colour; none (or
//    a colour of no tone): neutral grey.
// The tooltip comes from the function given to the delegate (a hint of what a tap and a hold do).
// The row's action (DatosTarjeta::accion) is not painted: on a tile it is reached by holding
// (mantenerParaAccion), a right click or the Menu key, and named to screen readers.
//
//     auto *camas = new CuadriculaTarjetas(DelegadoTarjeta::Estilo::tarjeta, {.separacion = 8});
//     camas->setItemDelegate(new DelegadoBaldosa(QSize(104, 76), ayuda, camas));
//     camas->setModel(modelo);

#include "core/widgets/tarjeta.h"

#include <QSize>
#include <QStyledItemDelegate>

#include <functional>

class DelegadoBaldosa : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // The tooltip of a row; none when it gives an empty text.
    using Ayuda = std::function<QString(const QModelIndex &)>;

    explicit DelegadoBaldosa(QSize tamano, Ayuda ayuda = {}, QObject *parent = nullptr);

    QSize tamano() const { return tamano_; }
    QString ayuda(const QModelIndex &index) const { return ayuda_ ? ayuda_(index) : QString(); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Every tile has the same size.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // The same drawing outside a view, in `rect`.
    static void pintar(QPainter *painter, const QRect &rect, const DatosTarjeta &tarjeta, QStyle::State estado,
                       const QWidget *widget);

private:
    QSize tamano_;
    Ayuda ayuda_;
};
