#include "core/widgets/desplazable.h"

namespace {

const char kEstilo[] = R"(
QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px 2px 2px 0px; }
QScrollBar::handle:vertical { background: rgba(94, 86, 117, 0.35); border-radius: 4px; min-height: 32px; }
QScrollBar::handle:vertical:hover { background: rgba(94, 86, 117, 0.55); }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }
)";

} // namespace

QScrollArea *nuevoDesplazable(QWidget *contenido, QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setStyleSheet(QString::fromUtf8(kEstilo));
    area->setWidget(contenido);
    return area;
}
