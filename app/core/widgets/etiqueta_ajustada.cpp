/*
 * Answers heightForWidth() from a ring of four width and height pairs, valid for one snapshot of
 * the label's state. A differing snapshot, or one of the events handled below, empties the ring by
 * resetting its counters.
 */
#include "core/widgets/etiqueta_ajustada.h"

#include <QEvent>

EtiquetaAjustada::EtiquetaAjustada(const QString &texto, QWidget *parent) : QLabel(texto, parent) { }

EtiquetaAjustada::Estado EtiquetaAjustada::estadoActual() const
{
    return Estado {text(), font(), contentsMargins(), margin(), indent(), int(alignment()), wordWrap(), int(textFormat())};
}

int EtiquetaAjustada::heightForWidth(int ancho) const
{
    Estado ahora = estadoActual();
    if (!(ahora == estado_)) {
        estado_ = std::move(ahora);
        cuantos_ = 0;
        siguiente_ = 0;
    }
    for (int i = 0; i < cuantos_; ++i) {
        if (altos_[i].ancho == ancho)
            return altos_[i].alto;
    }
    const int alto = QLabel::heightForWidth(ancho);
    altos_[siguiente_] = {ancho, alto};
    // The oldest entry is overwritten first: after widths 100, 200, 300 and 400, a fifth width
    // lands in slot 0 and 100 has to be measured again.
    siguiente_ = (siguiente_ + 1) % kAltos;
    cuantos_ = qMin(cuantos_ + 1, kAltos);
    return alto;
}

bool EtiquetaAjustada::event(QEvent *evento)
{
    // A change of style or of the font's resolution may change the text's size without changing
    // what estadoActual() reads.
    switch (evento->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::Polish:
    case QEvent::ContentsRectChange:
        cuantos_ = 0;
        siguiente_ = 0;
        break;
    default:
        break;
    }
    return QLabel::event(evento);
}
