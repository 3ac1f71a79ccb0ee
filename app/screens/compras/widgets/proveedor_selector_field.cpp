/*
 * Shows the chosen supplier in a box and lets the user pick another in a search dialog. A click or
 * key reaches _elegir(), which launches buscar(); that opens ProveedorBuscadorDialog, whose typing
 * passes through a pause before the repository is asked. A chosen row travels back through the
 * onChanged callback, and the box changes when setProveedor() is called. Since searches and
 * dialogs outlast the calls that start them, the code holds QPointers and checks them after
 * waiting.
 */
#include "screens/compras/widgets/proveedor_selector_field.h"

#include "core/async.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/iconos.h"
#include "core/widgets/modelo_lista.h"
#include "core/widgets/spinner.h"
#include "core/widgets/vista_lista.h"
#include "providers/proveedores_providers.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

// Draws the icon at 22 logical pixels for the widget's own pixel ratio, so it stays sharp on a
// dense screen.
QIcon iconoProveedor(const QString &nombre, const QWidget *w)
{
    return QIcon(iconoPixmap(nombre, QColor::fromRgba(AppColors::muted), 22, w->devicePixelRatioF()));
}

// "Elegir proveedor": the search field, then the results in an area 280 high.
class ProveedorBuscadorDialog : public QDialog
{
public:
    // Builds the search field, the result list and the cancel button, and wires them to cambio(),
    // elegir() and reject(). The container is kept as a QPointer, so one destroyed while the
    // dialog is open reads as null.
    ProveedorBuscadorDialog(AlElegirProveedor onChanged, state::Container *container, QWidget *parent)
        : QDialog(parent), onChanged_(std::move(onChanged)), container_(container), pausa_(350ms)
    {
        setObjectName(QStringLiteral("proveedorBuscadorDialog"));
        setWindowTitle(QStringLiteral("Elegir proveedor"));
        setFixedWidth(400);
        auto *columna = new QVBoxLayout(this);
        columna->addWidget(dialogos::titulo(QStringLiteral("Elegir proveedor"), this));

        auto *marco = new QFrame(this);
        AppTheme::darRol(marco, QStringLiteral("cajaCampo"));
        auto *fila = new QHBoxLayout(marco);
        fila->setContentsMargins(8, 2, 8, 2);
        campo_ = new QLineEdit(marco);
        campo_->setObjectName(QStringLiteral("proveedorBuscadorCampo"));
        campo_->setFrame(false);
        campo_->setPlaceholderText(QStringLiteral("Buscar por nombre..."));
        ponerLupa(campo_, 22);
        QObject::connect(campo_, &QLineEdit::textChanged, this, [this](const QString &t) { cambio(t); });
        fila->addWidget(campo_, 1);
        spinner_ = new Spinner(QColor::fromRgba(AppColors::purple), 16, 2, marco);
        spinner_->setObjectName(QStringLiteral("proveedorBuscadorSpinner"));
        spinner_->hide();
        fila->addWidget(spinner_);
        columna->addWidget(marco);
        columna->addSpacing(12);

        modelo_ = new ModeloLista<ProveedorModel>(
                [](const ProveedorModel &p) { return p.id; },
                [](const ProveedorModel &p) {
                    // A supplier without a CUIT gets an empty second line.
                    return DatosTarjeta {.titulo = p.nombre, .subtitulo = p.cuit.value_or(QString())};
                },
                this);
        auto *lista = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
        lista->setObjectName(QStringLiteral("proveedorBuscadorLista"));
        lista->setModel(modelo_);
        auto *area = new VistaLista(lista, this);
        area->setFixedHeight(280);
        area->setTextoVacio(QStringLiteral("Buscá para ver resultados"));
        QObject::connect(area, &VistaLista::activada, this, [this](int f) {
            // The row number comes from the view, so it is checked against the model before the
            // row is read.
            if (f >= 0 && f < modelo_->rowCount())
                elegir(modelo_->fila(f));
        });
        columna->addWidget(area);

        auto *acciones = new QHBoxLayout;
        acciones->addStretch(1);
        auto *cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
        cancelar->setObjectName(QStringLiteral("cancelar"));
        cancelar->setProperty("class", "text");
        // Push buttons in a QDialog are auto-default, so without this Enter in the search field
        // would press "Cancelar" and close the dialog.
        cancelar->setAutoDefault(false);
        QObject::connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
        acciones->addWidget(cancelar);
        columna->addLayout(acciones);

        setFocusProxy(campo_);
        // finished is emitted for an accept as well as a reject, so both ways out stop a pending
        // pause here. A request already sent is not stopped; cerrado_ makes its answer be ignored.
        QObject::connect(this, &QDialog::finished, this, [this]() {
            cerrado_ = true;
            pausa_.cancelar();
        });
    }

    QLineEdit *campo() const { return campo_; }

private:
    // Hands the new text to the pause with two outcomes: one empties the list, the other searches.
    // The search may start well after this call has returned, hence the check that the dialog
    // still exists and is open.
    void cambio(const QString &texto)
    {
        QPointer<QDialog> self(this);
        pausa_.cambio(
                this, texto, [this]() { modelo_->setFilas({}); },
                [self, this](QString t) -> QCoro::Task<> {
                    if (self && !cerrado_)
                        co_await buscar(std::move(t));
                });
    }

    // Fetches one page of suppliers for the text and replaces the rows with it. The spinner is
    // hidden after the try block, so success and failure both reach that line.
    QCoro::Task<> buscar(QString texto)
    {
        QPointer<QDialog> self(this);
        spinner_->show();
        try {
            // Thrown inside the try on purpose of flow: a missing container ends like a failed
            // search, with the rows left as they were.
            if (!container_)
                throw std::logic_error("el selector de proveedores no tiene contenedor de estado");
            const auto repo = container_->read(proveedoresRepositoryProvider);
            const PaginatedResponse<ProveedorModel> pagina = co_await repo->listar(texto);
            // The pointer must be tested first: cerrado_ is a member, and reading it after the
            // dialog was destroyed would touch freed memory.
            if (self && !cerrado_)
                modelo_->setFilas(pagina.data);
        } catch (...) {
            // A failed search keeps the previous results; the dialog stays usable.
        }
        if (self && !cerrado_)
            spinner_->hide();
    }

    // Closes the dialog before telling the owner, so the callback runs with the dialog already
    // finished. The callback is copied to the stack first and does not depend on the member after
    // accept().
    void elegir(const ProveedorModel &p)
    {
        const AlElegirProveedor alCambiar = onChanged_;
        accept();
        if (alCambiar)
            alCambiar(p);
    }

    AlElegirProveedor onChanged_;
    QPointer<state::Container> container_;
    QLineEdit *campo_;
    Spinner *spinner_;
    ModeloLista<ProveedorModel> *modelo_;
    dialogos::PausaBusqueda pausa_;
    // Needed beside the QPointer checks: a closed dialog goes on existing until deleteLater()
    // takes effect, so being alive does not mean being open.
    bool cerrado_ = false;
};

} // namespace

// Without a container the one current at construction is taken. setProveedor() comes last because
// it writes to nombre_, which must exist by then.
ProveedorSelectorField::ProveedorSelectorField(std::optional<ProveedorModel> proveedor, AlElegirProveedor onChanged,
                                               state::Container *container, QWidget *parent)
    : QWidget(parent), onChanged_(std::move(onChanged)),
      container_(container ? container : state::Container::current())
{
    setObjectName(QStringLiteral("proveedorSelectorField"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Proveedor"));
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(12, 8, 8, 8);
    columna->setSpacing(0);
    auto *etiqueta = new QLabel(QStringLiteral("Proveedor"), this);
    etiqueta->setProperty("secondary", true);
    columna->addWidget(etiqueta);
    auto *fila = new QHBoxLayout;
    nombre_ = new QLabel(this);
    nombre_->setObjectName(QStringLiteral("proveedorSelectorNombre"));
    QFont f = nombre_->font();
    f.setPixelSize(16);
    nombre_->setFont(f);
    fila->addWidget(nombre_, 1);
    auto *lupa = new QLabel(this);
    lupa->setPixmap(iconoProveedor(QStringLiteral("search"), this).pixmap(22, 22));
    fila->addWidget(lupa);
    columna->addLayout(fila);
    setProveedor(std::move(proveedor));
}

// Replaces what is shown without calling onChanged_, so an owner may call it from that callback
// without starting a loop. The accessible description follows the visible text, placeholder
// included.
void ProveedorSelectorField::setProveedor(std::optional<ProveedorModel> proveedor)
{
    proveedor_ = std::move(proveedor);
    nombre_->setText(proveedor_ ? proveedor_->nombre : QStringLiteral("Elegí un proveedor"));
    setAccessibleDescription(nombre_->text());
}

void ProveedorSelectorField::_elegir()
{
    // This is also reachable by a direct call, which Qt's blocking of input to disabled widgets
    // does not cover.
    if (!isEnabled())
        return;
    QPointer<ProveedorSelectorField> self(this);
    // The callback and the container are copied into the task, so a search under way does not read
    // them from a field that may be gone.
    AlElegirProveedor alCambiar = onChanged_;
    QPointer<state::Container> container = container_;
    launch(this, [self, alCambiar, container]() -> QCoro::Task<> {
        if (self)
            co_await buscar(self, alCambiar, container);
    });
}

// Opens the dialog and waits for it to close. A null container, including one destroyed since the
// field was built, is replaced by the current one.
QCoro::Task<> ProveedorSelectorField::buscar(QWidget *parent, AlElegirProveedor onChanged, state::Container *container)
{
    QPointer<ProveedorBuscadorDialog> dialogo = new ProveedorBuscadorDialog(
            std::move(onChanged), container ? container : state::Container::current(), dialogos::ventana(parent));
    co_await abrirDialogo(dialogo, dialogo->campo());
    // The dialog may have been destroyed during the wait, for instance along with its parent
    // window; the QPointer is then null and there is nothing left to delete.
    if (dialogo)
        dialogo->deleteLater();
}

void ProveedorSelectorField::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // paintEvent() picks the fill from isEnabled(), so a change of that state asks for a repaint.
    if (event->type() == QEvent::EnabledChange)
        update();
}

void ProveedorSelectorField::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // Qt sends the release to the widget that got the press, even when the pointer has left it.
    // Dragging out before letting go therefore cancels the click.
    if (rect().contains(event->position().toPoint()))
        _elegir();
}

void ProveedorSelectorField::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Returning without the base call keeps the key here; QWidget's handler would ignore it
        // and pass it to the parent, where Enter could press a dialog's default button.
        _elegir();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ProveedorSelectorField::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(hasFocus() ? AppColors::purple : AppColors::muted), 1));
    p.setBrush(QColor::fromRgba(isEnabled() ? AppColors::white : AppColors::page));
    // The half-pixel inset centres the 1-pixel pen inside the widget: at a width of 200 the
    // outline runs from 0.5 to 199.5 and covers whole pixels at both edges.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}
