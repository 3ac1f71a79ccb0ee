#pragma once
// What one row of a list shows, and the delegate that paints it.
//
// A list model (modelo_lista.h) turns each of its rows into a DatosTarjeta and gives its parts through
// the roles below; DelegadoTarjeta paints them, in one of two looks:
//  - Estilo::tarjeta: a card with rounded corners, apart from the next one; with a tint, the card
//    is tinted lightly with it, bordered with it, and the icon sits white on a round badge of it;
//  - Estilo::fila: a flat row across the list, rows parted by thin dividers, the icon in grey.
// Both show hover, selection and keyboard focus. Texts from outside are painted as plain text.

#include <QColor>
#include <QMetaType>
#include <QString>
#include <QStyledItemDelegate>

struct DatosTarjeta
{
    QString titulo;
    // Under the title; none when empty.
    QString subtitulo;
    // A line icon (iconos.h) before the texts; none when empty.
    QString icono;
    // The icon's colour on a row without a badge (a direction, a state); grey when invalid.
    QColor colorIcono;
    // In bold, in a column of its own before the texts; none when empty.
    QString codigo;
    // The card's tint; none (invalid): a white card, or a plain row.
    QColor tinte;
    // The subtitle in this colour and bold (a figure to notice); none (invalid): grey.
    QColor colorSubtitulo;
    // A chevron at the right end: the row leads somewhere.
    bool chevron = false;
    // Another line icon at the right end, in `colorIconoFinal` (grey when invalid); a chevron wins.
    QString iconoFinal;
    QColor colorIconoFinal;
    // The subtitle on at most this many lines, the last one cut with an ellipsis; 0: all of it.
    int lineasSubtitulo = 0;

    bool operator==(const DatosTarjeta &) const = default;
};
Q_DECLARE_METATYPE(DatosTarjeta)

namespace roles {
// The title is Qt::DisplayRole; the whole DatosTarjeta travels as RolTarjeta.
enum : int {
    RolTarjeta = Qt::UserRole + 1,
    RolSubtitulo,
    RolIcono,
    RolCodigo,
    RolTinte,
};
} // namespace roles

class DelegadoTarjeta : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum class Estilo { tarjeta, fila };

    explicit DelegadoTarjeta(Estilo estilo, QObject *parent = nullptr);

    Estilo estilo() const { return estilo_; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // As wide as the list's viewport; as high as the texts need at that width.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The same drawing outside a list, for a single row that is a widget of its own.
    static void pintar(QPainter *painter, const QRect &rect, const DatosTarjeta &tarjeta, Estilo estilo,
                       QStyle::State estado, qreal escala);
    static int alto(const DatosTarjeta &tarjeta, Estilo estilo, int ancho);

private:
    Estilo estilo_;
};
