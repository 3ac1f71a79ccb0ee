/*
 * Shows one week of dishes for one diet, as a table or as a card per day, and lets users with the
 * right to edit fill in dishes, copy the previous week and pick another diet; the week can also be
 * printed. The period header drives the week provider; when its menus arrive they are stored
 * together with their Monday, and the drawing methods rebuild chips and grid from those fields.
 * Diets and user come through watches of their own and redraw just what depends on them. Saving
 * and copying never touch the stored menus: they go through the repository and then have the week
 * read again, so the grid changes when the new value arrives.
 */
#include "screens/menus/menus_screen.h"

#include "core/app_sections.h"
#include "core/async.h"
#include "core/clock.h"
#include "core/segundo_plano.h"
#include "core/state/releer.h"
#include "core/widgets/piezas.h"
#include "services/menu_semanal_pdf.h"
#include "core/navigation/app_navigator.h"
#include "core/network/validation_errors.h"
#include "core/platform/app_services.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/cabecera_periodo.h"
#include "core/widgets/campos.h"
#include "core/widgets/desplazable.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/flujo.h"
#include "core/widgets/iconos.h"
#include "core/widgets/refresco.h"
#include "core/widgets/vaciar.h"
#include "core/widgets/vista_asincrona.h"
#include "models/quelvara_model.h"
#include "providers/auth_providers.h"
#include "providers/personal_providers.h"
#include "screens/comun/permisos.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr QRgb kHoy = AppColors::purple;
constexpr QRgb kDia = AppColors::darkPurple;
constexpr QRgb kBorde = AppColors::border;
constexpr QRgb kCoralMenu = AppColors::coral;
constexpr QRgb kGrisMenu = AppColors::muted;

// Today in local time, taken from the application clock and not from the system date, so the
// highlighted day agrees with whatever that clock says.
QDate hoyMenu()
{
    return appClock().now().toLocalTime().date();
}

// A cell of the grid: the dish on a light lilac ground, or a faint outline with a plus (editable) or
// a minus; clickable only when editable.
class CeldaPlato : public QFrame
{
public:
    // What decides the look is whether the optional holds a value, not whether its text is blank:
    // an empty string still gets the dish style. The callback must be empty for a cell that can't
    // be edited, since the event handlers test it and not `edita`.
    CeldaPlato(const std::optional<QString> &plato, bool edita, std::function<void()> alTocar)
        : alTocar_(std::move(alTocar))
    {
        setObjectName(QStringLiteral("celdaPlato"));
        setProperty("plato", plato.value_or(QString()));
        // A cell without a dish has just an icon, so this name is all a screen reader can announce
        // for it.
        setAccessibleName(plato.value_or(edita ? QStringLiteral("Agregar plato") : QStringLiteral("Sin plato")));
        setMinimumHeight(64);
        auto *col = new QVBoxLayout(this);
        col->setContentsMargins(8, 6, 8, 6);
        if (plato) {
            AppTheme::darRol(this, QStringLiteral("celda"), QStringLiteral("marca"));
            auto *t = operaciones::texto(*plato, {});
            t->setWordWrap(true);
            t->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            col->addWidget(t, 1);
        } else {
            AppTheme::darRol(this, QStringLiteral("celda"));
            auto *i = new QLabel;
            i->setObjectName(edita ? QStringLiteral("mas") : QStringLiteral("menos"));
            i->setPixmap(iconoPixmap(edita ? QStringLiteral("add") : QStringLiteral("remove"), QColor::fromRgba(kBorde).darker(130),
                                     18, 2.0));
            i->setFixedSize(18, 18);
            i->setScaledContents(true);
            col->addWidget(i, 1, Qt::AlignCenter);
        }
        // Strong focus is what lets the cell be reached with Tab or a click; without it a plain
        // frame would take no focus and keyPressEvent would get no keys.
        if (edita) {
            setCursor(Qt::PointingHandCursor);
            setFocusPolicy(Qt::StrongFocus);
        }
    }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // Acts on release and within the cell's bounds, so pressing and then dragging out before
        // letting go cancels the click.
        if (e->button() == Qt::LeftButton && alTocar_ && rect().contains(e->position().toPoint())) {
            // Copied to a local first: the call can lead to a redraw that destroys this cell, and
            // its member with it, while the function is still running.
            auto accion = alTocar_;
            accion();
        }
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        // Key_Return is the main key and Key_Enter the keypad's. Returning here keeps the key from
        // reaching the parent; with no callback it falls to the base class, which lets it travel
        // up.
        if (alTocar_ && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)) {
            auto accion = alTocar_;
            accion();
            return;
        }
        QFrame::keyPressEvent(e);
    }

private:
    std::function<void()> alTocar_;
};

// The checked state is just the starting one. A click toggles the button by itself, but choosing a
// diet rebuilds all the chips, so pressing the marked chip leaves it marked.
QPushButton *chip(const QString &t, bool marcado)
{
    auto *b = new QPushButton(t);
    b->setObjectName(QStringLiteral("chipDieta"));
    b->setProperty("class", QStringLiteral("chip"));
    b->setCheckable(true);
    b->setChecked(marcado);
    return b;
}

} // namespace

// ---- dialogs ----

PlatoDialog::PlatoDialog(const QString &titulo, const QString &dieta, const std::optional<QString> &actual,
                          QWidget *parent)
    : MarcoDialogo(titulo, parent)
{
    setObjectName(QStringLiteral("dialogoPlato"));
    setFixedWidth(440);
    QVBoxLayout *col = cuerpo();
    col->setSpacing(10);
    auto *d = AppTheme::label(QStringLiteral("Dieta: ") + dieta, TextRole::Caption);
    d->setObjectName(QStringLiteral("dietaPlato"));
    col->addWidget(d);
    campo_ = new CampoTexto(QStringLiteral("Plato"), CampoTexto::Opciones {.lineas = 2});
    campo_->setObjectName(QStringLiteral("campoPlato"));
    if (auto *e = qobject_cast<QPlainTextEdit *>(campo_->editor()))
        e->setPlaceholderText(QStringLiteral("Ej.: Pollo al horno con puré de calabaza. Postre: gelatina."));
    campo_->setText(actual.value_or(QString()));
    col->addWidget(campo_);
    // The order matters below, where buttons are found by position: with a current dish the list
    // is Cancelar, Borrar, Guardar and Borrar is index 1; without one, Guardar is index 1 and is
    // reached as the last.
    QList<Accion> lista {{QStringLiteral("Cancelar"), Cancelar, "cancelar"}};
    if (actual)
        lista.append({QStringLiteral("Borrar"), Otra, "borrar"});
    lista.append({QStringLiteral("Guardar"), Confirmar, "guardar"});
    const QList<QPushButton *> botones = acciones(lista);
    if (actual) {
        borrar_ = botones.at(1);
        connect(borrar_, &QPushButton::clicked, this, [this]() {
            campo_->setText(QString());
            // Erasing is accepted with an empty string, which keeps it distinct from cancelling,
            // where pedir() returns no value at all.
            resultado_ = QString();
            accept();
        });
    }
    connect(botones.last(), &QPushButton::clicked, this, [this]() {
        // Trimming makes a field with just spaces count as empty, so saving it gives the same
        // result as Borrar.
        resultado_ = campo_->text().trimmed();
        accept();
    });
    campo_->editor()->setFocus();
}

// The texts are taken by value because the coroutine is suspended while the dialog is open, and
// references to the caller's arguments could be dangling by the time they are used.
QCoro::Task<std::optional<QString>> PlatoDialog::pedir(QWidget *parent, QString titulo, QString dieta,
                                                       std::optional<QString> actual)
{
    // The dialog deletes itself on closing and can also go with its parent window, so the guarded
    // pointer is tested after the wait and before result_ is read.
    QPointer<PlatoDialog> d(new PlatoDialog(titulo, dieta, actual, parent ? parent->window() : nullptr));
    d->setAttribute(Qt::WA_DeleteOnClose);
    const int r = co_await abrirDialogo(d, d->campo_->editor());
    if (!d || r != QDialog::Accepted)
        co_return std::nullopt;
    co_return d->resultado_;
}

DietaDialog::DietaDialog(QWidget *parent)
    : CampoDialog({QStringLiteral("Nueva dieta"), QStringLiteral("Ej.: Celíaca, Procesada"), QStringLiteral("Usar"),
                   "campoDieta", "usar", 360},
                  parent)
{
    setObjectName(QStringLiteral("dialogoDieta"));
}

QCoro::Task<std::optional<QString>> DietaDialog::pedir(QWidget *parent)
{
    auto espera = esperar(new DietaDialog(parent ? parent->window() : nullptr));
    const std::optional<QString> t = co_await std::move(espera);
    // A blank name counts as a cancellation, so callers get either a usable name or nothing.
    if (!t || t->isEmpty())
        co_return std::nullopt;
    co_return t;
}

// ---- pure pieces ----

QStringList MenusScreen::dietasMostradas(const QList<DietaModel> &dietas, const QList<MenuModel> &menus)
{
    // "General" comes first even when no one has it, then the residents' diets, then those found
    // just in the week's menus. Repeats are dropped by exact, case-sensitive comparison: diets
    // Celíaca and General with menus for General and Procesada give General, Celíaca, Procesada.
    QStringList nombres {QStringLiteral("General")};
    auto sumar = [&nombres](const QString &n) {
        if (!nombres.contains(n))
            nombres << n;
    };
    for (const DietaModel &d : dietas)
        sumar(d.dieta);
    for (const MenuModel &m : menus)
        sumar(m.dieta);
    return nombres;
}

// Seven consecutive dates starting at the one given, which isn't checked to be a Monday:
// 2025-03-03 gives up to 2025-03-09, and month ends are handled by addDays.
QList<QDate> MenusScreen::dias(QDate lunes)
{
    QList<QDate> lista;
    for (int i = 0; i < 7; ++i)
        lista << lunes.addDays(i);
    return lista;
}

std::optional<QString> MenusScreen::plato(const QList<MenuModel> &menus, QDate dia, const QString &comida,
                                          const QString &dieta)
{
    // The model keeps its date as text, so the day is converted once and compared as a string.
    // Meal and diet must match exactly too; if several entries match, the first in the list wins.
    const QString fecha = fechaIso(dia);
    for (const MenuModel &m : menus) {
        if (m.fecha == fecha && m.comida == comida && m.dieta == dieta)
            return m.descripcion;
    }
    return std::nullopt;
}

// A meal code with no label is shown as it is. Day and month carry no leading zeros, so 3 March
// ends in "3/3".
QString MenusScreen::tituloPlato(QDate dia, const QString &comida)
{
    return etiquetaDe(comidasMenu(), comida).value_or(comida) + QStringLiteral(" del ")
            + nombreDia(dia.dayOfWeek()).toLower() + QLatin1Char(' ') + QString::number(dia.day()) + QLatin1Char('/')
            + QString::number(dia.month());
}

// ---- screen ----

MenusScreen::MenusScreen(QWidget *parent)
    : AppScaffold(QStringLiteral("Menús"), new QWidget, {.seccion = AppSection::menus}, parent)
{
    setObjectName(QStringLiteral("MenusScreen"));
    // Above the read: the diets, the week and its controls, the diet chips; they stay usable while
    // another week is read.
    auto *arriba = new QWidget;
    arriba->setObjectName(QStringLiteral("cabeceraMenus"));
    auto *col = new QVBoxLayout(arriba);
    col->setContentsMargins(16, 16, 16, 4);
    col->setSpacing(14);
    auto *dietasCaja = new QWidget;
    dietasCaja_ = new QVBoxLayout(dietasCaja);
    dietasCaja_->setContentsMargins(0, 0, 0, 0);
    col->addWidget(dietasCaja);
    semana_ = new CabeceraPeriodo(CabeceraPeriodo::Paso::semana);
    col->addWidget(semana_);
    chips_ = new QWidget;
    // Built with chips_ as its parent, the layout is installed on it; dibujarChips() finds it
    // again through chips_->layout().
    new Flujo(8, chips_);
    col->addWidget(chips_);

    pagina_ = new QWidget;
    pagina_->setObjectName(QStringLiteral("paginaMenus"));
    grilla_ = new QVBoxLayout(pagina_);
    grilla_->setContentsMargins(16, 10, 16, 24);

    vista_ = new VistaAsincrona(nuevoDesplazable(pagina_), QStringLiteral("No pudimos cargar los menús."));
    vista_->setCabecera(arriba);
    auto *cuerpoCol = new QVBoxLayout(cuerpo());
    cuerpoCol->setContentsMargins(0, 0, 0, 0);
    cuerpoCol->addWidget(vista_);

    // A dish's save and the copy of the previous week; without a reply the week is read again.
    guardarPlato_ = new AccionGuardar(this, AccionGuardar::Ocupado(), {});
    // When no reply comes, the request may still have been carried out; reading the week again
    // shows what was really stored.
    guardarPlato_->fallo(QStringLiteral("No se pudo guardar el plato: ")).sinRespuesta(state::releer(menusSemanaProvider));
    copia_ = new AccionGuardar(this, AccionGuardar::Ocupado(), {});
    copia_->fallo(QStringLiteral("No se pudo copiar la semana: ")).sinRespuesta(state::releer(menusSemanaProvider));

    QPointer<state::Container> c(state::Container::current());
    QPointer<VistaAsincrona> vista(vista_);
    // The refresh waits for the week alone: the diets are just invalidated and reach the screen
    // through their watch. Both pointers are guarded because either object may be gone when it
    // runs.
    setRefresco([c, vista]() -> QCoro::Task<> {
        if (c)
            c->invalidate(dietasProvider);
        if (vista)
            co_await vista->refrescar();
    });
    // With no container there is nothing to read or watch, so the screen stays laid out but
    // without data, buttons or chips.
    if (!c)
        return;
    semana_->vincular(*c, semanaMenusProvider);
    dibujarControles();
    // Connected before mostrar() starts the read, so the state changes that follow from it are
    // seen. Both methods depend on menusMostrados(), whose answer changes with the view's state.
    connect(vista_, &VistaAsincrona::estadoCambiado, this, [this]() {
        dibujarControles();
        dibujarChips();
    });
    // The drawn week is the one the value was read for: a value of another week never comes here.
    vista_->mostrar(*c, menusSemanaProvider, [this, c](const QList<MenuModel> &menus) {
        menus_ = menus;
        // Stored along with the menus because the header moves on at once when another week is
        // picked. A redraw in the meantime, say from a resize, still pairs menus_ with the Monday
        // they belong to.
        lunes_ = c ? c->read(semanaMenusProvider) : semana_->periodo();
        dibujar();
    });
    dietasWatch_ = state::watch(this, *c, dietasProvider, [this](const state::AsyncValue<QList<DietaModel>> &v) {
        // While loading or after a failure without a value, the last known diets stay in place and
        // are drawn again.
        if (v.hasValue())
            dietas_ = v.value();
        dibujarDietas();
        dibujarChips();
    });
    // A change of user can change the right to edit, which decides whether cells react, whether
    // "Otra dieta" appears and whether the copy button is visible.
    usuario_ = state::watch(this, *c, authControllerProvider, [this](const AuthState &) {
        dibujarControles();
        dibujarChips();
        if (menus_)
            dibujarGrilla();
    });
}

MenusScreen::~MenusScreen() = default;

// Either the role or the permission is enough. It is worked out anew on each call and not cached,
// so a redraw reflects the current user.
bool MenusScreen::editable() const
{
    const std::optional<UserModel> u = operaciones::usuarioActual();
    return (u && u->hasRole(QStringLiteral("admin_comercio"))) || operaciones::puede(u, QStringLiteral("modificar_clientes"));
}

std::optional<QList<MenuModel>> MenusScreen::menusMostrados() const
{
    // menus_ keeps the previous value while another week loads or fails; this check hides it then,
    // so an old week can't be printed or add names to the chips.
    if (vista_->estado() != VistaAsincrona::Estado::contenido)
        return std::nullopt;
    return menus_;
}

void MenusScreen::elegirDieta(const QString &dieta)
{
    // No new read is needed: menus_ holds the week's entries with their diets, and plato() filters
    // by dieta_ as the grid is rebuilt.
    dieta_ = dieta;
    dibujarChips();
    if (menus_)
        dibujarGrilla();
}

void MenusScreen::resizeEvent(QResizeEvent *event)
{
    AppScaffold::resizeEvent(event);
    // The 32 stands for the grid's two side margins of 16, so a view 1000 wide counts as 968. The
    // grid is rebuilt just when the threshold is crossed, not at every step of a resize.
    const bool tabla = vista_->width() - 32 > kAnchoTabla;
    if (tabla != tabla_) {
        tabla_ = tabla;
        if (menus_)
            dibujarGrilla();
    }
}

void MenusScreen::dibujar()
{
    // Measured here as well, so the first drawing takes the right form without waiting for a
    // resize.
    tabla_ = vista_->width() - 32 > kAnchoTabla;
    dibujarChips();
    dibujarGrilla();
}

void MenusScreen::dibujarDietas()
{
    // Emptied before the test, so a list that becomes empty removes the card drawn earlier.
    vaciarLayout(dietasCaja_);
    if (dietas_.isEmpty())
        return;
    auto *card = new QFrame;
    card->setProperty("card", true);
    card->setObjectName(QStringLiteral("tarjetaDietas"));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(16, 12, 16, 14);
    auto *cab = new QHBoxLayout;
    auto *i = new QLabel;
    i->setPixmap(iconoPixmap(QStringLiteral("restaurant_menu"), QColor::fromRgba(kCoralMenu), 20, 2.0));
    i->setFixedSize(20, 20);
    i->setScaledContents(true);
    cab->addWidget(i);
    cab->addWidget(
            operaciones::texto(QStringLiteral("Dietas de los residentes"), QStringLiteral("destacada")), 1);
    col->addLayout(cab);
    auto *fila = new QWidget;
    auto *flujo = new Flujo(8, fila);
    for (const DietaModel &d : dietas_) {
        // Reads like "Celíaca: 3"; the residents' names go in the tooltip.
        auto *c = operaciones::texto(d.dieta + QStringLiteral(": ") + QString::number(d.cantidad),
                                     QStringLiteral("negrita"));
        c->setObjectName(QStringLiteral("dietaEnUso"));
        AppTheme::darRol(c, QStringLiteral("chip"), QStringLiteral("atencion"));
        c->setToolTip(d.residentes.join(QStringLiteral(", ")));
        flujo->addWidget(c);
    }
    col->addWidget(fila);
    dietasCaja_->addWidget(card);
}

void MenusScreen::dibujarControles()
{
    // The week's own controls follow the period header; made once, they only change their state.
    if (!imprimir_) {
        if (editable()) {
            copiar_ = operaciones::boton(QStringLiteral("Copiar semana anterior"), QStringLiteral("outlined"),
                                         QStringLiteral("content_copy"), "copiarSemana");
            connect(copiar_, &QPushButton::clicked, this, &MenusScreen::copiarSemana);
            semana_->agregar(copiar_);
        }
        imprimir_ = operaciones::boton(QStringLiteral("Imprimir"), QStringLiteral("outlined"),
                                       QStringLiteral("print"), "imprimir");
        connect(imprimir_, &QPushButton::clicked, this, [this]() {
            // Asked again at the click instead of being captured, so what gets printed is the week
            // on view at that moment, with lunes_ as its matching Monday.
            if (const auto menus = menusMostrados())
                imprimir(lunes_, *menus);
        });
        semana_->agregar(imprimir_);
    }
    if (copiar_)
        copiar_->setVisible(editable());
    imprimir_->setEnabled(menusMostrados().has_value());
}

void MenusScreen::dibujarChips()
{
    vaciarLayout(chips_->layout());
    // Outside the content state the menus count as an empty list, leaving General and the
    // residents' diets until the week has loaded.
    const QStringList nombres = dietasMostradas(dietas_, menusMostrados().value_or(QList<MenuModel>()));
    for (const QString &n : nombres) {
        auto *b = chip(n, n == dieta_);
        connect(b, &QPushButton::clicked, this, [this, n]() { elegirDieta(n); });
        chips_->layout()->addWidget(b);
    }
    if (editable()) {
        auto *otra = operaciones::boton(QStringLiteral("Otra dieta"), QStringLiteral("chip"),
                                        QStringLiteral("add"), "otraDieta");
        connect(otra, &QPushButton::clicked, this, &MenusScreen::otraDieta);
        chips_->layout()->addWidget(otra);
    }
}

// Requires menus_ to hold a value, which dibujarGrilla() checks before calling. Without the right
// to edit, `tocar` stays empty and the cell ignores clicks and keys. The dish is captured as
// drawn, so the dialog opens with the text the user saw.
QWidget *MenusScreen::celda(QDate dia, const QString &comida, bool edita)
{
    const std::optional<QString> p = plato(*menus_, dia, comida, dieta_);
    std::function<void()> tocar;
    if (edita)
        tocar = [this, dia, comida, p]() { editar(dia, comida, p); };
    return new CeldaPlato(p, edita, tocar);
}

void MenusScreen::dibujarGrilla()
{
    vaciarLayout(grilla_);
    if (!menus_)
        return;
    const bool edita = editable();
    // Read once for the whole drawing, so two days can't both be marked if midnight passes
    // meanwhile.
    const QDate hoyDia = hoyMenu();
    const QList<Opcion> &comidas = comidasMenu();
    // In the table, row 0 has the meal names and column 0 the days, so meal j sits in column j + 1
    // and the first day in row 1. The meal columns share the remaining width equally.
    if (tabla_) {
        auto *card = new QFrame;
        card->setProperty("card", true);
        card->setObjectName(QStringLiteral("tablaMenus"));
        auto *g = new QGridLayout(card);
        g->setContentsMargins(12, 12, 12, 12);
        g->setHorizontalSpacing(8);
        g->setVerticalSpacing(8);
        g->setColumnMinimumWidth(0, 110);
        for (int j = 0; j < comidas.size(); ++j) {
            g->addWidget(operaciones::texto(comidas.at(j).etiqueta, QStringLiteral("negrita")), 0, j + 1);
            g->setColumnStretch(j + 1, 1);
        }
        int fila = 1;
        for (const QDate &d : dias(lunes_)) {
            auto *n = operaciones::texto(
                    nombreDia(d.dayOfWeek()) + QLatin1Char(' ') + QString::number(d.day()),
                    QStringLiteral("negrita"), d == hoyDia ? QStringLiteral("marca") : QString());
            n->setObjectName(QStringLiteral("nombreDia"));
            n->setFixedWidth(110);
            g->addWidget(n, fila, 0, Qt::AlignTop);
            for (int j = 0; j < comidas.size(); ++j)
                g->addWidget(celda(d, comidas.at(j).valor, edita), fila, j + 1, Qt::AlignTop);
            ++fila;
        }
        grilla_->addWidget(card);
    } else {
        for (const QDate &d : dias(lunes_)) {
            auto *card = new QFrame;
            card->setObjectName(QStringLiteral("tarjetaDia"));
            AppTheme::darRol(card, QStringLiteral("tarjetaBlanca"), d == hoyDia ? QStringLiteral("marca") : QString());
            auto *col = new QVBoxLayout(card);
            col->setContentsMargins(12, 10, 12, 12);
            col->setSpacing(6);
            auto *n = operaciones::texto(
                    nombreDia(d.dayOfWeek()) + QLatin1Char(' ') + QString::number(d.day()) + QLatin1Char('/')
                            + QString::number(d.month()),
                    QStringLiteral("destacada"), d == hoyDia ? QStringLiteral("marca") : QString());
            n->setObjectName(QStringLiteral("nombreDia"));
            col->addWidget(n);
            for (const Opcion &o : comidas) {
                auto *fila = new QHBoxLayout;
                auto *et = operaciones::texto(o.etiqueta, QStringLiteral("pequena"), QStringLiteral("gris"));
                et->setFixedWidth(84);
                fila->addWidget(et, 0, Qt::AlignTop);
                fila->addWidget(celda(d, o.valor, edita), 1);
                col->addLayout(fila);
            }
            grilla_->addWidget(card);
        }
    }
    // Takes up the spare height, so the table or cards stay at the top instead of being spread
    // out.
    grilla_->addStretch(1);
}

void MenusScreen::editar(QDate dia, const QString &comida, std::optional<QString> actual)
{
    QPointer<MenusScreen> self(this);
    QPointer<state::Container> c(state::Container::current());
    // Copied now because another chip may be chosen before the save runs; the dish must go to the
    // diet the dialog showed.
    const QString dieta = dieta_;
    const std::function<void()> releer = state::releer(menusSemanaProvider);
    guardarPlato_->preguntarYEjecutar<QString>(
            [self, dia, comida, actual, dieta]() {
                return PlatoDialog::pedir(self, tituloPlato(dia, comida), dieta, actual);
            },
            [c, dia, comida, dieta, releer](QString texto) -> QCoro::Task<QVariant> {
                // The save holds the container and not the screen. An empty text is sent like any
                // other, being what Borrar and a blank field produce.
                if (!c)
                    co_return QVariant();
                auto repo = c->read(personalRepositoryProvider);
                QCoro::Task<> guardar = repo->guardarMenu(comida, texto, dieta, dia);
                co_await std::move(guardar);
                // Reached just when the save didn't throw; the grid then gets the dish from the
                // new read.
                releer();
                co_return QVariant();
            });
}

void MenusScreen::copiarSemana()
{
    QPointer<MenusScreen> self(this);
    QPointer<state::Container> c(state::Container::current());
    // Taken from the header and not from lunes_, so the copy applies to the week chosen there even
    // if its menus haven't arrived yet.
    const QDate lunes = semana_->periodo();
    const std::function<void()> releer = state::releer(menusSemanaProvider);
    copia_->ejecutar(
            [c, lunes, releer]() -> QCoro::Task<QVariant> {
                if (!c)
                    co_return QVariant();
                auto repo = c->read(personalRepositoryProvider);
                QCoro::Task<qint64> copia = repo->copiarSemanaMenus(lunes);
                const qint64 copiados = co_await std::move(copia);
                releer();
                co_return QVariant(copiados);
            },
            [self](const QVariant &copiados) {
                // The count decides the message: 12 gives "Se copiaron 12 platos.", while 0 says
                // there was nothing new. An invalid QVariant also reads as 0.
                operaciones::avisar(self, copiados.toLongLong() != 0
                                                  ? QStringLiteral("Se copiaron ") + QString::number(copiados.toLongLong())
                                                            + QStringLiteral(" platos.")
                                                  : QStringLiteral("No había nada nuevo para copiar."));
            });
}

void MenusScreen::otraDieta()
{
    QPointer<MenusScreen> self(this);
    launch(this, [self]() -> QCoro::Task<> {
        QCoro::Task<std::optional<QString>> dialogo = DietaDialog::pedir(self);
        const std::optional<QString> nombre = co_await std::move(dialogo);
        // Nothing is stored here: the name just becomes the selected diet, and dishes saved from
        // then on carry it. The screen may have closed during the wait, hence the test.
        if (self && nombre)
            self->elegirDieta(*nombre);
    });
}

void MenusScreen::imprimir(QDate lunes, QList<MenuModel> menus)
{
    const std::optional<UserModel> u = operaciones::usuarioActual();
    // Diet, week and menus are gathered before the task starts, so changing chip or week while the
    // PDF is being made doesn't alter it. The menus go in unfiltered, with the diet alongside.
    MenuSemanalDoc doc {.comercio = u ? u->nombreComercio : std::nullopt, .lunes = lunes, .dieta = dieta_,
                        .menus = std::move(menus)};
    launch(this, [doc]() -> QCoro::Task<> {
        // The PDF is built off the interface thread from a copy of the document, so the window
        // keeps responding; printing starts once the bytes are ready.
        QCoro::Task<QByteArray> documento = enSegundoPlano([doc]() { return menuSemanalPdf(doc); });
        const QByteArray pdf = co_await std::move(documento);
        QCoro::Task<bool> impresion = appservices::printing().print(pdf, nombreArchivoMenu(doc.lunes));
        co_await std::move(impresion);
    });
}
