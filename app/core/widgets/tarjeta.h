#pragma once
// What one row of a list shows, and the delegate that paints it.
//
// A list model (modelo_lista.h) turns each of its rows into a DatosTarjeta and gives its parts through
// the roles below; DelegadoTarjeta paints them, in one of two looks:
//  - Estilo::tarjeta: a card with rounded corners, apart from the next one; with a tint, the card
//    is tinted lightly with it, bordered with it, and the icon sits white on a round badge of it;
//  - Estilo::fila: a flat row across the list, rows parted by thin dividers, the icon in grey.
// Both show hover, selection and keyboard focus. Texts from outside are painted as plain text.
//
// A row may also carry chips (short tags in a tone of the theme, on a line of their own under the
// texts, wrapping), an avatar (initials on a round tinted badge, in the icon's place) and a trailing
// action (an icon button at the right end, in place of the chevron). The action is not a widget:
// VistaLista emits accion(fila) when it is clicked, or when the Menu key (or Shift+F10) is pressed
// on the row; its name is the row's accessible description and the button's tooltip.
//
// Further actions (accionesExtra) stand before it: icon buttons, or buttons with a text (filled,
// outlined or bare, in a tone). A row may open a group of rows with a heading painted above it
// (encabezado: a line icon, the heading in large bold type and a grey detail); the heading is
// not part of the row's card, takes no clicks and is said with the row's text.

#include "core/theme/app_theme.h"

#include <QColor>
#include <QMetaType>
#include <QList>
#include <QString>
#include <QStyledItemDelegate>

#include <optional>

// A tag on a row: its text, in a tone of the theme (none: neutral grey), with an optional line icon.
struct ChipTarjeta
{
    QString texto;
    std::optional<Tone> tono;
    QString icono;

    bool operator==(const ChipTarjeta &) const = default;
};

// A further trailing action of a row: its line icon and its name (tooltip, accessible text).
struct AccionTarjeta
{
    enum class Forma {
        contorno, // outlined in the tone (a grey border without one)
        lleno, // filled with the tone (the brand's colour without one), white text
        texto, // a bare text in the tone (the brand's colour without one)
    };

    QString icono;
    QString nombre;
    // A button with this text (the icon before it, when there is one); empty: the icon alone.
    QString texto;
    Forma forma = Forma::contorno;
    std::optional<Tone> tono;
    // A disabled action is drawn faded and takes no click (a row busy with a request).
    bool habilitada = true;

    bool operator==(const AccionTarjeta &) const = default;
};

// The heading of a group of rows, painted above the row that opens the group.
struct EncabezadoGrupo
{
    QString titulo; // none when empty
    QString detalle; // grey, after the title ("3 de 5")
    QString icono; // a line icon before the title, in `colorIcono` (the brand's colour when invalid)
    QColor colorIcono;

    bool operator==(const EncabezadoGrupo &) const = default;
};

struct DatosTarjeta
{
    QString titulo;
    // Under the title; none when empty. Each '\n' starts a line of its own.
    QString subtitulo;
    // A line icon (iconos.h) before the texts; none when empty.
    QString icono;
    // The icon's colour on a row without a badge (a direction, a state); grey when invalid.
    QColor colorIcono;
    // The icon in `colorIcono` on a soft round badge of it (a kind of entry with a colour of its own).
    bool insigniaIcono = false;
    // In bold, in a column of its own before the texts; none when empty.
    QString codigo;
    // What a screen reader says for the code ("3 unidades" for a quantity); the code itself when empty.
    QString codigoLeido;
    // The card's tint; none (invalid): a white card, or a plain row.
    QColor tinte;
    // The subtitle in this colour and bold (a figure to notice); none (invalid): grey.
    QColor colorSubtitulo;
    // A bold text at the right end, before the chevron or the action (a total, an amount); none when
    // empty. Cut on the left when it would take more than half the row.
    QString textoFinal;
    // A chevron at the right end: the row leads somewhere.
    bool chevron = false;
    // Another line icon at the right end, in `colorIconoFinal` (grey when invalid); a chevron wins.
    QString iconoFinal;
    QColor colorIconoFinal;
    // The subtitle on at most this many lines, the last one cut with an ellipsis; 0: all of it.
    int lineasSubtitulo = 0;
    // Tags under the texts, wrapping onto more lines when they do not fit.
    QList<ChipTarjeta> chips;
    // Initials (iniciales()) on a round badge in the icon's place, tinted with `colorAvatar` (the
    // brand colour when invalid); none when empty. An avatar wins over the icon.
    QString avatar;
    QColor colorAvatar;
    // A trailing action: its line icon and its name (said by screen readers, shown as a tooltip).
    // It takes the chevron's place; none when `accion` is empty.
    QString accion;
    QString nombreAccion;
    // More action buttons before it (a line's "Restar" and "Sumar"), left to right; VistaLista
    // emits accionExtra(fila, i) for the i-th.
    QList<AccionTarjeta> accionesExtra;
    // Narrower than this, the further actions go on a line of their own under the texts, at the
    // right end, wrapping; 0: always beside the texts.
    int anchoAccionesEnLinea = 0;
    // The heading of the group this row opens; none when its title is empty.
    EncabezadoGrupo encabezado;

    // Up to two initials of a person's name ("Ana María Pérez" -> "AP"); "?" for an empty name.
    static QString iniciales(const QString &nombre);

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
    // The trailing action's name; empty when the row has none.
    RolAccion,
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
    // Where the trailing action is drawn in a row painted in `rect`; empty when it has none.
    static QRect rectAccion(const DatosTarjeta &tarjeta, Estilo estilo, const QRect &rect);
    // Where each of the further actions is drawn, in their order.
    static QList<QRect> rectsAccionesExtra(const DatosTarjeta &tarjeta, Estilo estilo, const QRect &rect);
    // Where the group heading above the row is drawn; empty when the row opens no group.
    static QRect rectEncabezado(const DatosTarjeta &tarjeta, Estilo estilo, const QRect &rect);

    // The rows' layouts are kept, at most kDisposicionesMaximas of each look; past that, the one
    // used longest ago goes for the new one. A long list (ListaTarjetas) lays out only the rows
    // it shows and estimates the height of the others (see vista_lista.h).
    static constexpr int kDisposicionesMaximas = 4096;
    static int disposicionesGuardadas();
    static bool disposicionGuardada(const DatosTarjeta &tarjeta, Estilo estilo, int ancho);
    // How many layouts were made since the start (each one breaks its texts into lines).
    static quint64 disposicionesHechas();
    // Lets every kept layout go (a long list's page closed); lists lay their rows out again.
    static void soltarDisposiciones();

private:
    Estilo estilo_;
};
