/*
 * Draws shift definitions as dots and chips and lets them be edited in two dialogs. Franjas shows
 * its copy of the definitions; a click on a row or on the add button leads to editar(), the row's
 * bin to borrar(). Both wait for a dialog, write through the repository and then call recargar(),
 * which replaces franjas_ and redraws, so the list changes only after the service has answered.
 * EditorFranja collects the values, and Franjas reads them once that dialog ends. A dialog can be
 * destroyed while a coroutine waits, so the coroutines check a QPointer before they go on.
 */
#include "screens/personal/widgets/franjas.h"

#include "core/async.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/campos.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/boton_icono.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/iconos.h"
#include "core/widgets/modelo_lista.h"
#include "core/widgets/vista_lista.h"
#include "providers/personal_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// Pads to two digits, so 8 gives "08" and 12 stays "12".
QString dosCifras(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// A row of the list: the definition's initials in its colour, its name and its hours; a click
// edits it, its bin (or the Menu key) deletes it.
DatosTarjeta filaDe(const FranjaModel &f)
{
    return DatosTarjeta {.titulo = f.nombre,
                         .subtitulo = f.horaInicio + QStringLiteral(" a ") + f.horaFin,
                         .avatar = DatosTarjeta::iniciales(f.nombre),
                         .colorAvatar = colorDeFranja(f),
                         .accion = QStringLiteral("delete"),
                         .nombreAccion = QStringLiteral("Borrar ") + f.nombre};
}

// One palette colour, 28 across, with a white check when chosen.
class Circulo : public QWidget
{
public:
    Circulo(const QColor &color, std::function<void()> elegir) : color_(color), elegir_(std::move(elegir))
    {
        setFixedSize(28, 28);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(hexDesdeColor(color));
    }
    void setElegido(bool e)
    {
        elegido_ = e;
        update();
    }
    bool elegido() const { return elegido_; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        p.drawEllipse(rect());
        // The 18-wide check sits at 5 because (28 - 18) / 2 = 5 centres it in the circle.
        if (elegido_)
            p.drawPixmap(QRect(5, 5, 18, 18), iconoPixmap(QStringLiteral("check"), Qt::white, 18, devicePixelRatioF()));
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            elegir_();
    }

private:
    QColor color_;
    std::function<void()> elegir_;
    bool elegido_ = false;
};

} // namespace

// ---- dot and chip ----

Punto::Punto(const QColor &color, QWidget *parent) : QWidget(parent), color_(color)
{
    setFixedSize(12, 12);
}

void Punto::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    p.drawEllipse(rect());
}

// tamano() and pintar() both use this font, so the measured width fits the drawn name; changing it
// in just one of them would cut the name or pad the chip.
QFont Ficha::fuente()
{
    QFont f(AppTheme::fontFamily());
    f.setPointSize(11);
    f.setBold(true);
    return f;
}

QSize Ficha::tamano(const FranjaModel &franja)
{
    const QFontMetrics fm(fuente());
    // Leaves 9 at each side of the name and 4 above and below it.
    return QSize(fm.horizontalAdvance(franja.nombre) + 18, fm.height() + 8);
}

void Ficha::pintar(QPainter *p, const QRect &rect, const FranjaModel &franja)
{
    // The painter belongs to the caller, which gets its pen, brush, font and hints back at
    // restore().
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(colorDeFranja(franja));
    p->drawRoundedRect(QRectF(rect), 8, 8);
    p->setPen(Qt::white);
    p->setFont(fuente());
    // A 60-wide name gets a 78-wide chip from tamano(), whose limit here is 78 - 12 = 66, so it is
    // drawn whole. In a cell that allows just 50 the limit is 38 and the name is elided. The max()
    // keeps the limit from going negative in a rectangle under 12 wide.
    const QFontMetrics fm(fuente());
    // Cut only a name wider than the chip could ever be (a day's cell).
    const QString nombre = fm.horizontalAdvance(franja.nombre) <= rect.width() - 12
            ? franja.nombre
            : fm.elidedText(franja.nombre, Qt::ElideRight, std::max(0, rect.width() - 12));
    p->drawText(rect, Qt::AlignCenter, nombre);
    p->restore();
}

QString Ficha::ayuda(const FranjaModel &franja)
{
    return franja.nombre + QLatin1Char(' ') + franja.horario();
}

// ---- list dialog ----

const QList<QColor> &Franjas::paleta()
{
    // The order matters: colorInicial() picks by position, and EditorFranja::mostrar() compares
    // circle i with colour i. The list is built once, so the returned reference stays valid.
    static const QList<QColor> colores {QColor::fromRgba(0xFFE8A23C), QColor::fromRgba(0xFFE8896B),
                                        QColor::fromRgba(0xFF6B4E9B), QColor::fromRgba(0xFF1FA6A6),
                                        QColor::fromRgba(0xFF3D8FD1), QColor::fromRgba(0xFF4F9D6E)};
    return colores;
}

QColor Franjas::colorInicial(qsizetype cuantas)
{
    // Wraps round after the last colour: with 2 definitions the next gets index 2, the third
    // colour, and with 6 it gets 6 % 6 = 0, the first again. cuantas must not be negative.
    return paleta().at(int(cuantas % paleta().size()));
}

// Parts after the minutes are ignored, so "08:30:00" reads as 08:30, and "8:5" reads as 08:05.
// "24:00" has numeric parts but is not a time of day, so it gives none too.
std::optional<QTime> Franjas::leerHora(const QString &texto)
{
    const QStringList partes = texto.split(QLatin1Char(':'));
    if (partes.size() < 2)
        return std::nullopt;
    bool okH = false;
    bool okM = false;
    const int h = partes.at(0).trimmed().toInt(&okH);
    const int m = partes.at(1).trimmed().toInt(&okM);
    if (!okH || !okM || !QTime::isValid(h, m, 0))
        return std::nullopt;
    return QTime(h, m);
}

Franjas::Franjas(QList<FranjaModel> franjas, QWidget *parent)
    : MarcoDialogo(QStringLiteral("Horarios de los turnos"), parent), franjas_(std::move(franjas))
{
    setObjectName(QStringLiteral("Franjas"));
    setWindowModality(Qt::WindowModal);
    // The dialog deletes itself when closed, even while one of its coroutines waits for the
    // service; that is why they hold a QPointer instead of relying on this.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(420);
    QVBoxLayout *col = cuerpo();
    col->setSpacing(8);
    filas_ = new ModeloLista<FranjaModel>([](const FranjaModel &f) { return f.id; }, &filaDe, this);
    auto *tarjetas = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
    tarjetas->setObjectName(QStringLiteral("listaFranjas"));
    tarjetas->setAjustada(true);
    tarjetas->setModel(filas_);
    auto *lista = new VistaLista(tarjetas);
    lista->setTextoVacio(QStringLiteral("Todavía no hay turnos."));
    auto abrir = [this](int fila, bool aBorrar) {
        // The definition is copied out now, since the row number means nothing once a reload has
        // replaced the list.
        const FranjaModel f = filas_->fila(fila);
        launch(this, [self = QPointer<Franjas>(this), f, aBorrar]() -> QCoro::Task<> {
            if (!self)
                co_return;
            if (aBorrar)
                co_await self->borrar(f);
            else
                co_await self->editar(f);
        });
    };
    connect(lista, &VistaLista::activada, this, [abrir](int fila) { abrir(fila, false); });
    connect(lista, &VistaLista::accion, this, [abrir](int fila) { abrir(fila, true); });
    col->addWidget(lista);
    auto *agregar = new QPushButton(QStringLiteral("Agregar turno"));
    agregar->setObjectName(QStringLiteral("agregarTurno"));
    agregar->setProperty("class", QStringLiteral("text"));
    agregar->setIcon(QIcon(iconoPixmap(QStringLiteral("add"), QColor::fromRgba(AppColors::purple), 20)));
    connect(agregar, &QPushButton::clicked, this, [this]() {
        launch(this, [self = QPointer<Franjas>(this)]() -> QCoro::Task<> {
            if (self)
                co_await self->editar(std::nullopt);
        });
    });
    col->addWidget(agregar, 0, Qt::AlignLeft);
    error_ = lineaRoja(QStringLiteral("errorFranjas"));
    col->addWidget(error_);
    acciones({{QStringLiteral("Listo"), Primaria, "listo"}});
    dibujar();
}

Franjas::~Franjas() = default;

void Franjas::dibujar()
{
    filas_->setFilas(franjas_);
    adjustSize();
}

void Franjas::mostrarError(const QString &texto)
{
    error_->setText(texto);
    // An empty text hides the line, which is how editar() and borrar() clear an old failure before
    // a new attempt.
    error_->setVisible(!texto.isEmpty());
}

// Shared by adding and editing: franja is none for a new definition, which leaves id empty and
// puts it last. A cancelled dialog or a name of only spaces ends the call with nothing sent and no
// message.
QCoro::Task<> Franjas::editar(std::optional<FranjaModel> franja)
{
    QPointer<Franjas> self(this);
    const QColor color = franja ? colorDesdeHex(franja->color, colorInicial(franjas_.size()))
                                : colorInicial(franjas_.size());
    auto *editor = new EditorFranja(franja, color, this);
    const int r = co_await abrirDialogo(editor);
    // The editor is a child of this dialog and goes with it, so it must not be read before this
    // check.
    if (!self)
        co_return;
    const QString nombre = editor->nombre().trimmed();
    // The values are copied out before the editor is released. The 1 is a provisional order, which
    // remains only if the edited id is not in the list.
    CuerpoFranja cuerpo {nombre, editor->inicio(), editor->fin(), editor->color(), 1};
    editor->deleteLater();
    if (r != QDialog::Accepted || nombre.isEmpty())
        co_return;
    std::optional<QString> id;
    if (franja) {
        id = franja->id;
        // The order is the 1-based place in the list: editing the third of four sends 3 and so
        // keeps its place, while a new one gets 4 + 1 = 5.
        for (qsizetype i = 0; i < franjas_.size(); ++i) {
            if (franjas_.at(i).id == franja->id)
                cuerpo.orden = i + 1;
        }
    } else {
        cuerpo.orden = franjas_.size() + 1;
    }
    mostrarError({});
    auto repo = state::Container::current()->read(personalRepositoryProvider);
    try {
        co_await repo->guardarFranja(id, cuerpo);
    } catch (const std::exception &) {
        if (self)
            self->mostrarError(QStringLiteral("No se pudo guardar el turno: ")
                               + AccionGuardar::textoDeError(std::current_exception(), QStringLiteral("nombre")));
        co_return;
    }
    if (self)
        co_await self->recargar();
}

// Takes the definition by value, as the caller's copy need not outlive the waits. Anything but an
// accepted answer leaves the service untouched.
QCoro::Task<> Franjas::borrar(FranjaModel franja)
{
    QPointer<Franjas> self(this);
    auto *pregunta = new MarcoDialogo(QStringLiteral("¿Borrar el turno ") + franja.nombre + QStringLiteral("?"), this);
    pregunta->setObjectName(QStringLiteral("confirmarBorrarFranja"));
    auto *texto = new QLabel(QStringLiteral("Se borran también las asignaciones de ese turno en la grilla."));
    texto->setWordWrap(true);
    pregunta->cuerpo()->addWidget(texto);
    pregunta->acciones({{QStringLiteral("Volver"), MarcoDialogo::Cancelar, "volver"},
                        {QStringLiteral("Borrar"), MarcoDialogo::Primaria, "borrar"}});
    // A delete is never the default: Enter on the question does not confirm it.
    pregunta->primaria()->setDefault(false);
    const int r = co_await abrirDialogo(pregunta);
    // pregunta is a child of this dialog, so it is touched again only if the dialog survived.
    if (!self)
        co_return;
    pregunta->deleteLater();
    if (r != QDialog::Accepted)
        co_return;
    mostrarError({});
    auto repo = state::Container::current()->read(personalRepositoryProvider);
    try {
        co_await repo->borrarFranja(franja.id);
    } catch (const std::exception &) {
        if (self)
            self->mostrarError(QStringLiteral("No se pudo borrar el turno: ")
                               + AccionGuardar::textoDeError(std::current_exception(), {}));
        co_return;
    }
    if (self)
        co_await self->recargar();
}

// Replaces the whole list after a successful read; when the read fails, franjas_ and the rows stay
// as they were and the error line says so.
QCoro::Task<> Franjas::recargar()
{
    QPointer<Franjas> self(this);
    state::Container *c = state::Container::current();
    const QDate lunes = c->read(semanaTurnosProvider);
    auto repo = c->read(personalRepositoryProvider);
    try {
        // Only the definitions in the answer are used, so one date serves as both ends of the
        // range.
        const GrillaTurnosModel g = co_await repo->grilla(lunes, lunes);
        if (!self)
            co_return;
        self->franjas_ = g.franjas;
        self->dibujar();
    } catch (const std::exception &) {
        if (self)
            self->mostrarError(QStringLiteral("No se pudieron leer los turnos de nuevo: ")
                               + AccionGuardar::textoDeError(std::current_exception(), {}));
    }
}

// ---- edit dialog ----

EditorFranja::EditorFranja(const std::optional<FranjaModel> &franja, QColor color, QWidget *parent)
    : MarcoDialogo(franja ? QStringLiteral("Editar turno") : QStringLiteral("Nuevo turno"), parent),
      inicio_(franja ? franja->horaInicio : QStringLiteral("08:00")),
      fin_(franja ? franja->horaFin : QStringLiteral("16:00")),
      color_(color)
{
    setObjectName(QStringLiteral("EditorFranja"));
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(360);
    QVBoxLayout *col = cuerpo();
    auto *etiqueta = new QLabel(QStringLiteral("Nombre"));
    etiqueta->setObjectName(QStringLiteral("campoEtiqueta"));
    col->addWidget(etiqueta);
    nombre_ = new QLineEdit(franja ? franja->nombre : QString());
    nombre_->setObjectName(QStringLiteral("nombreFranja"));
    nombre_->setPlaceholderText(QStringLiteral("Ej.: Mañana, Noche, Franquero"));
    nombre_->setAccessibleName(QStringLiteral("Nombre"));
    col->addWidget(nombre_);

    auto *horas = new QHBoxLayout;
    entra_ = new QPushButton;
    entra_->setObjectName(QStringLiteral("entra"));
    entra_->setProperty("class", QStringLiteral("outlined"));
    sale_ = new QPushButton;
    sale_->setObjectName(QStringLiteral("sale"));
    sale_->setProperty("class", QStringLiteral("outlined"));
    QPointer<EditorFranja> self(this);
    connect(entra_, &QPushButton::clicked, this, [self]() {
        launch(self, [self]() -> QCoro::Task<> {
            if (self)
                co_await self->elegirHora(true);
        });
    });
    connect(sale_, &QPushButton::clicked, this, [self]() {
        launch(self, [self]() -> QCoro::Task<> {
            if (self)
                co_await self->elegirHora(false);
        });
    });
    horas->addWidget(entra_);
    horas->addWidget(sale_);
    col->addLayout(horas);

    auto *colores = new QHBoxLayout;
    colores->setSpacing(10);
    for (const QColor &c : Franjas::paleta()) {
        auto *circulo = new Circulo(c, [this, c]() { setColor(c); });
        circulo->setObjectName(QStringLiteral("color") + hexDesdeColor(c).mid(1));
        // Added in palette order, which mostrar() relies on to match positions. The list holds
        // QWidget pointers because Circulo is known in this .cpp alone, hence the casts back.
        circulos_ << circulo;
        colores->addWidget(circulo);
    }
    colores->addStretch(1);
    col->addLayout(colores);
    error_ = lineaRoja(QStringLiteral("errorHora"));
    col->addWidget(error_);

    acciones({{QStringLiteral("Cancelar"), Cancelar, "cancelar"}, {QStringLiteral("Guardar"), Primaria, "guardar"}});
    mostrar();
    nombre_->setFocus();
}

QString EditorFranja::nombre() const
{
    return nombre_->text();
}

void EditorFranja::setColor(const QColor &color)
{
    color_ = color;
    mostrar();
}

// Asks the circles rather than color_, so a colour outside the palette gives -1 although color()
// still returns it.
int EditorFranja::elegido() const
{
    for (int i = 0; i < circulos_.size(); ++i) {
        if (static_cast<Circulo *>(circulos_.at(i))->elegido())
            return i;
    }
    return -1;
}

void EditorFranja::mostrar()
{
    // The times are held as text, so a stored one that cannot be parsed is still shown and
    // returned as it was.
    entra_->setText(QStringLiteral("Entra ") + inicio_);
    sale_->setText(QStringLiteral("Sale ") + fin_);
    // Compares red, green and blue without the alpha, so a colour that differs only in opacity
    // still marks its circle.
    for (int i = 0; i < circulos_.size(); ++i)
        static_cast<Circulo *>(circulos_.at(i))->setElegido(Franjas::paleta().at(i).rgb() == color_.rgb());
}

QCoro::Task<> EditorFranja::elegirHora(bool inicio)
{
    QPointer<EditorFranja> self(this);
    const QString texto = inicio ? inicio_ : fin_;
    const std::optional<QTime> actual = Franjas::leerHora(texto);
    // No picker opens when there is no readable time to start it from.
    if (!actual) {
        error_->setText(QStringLiteral("No se puede leer la hora guardada «") + texto
                        + QStringLiteral("»: tiene que ser como 08:00."));
        error_->show();
        co_return;
    }
    QCoro::Task<std::optional<QTime>> pedir = hora(this, *actual);
    const std::optional<QTime> elegida = co_await std::move(pedir);
    if (!self || !elegida)
        co_return;
    // Padded to five characters, 8:05 becoming "08:05", the form leerHora() reads back the next
    // time the picker opens.
    const QString nueva = dosCifras(elegida->hour()) + QLatin1Char(':') + dosCifras(elegida->minute());
    if (inicio)
        self->inicio_ = nueva;
    else
        self->fin_ = nueva;
    self->mostrar();
}

// campo lives inside the dialog, so guardia covers both: if parent was destroyed while waiting,
// the result is none and neither is touched.
QCoro::Task<std::optional<QTime>> EditorFranja::hora(QWidget *parent, QTime inicial)
{
    auto *dialogo = new MarcoDialogo(QStringLiteral("Elegí la hora"), parent);
    dialogo->setObjectName(QStringLiteral("selectorHora"));
    auto *campo = new QTimeEdit(inicial);
    campo->setObjectName(QStringLiteral("hora"));
    campo->setAccessibleName(QStringLiteral("Hora"));
    campo->setDisplayFormat(QStringLiteral("HH:mm"));
    dialogo->cuerpo()->addWidget(campo);
    dialogo->acciones({{QStringLiteral("Cancelar")}, {QStringLiteral("Aceptar"), MarcoDialogo::Primaria, "aceptar"}});
    QPointer<QDialog> guardia(dialogo);
    const int r = co_await abrirDialogo(dialogo, campo);
    std::optional<QTime> elegida;
    if (guardia) {
        if (r == QDialog::Accepted)
            elegida = campo->time();
        guardia->deleteLater();
    }
    co_return elegida;
}
