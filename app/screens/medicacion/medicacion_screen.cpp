/*
 * Shows the doses of one chosen day and the prescriptions about to run out, as two tabs, to users
 * with the clinical history permission. Each tab draws what its provider delivers; registering a
 * dose or restocking goes to the repository and then invalidates providers, so new figures come
 * back through the same drawing path instead of by editing rows. A dose is known by its key, and
 * the keys with a request in flight are kept in a set that disables their buttons. Coroutines that
 * open a dialog hold QPointers to the tab and the container, since either can go while they wait.
 */
#include "screens/medicacion/medicacion_screen.h"

#include "core/app_sections.h"
#include "core/async.h"
#include "core/clock.h"
#include "core/form_values.h"
#include "core/navigation/app_navigator.h"
#include "core/widgets/accion_guardar.h"
#include "core/platform/app_services.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/cabecera_periodo.h"
#include "core/widgets/campos.h"
#include "core/widgets/espera_dialogo.h"
#include "core/widgets/flujo.h"
#include "core/widgets/iconos.h"
#include "core/widgets/piezas.h"
#include "core/widgets/vaciar.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "providers/auth_providers.h"
#include "providers/quelvara_providers.h"
#include "screens/comun/permisos.h"
#include "screens/comun/pedir_unidades.h"
#include "screens/pantallas.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr QRgb kVioleta = AppColors::purple;
constexpr QRgb kVerde = AppColors::success;
constexpr QRgb kAmbar = AppColors::warning;
constexpr QRgb kRojo = AppColors::error;
const QString kClinica = QStringLiteral("ver_historia_clinica");

// The instant is turned into local time before its date is taken: late in the evening the UTC date
// can already be tomorrow's, which would move the "Hoy" title and the last day that can be chosen.
QDate hoy()
{
    return appClock().now().toLocalTime().date();
}

// A figure tile: the icon, and beside it the value over the label, on the colour at 8 %.
class Cifra : public QFrame
{
public:
    Cifra(const QString &etiqueta, const QString &valor, const QColor &color, const QString &nombreIcono)
    {
        setObjectName(QStringLiteral("cifra"));
        setFixedWidth(150);
        AppTheme::darRol(this, QStringLiteral("panel"), AppTheme::nombreTono(color));
        auto *fila = new QHBoxLayout(this);
        fila->setContentsMargins(12, 12, 12, 12);
        fila->setSpacing(10);
        fila->addWidget(operaciones::icono(nombreIcono, color, 24));
        auto *col = new QVBoxLayout;
        col->setSpacing(0);
        auto *v = operaciones::texto(valor, QStringLiteral("cifra"), AppTheme::nombreTono(color));
        v->setObjectName(QStringLiteral("valorCifra"));
        col->addWidget(v);
        auto *e = operaciones::texto(etiqueta, QStringLiteral("pequena"), QStringLiteral("gris"));
        e->setObjectName(QStringLiteral("etiquetaCifra"));
        col->addWidget(e);
        fila->addLayout(col, 1);
    }
};

// ---- what a dose's row says ----

// "Ana Paz  ·  Hab 1 · A".
QString tituloToma(const TomaModel &t)
{
    return t.cama ? t.residente + QStringLiteral("  ·  ") + *t.cama : t.residente;
}

// "Enalapril — 10 mg (oral)".
QString detalleToma(const TomaModel &t)
{
    // The dose and the route are each optional and add their own separator, so a medicine with
    // neither shows its bare name.
    QString d = t.medicamento;
    if (t.dosis)
        d += QStringLiteral(" — ") + *t.dosis;
    if (t.via)
        d += QStringLiteral(" (") + *t.via + QLatin1Char(')');
    return d;
}

// "Dada · Eva", "No se dio: Se negó", "Atrasada"; empty for a pending dose on time.
QString lineaEstado(const TomaModel &t)
{
    // A pending dose returns here, so the lines below deal with registered ones. There, whatever
    // is not "dada" reads as not given, and a missing note leaves nothing after the colon.
    if (t.pendiente())
        return t.atrasada ? QStringLiteral("Atrasada") : QString();
    QString l = t.estado == QLatin1String("dada") ? QStringLiteral("Dada") : QStringLiteral("No se dio: ") + t.nota.value_or(QString());
    if (t.registradaPor)
        l += QStringLiteral(" · ") + *t.registradaPor;
    return l;
}

// "Queda 1 día de stock", "Quedan 0 días de stock"; empty with more than 3 days or none known.
QString avisoStock(const TomaModel &t)
{
    // The limit is inclusive: 3 days still warn, 4 do not. An unknown count is silent, because it
    // says nothing about how much is left.
    if (!t.diasStock || *t.diasStock > 3)
        return {};
    if (*t.diasStock == 1)
        return QStringLiteral("Queda 1 día de stock");
    return QStringLiteral("Quedan ") + QString::number(*t.diasStock) + QStringLiteral(" días de stock");
}

// The state's tone: given, not given, late; none for a pending dose on time (grey).
std::optional<Tone> tonoToma(const TomaModel &t)
{
    // The registered state is looked at before lateness, so a dose that was given and still
    // carries the late flag shows as given, not in red. iconoToma keeps the same order so that
    // icon and colour agree.
    if (t.estado == QLatin1String("dada"))
        return Tone::Success;
    if (t.estado == QLatin1String("omitida"))
        return Tone::Warning;
    if (t.atrasada)
        return Tone::Error;
    return std::nullopt;
}

QString iconoToma(const TomaModel &t)
{
    if (t.estado == QLatin1String("dada"))
        return QStringLiteral("check_circle");
    if (t.estado == QLatin1String("omitida"))
        return QStringLiteral("block");
    return t.atrasada ? QStringLiteral("alarm") : QStringLiteral("circle_outline");
}

void abrirResidente(QWidget *desde, const QString &id)
{
    abrirPantalla(desde, QStringLiteral("ResidenteScreen"), id);
}

} // namespace

// ---- reason dialog ----

MotivoDialog::MotivoDialog(QWidget *parent)
    : CampoDialog({QStringLiteral("¿Por qué no se dio?"),
                   QStringLiteral("Ej.: Se negó, estaba dormido, en ayunas para análisis"), QStringLiteral("Registrar"),
                   "campoMotivo", "registrar", 400},
                  parent)
{
    setObjectName(QStringLiteral("dialogoMotivo"));
}

// Two results without a reason must be told apart by the caller: no value makes registrar stop
// silently, while an empty text makes it ask for the reason. The dialog hangs from the top-level
// window of the given widget, or from none.
QCoro::Task<std::optional<QString>> MotivoDialog::pedir(QWidget *parent)
{
    return esperar(new MotivoDialog(parent ? parent->window() : nullptr));
}

// ---- round ----

QString MedicacionScreen::Ronda::Grupo::cuenta() const
{
    // Done means no longer pending, so omitted doses count too: with one given, one omitted and
    // two pending the heading says "2 de 4".
    qint64 hechas = 0;
    for (const TomaModel &t : tomas)
        hechas += t.pendiente() ? 0 : 1;
    return QString::number(hechas) + QStringLiteral(" de ") + QString::number(tomas.size());
}

// Groups come out in the order in which their time first appears, and nothing is sorted here.
// Doses of one time need not be adjacent: 08:00, 12:00, 08:00 gives a group of two for 08:00 and
// then one for 12:00.
QList<MedicacionScreen::Ronda::Grupo> MedicacionScreen::Ronda::agrupar(const QList<TomaModel> &tomas)
{
    QList<Grupo> grupos;
    for (const TomaModel &t : tomas) {
        auto it = std::find_if(grupos.begin(), grupos.end(), [&t](const Grupo &g) { return g.horario == t.horario; });
        if (it == grupos.end())
            grupos.append(Grupo {t.horario, {t}});
        else
            it->tomas.append(t);
    }
    return grupos;
}

// Flattens the groups into the rows of the list. A row's busy mark is worked out here from the set
// of keys, so a change in that set shows only once the rows are built again.
QList<MedicacionScreen::FilaToma> MedicacionScreen::Ronda::filas(const QList<TomaModel> &tomas,
                                                                 const QSet<QString> &ocupadas)
{
    QList<FilaToma> out;
    out.reserve(tomas.size());
    for (const Grupo &g : agrupar(tomas)) {
        for (qsizetype i = 0; i < g.tomas.size(); ++i) {
            const TomaModel &t = g.tomas.at(i);
            // Only the first row of a group carries the time and the count; the others leave them
            // empty, which is how tarjeta knows where to draw a heading.
            out << FilaToma {t, i == 0 ? g.horario : QString(), i == 0 ? g.cuenta() : QString(), ocupadas.contains(clave(t))};
        }
    }
    return out;
}

double MedicacionScreen::Ronda::progreso(const MedicacionDiaModel &dia)
{
    // Guards the division on a day without doses. Otherwise omitted doses advance the bar like
    // given ones: 3 given and 1 omitted of 8 is 0.5. The clamp keeps inconsistent counts from
    // leaving the bar's range.
    if (dia.total <= 0)
        return 0;
    return std::clamp(double(dia.dadas + dia.omitidas) / double(dia.total), 0.0, 1.0);
}

QString MedicacionScreen::Ronda::textoDia(QDate dia, QDate hoyDia)
{
    return dia == hoyDia ? QStringLiteral("Hoy, ") + fechaCorta(dia) : fechaCorta(dia);
}

// Identifies a dose by day, prescription and time. The state is left out on purpose of its use:
// the key must stay the same when the dose is registered or undone, as both the busy set and the
// search for the user's row compare it across readings. The 0x1F control character keeps
// neighbouring parts from running together into an equal key.
QString MedicacionScreen::Ronda::clave(const TomaModel &t)
{
    return t.fecha + QChar(0x1F) + t.prescripcionId + QChar(0x1F) + t.horario;
}

// Builds the whole card from the row alone, without touching the widget, so the model can call it
// for any row.
DatosTarjeta MedicacionScreen::Ronda::tarjeta(const FilaToma &fila)
{
    const TomaModel &t = fila.toma;
    const std::optional<Tone> tono = tonoToma(t);
    DatosTarjeta d;
    d.titulo = tituloToma(t);
    d.subtitulo = detalleToma(t);
    // Trimming only decides whether there are instructions to show; the text itself is added as it
    // was written.
    if (t.indicaciones && !t.indicaciones->trimmed().isEmpty())
        d.subtitulo += QLatin1Char('\n') + *t.indicaciones;
    d.icono = iconoToma(t);
    d.colorIcono = tono ? AppTheme::tone(*tono) : QColor::fromRgba(AppColors::muted);
    d.insigniaIcono = true;
    if (t.estado == QLatin1String("dada"))
        d.tinte = AppTheme::tone(Tone::Success);
    if (const QString estado = lineaEstado(t); !estado.isEmpty())
        d.chips << ChipTarjeta {estado, tono, {}};
    if (const QString stock = avisoStock(t); !stock.isEmpty())
        d.chips << ChipTarjeta {stock, Tone::Error, QStringLiteral("inventory")};
    // Each action names the dose it registers, for whoever hears the list.
    const QString deQuien = QStringLiteral(": ") + t.medicamento + QStringLiteral(" de ") + t.residente
            + QStringLiteral(", ") + t.horario;
    // While a request for this dose is in flight its buttons stay visible but disabled.
    const bool libre = !fila.ocupada;
    if (t.pendiente()) {
        // The order of these two actions is a contract with the accionExtra handler in the
        // constructor, which takes index 0 as "omitida" and any other as "dada". Swapping them
        // here alone would register the opposite of what the button says.
        d.accionesExtra = {
                {.icono = {}, .nombre = QStringLiteral("No se dio") + deQuien, .texto = QStringLiteral("No se dio"),
                 .forma = AccionTarjeta::Forma::contorno, .tono = {}, .habilitada = libre},
                {.icono = QStringLiteral("check_circle"), .nombre = QStringLiteral("Dada") + deQuien,
                 .texto = QStringLiteral("Dada"), .forma = AccionTarjeta::Forma::lleno, .tono = Tone::Success,
                 .habilitada = libre},
        };
    } else {
        // A registered dose has this single action, so the handler ignores the index and sends it
        // back to "pendiente".
        d.accionesExtra = {{.icono = {}, .nombre = QStringLiteral("Deshacer") + deQuien, .texto = QStringLiteral("Deshacer"),
                            .forma = AccionTarjeta::Forma::texto, .tono = {}, .habilitada = libre}};
    }
    d.anchoAccionesEnLinea = kAnchoEnLinea;
    if (!fila.grupo.isEmpty())
        d.encabezado = {fila.grupo, fila.cuentaGrupo, QStringLiteral("schedule"), QColor::fromRgba(kVioleta)};
    return d;
}

MedicacionScreen::Ronda::Ronda(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pestanaRonda"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 12, 16, 0);
    col->setSpacing(12);
    // The title asks for today's date each time it is made, so "Hoy" is not tied to the day on
    // which the screen was opened.
    cabecera_ = new CabeceraPeriodo(CabeceraPeriodo::Paso::dia,
                                    {.titulo = [](QDate d) -> QString { return textoDia(d, hoy()); }, .tituloElegible = true});
    connect(cabecera_, &CabeceraPeriodo::tituloTocado, this, [this]() { elegirDia(); });

    // The content: the day's figures, progress and doses; a day without doses shows its note in
    // the list's place, without figures.
    auto *contenido = new QWidget;
    auto *columna = new QVBoxLayout(contenido);
    columna->setContentsMargins(0, 12, 0, 0);
    columna->setSpacing(10);
    // The tiles live in a widget of their own so that an empty day can hide them all at once while
    // the list stays in place with its note.
    figuras_ = new QWidget;
    cifras_ = new Flujo(10, figuras_);
    columna->addWidget(figuras_);
    barra_ = new QProgressBar;
    barra_->setObjectName(QStringLiteral("progresoRonda"));
    // The bar works in thousandths: dibujar multiplies the 0 to 1 progress by 1000, which moves
    // more smoothly than whole percents.
    barra_->setRange(0, 1000);
    barra_->setTextVisible(false);
    barra_->setFixedHeight(8);
    columna->addWidget(barra_);

    // Rows are identified by the same key as the busy set, not by their position, which can change
    // from one reading to the next.
    modelo_ = new ModeloLista<FilaToma>([](const FilaToma &f) { return clave(f.toma); }, &Ronda::tarjeta, this);
    auto *tarjetas = new ListaTarjetas(DelegadoTarjeta::Estilo::tarjeta);
    tarjetas->setObjectName(QStringLiteral("tomas"));
    tarjetas->setAccessibleName(QStringLiteral("Tomas del día"));
    tarjetas->setModel(modelo_);
    lista_ = new VistaLista(tarjetas);
    lista_->setTextoVacio(
            QStringLiteral("No hay medicación indicada para este día.\nSe carga desde la ficha de cada residente."));
    columna->addWidget(lista_, 1);
    // The row leads to the resident's record; its actions register the dose.
    connect(lista_, &VistaLista::activada, this, [this](int fila) {
        if (fila >= 0 && fila < modelo_->rowCount())
            abrirResidente(this, modelo_->fila(fila).toma.residenteId);
    });
    connect(lista_, &VistaLista::accionExtra, this, [this](int fila, int indice) {
        if (fila < 0 || fila >= modelo_->rowCount())
            return;
        // What the button means depends on the row's current state, read before registrar is
        // called: index 0 is "omitida" on a pending dose but "pendiente" on a registered one.
        const bool pendiente = modelo_->fila(fila).toma.pendiente();
        registrar(fila, !pendiente ? QStringLiteral("pendiente") : indice == 0 ? QStringLiteral("omitida") : QStringLiteral("dada"));
    });

    vista_ = new VistaAsincrona(contenido, QStringLiteral("No pudimos cargar la medicación."));
    vista_->setCabecera(cabecera_);
    col->addWidget(vista_, 1);

    // Another day shows the loading page until that day's doses come: never the previous day's.
    cabecera_->vincular(diaMedicacionProvider);
    vista_->mostrar(medicacionDelDiaProvider, [this](const MedicacionDiaModel &dia) { dibujar(dia); });
}

MedicacionScreen::Ronda::~Ronda() = default;

// Changes only the shared day in the container, not the list: the header and the doses follow from
// their providers. Cancelling the picker leaves the day as it was.
void MedicacionScreen::Ronda::elegirDia()
{
    QPointer<Ronda> self(this);
    QPointer<state::Container> c(state::Container::current());
    const QDate primero(2024, 1, 1);
    const QDate ultimo = hoy().addDays(7);
    // The picker must open on a day inside its own range, while the header may be outside it. With
    // today on 10 March the last day is the 17th, so a header on the 20th opens the picker on the
    // 17th.
    const QDate inicial = std::clamp(cabecera_->periodo(), primero, ultimo);
    launch(this, [self, c, inicial, primero, ultimo]() -> QCoro::Task<> {
        QCoro::Task<std::optional<QDate>> selector = CampoFecha::elegirFecha(self, inicial, primero, ultimo);
        const std::optional<QDate> elegido = co_await std::move(selector);
        if (self && c && elegido)
            Dia::update(*c, *elegido);
    });
}

QCoro::Task<> MedicacionScreen::Ronda::refrescar()
{
    return vista_->refrescar();
}

// Runs on each reading of the day's doses, and rebuilds the tiles, the bar and the rows from it.
void MedicacionScreen::Ronda::dibujar(const MedicacionDiaModel &dia)
{
    // The same day read again (after a registration, a refresh) keeps the user's place; another
    // day starts at its top.
    const bool mismoDia = !dia_.data.isEmpty() && !dia.data.isEmpty() && dia_.data.first().fecha == dia.data.first().fecha;
    dia_ = dia;
    figuras_->setVisible(!dia.data.isEmpty());
    barra_->setVisible(!dia.data.isEmpty());
    // Emptying the model is what brings up the list's note. The old tiles stay in their hidden
    // widget until a day with doses replaces them.
    if (dia.data.isEmpty()) {
        modelo_->setFilas({});
        return;
    }
    // The tiles are made anew on each reading, so the previous four must go first or they would
    // pile up.
    vaciarLayout(cifras_);
    cifras_->addWidget(new Cifra(QStringLiteral("Tomas"), QString::number(dia.total), QColor::fromRgba(kVioleta),
                                 QStringLiteral("medication")));
    cifras_->addWidget(new Cifra(QStringLiteral("Dadas"), QString::number(dia.dadas), AppTheme::tone(Tone::Success),
                                 QStringLiteral("check_circle")));
    cifras_->addWidget(new Cifra(QStringLiteral("Omitidas"), QString::number(dia.omitidas), AppTheme::tone(Tone::Warning),
                                 QStringLiteral("block")));
    cifras_->addWidget(new Cifra(QStringLiteral("Atrasadas"), QString::number(dia.atrasadas), AppTheme::tone(Tone::Error),
                                 QStringLiteral("alarm")));
    // Rounded rather than cut: 3 of 8 doses gives 375, and 2 of 3 gives 667.
    barra_->setValue(int(std::lround(progreso(dia) * 1000)));
    mostrarFilas(mismoDia);
}

// Rebuilds the rows from the stored day and the busy set, so it serves both a new reading and a
// change of the busy mark alone.
void MedicacionScreen::Ronda::mostrarFilas(bool mantenerLugar)
{
    QAbstractItemView *vista = lista_->vista();
    QScrollBar *barra = vista->verticalScrollBar();
    // The scroll position, the current row and its key are all taken before setFilas; afterwards
    // the same row number may belong to another dose.
    const int desde = barra->value();
    const QModelIndex actual = vista->currentIndex();
    const int filaActual = actual.isValid() ? actual.row() : -1;
    const QString claveActual = filaActual >= 0 ? clave(modelo_->fila(filaActual).toma) : QString();

    modelo_->setFilas(filas(dia_.data, ocupadas_));
    // The rows' heights follow what they show (a chip more, a line less): lay them out again now,
    // so that the scroll goes back to a place of the new layout.
    vista->doItemsLayout();

    // On another day neither the selection nor the scroll means anything, so both are cleared.
    if (!mantenerLugar) {
        vista->setCurrentIndex({});
        barra->setValue(0);
        return;
    }
    if (filaActual >= 0 && modelo_->rowCount() > 0) {
        // The row is looked up by key first, so the selection follows its dose even if the rows
        // moved.
        int nueva = -1;
        for (int i = 0; i < modelo_->rowCount() && nueva < 0; ++i) {
            if (clave(modelo_->fila(i).toma) == claveActual)
                nueva = i;
        }
        if (nueva < 0) // the row left the list: its neighbour takes its place
            nueva = std::min(filaActual, modelo_->rowCount() - 1);
        const QModelIndex indice = modelo_->index(nueva, 0);
        vista->selectionModel()->setCurrentIndex(indice, QItemSelectionModel::ClearAndSelect);
    }
    // Set last, because making a row current can scroll the view to it. If the new content is
    // shorter, the scroll bar limits the value to its range.
    barra->setValue(desde);
}

// The single place where the busy set changes. The rows are rebuilt at once, without a new
// reading, so the buttons go off as the request starts and come back when it ends.
void MedicacionScreen::Ronda::setOcupada(const QString &k, bool ocupada)
{
    if (ocupada)
        ocupadas_.insert(k);
    else
        ocupadas_.remove(k);
    mostrarFilas(true);
}

// Registers the row's dose as "dada", "omitida" or "pendiente" (undo). Only "omitida" asks for a
// reason first; the other two send no note.
void MedicacionScreen::Ronda::registrar(int fila, const QString &estado)
{
    if (fila < 0 || fila >= modelo_->rowCount())
        return;
    // A copy, not a reference: the model's rows can be replaced while the dialog or the request is
    // pending, and row numbers with them. From here on the dose is known by this copy and its key.
    const TomaModel toma = modelo_->fila(fila).toma;
    const QString k = clave(toma);
    if (ocupadas_.contains(k))
        return;
    QPointer<Ronda> self(this);
    QPointer<state::Container> c(state::Container::current());
    launch(this, [self, c, toma, k, estado]() -> QCoro::Task<> {
        std::optional<QString> nota;
        if (estado == QLatin1String("omitida")) {
            QCoro::Task<std::optional<QString>> dialogo = MotivoDialog::pedir(self);
            const std::optional<QString> motivo = co_await std::move(dialogo);
            // Closing the dialog without an answer registers nothing and shows no notice.
            if (!self || !motivo)
                co_return;
            if (motivo->isEmpty()) {
                operaciones::avisar(self, QStringLiteral("Escribí por qué no se dio para registrarlo."));
                co_return;
            }
            nota = *motivo;
        }
        // Checked again after the dialog: the busy mark is set only on the next line, so another
        // registration of the same dose could have begun while the reason was being written.
        if (!self || !c || self->ocupadas_.contains(k))
            co_return;
        self->setOcupada(k, true);
        auto repo = c->read(quelvaraRepositoryProvider);
        try {
            QCoro::Task<> registro = repo->registrarToma(toma, estado, nota);
            co_await std::move(registro);
            // Both readings are asked for again, since the day's counts and the low stock list can
            // each depend on the registration. Nothing is changed on screen beforehand, so a
            // failed request leaves no wrong state to undo.
            if (c) {
                c->invalidate(medicacionDelDiaProvider);
                c->invalidate(stockBajoProvider);
            }
        } catch (const RequestError &) {
            operaciones::avisar(self, AccionGuardar::textoDeError(std::current_exception(), {}));
        }
        // Reached after success and after a RequestError alike; without it the dose would keep its
        // buttons disabled.
        if (self)
            self->setOcupada(k, false);
    });
}

// ---- low stock ----

QString MedicacionScreen::StockBajo::subtitulo(const StockBajoModel &s)
{
    // Units can be fractional and are rounded to the nearest whole: 7.5 with one time a day reads
    // "Quedan 8 unidades · 1 toma por día". Unknown stock reads as 0 here.
    const qint64 unidades = s.prescripcion.stockUnidades ? std::llround(*s.prescripcion.stockUnidades) : 0;
    const qsizetype tomas = s.prescripcion.horarios.size();
    return QStringLiteral("Quedan ") + QString::number(unidades) + QStringLiteral(" unidades · ") + QString::number(tomas)
            + QLatin1Char(' ') + (tomas == 1 ? QStringLiteral("toma") : QStringLiteral("tomas")) + QStringLiteral(" por día");
}

QString MedicacionScreen::StockBajo::mensajeFamilia(const StockBajoModel &s)
{
    // With the days unknown the sentence still reads well: "le quedan pocos días de".
    const QString dias = s.prescripcion.diasStock ? QString::number(*s.prescripcion.diasStock) : QStringLiteral("pocos");
    return QStringLiteral("Hola, te escribimos de la residencia: a ") + s.residente + QStringLiteral(" le quedan ") + dias
            + QStringLiteral(" días de ") + s.prescripcion.medicamento + QStringLiteral(". ¿Podrás traer más? Gracias.");
}

// No value when the phone is missing or blank. The card offers the message and the handler opens
// it by this same test, so they cannot disagree.
std::optional<QString> MedicacionScreen::StockBajo::direccionFamilia(const StockBajoModel &s)
{
    if (!s.telefonoFamilia || s.telefonoFamilia->trimmed().isEmpty())
        return std::nullopt;
    // The message has spaces, accents and a medicine name that could hold "&" or "#", which would
    // cut the text short unencoded. Percent-encoding yields plain ASCII, so reading it as Latin-1
    // loses nothing.
    return direccionWhatsapp(*s.telefonoFamilia) + QStringLiteral("?text=")
            + QString::fromLatin1(QUrl::toPercentEncoding(mensajeFamilia(s)));
}

DatosTarjeta MedicacionScreen::StockBajo::tarjeta(const StockBajoModel &s)
{
    DatosTarjeta d;
    d.titulo = s.prescripcion.medicamento + QStringLiteral(" — ") + s.residente;
    d.subtitulo = subtitulo(s);
    // The days left on a red badge.
    d.avatar = s.prescripcion.diasStock ? QString::number(*s.prescripcion.diasStock) + QLatin1Char('d')
                                        : QStringLiteral("–");
    d.colorAvatar = AppTheme::tone(Tone::Error);
    // "Reponer" is on every card, but this extra action only where there is an address to open.
    if (direccionFamilia(s))
        d.accionesExtra << AccionTarjeta {.icono = QStringLiteral("chat"),
                                          .nombre = QStringLiteral("Avisar a la familia por WhatsApp"),
                                          .tono = Tone::Success};
    d.accion = QStringLiteral("inventory_box");
    d.nombreAccion = QStringLiteral("Reponer");
    return d;
}

MedicacionScreen::StockBajo::StockBajo(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pestanaStockBajo"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    auto *contenido = new QWidget;
    auto *columna = new QVBoxLayout(contenido);
    columna->setContentsMargins(16, 16, 16, 0);
    columna->setSpacing(10);
    intro_ = AppTheme::label(QStringLiteral("Se terminan en 3 días o menos. Avisale a la familia para que traiga más."),
                             TextRole::Body);
    intro_->setWordWrap(true);
    columna->addWidget(intro_);
    // Keyed by prescription, so two residents taking the same medicine remain separate rows.
    modelo_ = new ModeloLista<StockBajoModel>([](const StockBajoModel &s) { return s.prescripcion.id; }, &StockBajo::tarjeta,
                                              this);
    auto *tarjetas = new ListaTarjetas(DelegadoTarjeta::Estilo::tarjeta);
    tarjetas->setObjectName(QStringLiteral("listaStockBajo"));
    tarjetas->setAccessibleName(QStringLiteral("Stock por terminarse"));
    tarjetas->setModel(modelo_);
    lista_ = new VistaLista(tarjetas);
    auto *vacio = bloqueVacio(QStringLiteral("inventory"), QColor::fromRgba(kVerde),
                              QStringLiteral("No hay medicamentos por terminarse."),
                              QStringLiteral("Solo se controlan los que tienen stock cargado."));
    vacio->setObjectName(QStringLiteral("sinStockBajo"));
    lista_->setVacio(vacio);
    columna->addWidget(lista_, 1);
    // "Reponer" is the row's action; the family's message, when there is a phone, the one before it.
    connect(lista_, &VistaLista::accion, this, [this](int fila) {
        if (fila >= 0 && fila < modelo_->rowCount())
            reponer(modelo_->fila(fila));
    });
    // The index is ignored because a card here has at most one extra action. The address is built
    // again from the row, which may have changed since it was drawn.
    connect(lista_, &VistaLista::accionExtra, this, [this](int fila, int) {
        if (fila < 0 || fila >= modelo_->rowCount())
            return;
        const std::optional<QString> direccion = direccionFamilia(modelo_->fila(fila));
        if (!direccion)
            return;
        const QString url = *direccion;
        // Launched without an owner, unlike the other tasks: it captures only its own copy of the
        // address and uses nothing of the tab.
        launch(nullptr, [url]() -> QCoro::Task<> {
            QCoro::Task<bool> abrir = appservices::urlLauncher().open(url);
            co_await std::move(abrir);
        });
    });

    vista_ = new VistaAsincrona(contenido, QStringLiteral("No pudimos cargar el stock."));
    vista_->setCargando(operaciones::cargando());
    col->addWidget(vista_, 1);
    vista_->mostrar(stockBajoProvider, [this](const QList<StockBajoModel> &lista) {
        // The introduction speaks of medicines running out, so it is hidden when the empty block
        // says there are none.
        intro_->setVisible(!lista.isEmpty());
        modelo_->setFilas(lista);
    });
}

MedicacionScreen::StockBajo::~StockBajo() = default;

QCoro::Task<> MedicacionScreen::StockBajo::refrescar()
{
    return vista_->refrescar();
}

// Asks for the units, sends them and has the low stock read again. Cancelling the question sends
// nothing.
void MedicacionScreen::StockBajo::reponer(const StockBajoModel &s)
{
    QPointer<StockBajo> self(this);
    QPointer<state::Container> c(state::Container::current());
    // Copied out because the argument refers to a row of the model, which a new reading can
    // replace while the question is open.
    const QString id = s.prescripcion.id;
    const QString medicamento = s.prescripcion.medicamento;
    launch(this, [self, c, id, medicamento]() -> QCoro::Task<> {
        QCoro::Task<std::optional<double>> pedido = pedirUnidades(self, medicamento);
        const std::optional<double> unidades = co_await std::move(pedido);
        if (!self || !c || !unidades)
            co_return;
        auto repo = c->read(quelvaraRepositoryProvider);
        try {
            QCoro::Task<> envio = repo->reponer(id, *unidades);
            co_await std::move(envio);
        } catch (const RequestError &) {
            operaciones::avisar(self, QStringLiteral("No se pudo reponer: ")
                                              + AccionGuardar::textoDeError(std::current_exception(), {}));
            // A failure leaves before the invalidation: the stock did not change as far as is
            // known here, so the list stays as it was.
            co_return;
        }
        if (c)
            c->invalidate(stockBajoProvider);
    });
}

// ---- screen ----

MedicacionScreen::MedicacionScreen(QWidget *parent)
    : AppScaffold(QStringLiteral("Medicación"), new QWidget, {.seccion = AppSection::medicacion}, parent)
{
    setObjectName(QStringLiteral("MedicacionScreen"));
    auto *col = new QVBoxLayout(cuerpo());
    col->setContentsMargins(0, 0, 0, 0);
    // Without the permission the constructor ends here: no tabs, refresh action or stock watch are
    // made. Code added later must not count on tabs_, ronda_ or stock_ in that case.
    if (!operaciones::puede(kClinica)) {
        auto *t = AppTheme::label(QStringLiteral("No tenés permiso para ver la medicación de los residentes."),
                                  TextRole::Body, Qt::AlignCenter);
        t->setObjectName(QStringLiteral("sinPermiso"));
        col->addWidget(t);
        return;
    }
    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("pestanasMedicacion"));
    tabs_->setDocumentMode(true);
    tabs_->setIconSize(QSize(34, 24));
    ronda_ = new Ronda;
    stock_ = new StockBajo;
    // The positions matter: the refresh action takes index 0 as the round, and mostrarInsignia
    // draws on index 1. Adding or moving a tab means changing both.
    tabs_->addTab(ronda_, QIcon(iconoPixmap(QStringLiteral("checklist"), QColor::fromRgba(kVioleta), 24, 2.0)),
                  QStringLiteral("Ronda del día"));
    tabs_->addTab(stock_,
                  operaciones::iconoConInsignia(QStringLiteral("inventory"), QColor::fromRgba(kVioleta), 0),
                  QStringLiteral("Stock por terminarse"));
    col->addWidget(tabs_);
    // Refreshes only the tab in view, chosen when the refresh is asked for.
    setRefresco([this]() -> QCoro::Task<> {
        if (tabs_->currentIndex() == 0)
            return ronda_->refrescar();
        return stock_->refrescar();
    });
    if (state::Container *c = state::Container::current()) {
        // Set up after the tabs, because its callback draws on one of them. It watches the
        // provider directly, so the badge is kept up to date from either tab; a state without
        // data, such as a first load, counts as 0.
        stockWatch_ = state::watch(this, *c, stockBajoProvider, [this](const state::AsyncValue<QList<StockBajoModel>> &v) {
            mostrarInsignia(v.hasData() ? int(v.value().size()) : 0);
        });
    }
}

MedicacionScreen::~MedicacionScreen() = default;

// The number is part of the icon's picture, so each change makes the whole icon again.
void MedicacionScreen::mostrarInsignia(int n)
{
    insignia_ = n;
    tabs_->setTabIcon(
            1, operaciones::iconoConInsignia(QStringLiteral("inventory"), QColor::fromRgba(kVioleta), n));
}
