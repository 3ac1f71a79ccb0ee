/*
 * Draws the map of rooms and beds with its occupancy summary, and lets those with the permission
 * change it. VistaAsincrona follows mapaCamasProvider and hands each map to dibujar(), which
 * rebuilds the whole column and keeps a copy in mapa_ for later redraws and assignments. The room
 * menu, the bed tiles and the dialogs end in accion(), which awaits one repository call and then
 * invalidates the provider, so the screen changes by reading the map again and not by editing its
 * widgets. Because a redraw can destroy cards while a dialog is open, the handlers copy the rooms,
 * beds and ids they need before they wait.
 */
#include "screens/camas/camas_screen.h"
#include "core/formato.h"

#include "core/app_sections.h"
#include "core/async.h"
#include "core/navigation/app_navigator.h"
#include "core/network/validation_errors.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/campos.h"
#include "core/widgets/desplazable.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/flujo.h"
#include "core/widgets/iconos.h"
#include "core/theme/tonos.h"
#include "core/widgets/baldosa.h"
#include "core/widgets/cuadricula.h"
#include "core/widgets/piezas.h"
#include "core/widgets/vaciar.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "providers/auth_providers.h"
#include "providers/quelvara_providers.h"
#include "screens/comun/permisos.h"
#include "screens/pantallas.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The one permission behind every change on this screen: editable() asks for it for the new room
// button, the room menus and the bed actions.
const QString kEdicionCamas = QStringLiteral("modificar_clientes");
constexpr QRgb kOcupada = AppColors::purple;
constexpr QRgb kGrisCamas = AppColors::muted;
// A bed tile, as the room cards show them.
constexpr QSize kBaldosa(104, 76);
// With the tile width it decides how many beds fit in a line: three take 3 × 104 + 2 × 8 = 328 px,
// within the card's 338; four would need 440.
constexpr int kEntreCamas = 8;

QFrame *tarjeta()
{
    auto *f = new QFrame;
    f->setProperty("card", true);
    return f;
}

} // namespace

// ---- ring ----

Anillo::Anillo(double fraccion, const QString &texto, QWidget *parent)
    : QWidget(parent), fraccion_(fraccion), texto_(texto)
{
    setObjectName(QStringLiteral("anilloOcupacion"));
    setFixedSize(64, 64);
    setAccessibleName(texto);
}

// Draws the full grey circle first and the occupied part over it. The 7 px pen reaches 3.5 px to
// each side of its line, so the 4 px inset keeps the stroke inside the widget.
void Anillo::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(4, 4, -4, -4);
    p.setPen(QPen(QColor::fromRgba(AppColors::border), 7));
    p.drawEllipse(r);
    // At zero nothing is drawn, since the pen's round caps would leave a dot.
    if (fraccion_ > 0) {
        QPen pen(QColor::fromRgba(kOcupada), 7);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        // Qt counts angles in sixteenths of a degree, with 0 at three o'clock and positive spans
        // counterclockwise. Starting at 90 × 16 and going negative fills clockwise from the top: a
        // fraction of 0.25 gives a span of -1440, a quarter turn. A fraction above 1 is drawn as a
        // full ring.
        p.drawArc(r, 90 * 16, -int(std::lround(360 * 16 * std::min(1.0, fraccion_))));
    }
    QFont f(AppTheme::fontFamily());
    f.setPixelSize(15);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor::fromRgba(AppColors::darkPurple));
    p.drawText(rect(), Qt::AlignCenter, texto_);
}

// ---- room dialog ----

HabitacionDialog::HabitacionDialog(const std::optional<HabitacionModel> &habitacion, QWidget *parent)
    : MarcoDialogo(habitacion ? QStringLiteral("Editar habitación") : QStringLiteral("Nueva habitación"), parent)
{
    setObjectName(QStringLiteral("dialogoHabitacion"));
    setFixedWidth(380);
    QVBoxLayout *col = cuerpo();
    nombre_ = new CampoTexto(QStringLiteral("Nombre"));
    nombre_->setObjectName(QStringLiteral("nombreHabitacion"));
    if (auto *e = qobject_cast<QLineEdit *>(nombre_->editor()))
        e->setPlaceholderText(QStringLiteral("Ej.: Habitación 1, Azul"));
    piso_ = new CampoTexto(QStringLiteral("Piso o sector (opcional)"));
    piso_->setObjectName(QStringLiteral("pisoHabitacion"));
    if (auto *e = qobject_cast<QLineEdit *>(piso_->editor()))
        e->setPlaceholderText(QStringLiteral("Ej.: Planta baja"));
    if (habitacion) {
        nombre_->setText(habitacion->nombre);
        piso_->setText(habitacion->piso.value_or(QString()));
    }
    col->addWidget(nombre_);
    col->addWidget(piso_);
    // The bed counter exists only for a new room. When a room is edited, menos_, mas_ and cuenta_
    // are not created here, so cambiar() must not be called then.
    if (!habitacion) {
        auto *fila = new QHBoxLayout;
        fila->addWidget(AppTheme::label(QStringLiteral("Camas"), TextRole::Body), 1);
        menos_ = new QPushButton;
        menos_->setObjectName(QStringLiteral("menosCamas"));
        menos_->setProperty("class", QStringLiteral("icon"));
        menos_->setIcon(QIcon(iconoPixmap(QStringLiteral("remove"), QColor::fromRgba(AppColors::purple), 20)));
        menos_->setAccessibleName(QStringLiteral("Una cama menos"));
        mas_ = new QPushButton;
        mas_->setObjectName(QStringLiteral("masCamas"));
        mas_->setProperty("class", QStringLiteral("icon"));
        mas_->setIcon(QIcon(iconoPixmap(QStringLiteral("add"), QColor::fromRgba(AppColors::purple), 20)));
        mas_->setAccessibleName(QStringLiteral("Una cama más"));
        cuenta_ = operaciones::texto(QString(), QStringLiteral("tituloDialogo"));
        cuenta_->setObjectName(QStringLiteral("cuentaCamas"));
        cuenta_->setMinimumWidth(28);
        cuenta_->setAlignment(Qt::AlignCenter);
        fila->addWidget(menos_);
        fila->addWidget(cuenta_);
        fila->addWidget(mas_);
        col->addLayout(fila);
        connect(menos_, &QPushButton::clicked, this, [this]() { cambiar(-1); });
        connect(mas_, &QPushButton::clicked, this, [this]() { cambiar(1); });
        // A step of zero changes nothing within the range, but writes the starting count and sets
        // both buttons' state.
        cambiar(0);
    }
    acciones({{QStringLiteral("Cancelar"), Cancelar, "cancelar"}, {QStringLiteral("Guardar"), Primaria, "guardar"}});
    nombre_->editor()->setFocus();
}

// Keeps the count from 1 to 12 and disables the button that would leave the range: at 1 "menos" is
// off, at 12 "mas" is off. The clamp holds the limit even if a call comes some other way.
void HabitacionDialog::cambiar(int paso)
{
    camas_ = std::clamp(camas_ + paso, 1, 12);
    cuenta_->setText(QString::number(camas_));
    menos_->setEnabled(camas_ >= 2);
    mas_->setEnabled(camas_ <= 11);
}

// Names are trimmed, so one made of spaces comes out empty, and a blank floor becomes nullopt. The
// bed count is filled in for an edited room too, but nuevaHabitacion() uses it only when creating.
HabitacionDialog::Datos HabitacionDialog::datos() const
{
    const QString n = nombre_->text().trimmed();
    const QString p = piso_->text().trimmed();
    return Datos {n, p.isEmpty() ? std::nullopt : std::optional<QString>(p), camas_};
}

// The parameters are taken by value because a coroutine outlives the call's temporaries; a
// reference could dangle after the first wait. The dialog deletes itself on close, so the QPointer
// is checked before datos() is read, and a dialog that is gone counts as cancelled.
QCoro::Task<std::optional<HabitacionDialog::Datos>> HabitacionDialog::pedir(QWidget *parent,
                                                                              std::optional<HabitacionModel> habitacion)
{
    QPointer<HabitacionDialog> d(new HabitacionDialog(habitacion, parent ? parent->window() : nullptr));
    d->setAttribute(Qt::WA_DeleteOnClose);
    const int r = co_await abrirDialogo(d, d->nombre_->editor());
    if (!d || r != QDialog::Accepted)
        co_return std::nullopt;
    co_return d->datos();
}

// ---- assignment dialog ----

AsignarDialog::AsignarDialog(const QString &titulo, const QList<ResidenteSinCama> &residentes, QWidget *parent)
    : MarcoDialogo(titulo, parent)
{
    setObjectName(QStringLiteral("dialogoAsignar"));
    QVBoxLayout *col = cuerpo();
    col->setSpacing(6);
    // Wide enough for "¿Quién va a <room> · <bed>?" on one line and the residents' names.
    QLabel *cabecera = MarcoDialogo::titulo();
    // The style's font is applied only when the label is polished; measuring earlier could use
    // another font and give a wrong width.
    cabecera->ensurePolished();
    // The larger of 420 px and the title plus 72 px: a title 400 px wide makes the dialog at least
    // 472, one of 300 px leaves it at 420.
    setMinimumWidth(qMax(420, cabecera->fontMetrics().horizontalAdvance(cabecera->text()) + 72));
    if (residentes.isEmpty()) {
        auto *nadie = AppTheme::label(QStringLiteral("Todos los residentes ya tienen cama."), TextRole::Body);
        nadie->setObjectName(QStringLiteral("todosConCama"));
        col->addWidget(nadie);
    } else {
        opciones_ = new ModeloLista<ResidenteSinCama>(
                [](const ResidenteSinCama &r) { return r.id; },
                [](const ResidenteSinCama &r) { return DatosTarjeta {.titulo = r.nombre, .icono = QStringLiteral("person")}; },
                this);
        opciones_->setFilas(residentes);
        auto *filas = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
        filas->setObjectName(QStringLiteral("opcionesResidentes"));
        filas->setAjustada(true);
        filas->setModel(opciones_);
        // Makes the first resident current, so the keyboard has a row to start from.
        filas->setCurrentIndex(opciones_->index(0, 0));
        lista_ = new VistaLista(filas);
        // Choosing a row is the confirmation. elegido_ is set before accept() because pedir()
        // reads it once the dialog has ended.
        connect(lista_, &VistaLista::activada, this, [this](int fila) {
            elegido_ = opciones_->fila(fila).id;
            accept();
        });
        col->addWidget(lista_);
    }
    acciones({{QStringLiteral("Cancelar"), Cancelar, "cancelar"}});
}

QCoro::Task<std::optional<QString>> AsignarDialog::pedir(QWidget *parent, QString titulo,
                                                         QList<ResidenteSinCama> residentes)
{
    QPointer<AsignarDialog> d(new AsignarDialog(titulo, residentes, parent ? parent->window() : nullptr));
    d->setAttribute(Qt::WA_DeleteOnClose);
    // When nobody lacks a bed there is no list to give the focus to, only the message and
    // "Cancelar".
    const int r = co_await abrirDialogo(d, d->lista_ ? d->lista_->vista() : nullptr);
    if (!d || r != QDialog::Accepted)
        co_return std::nullopt;
    co_return d->elegido_;
}

// ---- screen ----

CamasScreen::Resumen CamasScreen::resumen(const MapaCamasModel &mapa)
{
    Resumen r;
    const qint64 camas = mapa.camas;
    const qint64 ocupadas = mapa.ocupadas;
    // Without beds the division is skipped and the ring reads "0%".
    if (camas > 0) {
        r.fraccion = double(ocupadas) / double(camas);
        r.porcentaje = QString::number(std::lround(double(ocupadas) * 100.0 / double(camas))) + QLatin1Char('%');
    } else {
        r.porcentaje = QStringLiteral("0%");
    }
    r.ocupadas = QString::number(ocupadas) + QStringLiteral(" de ") + QString::number(camas)
            + QStringLiteral(" camas ocupadas");
    const qint64 libres = camas - ocupadas;
    r.libres = QString::number(libres) + QStringLiteral(" libre") + (libres == 1 ? QString() : QStringLiteral("s"));
    // Residents without a bed turn the second line into a warning: dibujar() uses aviso to pick
    // its color.
    r.aviso = !mapa.sinCama.isEmpty();
    if (r.aviso)
        r.libres += QStringLiteral(" · ") + cantidad(mapa.sinCama.size(), QStringLiteral("residente"), QStringLiteral("residentes")) + QStringLiteral(" sin cama");
    return r;
}

// Numbered from how many beds the room has now: with three beds the next is "Cama 4", whatever the
// others are called.
QString CamasScreen::nombreCamaNueva(const HabitacionModel &habitacion)
{
    return QStringLiteral("Cama ") + QString::number(habitacion.camas.size() + 1);
}

CamasScreen::CamasScreen(QWidget *parent)
    : AppScaffold(QStringLiteral("Habitaciones"), new QWidget,
                  {.seccion = AppSection::camas,
                   .botonFlotante =
                           [] {
                               auto *b = operaciones::boton(QStringLiteral("Nueva habitación"),
                                                            QStringLiteral("primary"), QStringLiteral("add"),
                                                            "nuevaHabitacion");
                               return b;
                           }()},
                  parent)
{
    setObjectName(QStringLiteral("CamasScreen"));
    // The button is made inside the base class's arguments, before this class's members can be
    // set, so it is picked up afterwards by its object name.
    nueva_ = findChild<QPushButton *>(QStringLiteral("nuevaHabitacion"));
    // Hidden until the session watch below finds that the user may edit; without a container it
    // stays hidden.
    nueva_->hide();
    connect(nueva_, &QPushButton::clicked, this, [this]() { nuevaHabitacion(std::nullopt); });

    contenido_ = new QWidget;
    contenido_->setObjectName(QStringLiteral("mapaCamas"));
    columna_ = new QVBoxLayout(contenido_);
    columna_->setContentsMargins(16, 16, 16, 88);
    columna_->setSpacing(16);
    vista_ = new VistaAsincrona(nuevoDesplazable(contenido_), QStringLiteral("No pudimos cargar las habitaciones."));
    vista_->mostrar(mapaCamasProvider, [this](const MapaCamasModel &m) { dibujar(m); });
    vista_->refrescarDesde(this);

    auto *col = new QVBoxLayout(cuerpo());
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(vista_);

    if (state::Container *c = state::Container::current()) {
        // A change of session can give or take away the permission, and the menus and delete
        // actions are fixed when the cards are drawn. So the last map is drawn again, if one has
        // arrived.
        usuario_ = state::watch(this, *c, authControllerProvider, [this](const AuthState &) {
            nueva_->setVisible(editable());
            if (mapa_)
                dibujar(*mapa_);
        });
    }
}

CamasScreen::~CamasScreen() = default;

bool CamasScreen::editable() const
{
    return operaciones::puede(kEdicionCamas);
}

// Rebuilds everything from the map: the old widgets are cleared first, then come the summary and
// one card per room. An empty map shows only the hint about loading rooms. Nothing may keep a
// pointer to a card between calls.
void CamasScreen::dibujar(const MapaCamasModel &mapa)
{
    // Kept for the session watch, which redraws without a new read, and for asignar(), which takes
    // the residents without a bed from it.
    mapa_ = mapa;
    vaciarLayout(columna_);
    const bool edita = editable();

    if (mapa.data.isEmpty()) {
        columna_->addSpacing(60);
        auto *i = operaciones::icono(QStringLiteral("bed"), QColor::fromRgba(kOcupada), 64);
        columna_->addWidget(i, 0, Qt::AlignHCenter);
        auto *t = AppTheme::label(QStringLiteral("Cargá las habitaciones y sus camas\npara ver la ocupación de un vistazo."),
                                  TextRole::Body, Qt::AlignHCenter);
        t->setObjectName(QStringLiteral("sinHabitaciones"));
        columna_->addWidget(t);
        columna_->addStretch(1);
        return;
    }

    const Resumen r = resumen(mapa);
    auto *res = tarjeta();
    res->setObjectName(QStringLiteral("resumenCamas"));
    res->setMaximumWidth(560);
    auto *fila = new QHBoxLayout(res);
    fila->setContentsMargins(16, 14, 16, 14);
    fila->setSpacing(16);
    fila->addWidget(new Anillo(r.fraccion, r.porcentaje));
    auto *textos = new QVBoxLayout;
    textos->setSpacing(4);
    auto *ocup = operaciones::texto(r.ocupadas, QStringLiteral("tituloSeccion"));
    ocup->setObjectName(QStringLiteral("ocupadas"));
    auto *lib
            = operaciones::texto(r.libres, {}, r.aviso ? QStringLiteral("atencion") : QStringLiteral("gris"));
    lib->setObjectName(QStringLiteral("libres"));
    textos->addStretch(1);
    textos->addWidget(ocup);
    textos->addWidget(lib);
    textos->addStretch(1);
    fila->addLayout(textos, 1);
    columna_->addWidget(res, 0, Qt::AlignLeft);

    auto *salas = new QWidget;
    auto *flujo = new Flujo(12, salas);
    for (const HabitacionModel &h : mapa.data) {
        auto *card = tarjeta();
        card->setObjectName(QStringLiteral("habitacion"));
        card->setProperty("habitacionId", h.id);
        card->setFixedWidth(360);
        auto *c = new QVBoxLayout(card);
        // Inside the card's 1 px border, 10 + 338 + 10: three tiles and their gaps fit in a line.
        c->setContentsMargins(10, 12, 10, 6);
        c->setSpacing(10);
        auto *cab = new QHBoxLayout;
        cab->setSpacing(10);
        cab->addWidget(operaciones::icono(QStringLiteral("meeting_room"), QColor::fromRgba(kOcupada), 22), 0,
                       Qt::AlignTop);
        auto *nombres = new QVBoxLayout;
        nombres->setSpacing(0);
        auto *n = operaciones::texto(h.nombre, QStringLiteral("nombreFila"));
        n->setObjectName(QStringLiteral("nombreHabitacion"));
        nombres->addWidget(n);
        if (h.piso)
            nombres->addWidget(
                    operaciones::texto(*h.piso, QStringLiteral("pequena"), QStringLiteral("gris")));
        cab->addLayout(nombres, 1);
        if (edita) {
            auto *menuBoton = new QToolButton;
            menuBoton->setObjectName(QStringLiteral("menuHabitacion"));
            menuBoton->setProperty("class", QStringLiteral("icon"));
            menuBoton->setToolTip(QStringLiteral("Acciones"));
            menuBoton->setIcon(
                    QIcon(iconoPixmap(QStringLiteral("more_vert"), QColor::fromRgba(kGrisCamas), 20)));
            menuBoton->setPopupMode(QToolButton::InstantPopup);
            AppTheme::darRol(menuBoton, QStringLiteral("sinFlecha"));
            auto *menu = new QMenu(menuBoton);
            const std::pair<QString, QString> entradas[] = {{QStringLiteral("Agregar cama"), QStringLiteral("cama")},
                                                            {QStringLiteral("Renombrar"), QStringLiteral("editar")},
                                                            {QStringLiteral("Borrar habitación"), QStringLiteral("borrar")}};
            for (const auto &[etiqueta, valor] : entradas) {
                QAction *a = menu->addAction(etiqueta);
                a->setData(valor);
                // The room is captured by value because the map it comes from is replaced by the
                // next read. The second text of each entry is what accionHabitacion() compares, so
                // both places must change together.
                connect(a, &QAction::triggered, this, [this, h, valor]() { accionHabitacion(h, valor); });
            }
            menuBoton->setMenu(menu);
            cab->addWidget(menuBoton, 0, Qt::AlignTop);
        }
        c->addLayout(cab);
        if (!h.camas.isEmpty())
            c->addWidget(camasDe(h, edita, card));
        flujo->addWidget(card);
    }
    columna_->addWidget(salas);
    columna_->addStretch(1);
}

// A taken bed shows its resident and a free one "Libre", with the bed's name underneath. Only a
// free bed gets the delete action, and only for those who may edit, matching the test in
// camasDe()'s action handler.
DatosTarjeta CamasScreen::tarjetaCama(const CamaModel &cama, bool edita)
{
    const bool ocupada = cama.residenteId.has_value();
    DatosTarjeta t {.titulo = ocupada ? cama.residente.value_or(QString()) : QStringLiteral("Libre"),
                    .subtitulo = cama.nombre,
                    .icono = ocupada ? QStringLiteral("bed_filled") : QStringLiteral("bed")};
    t.tinte = coloresTono(ocupada ? QStringLiteral("marca") : QStringLiteral("exito")).color;
    if (!ocupada && edita) {
        t.accion = QStringLiteral("delete");
        t.nombreAccion = QStringLiteral("Borrar cama");
    }
    return t;
}

QString CamasScreen::ayudaCama(const CamaModel &cama, bool edita)
{
    if (cama.residenteId)
        return QStringLiteral("Ver ficha");
    return edita ? QStringLiteral("Tocá para asignar · mantené para borrar") : QStringLiteral("Libre");
}

// Builds one room's grid of beds. The model is a child of the card, and the delegate and both
// handlers use it through a plain pointer, so it must live as long as the grid does; sharing the
// card as ancestor gives that.
QWidget *CamasScreen::camasDe(const HabitacionModel &h, bool edita, QWidget *tarjeta)
{
    auto *camas = new ModeloLista<CamaModel>([](const CamaModel &c) { return c.id; },
                                             [edita](const CamaModel &c) { return tarjetaCama(c, edita); }, tarjeta);
    camas->setFilas(h.camas);
    auto *grilla = new CuadriculaTarjetas(DelegadoTarjeta::Estilo::tarjeta, {.separacion = kEntreCamas});
    grilla->setObjectName(QStringLiteral("camasHabitacion"));
    grilla->setItemDelegate(new DelegadoBaldosa(
            kBaldosa, [camas, edita](const QModelIndex &i) { return ayudaCama(camas->fila(i.row()), edita); }, grilla));
    grilla->setAjustada(true);
    grilla->setModel(camas);
    grilla->setAccessibleName(QStringLiteral("Camas de ") + h.nombre);
    auto *vista = new VistaLista(grilla);
    // Holding a tile is wired only for those who could edit when the card was drawn. The handlers
    // below ask editable() again, because the permission may have changed since.
    if (edita)
        mantenerParaAccion(vista);
    // A taken bed opens its resident's record for everyone; a free one asks whom to put in it, for
    // those who keep the map.
    connect(vista, &VistaLista::activada, this, [this, h, camas](int fila) {
        const CamaModel cama = camas->fila(fila);
        if (cama.residenteId)
            abrirResidente(*cama.residenteId);
        else if (editable() && mapa_)
            asignar(h, cama, *mapa_);
    });
    // Holding a free bed (or its right click, or the Menu key) deletes it, once confirmed.
    connect(vista, &VistaLista::accion, this, [this, h, camas](int fila) {
        const CamaModel cama = camas->fila(fila);
        state::Container *c = state::Container::current();
        // A taken bed is not deleted: its resident has to leave it first.
        if (cama.residenteId || !editable() || !c)
            return;
        auto repo = c->read(quelvaraRepositoryProvider);
        const QString camaId = cama.id;
        borrar(QStringLiteral("¿Borrar la cama ") + cama.nombre + QStringLiteral(" de ") + h.nombre + QLatin1Char('?'),
               [repo, camaId]() { return repo->borrarCama(camaId); });
    });
    return vista;
}

// Runs the menu entry chosen for a room. Adding a bed goes straight to the repository, renaming
// opens the room dialog with its current data, and deleting asks first. An unknown value does
// nothing.
void CamasScreen::accionHabitacion(const HabitacionModel &h, const QString &valor)
{
    state::Container *c = state::Container::current();
    if (!c)
        return;
    auto repo = c->read(quelvaraRepositoryProvider);
    const QString id = h.id;
    if (valor == QLatin1String("cama")) {
        const QString nombre = nombreCamaNueva(h);
        accion([repo, id, nombre]() { return repo->crearCama(id, nombre); });
    } else if (valor == QLatin1String("editar")) {
        nuevaHabitacion(h);
    } else if (valor == QLatin1String("borrar")) {
        borrar(QStringLiteral("¿Borrar la habitación ") + h.nombre + QStringLiteral("?"),
               [repo, id]() { return repo->borrarHabitacion(id); });
    }
}

// Asks, and hands the steps to accion() only after a yes and if the screen still exists. The steps
// are a function and not a started task, so the request does not begin before the answer.
void CamasScreen::borrar(const QString &titulo, std::function<QCoro::Task<>()> pasos)
{
    QPointer<CamasScreen> self(this);
    launch(this, [self, titulo, pasos = std::move(pasos)]() -> QCoro::Task<> {
        QCoro::Task<bool> pregunta = confirmar(self, titulo, QStringLiteral("No se puede deshacer."));
        if (!co_await std::move(pregunta) || !self)
            co_return;
        self->accion(pasos);
    });
}

// The common end of every change: runs the steps and has the map read again. If the service
// refuses, its message is shown and the map is left as it was. Other exceptions are not caught
// here and pass on to launch().
void CamasScreen::accion(std::function<QCoro::Task<>()> pasos)
{
    QPointer<CamasScreen> self(this);
    QPointer<state::Container> c(state::Container::current());
    launch(this, [self, c, pasos = std::move(pasos)]() -> QCoro::Task<> {
        try {
            co_await pasos();
        } catch (const RequestError &e) {
            const ValidationErrors errores = ValidationErrors::fromRequestError(e);
            // The first field's message says more than the general one, so it is preferred when
            // the service reports fields.
            const QString mensaje = errores.hasFieldErrors() ? errores.fieldErrors().first().second : errores.message();
            operaciones::avisar(self, mensaje);
            co_return;
        }
        // The container is held apart from the screen, so the map is marked as stale even if the
        // screen was closed while the request ran.
        if (c)
            c->invalidate(mapaCamasProvider);
    });
}

// Creates a room when called with nullopt and edits the given one otherwise; both use the same
// dialog.
void CamasScreen::nuevaHabitacion(std::optional<HabitacionModel> habitacion)
{
    QPointer<CamasScreen> self(this);
    launch(this, [self, habitacion]() -> QCoro::Task<> {
        QCoro::Task<std::optional<HabitacionDialog::Datos>> dialogo = HabitacionDialog::pedir(self, habitacion);
        const std::optional<HabitacionDialog::Datos> datos = co_await std::move(dialogo);
        // The user may have left for another screen while the dialog was open; then its answer is
        // dropped.
        if (!self || !AppNavigator::muestra(self) || !datos)
            co_return;
        // Checked once the dialog has closed, so a missing name ends in a notice and nothing is
        // sent; the user opens the dialog again to retry.
        if (datos->nombre.isEmpty()) {
            operaciones::avisar(self, QStringLiteral("Escribí el nombre de la habitación para guardarla."));
            co_return;
        }
        state::Container *c = state::Container::current();
        if (!c)
            co_return;
        auto repo = c->read(quelvaraRepositoryProvider);
        const HabitacionDialog::Datos d = *datos;
        // An edit sends only name and floor. The bed count belongs to creation; beds of an
        // existing room change through its menu and its tiles.
        if (habitacion) {
            const QString id = habitacion->id;
            self->accion([repo, id, d]() { return repo->editarHabitacion(id, d.nombre, d.piso); });
        } else {
            self->accion([repo, d]() { return repo->crearHabitacion(d.camas, d.nombre, d.piso); });
        }
    });
}

// Asks which resident takes the bed and sends the choice. The title, the residents and the bed's
// id are copied before launching, because the references may point into mapa_, which a redraw
// replaces while the dialog waits.
void CamasScreen::asignar(const HabitacionModel &habitacion, const CamaModel &cama, const MapaCamasModel &mapa)
{
    QPointer<CamasScreen> self(this);
    const QString titulo = QStringLiteral("¿Quién va a ") + habitacion.nombre + QStringLiteral(" · ") + cama.nombre
            + QLatin1Char('?');
    const QList<ResidenteSinCama> residentes = mapa.sinCama;
    const QString camaId = cama.id;
    launch(this, [self, titulo, residentes, camaId]() -> QCoro::Task<> {
        QCoro::Task<std::optional<QString>> dialogo = AsignarDialog::pedir(self, titulo, residentes);
        const std::optional<QString> elegido = co_await std::move(dialogo);
        if (!self || !AppNavigator::muestra(self) || !elegido)
            co_return;
        state::Container *c = state::Container::current();
        if (!c)
            co_return;
        auto repo = c->read(quelvaraRepositoryProvider);
        const QString residenteId = *elegido;
        self->accion([repo, residenteId, camaId]() { return repo->asignarCama(residenteId, camaId); });
    });
}

// Opens the resident's record and reads the map again on return, as the record may have changed
// who is in which bed. The page's result is not used. The navigator is looked up first, so no page
// is built when there is nowhere to show it.
void CamasScreen::abrirResidente(const QString &id)
{
    AppNavigator *nav = AppNavigator::of(this);
    if (!nav)
        return;
    QPointer<state::Container> c(state::Container::current());
    QWidget *pagina = crearPantalla(QStringLiteral("ResidenteScreen"), id);
    launch(this, [nav = QPointer<AppNavigator>(nav), pagina, c]() -> QCoro::Task<> {
        QCoro::Task<QVariant> espera = nav->pushForResult(pagina);
        co_await std::move(espera);
        if (c)
            c->invalidate(mapaCamasProvider);
    });
}
