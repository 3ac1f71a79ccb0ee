/*
 * Runs a search dialog that reacts to typing, and sets it up for two catalogues, diagnoses and
 * medicines. Each change of the field restarts a pause; when it ends, a coroutine calls the
 * configured search and stores the entries in resultados_, and reconstruir() redraws from those
 * members and the field. A click on a row or on the free-text button goes through elegir(), which
 * keeps the entry and accepts, and the waiting pedir() hands it to its caller. The search may
 * outlast the dialog, so after each wait the code tests a QPointer before touching a member.
 */
#include "screens/residentes/widgets/buscadores.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/theme/app_colors.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/iconos.h"
#include "core/widgets/vista_lista.h"
#include "providers/quelvara_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

using namespace std::chrono_literals;

namespace {

constexpr auto kPausa = 300ms;

} // namespace

// ---------------------------------------------------------------------------------------------
// Buscador

Buscador::Buscador(Config config, state::Container &container, QWidget *parent)
    : MarcoDialogo(config.titulo, parent), config_(std::move(config)), container_(&container)
{
    setObjectName(QStringLiteral("buscador"));
    setMaximumSize(560, 620);
    resize(560, 620);
    QVBoxLayout *columna = cuerpo();

    auto *filaCampo = new QHBoxLayout;
    campo_ = new QLineEdit(this);
    campo_->setObjectName(QStringLiteral("buscadorCampo"));
    campo_->setPlaceholderText(config_.pista);
    campo_->setAccessibleName(config_.titulo);
    ponerLupa(campo_, 22);
    connect(campo_, &QLineEdit::textChanged, this, &Buscador::alEscribir);
    filaCampo->addWidget(campo_, 1);
    indicador_ = new QProgressBar(this);
    indicador_->setObjectName(QStringLiteral("buscadorOcupado"));
    // A minimum and maximum of 0 turn the bar into a busy indicator with no percentage.
    indicador_->setRange(0, 0);
    indicador_->setTextVisible(false);
    indicador_->setFixedSize(32, 6);
    indicador_->hide();
    filaCampo->addWidget(indicador_);
    columna->addLayout(filaCampo);

    usar_ = new BotonTarjeta(DelegadoTarjeta::Estilo::fila, this);
    usar_->setObjectName(QStringLiteral("buscadorUsar"));
    usar_->hide();
    // Uses the text of the last redraw, not the field's current one, so the click gives what the
    // button's label says. With "Usar "dia"" on show and "diab" just typed, the entry is still
    // made of "dia".
    connect(usar_, &QAbstractButton::clicked, this, [this]() { elegir(config_.libre(textoUsar_)); });
    columna->addWidget(usar_);

    // The rows' key: what they show, so a new search keeps the rows it shares with the last one.
    auto clave = [fila = config_.fila](const std::any &e) -> QString {
        // The separator keeps the parts apart: without it, code "F0" with title "0x" and code
        // "F00" with title "x" would give the same key.
        const DatosTarjeta t = fila(e);
        return t.codigo + QChar(0x1F) + t.titulo + QChar(0x1F) + t.subtitulo;
    };
    modelo_ = new ModeloLista<std::any>(clave, config_.fila, this);
    auto *filas = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
    filas->setModel(modelo_);
    lista_ = new VistaLista(filas, this);
    mensaje_ = new QLabel(this);
    mensaje_->setObjectName(QStringLiteral("buscadorMensaje"));
    mensaje_->setAlignment(Qt::AlignCenter);
    mensaje_->setProperty("secondary", true);
    lista_->setVacio(mensaje_);
    connect(lista_, &VistaLista::activada, this, [this](int fila) { elegir(modelo_->fila(fila)); });
    columna->addWidget(lista_, 1);

    acciones({{QStringLiteral("Cerrar")}});

    // Closing ends the state: the pending pause goes, and late replies are ignored.
    connect(this, &QDialog::finished, this, [this]() {
        cerrado_ = true;
        pausa_.reset();
    });

    // The first draw comes last because it touches the widgets and the model created above.
    reconstruir();
}

// Defined here because the header only forward-declares TimerHandle, and the unique_ptr needs the
// whole type to delete it.
Buscador::~Buscador() = default;

void Buscador::alEscribir(const QString &texto)
{
    // Replacing the handle drops the pause that was pending, so "d", "di" and "dia" typed within
    // 300 ms of each other start one search, for "dia".
    pausa_ = appClock().schedule(kPausa, [this, texto]() { alTerminarPausa(texto); });
}

void Buscador::alTerminarPausa(const QString &texto)
{
    pausa_.reset();
    const QString recortado = texto.trimmed();
    // Text that is too short clears the old matches at once. With a minimum of 2, " a " trims to
    // one character and ends here. ocupado_ is left alone, since a search still running resets it
    // when it ends.
    if (recortado.size() < config_.minimo) {
        resultados_.clear();
        reconstruir();
        return;
    }
    ocupado_ = true;
    reconstruir();

    // The coroutine works from these copies, so the search function and the container pointer stay
    // usable if the dialog is destroyed during the wait.
    QPointer<Buscador> self(this);
    QPointer<state::Container> container = container_;
    auto buscar = config_.buscar;
    launch(this, [self, container, buscar, texto, recortado]() -> QCoro::Task<> {
        std::exception_ptr fallo;
        try {
            if (!container)
                throw std::logic_error("buscador sin contenedor de estado");
            const QList<std::any> lista = co_await buscar(*container, recortado);
            // Compares the untrimmed text, so even a space added while waiting drops this reply;
            // the change has started a new pause of its own. self goes first because the dialog
            // may be gone by now.
            if (self && !self->cerrado_ && self->campo_->text() == texto)
                self->resultados_ = lista;
        } catch (...) {
            // Held back instead of thrown on, so that the busy state below is cleared after a
            // failure too.
            fallo = std::current_exception();
        }
        if (self && !self->cerrado_) {
            self->ocupado_ = false;
            self->reconstruir();
        }
        if (fallo)
            std::rethrow_exception(fallo); // logged; the screen shows nothing
    });
}

// Redraws from the field's text, ocupado_ and resultados_, so callers change those first and then
// call this.
void Buscador::reconstruir()
{
    const QString recortado = campo_->text().trimmed();
    textoUsar_ = recortado;
    indicador_->setVisible(ocupado_);

    usar_->setTarjeta({.titulo = QStringLiteral("Usar \"%1\"").arg(recortado),
                       .subtitulo = QStringLiteral("No está en el listado"),
                       .icono = QStringLiteral("edit")});
    // Offered from the first character, even below the minimum: with a minimum of 2, "a" starts no
    // search but can be used as it is.
    usar_->setVisible(!recortado.isEmpty());

    modelo_->setFilas(resultados_);
    // The message stands in for an empty list, so it is left as it was when there are rows. During
    // a search it is blank, so "Sin resultados." does not appear before the reply.
    if (resultados_.isEmpty()) {
        if (recortado.size() < config_.minimo)
            mensaje_->setText(QStringLiteral("Escribí para buscar."));
        else
            mensaje_->setText(ocupado_ ? QString() : QStringLiteral("Sin resultados."));
    }
}

void Buscador::elegir(std::any entrada)
{
    // Stored before accept(), because pedir() reads it once the dialog has ended.
    elegido_ = std::move(entrada);
    accept();
}

QCoro::Task<std::optional<std::any>> Buscador::pedir(QWidget *parent, Config config,
                                                     state::Container *container)
{
    if (!container)
        container = state::Container::current();
    // Checked before the dialog is created, so a failure leaves no window behind; the caller gets
    // the exception at its co_await.
    if (!container)
        throw std::logic_error("no hay contenedor de estado");
    QPointer<Buscador> dialogo
            = new Buscador(std::move(config), *container, parent ? parent->window() : nullptr);
    co_await abrirDialogo(dialogo, dialogo->campo_);
    if (!dialogo)
        co_return std::nullopt;
    // Copied out while the dialog exists. Closing without a choice leaves a result other than
    // Accepted and so gives none.
    std::optional<std::any> elegido
            = dialogo->result() == QDialog::Accepted ? dialogo->elegido_ : std::nullopt;
    dialogo->deleteLater();
    co_return elegido;
}

// ---------------------------------------------------------------------------------------------
// The two catalogues

OpcionesBuscador<Cie10Model> BuscadorCie10::opciones()
{
    OpcionesBuscador<Cie10Model> o;
    o.titulo = QStringLiteral("Agregar diagnóstico");
    o.pista = QStringLiteral("Código o enfermedad (ej.: F00, demencia, diabetes)");
    o.minimo = 1;
    o.buscar = [](state::Container &c, QString texto) {
        return c.read(quelvaraRepositoryProvider)->cie10(std::move(texto));
    };
    o.fila = [](const Cie10Model &d) {
        return DatosTarjeta {.titulo = d.descripcion, .codigo = d.codigo};
    };
    // "gota" typed and used as it is becomes an entry with an empty code and that text.
    o.libre = [](const QString &texto) {
        return Cie10Model {QString(), texto};
    };
    return o;
}

QCoro::Task<std::optional<Cie10Model>> BuscadorCie10::pedir(QWidget *parent, state::Container *container)
{
    return elegirConBuscador(parent, opciones(), container);
}

OpcionesBuscador<MedicamentoCatalogoModel> BuscadorMedicamento::opciones()
{
    OpcionesBuscador<MedicamentoCatalogoModel> o;
    o.titulo = QStringLiteral("Buscar en el vademécum");
    o.pista = QStringLiteral("Nombre comercial o droga (ej.: Losartán)");
    o.minimo = 2;
    o.buscar = [](state::Container &c, QString texto) {
        return c.read(quelvaraRepositoryProvider)->medicamentos(std::move(texto));
    };
    o.fila = [](const MedicamentoCatalogoModel &m) {
        // No code is set here, so the row's key rests on the name and the description.
        return DatosTarjeta {.titulo = m.nombreComercial,
                        .subtitulo = m.descripcion(),
                        .icono = QStringLiteral("medication"),
                        .lineasSubtitulo = 2};
    };
    o.libre = [](const QString &texto) {
        MedicamentoCatalogoModel m;
        m.id = 0;
        m.nombreComercial = texto;
        return m;
    };
    return o;
}

QCoro::Task<std::optional<MedicamentoCatalogoModel>> BuscadorMedicamento::pedir(QWidget *parent,
                                                                                state::Container *container)
{
    return elegirConBuscador(parent, opciones(), container);
}
