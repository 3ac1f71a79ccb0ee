/*
 * Shows the residents as a scrolling grid of painted cards, under a search box and a choice
 * between current and discharged ones. The search text and the choice are written to providers;
 * the list read through residentesProvider goes into modelo_, and the grid's delegate paints each
 * row from there, with no widget per card. The fonts and their measures are shared by the cards.
 * The signed-in user's permission decides whether the button for a new resident shows and how much
 * room the grid leaves under its last row. A card or that button opens a page, and the list is
 * read again once that page closes.
 */
#include "screens/residentes/residentes_screen.h"

#include "core/app_sections.h"
#include "core/async.h"
#include "core/clock.h"
#include "core/formato.h"
#include "core/navigation/app_navigator.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/iconos.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "providers/auth_providers.h"
#include "providers/quelvara_providers.h"
#include "screens/comun/permisos.h"
#include "screens/residentes/residente_form_screen.h"
#include "screens/residentes/residente_screen.h"

#include <QButtonGroup>
#include <QPointer>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The width that earns the grid one more column; the cells then stretch to share what is left.
constexpr int kAnchoColumnaResidentes = 380;
// Each grid cell is this much wider and taller than its card, and the viewport's side margins are
// cut by half of it (16 - 6 = 10).
constexpr int kSeparacion = 12;
const QColor kGrisResidentes(0x9E, 0x9E, 0x9E);

QFont fuenteResidentes(int puntos, int peso)
{
    QFont f(AppTheme::fontFamily());
    f.setPointSize(puntos);
    f.setWeight(QFont::Weight(peso));
    return f;
}

// A card's fonts and their measures: made once (again only if the family changes), as a long grid
// paints thousands of cards.
struct FuentesTarjetaResidente
{
    QFont nombre;
    QFont linea;
    QFont etiqueta;
    QFontMetrics fmNombre;
    QFontMetrics fmLinea;
    QFontMetrics fmEtiqueta;
    int etiquetaMinima; // the narrowest pill text: one letter and the ellipsis
};

// Built on the first call, because fonts and metrics need the application object to exist. The
// reference is for use within one paint: after a family change the next call destroys the old set
// and builds another in its place.
const FuentesTarjetaResidente &fuentesTarjetaResidente()
{
    static std::optional<FuentesTarjetaResidente> fuentes;
    static QString familia;
    if (const QString actual = AppTheme::fontFamily(); !fuentes || actual != familia) {
        familia = actual;
        const QFont nombre = fuenteResidentes(12, QFont::Bold);
        const QFont linea = fuenteResidentes(10, QFont::Normal);
        const QFont etiqueta = fuenteResidentes(9, QFont::DemiBold);
        const QFontMetrics fmEtiqueta(etiqueta);
        fuentes.emplace(FuentesTarjetaResidente {nombre, linea, etiqueta, QFontMetrics(nombre), QFontMetrics(linea),
                                                 fmEtiqueta, fmEtiqueta.horizontalAdvance(QStringLiteral("M…"))});
    }
    return *fuentes;
}

// Paints one pill at `x`,`y`, its text shortened to fit `disponible`; gives its width, or 0 when not
// even a shortened pill fits (nothing painted).
int pintarEtiqueta(QPainter *p, int x, int y, const Etiqueta &e, qreal escala, int disponible)
{
    const FuentesTarjetaResidente &fuentes = fuentesTarjetaResidente();
    const QFontMetrics &fm = fuentes.fmEtiqueta;
    // Besides its text a pill spends 34: padding 8, icon 14, gap 4, padding 8. With 120 left the
    // text may take 86; with 300 left it stops at 170, so that a long text cannot fill the row.
    const int anchoTexto = std::min(170, disponible - (8 + 14 + 4 + 8));
    if (anchoTexto < fuentes.etiquetaMinima)
        return 0;
    // Measured first: a text that fits (most do) is not shortened and measured again. The measure
    // is rounded: one that reaches the limit goes through the shortening, which keeps a text that
    // fits as it is.
    QString texto = e.texto;
    int anchoMedido = fm.horizontalAdvance(texto);
    if (anchoMedido >= anchoTexto) {
        texto = fm.elidedText(e.texto, Qt::ElideRight, anchoTexto);
        anchoMedido = fm.horizontalAdvance(texto);
    }
    // Never lower than the 14 high icon plus 3 above and below, even with a small font.
    const int alto = std::max(fm.height(), 14) + 6;
    const int ancho = 8 + 14 + 4 + anchoMedido + 8;
    QColor fondo = e.color;
    fondo.setAlphaF(0.10);
    p->setPen(Qt::NoPen);
    p->setBrush(fondo);
    p->drawRoundedRect(QRectF(x, y, ancho, alto), alto / 2.0, alto / 2.0);
    p->drawPixmap(QRect(x + 8, y + (alto - 14) / 2, 14, 14), iconoPixmap(e.icono, e.color, 14, escala));
    p->setPen(e.color);
    p->setFont(fuentes.etiqueta);
    // The text starts after padding, icon and gap (8 + 14 + 4 = 26), and taking 34 from the pill's
    // width leaves exactly the measured text.
    p->drawText(QRect(x + 26, y, ancho - 34, alto), Qt::AlignVCenter | Qt::AlignLeft, texto);
    return ancho;
}

// Draws a row straight from the typed model instead of through item roles. The grid is its parent
// and deletes it; the model is only borrowed and must outlive it.
class DelegadoResidente : public QStyledItemDelegate
{
public:
    DelegadoResidente(const ModeloLista<ResidenteModel> *modelo, GrillaResidentes *grilla)
        : QStyledItemDelegate(grilla), modelo_(modelo), grilla_(grilla)
    { }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.row() >= modelo_->filas().size())
            return;
        // Focus lights the card as hovering does, so that someone moving with the keyboard sees
        // which card is current.
        const bool resaltada = option.state.testAnyFlags(QStyle::State_MouseOver | QStyle::State_HasFocus);
        TarjetaResidente::pintar(painter, option.rect, modelo_->fila(index.row()), resaltada);
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // The width follows the grid size set by ajustar(). Until that is set gridSize() is
        // invalid, with a width of -1, and the lower bound keeps the hint at 1 instead of -13.
        const QSize celda = grilla_->gridSize();
        return QSize(std::max(1, celda.width() - kSeparacion), TarjetaResidente::kAlto);
    }

private:
    const ModeloLista<ResidenteModel> *modelo_;
    GrillaResidentes *grilla_;
};

QPushButton *segmentoResidentes(const QString &texto, const char *nombre)
{
    auto *b = new QPushButton(texto);
    b->setObjectName(QLatin1String(nombre));
    b->setProperty("class", QStringLiteral("chip"));
    b->setCheckable(true);
    return b;
}


} // namespace

// ---- card ----

QString TarjetaResidente::linea(const ResidenteModel &r)
{
    // Gives, for instance, "82 años · DNI 12345678"; a missing part takes its separator with it.
    // Age is tested for presence, so 0 is still shown. With neither part the result is empty, and
    // pintar() then leaves out the whole row.
    QStringList partes;
    if (r.edad)
        partes << QString::number(*r.edad) + QStringLiteral(" años");
    if (r.dni && !r.dni->isEmpty())
        partes << QStringLiteral("DNI ") + *r.dni;
    return partes.join(QStringLiteral(" · "));
}

// The match is exact. An absent reason equals none of the three texts, so it ends, like an unknown
// one, in the general "Egreso".
QString TarjetaResidente::motivoCorto(const std::optional<QString> &motivo)
{
    if (motivo == QStringLiteral("alta"))
        return QStringLiteral("Alta");
    if (motivo == QStringLiteral("traslado"))
        return QStringLiteral("Traslado");
    if (motivo == QStringLiteral("fallecimiento"))
        return QStringLiteral("Fallecimiento");
    return QStringLiteral("Egreso");
}

// Order is priority: pintar() stops at the first pill that does not fit, so on a narrow card the
// mobility goes before the bed or the discharge.
QList<Etiqueta> TarjetaResidente::etiquetas(const ResidenteModel &r)
{
    QList<Etiqueta> lista;
    if (!r.egresado()) {
        const bool conCama = r.cama && !r.cama->isEmpty();
        lista << Etiqueta {QStringLiteral("bed"), conCama ? *r.cama : QStringLiteral("Sin cama"),
                           QColor::fromRgba(conCama ? AppColors::purple : AppColors::coral)};
    } else {
        // Reads egresoAt without a test, so egresado() must be true only for a resident who has
        // that date.
        lista << Etiqueta {QStringLiteral("logout"),
                           motivoCorto(r.motivoEgreso) + QLatin1Char(' ') + fechaCorta(*r.egresoAt),
                           kGrisResidentes};
    }
    if (r.movilidad && !r.movilidad->isEmpty())
        lista << Etiqueta {QStringLiteral("elderly_person"), *r.movilidad, QColor::fromRgba(AppColors::muted)};
    return lista;
}

void TarjetaResidente::pintar(QPainter *p, const QRect &rect, const ResidenteModel &r, bool resaltada)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Icons are asked for at the device's pixel ratio so that they stay sharp on dense screens; a
    // painter without a device counts as 1.
    const qreal escala = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    // Half a pixel inwards, the 1 wide border falls on whole pixels and stays inside the
    // rectangle.
    const QRectF caja = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    p->setPen(QPen(QColor::fromRgba(resaltada ? AppColors::purple : AppColors::border), 1));
    p->setBrush(QColor::fromRgba(AppColors::white));
    p->drawRoundedRect(caja, 14, 14);

    const int radio = 26;
    const int x0 = rect.left() + 16;
    AvatarResidente::pintar(p, QPointF(x0 + radio, rect.center().y() + 0.5), r.nombre, radio, r.egresado());

    const int xTexto = x0 + 2 * radio + 14;
    // Leaves out the chevron (20) and its margin (16), so that text does not run under it. In a
    // rectangle 400 wide starting at 0, right() is 399, the text starts at 16 + 52 + 14 = 82 and
    // gets 399 - 36 - 82 = 281.
    const int anchoTexto = rect.right() - 16 - 20 - xTexto;
    const FuentesTarjetaResidente &fuentes = fuentesTarjetaResidente();
    const QFont &nombreF = fuentes.nombre;
    const QFont &lineaF = fuentes.linea;
    const QFontMetrics &fmN = fuentes.fmNombre;
    const QFontMetrics &fmL = fuentes.fmLinea;
    const QString sub = linea(r);
    const QList<Etiqueta> tags = etiquetas(r);
    const int altoTags = fmL.height() + 6;
    int alto = fmN.height() + (sub.isEmpty() ? 0 : fmL.height()) + 6 + altoTags;
    // Centres name, line and pills as one block: 70 high in a card of 100, it starts 15 down. A
    // block too tall for the card starts 8 down instead of above the top edge.
    int y = rect.top() + std::max(8, (rect.height() - alto) / 2);

    p->setFont(nombreF);
    p->setPen(QColor::fromRgba(AppColors::darkPurple));
    p->drawText(QRect(xTexto, y, anchoTexto, fmN.height()), Qt::AlignLeft | Qt::AlignVCenter,
                fmN.elidedText(r.nombre, Qt::ElideRight, anchoTexto));
    y += fmN.height();
    if (!sub.isEmpty()) {
        p->setFont(lineaF);
        p->setPen(QColor::fromRgba(AppColors::muted));
        p->drawText(QRect(xTexto, y, anchoTexto, fmL.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    fmL.elidedText(sub, Qt::ElideRight, anchoTexto));
        y += fmL.height();
    }
    y += 6;
    int x = xTexto;
    for (const Etiqueta &e : tags) {
        // Each pill gets what the ones before it left: of 281, a first pill of 120 and the gap of
        // 6 leave 155 for the second.
        const int ancho = pintarEtiqueta(p, x, y, e, escala, xTexto + anchoTexto - x);
        if (ancho == 0)
            break;
        x += ancho + 6;
    }
    p->drawPixmap(QRect(rect.right() - 16 - 20, rect.center().y() - 10, 20, 20),
                  iconoPixmap(QStringLiteral("chevron_right"), QColor::fromRgba(AppColors::muted), 20, escala));
    p->restore();
}

// ---- avatar ----

AvatarResidente::AvatarResidente(const QString &nombre, qreal radio, bool atenuado, QWidget *parent)
    : QWidget(parent), nombre_(nombre), radio_(radio), atenuado_(atenuado)
{
    setObjectName(QStringLiteral("avatarResidente"));
    // Rounded up so that a fractional radius is not cut at the edge: 20.3 gives a side of 41, not
    // 40.
    setFixedSize(int(std::ceil(2 * radio)), int(std::ceil(2 * radio)));
    // The initials are only painted, so a screen reader needs the full name from here.
    setAccessibleName(nombre);
}

QString AvatarResidente::texto() const
{
    return iniciales(nombre_);
}

// Static so that the cards can draw an avatar without creating a widget; paintEvent() goes through
// it too, which keeps both looks the same.
void AvatarResidente::pintar(QPainter *p, const QPointF &centro, const QString &nombre, qreal radio,
                             bool atenuado)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(atenuado ? QColor(0xE0, 0xE0, 0xE0) : QColor::fromRgba(AppColors::lavender));
    p->drawEllipse(centro, radio, radio);
    QFont f(AppTheme::fontFamily());
    // The letters grow with the circle: a radius of 26 gives 18 pixels. At least 1, as Qt refuses
    // a pixel size of 0.
    f.setPixelSize(std::max(1, int(std::lround(0.7 * radio))));
    f.setBold(true);
    p->setFont(f);
    p->setPen(atenuado ? QColor(0x61, 0x61, 0x61) : QColor::fromRgba(AppColors::darkPurple));
    p->drawText(QRectF(centro.x() - radio, centro.y() - radio, 2 * radio, 2 * radio), Qt::AlignCenter,
                iniciales(nombre));
    p->restore();
}

void AvatarResidente::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    pintar(&p, QPointF(width() / 2.0, height() / 2.0), nombre_, radio_, atenuado_);
}

// ---- grid ----

GrillaResidentes::GrillaResidentes(const ModeloLista<ResidenteModel> *modelo, QWidget *parent)
    : QListView(parent)
{
    setObjectName(QStringLiteral("grillaResidentes"));
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    // Icon mode lets items be dragged about by default; static movement keeps the cards in their
    // cells.
    setMovement(QListView::Static);
    // Lets the view measure one card and reuse the result for the rest, which holds only while
    // sizeHint() is the same for every row.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setViewportMargins(16 - kSeparacion / 2, 8, 16 - kSeparacion / 2, 0);
    viewport()->setAutoFillBackground(false);
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_TranslucentBackground);
    setItemDelegate(new DelegadoResidente(modelo, this));
    // setModel() takes a non-const pointer; the delegate still holds the model as const and only
    // reads it.
    setModel(const_cast<ModeloLista<ResidenteModel> *>(modelo));
    ajustar();
}

void GrillaResidentes::setMargenInferior(int margen)
{
    // All four margins are set at once, so the first three must repeat those of the constructor.
    setViewportMargins(16 - kSeparacion / 2, 8, 16 - kSeparacion / 2, margen);
}

int GrillaResidentes::columnasPara(int ancho)
{
    // Whole division, then held between 1 and 4: 379 gives 0 and becomes 1, 800 gives 2, 2000
    // gives 5 and becomes 4.
    return std::clamp(ancho / kAnchoColumnaResidentes, 1, 4);
}

void GrillaResidentes::resizeEvent(QResizeEvent *event)
{
    // Before the base class, so that its own layout for the new size already works with the new
    // cells.
    ajustar();
    QListView::resizeEvent(event);
}

void GrillaResidentes::ajustar()
{
    // The cells share the width left once the scroll bar is there, so that its appearing never
    // pushes the last column to the next row.
    const int disponible = std::max(1, width() - 2 * (16 - kSeparacion / 2)
                                               - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
    // Columns are counted on the full width, cells on the reduced one. At 800 with a scroll bar of
    // 16, 764 is left for 2 columns: cells of 382, cards of 370.
    columnas_ = columnasPara(width());
    const int celda = std::max(1, disponible / columnas_);
    const QSize nueva(celda, TarjetaResidente::kAlto + kSeparacion);
    // Setting the grid size lays all the items out again, so an unchanged size is not set.
    if (gridSize() != nueva)
        setGridSize(nueva);
}

// ---- screen ----

ResidentesScreen::ResidentesScreen(QWidget *parent)
    : AppScaffold(QStringLiteral("Residentes"), new QWidget,
                  {.seccion = AppSection::residentes,
                   .botonFlotante = botonFlotantePrimario(QStringLiteral("Nuevo residente"), QStringLiteral("person_add"),
                                                          QStringLiteral("nuevoResidente"))},
                  parent),
      modelo_(new ModeloLista<ResidenteModel>(
              [](const ResidenteModel &r) { return r.id; },
              [](const ResidenteModel &r) { return DatosTarjeta {.titulo = r.nombre, .subtitulo = TarjetaResidente::linea(r)}; },
              this))
{
    setObjectName(QStringLiteral("ResidentesScreen"));
    // The button was handed to the scaffold inside its options, so it is fetched back by its
    // object name. Both spellings must match, as nuevo_ is used below without a test.
    nuevo_ = findChild<QPushButton *>(QStringLiteral("nuevoResidente"));

    busqueda_ = new QLineEdit;
    busqueda_->setObjectName(QStringLiteral("busquedaResidentes"));
    busqueda_->setPlaceholderText(QStringLiteral("Buscar por nombre o DNI..."));
    busqueda_->setAccessibleName(QStringLiteral("Buscar residentes"));
    busqueda_->setMaximumWidth(420);
    busqueda_->setClearButtonEnabled(true);
    ponerLupa(busqueda_);
    connect(busqueda_, &QLineEdit::textChanged, this, &ResidentesScreen::buscar);

    auto *activos = segmentoResidentes(QStringLiteral("Activos"), "segmentoActivos");
    activos->setIcon(QIcon(iconoPixmap(QStringLiteral("home"), QColor::fromRgba(AppColors::purple), 18)));
    auto *egresados = segmentoResidentes(QStringLiteral("Egresados"), "segmentoEgresados");
    egresados->setIcon(QIcon(iconoPixmap(QStringLiteral("history"), QColor::fromRgba(AppColors::purple), 18)));
    activos_ = activos;
    egresados_ = egresados;
    auto *grupo = new QButtonGroup(this);
    grupo->setExclusive(true);
    grupo->addButton(activos);
    grupo->addButton(egresados);
    // Only writes the choice. The checked segment and the empty text follow from the watch on the
    // same provider, so a change made elsewhere shows here too.
    auto elegir = [](bool valor) {
        if (state::Container *c = state::Container::current())
            c->set(verEgresadosProvider, valor);
    };
    // clicked, unlike toggled, is not emitted by setChecked(), so mostrarEleccion() cannot set off
    // another write.
    connect(activos, &QPushButton::clicked, this, [elegir]() { elegir(false); });
    connect(egresados, &QPushButton::clicked, this, [elegir]() { elegir(true); });

    // The search and the filter stay above the read: changing them shows the loading page, then
    // the residents of the new choice (never the previous choice's under the new one).
    auto *filtros = new QWidget;
    filtros->setObjectName(QStringLiteral("filtrosResidentes"));
    auto *fila = new QHBoxLayout(filtros);
    fila->setContentsMargins(16, 16, 16, 8);
    fila->setSpacing(12);
    fila->addWidget(busqueda_, 1);
    fila->addWidget(activos);
    fila->addWidget(egresados);
    fila->addStretch(0);

    grilla_ = new GrillaResidentes(modelo_);
    lista_ = new VistaLista(grilla_);
    connect(lista_, &VistaLista::activada, this, [this](int i) {
        // An index outside the current rows opens nothing. The record gets just the id, not the
        // row's data.
        if (i >= 0 && i < modelo_->filas().size())
            abrir(new ResidenteScreen(modelo_->fila(i).id));
    });
    connect(nuevo_, &QPushButton::clicked, this, [this]() { abrir(new ResidenteFormScreen(std::nullopt)); });

    vista_ = new VistaAsincrona(lista_, QStringLiteral("No pudimos cargar los residentes."));
    vista_->setCabecera(filtros);
    vista_->mostrar(residentesProvider, [this](const QList<ResidenteModel> &lista) { modelo_->setFilas(lista); });
    vista_->refrescarDesde(this);

    auto *columna = new QVBoxLayout(cuerpo());
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    columna->addWidget(vista_, 1);

    // Comes after the widgets are built, since the two callbacks use the segments, lista_, nuevo_
    // and grilla_.
    if (state::Container *c = state::Container::current()) {
        eleccion_ = state::watch(this, *c, verEgresadosProvider, [this](bool v) { mostrarEleccion(v); });
        usuario_ = state::watch(this, *c, authControllerProvider, [this](const AuthState &) { mostrarUsuario(); });
    }
}

ResidentesScreen::~ResidentesScreen() = default;

void ResidentesScreen::mostrarEleccion(bool egresados)
{
    // An exclusive group does not let its checked button be unchecked directly. Going to the
    // discharged, this first call therefore changes nothing, and checking egresados_ in the next
    // one releases activos_; both calls are needed.
    activos_->setChecked(!egresados);
    egresados_->setChecked(egresados);
    lista_->setTextoVacio(egresados ? QStringLiteral("No hay residentes egresados.")
                                    : QStringLiteral("Todavía no hay residentes. Cargá el primero con "
                                                     "\"Nuevo residente\"."));
}

void ResidentesScreen::mostrarUsuario()
{
    // Asked again at each change of the authentication state, so the button and the margin below
    // follow whoever is signed in. A button 48 high leaves 80 under the last row; a hidden one
    // leaves 0.
    const bool puede = operaciones::puede(QStringLiteral("modificar_clientes"));
    nuevo_->setVisible(puede);
    // The last cards scroll clear of the floating "Nuevo residente".
    grilla_->setMargenInferior(puede ? nuevo_->sizeHint().height() + 2 * 16 : 0);
}

void ResidentesScreen::buscar(const QString &texto)
{
    // Each change of the text puts a new wait of kPausa in pausa_ in place of the one before. The
    // text reaches the provider when a wait ends, not as it is typed.
    pausa_ = appClock().schedule(kPausa, [this, texto]() {
        if (state::Container *c = state::Container::current())
            c->set(busquedaResidentesProvider, texto);
    });
}

void ResidentesScreen::abrir(QWidget *pagina)
{
    AppNavigator *nav = AppNavigator::of(this);
    if (!nav) {
        // Takes over the page it is given: with no navigator nobody else would own it, so it is
        // deleted here.
        delete pagina;
        return;
    }
    // The screen and the container may be gone by the time the opened page closes; these pointers
    // then turn null and the refresh is skipped.
    QPointer<ResidentesScreen> self(this);
    QPointer<state::Container> c(state::Container::current());
    launch(this, [nav = QPointer<AppNavigator>(nav), pagina, self, c]() -> QCoro::Task<> {
        QCoro::Task<QVariant> espera = nav->pushForResult(pagina);
        co_await std::move(espera);
        // The page's result is not looked at: the list is read again after every return, even when
        // nothing was changed.
        if (self && c)
            c->invalidate(residentesProvider);
    });
}
