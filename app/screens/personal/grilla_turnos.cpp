/*
 * Shows one week of shifts as a table of staff by day and lets administrators change it. The
 * header's week and the roster provider feed dibujar(), which hands the roster to the table; its
 * model answers questions about rows and days, and a delegate paints the cells from those answers.
 * Row 0 holds the day headings, the last row the coverage counts, and the staff sit between them.
 * Edits go the other way: a click opens a dialog, the differences are sent to the repository, and
 * invalidating the provider brings the new roster back through dibujar().
 */
#include "screens/personal/grilla_turnos.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/form_values.h"
#include "core/navigation/app_navigator.h"
#include "core/network/api_client.h"
#include "core/network/validation_errors.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/color_dato.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/cabecera_periodo.h"
#include "core/widgets/desplazable.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/flujo.h"
#include "core/widgets/iconos.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/vaciar.h"
#include "core/widgets/vista_asincrona.h"
#include "providers/personal_providers.h"
#include "screens/personal/widgets/contar_y_avisar.h"
#include "screens/personal/widgets/franjas.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QColor kMorado = QColor::fromRgba(AppColors::purple);
const QColor kLinea = QColor::fromRgba(AppColors::border);
const QColor kGrisGrilla = QColor::fromRgba(AppColors::muted);
const QColor kRojoGrilla = QColor::fromRgba(AppColors::error);
constexpr int kAltoEncabezado = 40;
constexpr int kAltoLineaCobertura = 16;

// Monday comes first, to match QDate::dayOfWeek(), which counts from 1 for Monday to 7 for Sunday.
const char *const kDias[] = {"Lun", "Mar", "Mié", "Jue", "Vie", "Sáb", "Dom"};

// "Lun"; nothing for an invalid date (a table with no week yet).
QString nombreDia(QDate dia)
{
    return dia.isValid() ? QString::fromUtf8(kDias[dia.dayOfWeek() - 1]) : QString();
}

QColor conAlfaGrilla(QColor c, qreal alfa)
{
    c.setAlphaF(alfa);
    return c;
}

QFont fuente(int puntos, bool negrita)
{
    QFont f(AppTheme::fontFamily());
    f.setPointSize(puntos);
    f.setBold(negrita);
    return f;
}

// Where the chips of a cell go: side by side from the left, wrapping, the block centred vertically.
QList<QRect> posicionesFichas(const QRect &celda, const QList<FranjaModel> &franjas)
{
    QList<QRect> rects;
    const int margen = 6;
    const int sep = 4;
    int x = celda.left() + margen;
    // Rows are laid out from zero, since the block's height is known only at the end; the loop
    // after it moves them all into the cell.
    int y = 0;
    int altoFila = 0;
    for (const FranjaModel &f : franjas) {
        QSize s = Ficha::tamano(f);
        // A chip wider than the cell is cut down to the room between the margins, so it cannot
        // spill into the next day.
        s.setWidth(std::min(s.width(), celda.width() - 2 * margen));
        // The first test keeps a chip that opens a row where it is; without it a full-width chip
        // would wrap at once and leave a gap above. In a cell 100 wide starting at 0, chips of 40
        // go at x 6 and 50, and a third, due at 94, wraps.
        if (x > celda.left() + margen && x + s.width() > celda.right() - margen) {
            x = celda.left() + margen;
            y += altoFila + sep;
            altoFila = 0;
        }
        rects << QRect(QPoint(x, y), s);
        x += s.width() + sep;
        altoFila = std::max(altoFila, s.height());
    }
    const int alto = y + altoFila;
    // At least 2 pixels stay free at the top, so a block taller than the cell overflows downwards.
    // A block of 20 in a cell of 60 starts 20 pixels down.
    const int dy = celda.top() + std::max(2, (celda.height() - alto) / 2);
    for (QRect &r : rects)
        r.translate(0, dy);
    return rects;
}

// Paints the whole cell itself, without the style's item drawing, and finds the chip under the
// pointer for tooltips. It keeps no state: everything is asked of the model at the time of
// painting.
class DelegadoGrilla : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The cast is unchecked, so this delegate works only on a view whose model is a
        // ModeloGrilla itself; a proxy in between would break it.
        const auto *m = static_cast<const ModeloGrilla *>(index.model());
        const int fila = index.row();
        const int col = index.column();
        const QRect r = option.rect;
        // Column 0 holds names and not a day, so it never takes today's tint.
        const bool hoy = col > 0 && m->dia(col) == m->hoy();
        // Matched by a restore on every way out of this method; a new early return needs one too,
        // or its pen, font and hints would leak into the next cell.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (m->esEncabezado(fila)) {
            p->fillRect(r, QColor::fromRgba(AppColors::lavender));
            if (hoy)
                p->fillRect(r, conAlfaGrilla(kMorado, 0.18));
            p->setFont(fuente(10, true));
            p->setPen(hoy ? kMorado : QColor::fromRgba(AppColors::darkPurple));
            p->drawText(r.adjusted(col == 0 ? 12 : 0, 0, 0, 0), (col == 0 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter,
                        index.data().toString());
            p->restore();
            return;
        }
        if (m->esCobertura(fila))
            p->fillRect(r, conAlfaGrilla(QColor::fromRgba(AppColors::page), 0.8));
        // Painted after the coverage background and before the text, so today's column is tinted
        // down to the last row and its contents stay clear.
        if (hoy)
            p->fillRect(r, conAlfaGrilla(kMorado, 0.05));
        if (m->esCobertura(fila)) {
            if (col == 0) {
                p->setFont(fuente(10, true));
                p->setPen(QColor::fromRgba(AppColors::darkPurple));
                p->drawText(r.adjusted(12, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Cobertura"));
            } else {
                const QList<FranjaModel> &franjas = m->grilla().franjas;
                p->setFont(fuente(9, false));
                // The 6 pixels here and the 16 per line must agree with altoCobertura(), which
                // sizes the row for them with 12 pixels to spare.
                int y = r.top() + 6;
                for (const FranjaModel &f : franjas) {
                    const int n = GrillaTurnos::cobertura(m->grilla(), f.id, m->dia(col));
                    p->setPen(n == 0 ? kRojoGrilla : kGrisGrilla);
                    p->drawText(QRect(r.left(), y, r.width(), kAltoLineaCobertura), Qt::AlignHCenter | Qt::AlignVCenter,
                                GrillaTurnos::lineaCobertura(f, n));
                    y += kAltoLineaCobertura;
                }
            }
            p->restore();
            return;
        }
        // Not null here: the heading and coverage rows have already returned, and the rows left
        // are staff.
        const PersonalModel *persona = m->persona(fila);
        if (col == 0) {
            const QRect area = r.adjusted(12, 6, -8, -6);
            const QFont fn = fuente(10, true);
            const QFont fp = fuente(8, false);
            const QFontMetrics mn(fn);
            const QFontMetrics mp(fp);
            const int alto = mn.height() + mp.height();
            // Name and position are centred as one block, so the second line starts right where
            // the first one ends.
            const int y = area.top() + (area.height() - alto) / 2;
            p->setFont(fn);
            p->setPen(QColor::fromRgba(AppColors::darkPurple));
            p->drawText(QRect(area.left(), y, area.width(), mn.height()), Qt::AlignLeft | Qt::AlignVCenter,
                        mn.elidedText(persona->nombre, Qt::ElideRight, area.width()));
            p->setFont(fp);
            p->setPen(kGrisGrilla);
            p->drawText(QRect(area.left(), y + mn.height(), area.width(), mp.height()), Qt::AlignLeft | Qt::AlignVCenter,
                        mp.elidedText(persona->puesto, Qt::ElideRight, area.width()));
            p->restore();
            return;
        }
        const QList<FranjaModel> franjas = m->franjasDe(fila, col);
        if (franjas.isEmpty()) {
            // The plus sign marks an empty cell as clickable, and is drawn only for administrators
            // because clicks do nothing for other users.
            if (m->admin()) {
                p->setPen(QPen(kLinea, 2));
                const QPoint c = r.center();
                p->drawLine(c + QPoint(-6, 0), c + QPoint(6, 0));
                p->drawLine(c + QPoint(0, -6), c + QPoint(0, 6));
            }
        } else {
            // helpEvent() calls the same function with the cell's rectangle, so the tooltips match
            // the chips as painted.
            const QList<QRect> rects = posicionesFichas(r, franjas);
            for (int i = 0; i < rects.size(); ++i)
                Ficha::pintar(p, rects.at(i), franjas.at(i));
        }
        // Laid over the finished cell, which is why it is nearly transparent: the chips have to
        // show through.
        if (m->admin() && option.state.testFlag(QStyle::State_MouseOver)) {
            p->setPen(Qt::NoPen);
            p->fillRect(r, conAlfaGrilla(kMorado, 0.06));
        }
        p->restore();
    }

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        const auto *m = static_cast<const ModeloGrilla *>(index.model());
        if (event->type() == QEvent::ToolTip && m->persona(index.row()) && index.column() > 0) {
            const QList<FranjaModel> franjas = m->franjasDe(index.row(), index.column());
            const QList<QRect> rects = posicionesFichas(option.rect, franjas);
            for (int i = 0; i < rects.size(); ++i) {
                if (rects.at(i).contains(event->pos())) {
                    QToolTip::showText(event->globalPos(), Ficha::ayuda(franjas.at(i)), view, rects.at(i));
                    return true;
                }
            }
            // Inside the cell but off the chips, the tip is hidden and the event counted as
            // handled. Passing it to the base class would show the model's tooltip, which lists
            // all the shifts of the day.
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
};

} // namespace

// ---- model ----

void ModeloGrilla::setGrilla(GrillaTurnosModel grilla, QDate lunes, QDate hoy, bool admin)
{
    // The rows depend on the roster, so it is replaced inside a reset, together with the dates and
    // the role. The reset drops the view's indexes, and pointers taken from persona() are no
    // longer valid after it.
    beginResetModel();
    grilla_ = std::move(grilla);
    lunes_ = lunes;
    hoy_ = hoy;
    admin_ = admin;
    endResetModel();
}

int ModeloGrilla::rowCount(const QModelIndex &parent) const
{
    // Two rows more than there are staff, for headings and coverage: five members make seven rows.
    // A valid parent gives 0 because a table's cells have no children.
    return parent.isValid() ? 0 : int(grilla_.personal.size()) + 2;
}

int ModeloGrilla::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 8;
}

const PersonalModel *ModeloGrilla::persona(int fila) const
{
    // Staff row 1 is entry 0 of the list. Other rows give null, which callers use to tell staff
    // rows apart; the pointer leads into the model's own roster.
    return fila >= 1 && fila <= grilla_.personal.size() ? &grilla_.personal.at(fila - 1) : nullptr;
}

QList<FranjaModel> ModeloGrilla::franjasDe(int fila, int columna) const
{
    QList<FranjaModel> out;
    const PersonalModel *p = persona(fila);
    if (!p || columna < 1)
        return out;
    const QSet<QString> ids = grilla_.de(p->id, dia(columna));
    if (ids.isEmpty())
        return out;
    // Walking the roster's shifts, and not the set of ids, gives the chips a fixed order, since a
    // QSet has none. An id with no matching shift is left out.
    for (const FranjaModel &f : grilla_.franjas) {
        if (ids.contains(f.id))
            out << f;
    }
    return out;
}

QVariant ModeloGrilla::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int fila = index.row();
    const int col = index.column();
    // The heading row is painted from this text; for the other cells, which the delegate draws on
    // its own, it gives screen readers the same content in words.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        if (esEncabezado(fila))
            return col == 0 ? QStringLiteral("Personal") : GrillaTurnos::encabezadoDia(dia(col));
        if (esCobertura(fila)) {
            if (col == 0)
                return QStringLiteral("Cobertura");
            QStringList lineas;
            for (const FranjaModel &f : grilla_.franjas)
                lineas << GrillaTurnos::lineaCobertura(f, GrillaTurnos::cobertura(grilla_, f.id, dia(col)));
            return lineas.join(QLatin1Char('\n'));
        }
        if (col == 0)
            return persona(fila)->nombre;
        QStringList nombres;
        for (const FranjaModel &f : franjasDe(fila, col))
            nombres << f.nombre;
        return nombres.join(QStringLiteral(", "));
    }
    if (role == Qt::ToolTipRole && persona(fila)) {
        if (col == 0)
            return QString(persona(fila)->nombre + QStringLiteral(" · ") + persona(fila)->puesto);
        QStringList t;
        for (const FranjaModel &f : franjasDe(fila, col))
            t << Ficha::ayuda(f);
        // An empty variant means no tooltip, where an empty string would still be a value.
        return t.isEmpty() ? QVariant() : QVariant(t.join(QLatin1Char('\n')));
    }
    return {};
}

// ---- table ----

TablaGrilla::TablaGrilla(QWidget *parent) : QTableView(parent), modelo_(new ModeloGrilla(this))
{
    setObjectName(QStringLiteral("tablaGrilla"));
    setModel(modelo_);
    setItemDelegate(new DelegadoGrilla(this));
    // The headings are row 0 of the model, so the view's own headers would only repeat them.
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(10);
    verticalHeader()->setMinimumSectionSize(10);
    // Nothing can be selected or edited in place, yet the view still emits clicked, which is what
    // opens the cell dialog.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    // The table is always given the height of all its rows, so vertical scrolling is left to the
    // page around it.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setShowGrid(true);
    setFrameShape(QFrame::NoFrame);
    AppTheme::darRol(this, QStringLiteral("grilla"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

namespace {

// Narrower than the whole week, the names and then the days give up width, down to what a cell
// still reads at, so that a small window shows all seven days before it needs a sideways bar.
void repartirAncho(QTableView *tabla, int ancho)
{
    constexpr int kNombreAngosto = 140;
    constexpr int kDiaAngosto = 78;
    const int nombre = ancho >= TablaGrilla::anchoTotal() ? TablaGrilla::kAnchoNombre : kNombreAngosto;
    // The 8 leaves a pixel of grid line for each column. With 600 to share out, (600 - 140 - 8) /
    // 7 gives 64, which is raised to 78; the columns then need 686 and the sideways bar appears.
    const int dia = std::clamp((ancho - nombre - 8) / 7, kDiaAngosto, int(TablaGrilla::kAnchoDia));
    tabla->setColumnWidth(0, nombre);
    for (int c = 1; c <= 7; ++c)
        tabla->setColumnWidth(c, dia);
}

} // namespace

int TablaGrilla::altoCobertura(qsizetype franjas)
{
    // One line of 16 per shift plus 12 of padding, but never lower than a staff row: five shifts
    // ask for 5 * 16 + 12 = 92.
    return std::max<int>(kAltoFila, int(franjas) * kAltoLineaCobertura + 12);
}

void TablaGrilla::mostrar(const GrillaTurnosModel &grilla, QDate lunes, QDate hoy, bool admin)
{
    // The model goes first, because the row count and the heights below are read from it.
    modelo_->setGrilla(grilla, lunes, hoy, admin);
    repartirAncho(this, width());
    const int filas = modelo_->rowCount();
    int alto = 0;
    for (int f = 0; f < filas; ++f) {
        const int h = f == 0 ? kAltoEncabezado : f == filas - 1 ? altoCobertura(grilla.franjas.size()) : kAltoFila;
        setRowHeight(f, h);
        alto += h + 1; // the grid line
    }
    // Kept without the scroll bar's height, which ajustarAlto() adds or drops as the width
    // changes.
    alto_ = alto;
    setMaximumWidth(anchoTotal());
    ajustarAlto();
}

int TablaGrilla::anchoTotal()
{
    return kAnchoNombre + 7 * kAnchoDia + 8;
}

void TablaGrilla::ajustarAlto()
{
    // Room for the sideways scroll bar only while the days do not fit.
    int columnas = 0;
    for (int c = 0; c <= 7; ++c)
        columnas += columnWidth(c);
    // The real column widths are compared, so they have to be shared out before this runs; both
    // callers do so.
    const bool barra = width() < columnas;
    setFixedHeight(alto_ + (barra ? horizontalScrollBar()->sizeHint().height() : 0));
}

void TablaGrilla::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // A new height set below can bring another resize event, but the width is unchanged by it, so
    // the second pass reaches the same result and stops.
    repartirAncho(this, width());
    ajustarAlto();
}

// ---- tab ----

GrillaTurnos::GrillaTurnos(bool admin, QWidget *parent) : QWidget(parent), admin_(admin)
{
    setObjectName(QStringLiteral("GrillaTurnos"));
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);

    cabecera_ = new CabeceraPeriodo(CabeceraPeriodo::Paso::semana);
    cabecera_->setContentsMargins(16, 12, 16, 4);
    // For other users these buttons, and the help line further down, are never created, so their
    // pointers stay null.
    if (admin_) {
        copiar_ = new QPushButton(QStringLiteral("Copiar semana anterior"));
        copiar_->setObjectName(QStringLiteral("copiarSemana"));
        copiar_->setProperty("class", QStringLiteral("outlined"));
        copiar_->setIcon(QIcon(iconoPixmap(QStringLiteral("content_copy"), kMorado, 18)));
        horarios_ = new QPushButton(QStringLiteral("Horarios de los turnos"));
        horarios_->setObjectName(QStringLiteral("horariosTurnos"));
        horarios_->setProperty("class", QStringLiteral("outlined"));
        horarios_->setIcon(QIcon(iconoPixmap(QStringLiteral("schedule"), kMorado, 18)));
        cabecera_->agregar(copiar_);
        cabecera_->agregar(horarios_);
        // The coroutines hold the tab weakly and check it on starting, as it may be gone by the
        // time they run.
        QPointer<GrillaTurnos> self(this);
        connect(copiar_, &QPushButton::clicked, this, [self]() {
            launch(self, [self]() -> QCoro::Task<> {
                if (self)
                    co_await self->copiarSemanaAnterior();
            });
        });
        connect(horarios_, &QPushButton::clicked, this, [self]() {
            launch(self, [self]() -> QCoro::Task<> {
                if (self)
                    co_await self->abrirFranjas();
            });
        });
    }

    auto *contenido = new QWidget;
    auto *c = new QVBoxLayout(contenido);
    c->setContentsMargins(16, 8, 16, 24);
    c->setSpacing(12);
    vacio_ = new QLabel(QStringLiteral("Cargá al personal en la pestaña Equipo para armar los turnos."));
    vacio_->setObjectName(QStringLiteral("grillaVacia"));
    vacio_->setAlignment(Qt::AlignCenter);
    vacio_->setProperty("secondary", true);
    vacio_->setContentsMargins(0, 40, 0, 0);
    c->addWidget(vacio_);
    leyendaCaja_ = new QWidget;
    leyenda_ = new Flujo(16, 6, leyendaCaja_);
    c->addWidget(leyendaCaja_);
    tablaCaja_ = new QFrame;
    tablaCaja_->setProperty("card", true);
    tablaCaja_->setProperty("static", true);
    auto *marco = new QVBoxLayout(tablaCaja_);
    marco->setContentsMargins(1, 1, 1, 1);
    tabla_ = new TablaGrilla;
    marco->addWidget(tabla_);
    // Two pixels over the table's full width, for the one-pixel margins of the frame on either
    // side.
    tablaCaja_->setMaximumWidth(TablaGrilla::anchoTotal() + 2);
    c->addWidget(tablaCaja_);
    if (admin_) {
        ayuda_ = new QLabel(QStringLiteral("Tocá un casillero para asignar los turnos de ese día. En rojo, los turnos sin nadie."));
        ayuda_->setObjectName(QStringLiteral("ayudaGrilla"));
        ayuda_->setWordWrap(true);
        ayuda_->setProperty("secondary", true);
        c->addWidget(ayuda_);
    }
    c->addStretch(1);

    connect(tabla_, &QTableView::clicked, this, [this](const QModelIndex &i) {
        const PersonalModel *p = tabla_->modelo()->persona(i.row());
        // Leaves out the heading and coverage rows, where persona() is null, and the column of
        // names.
        if (!admin_ || !p || i.column() < 1)
            return;
        QPointer<GrillaTurnos> self(this);
        // Roster, member and day are copied now: a reload while the dialog is open resets the
        // model, and p would then point to freed data.
        launch(this, [self, g = tabla_->modelo()->grilla(), persona = *p, dia = tabla_->modelo()->dia(i.column())]() -> QCoro::Task<> {
            if (self)
                co_await self->editarCelda(g, persona, dia);
        });
    });

    vista_ = new VistaAsincrona(nuevoDesplazable(contenido), QStringLiteral("No pudimos cargar los turnos."));
    vista_->setCabecera(cabecera_);
    columna->addWidget(vista_, 1);
    // The header is tied to the week before the roster is watched, because dibujar() asks it for
    // the period.
    cabecera_->vincular(semanaTurnosProvider);
    vista_->mostrar(grillaTurnosProvider, [this](const GrillaTurnosModel &g) { dibujar(g); });
}

GrillaTurnos::~GrillaTurnos() = default;

QString GrillaTurnos::encabezadoDia(QDate dia)
{
    if (!dia.isValid())
        return {};
    return nombreDia(dia) + QLatin1Char(' ') + QString::number(dia.day());
}

QString GrillaTurnos::diaCorto(QDate dia)
{
    if (!dia.isValid())
        return {};
    return nombreDia(dia) + QLatin1Char(' ') + QString::number(dia.day()) + QLatin1Char('/')
            + QString::number(dia.month());
}

int GrillaTurnos::cobertura(const GrillaTurnosModel &grilla, const QString &franjaId, QDate dia)
{
    int n = 0;
    for (const PersonalModel &p : grilla.personal) {
        // Only members listed in the roster are counted, so an assignment of someone outside that
        // list does not raise the figure.
        if (grilla.de(p.id, dia).contains(franjaId))
            ++n;
    }
    return n;
}

QString GrillaTurnos::lineaCobertura(const FranjaModel &franja, int cuantos)
{
    const QString nombre = franja.nombre.trimmed();
    // The initial keeps the line short enough for a day's column: a shift "Mañana" with two people
    // reads "M: 2", and a nameless one "·: 2".
    return (nombre.isEmpty() ? QStringLiteral("·") : nombre.left(1)) + QStringLiteral(": ") + QString::number(cuantos);
}

QStringList GrillaTurnos::leyenda() const
{
    QStringList t;
    for (const QLabel *l : leyendaCaja_->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        t << l->text();
    return t;
}

void GrillaTurnos::dibujar(const GrillaTurnosModel &g)
{
    const bool vacia = g.personal.isEmpty();
    vacio_->setVisible(vacia);
    leyendaCaja_->setVisible(!vacia);
    tablaCaja_->setVisible(!vacia);
    if (ayuda_)
        ayuda_->setVisible(!vacia);
    // The legend is rebuilt from nothing on each new value; otherwise the entries of the previous
    // one would pile up.
    vaciarLayout(leyenda_);
    for (const FranjaModel &f : g.franjas) {
        leyenda_->addWidget(new Punto(colorDeFranja(f)));
        auto *texto = new QLabel(f.nombre + QStringLiteral(" (") + f.horario() + QStringLiteral(")"));
        // Shift names are free text, and without this a name holding angle brackets could be
        // rendered as markup.
        texto->setTextFormat(Qt::PlainText);
        leyenda_->addWidget(texto);
    }
    // The value is the shown week's (a value of another week never reaches here): its cells carry
    // this week's days, and an edit names the day it was drawn for.
    lunes_ = cabecera_->periodo();
    // Taken again at each drawing, in local time, so the highlighted day moves on with the next
    // reload after midnight.
    const QDate hoy = appClock().now().toLocalTime().date();
    tabla_->mostrar(g, lunes_, hoy, admin_);
}

void GrillaTurnos::aviso(const QString &texto)
{
    if (AppNavigator::muestra(this))
        SnackBar::showMessage(this, texto);
}

// The arguments are taken by value because the coroutine outlives the call: its frame must own
// them while the dialog and the requests are pending.
QCoro::Task<> GrillaTurnos::editarCelda(GrillaTurnosModel grilla, PersonalModel persona, QDate dia)
{
    QPointer<GrillaTurnos> self(this);
    // The state before editing, kept to work out which boxes were really changed.
    const QSet<QString> asignados = grilla.de(persona.id, dia);

    auto *dialogo = new MarcoDialogo(persona.nombre + QStringLiteral(" · ") + diaCorto(dia), this);
    dialogo->setObjectName(QStringLiteral("celdaDialogo"));
    dialogo->setMinimumWidth(340);
    QVBoxLayout *col = dialogo->cuerpo();
    col->setSpacing(6);
    QList<QCheckBox *> casillas;
    for (const FranjaModel &f : grilla.franjas) {
        auto *casilla = new QCheckBox(f.nombre);
        // The id travels in the object name, behind a prefix of seven characters that mid(7)
        // strips when the boxes are read back.
        casilla->setObjectName(QStringLiteral("franja_") + f.id);
        casilla->setChecked(asignados.contains(f.id));
        AppTheme::darRol(casilla, QStringLiteral("casillaFranja"));
        // Checked, the box takes the shift's own colour, as the service keeps it.
        darColorDato(casilla, colorDeFranja(f), UsoColorDato::casillaMarcada);
        auto *horario = new QLabel(f.horario());
        horario->setProperty("secondary", true);
        horario->setContentsMargins(26, 0, 0, 6);
        col->addWidget(casilla);
        col->addWidget(horario);
        casillas << casilla;
    }
    dialogo->acciones({{QStringLiteral("Cancelar"), MarcoDialogo::Cancelar, "cancelar"},
                       {QStringLiteral("Guardar"), MarcoDialogo::Primaria, "guardar"}});
    const int r = co_await abrirDialogo(dialogo);
    // The dialog was created under this tab, so if the tab has gone its boxes cannot be read any
    // more.
    if (!self)
        co_return;
    QSet<QString> seleccion;
    for (QCheckBox *c : casillas) {
        if (c->isChecked())
            seleccion.insert(c->objectName().mid(7));
    }
    // Comes after the ticks were read, since the boxes belong to the dialog, and before the result
    // is tested, so that a cancelled dialog is released too.
    dialogo->deleteLater();
    if (r != QDialog::Accepted)
        co_return;

    state::Container *c = state::Container::current();
    QPointer<state::Container> contenedor(c);
    auto repo = c->read(personalRepositoryProvider);
    for (const FranjaModel &f : grilla.franjas) {
        const bool ahora = seleccion.contains(f.id);
        // Only differences are sent. With A and B assigned and B and C ticked, A is removed, C is
        // added and B causes no request.
        if (ahora == asignados.contains(f.id))
            continue;
        try {
            // Requests go one after another, and the first failure shows its message and ends the
            // run.
            co_await repo->asignarTurno(persona.id, f.id, dia, ahora);
        } catch (const RequestError &e) {
            const QString mensaje = ValidationErrors::fromRequestError(e).message();
            if (self)
                self->aviso(mensaje);
            co_return;
        }
    }
    // The test is on the container and not on the tab: the shifts are saved by now, and other
    // screens need the fresh roster even if this one was closed.
    if (!contenedor)
        co_return;
    contenedor->invalidate(grillaTurnosProvider);
    contenedor->invalidate(deTurnoProvider);
}

QCoro::Task<> GrillaTurnos::copiarSemanaAnterior()
{
    state::Container *c = state::Container::current();
    QPointer<state::Container> contenedor(c);
    const QDate lunes = cabecera_->periodo(); // the week the header shows
    auto repo = c->read(personalRepositoryProvider);
    // Holds the container weakly, as it is called once the request is over.
    const std::function<void()> recargar = [contenedor]() {
        if (contenedor)
            contenedor->invalidate(grillaTurnosProvider);
    };
    const std::function<QString(qint64)> hecho = [](qint64 copiados) -> QString {
        // Zero is a normal outcome and not an error, so it gets a sentence of its own in place of
        // a count.
        return copiados == 0 ? QStringLiteral("No había nada nuevo para copiar.")
                             : QStringLiteral("Se copiaron %1 turnos de la semana anterior.").arg(copiados);
    };
    QCoro::Task<> tarea = contarYAvisar(this, repo->copiarSemanaTurnos(lunes),
                                        QStringLiteral("No se pudo copiar la semana anterior: "), recargar, hecho);
    co_await std::move(tarea);
}

QCoro::Task<> GrillaTurnos::abrirFranjas()
{
    QPointer<GrillaTurnos> self(this);
    state::Container *c = state::Container::current();
    QPointer<state::Container> contenedor(c);
    const auto grilla = c->read(grillaTurnosProvider);
    // Without a loaded roster there are no shifts to edit, so the dialog is skipped and only the
    // reload below takes place.
    if (grilla.hasValue()) {
        auto *dialogo = new Franjas(grilla.value().franjas, this);
        co_await abrirDialogo(dialogo);
    }
    // The roster is read again whatever the dialog returned, since this method does not look at
    // its result.
    if (contenedor)
        contenedor->invalidate(grillaTurnosProvider);
}

QCoro::Task<> GrillaTurnos::refrescar()
{
    // Hands over the view's own task, so whoever awaits it waits for that refresh.
    return vista_->refrescar();
}
