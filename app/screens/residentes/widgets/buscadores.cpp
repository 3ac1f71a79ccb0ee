#include "screens/residentes/widgets/buscadores.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/theme/app_colors.h"
#include "core/widgets/espera_dialogo.h"
#include "core/widgets/iconos.h"
#include "providers/quelvara_providers.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextLayout>
#include <QVBoxLayout>

#include <stdexcept>

using namespace std::chrono_literals;

namespace {

constexpr auto kPausa = 300ms;
constexpr int kAnchoCodigo = 56;

QPixmap icono(const QString &nombre, const QWidget *w)
{
    return iconoPixmap(nombre, QColor::fromRgba(AppColors::muted), 22, w->devicePixelRatioF());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TextoRecortado

TextoRecortado::TextoRecortado(int lineas, QWidget *parent) : QLabel(parent), lineas_(qMax(1, lineas))
{
    // The width comes from the row; the text never asks for more.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setWordWrap(false);
}

void TextoRecortado::setCompleto(const QString &texto)
{
    completo_ = texto;
    recortar();
}

void TextoRecortado::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    recortar();
}

void TextoRecortado::recortar()
{
    const int ancho = contentsRect().width();
    QString texto = completo_;
    if (ancho > 0 && !completo_.isEmpty()) {
        const QFontMetrics medidas(font());
        QStringList lineas;
        QTextLayout layout(completo_, font());
        layout.beginLayout();
        for (;;) {
            QTextLine linea = layout.createLine();
            if (!linea.isValid())
                break;
            linea.setLineWidth(ancho);
            if (lineas.size() == lineas_ - 1) {
                lineas << medidas.elidedText(completo_.mid(linea.textStart()).trimmed(), Qt::ElideRight,
                                             ancho);
                break;
            }
            lineas << completo_.mid(linea.textStart(), linea.textLength()).trimmed();
        }
        layout.endLayout();
        texto = lineas.join(QLatin1Char('\n'));
    }
    if (texto != text())
        setText(texto);
}

// ---------------------------------------------------------------------------------------------
// FilaElegible

FilaElegible::FilaElegible(const FilaBuscador &fila, QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("buscadorFila"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);

    auto *caja = new QHBoxLayout(this);
    caja->setContentsMargins(16, 8, 16, 8);
    caja->setSpacing(16);

    codigo_ = new QLabel(this);
    QFont negrita = codigo_->font();
    negrita.setBold(true);
    codigo_->setFont(negrita);
    codigo_->setFixedWidth(kAnchoCodigo);
    caja->addWidget(codigo_);

    icono_ = new QLabel(this);
    caja->addWidget(icono_);

    auto *columna = new QVBoxLayout;
    columna->setSpacing(2);
    titulo_ = new QLabel(this);
    titulo_->setObjectName(QStringLiteral("buscadorFilaTitulo"));
    titulo_->setWordWrap(true);
    columna->addWidget(titulo_);
    subtitulo_ = new TextoRecortado(2, this);
    subtitulo_->setObjectName(QStringLiteral("buscadorFilaSubtitulo"));
    subtitulo_->setProperty("secondary", true);
    columna->addWidget(subtitulo_);
    caja->addLayout(columna, 1);

    for (QLabel *l : {codigo_, icono_, titulo_, subtitulo_})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    setFila(fila);
}

void FilaElegible::setFila(const FilaBuscador &fila)
{
    codigo_->setText(fila.codigo);
    codigo_->setVisible(!fila.codigo.isEmpty());
    icono_->setPixmap(fila.icono.isEmpty() ? QPixmap() : icono(fila.icono, this));
    icono_->setVisible(!fila.icono.isEmpty());
    titulo_->setText(fila.titulo);
    static_cast<TextoRecortado *>(subtitulo_)->setCompleto(fila.subtitulo);
    subtitulo_->setVisible(!fila.subtitulo.isEmpty());
    setAccessibleName(fila.titulo);
}

QString FilaElegible::titulo() const
{
    return titulo_->text();
}

QSize FilaElegible::sizeHint() const
{
    return layout()->sizeHint();
}

QSize FilaElegible::minimumSizeHint() const
{
    return layout()->minimumSize();
}

void FilaElegible::paintEvent(QPaintEvent *)
{
    if (!underMouse() && !hasFocus() && !isDown())
        return;
    QPainter p(this);
    QColor fondo = QColor::fromRgba(AppColors::purple);
    fondo.setAlpha(isDown() ? 40 : 20);
    p.fillRect(rect(), fondo);
}

// ---------------------------------------------------------------------------------------------
// Buscador

Buscador::Buscador(Config config, state::Container &container, QWidget *parent)
    : QDialog(parent), config_(std::move(config)), container_(&container)
{
    setObjectName(QStringLiteral("buscador"));
    setWindowTitle(config_.titulo);
    setMaximumSize(560, 620);
    resize(560, 620);

    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(24, 24, 24, 12);
    columna->setSpacing(12);

    auto *titulo = new QLabel(config_.titulo, this);
    titulo->setObjectName(QStringLiteral("buscadorTitulo"));
    QFont grande = titulo->font();
    grande.setPixelSize(22);
    titulo->setFont(grande);
    columna->addWidget(titulo);

    auto *filaCampo = new QHBoxLayout;
    campo_ = new QLineEdit(this);
    campo_->setObjectName(QStringLiteral("buscadorCampo"));
    campo_->setPlaceholderText(config_.pista);
    campo_->addAction(QIcon(icono(QStringLiteral("search"), this)), QLineEdit::LeadingPosition);
    connect(campo_, &QLineEdit::textChanged, this, &Buscador::alEscribir);
    filaCampo->addWidget(campo_, 1);
    indicador_ = new QProgressBar(this);
    indicador_->setObjectName(QStringLiteral("buscadorOcupado"));
    indicador_->setRange(0, 0);
    indicador_->setTextVisible(false);
    indicador_->setFixedSize(32, 6);
    indicador_->hide();
    filaCampo->addWidget(indicador_);
    columna->addLayout(filaCampo);

    auto *usar = new FilaElegible(FilaBuscador(), this);
    usar->setObjectName(QStringLiteral("buscadorUsar"));
    usar->hide();
    connect(usar, &QAbstractButton::clicked, this, [this]() { elegir(config_.libre(textoUsar_)); });
    usar_ = usar;
    columna->addWidget(usar_);

    area_ = new QStackedWidget(this);
    mensaje_ = new QLabel(this);
    mensaje_->setObjectName(QStringLiteral("buscadorMensaje"));
    mensaje_->setAlignment(Qt::AlignCenter);
    mensaje_->setProperty("secondary", true);
    area_->addWidget(mensaje_);
    auto *desplazable = new QScrollArea(this);
    desplazable->setWidgetResizable(true);
    desplazable->setFrameShape(QFrame::NoFrame);
    lista_ = new QWidget(desplazable);
    filas_ = new QVBoxLayout(lista_);
    filas_->setContentsMargins(0, 0, 0, 0);
    filas_->setSpacing(0);
    desplazable->setWidget(lista_);
    area_->addWidget(desplazable);
    columna->addWidget(area_, 1);

    auto *pie = new QHBoxLayout;
    pie->addStretch(1);
    auto *cerrar = new QPushButton(QStringLiteral("Cerrar"), this);
    cerrar->setProperty("class", "text");
    cerrar->setAutoDefault(false);
    connect(cerrar, &QPushButton::clicked, this, &QDialog::reject);
    pie->addWidget(cerrar);
    columna->addLayout(pie);

    // Closing ends the state: the pending pause goes, and late replies are ignored.
    connect(this, &QDialog::finished, this, [this]() {
        cerrado_ = true;
        pausa_.reset();
    });

    reconstruir();
}

Buscador::~Buscador() = default;

void Buscador::alEscribir(const QString &texto)
{
    pausa_ = appClock().schedule(kPausa, [this, texto]() { alTerminarPausa(texto); });
}

void Buscador::alTerminarPausa(const QString &texto)
{
    pausa_.reset();
    const QString recortado = texto.trimmed();
    if (recortado.size() < config_.minimo) {
        resultados_.clear();
        reconstruir();
        return;
    }
    ocupado_ = true;
    reconstruir();

    QPointer<Buscador> self(this);
    QPointer<state::Container> container = container_;
    auto buscar = config_.buscar;
    launch(this, [self, container, buscar, texto, recortado]() -> QCoro::Task<> {
        std::exception_ptr fallo;
        try {
            if (!container)
                throw std::logic_error("buscador sin contenedor de estado");
            const QList<std::any> lista = co_await buscar(*container, recortado);
            if (self && !self->cerrado_ && self->campo_->text() == texto)
                self->resultados_ = lista;
        } catch (...) {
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

void Buscador::reconstruir()
{
    const QString recortado = campo_->text().trimmed();
    textoUsar_ = recortado;
    indicador_->setVisible(ocupado_);

    auto *usar = static_cast<FilaElegible *>(usar_);
    usar->setFila({QString(), QStringLiteral("edit"), QStringLiteral("Usar \"%1\"").arg(recortado),
                   QStringLiteral("No está en el listado")});
    usar->setVisible(!recortado.isEmpty());

    while (QLayoutItem *item = filas_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (resultados_.isEmpty()) {
        if (recortado.size() < config_.minimo)
            mensaje_->setText(QStringLiteral("Escribí para buscar."));
        else
            mensaje_->setText(ocupado_ ? QString() : QStringLiteral("Sin resultados."));
        area_->setCurrentWidget(mensaje_);
        return;
    }
    for (qsizetype i = 0; i < resultados_.size(); ++i) {
        if (i > 0) {
            auto *divisor = new QFrame(lista_);
            divisor->setFrameShape(QFrame::HLine);
            filas_->addWidget(divisor);
        }
        auto *fila = new FilaElegible(config_.fila(resultados_[i]), lista_);
        const std::any entrada = resultados_[i];
        connect(fila, &QAbstractButton::clicked, this, [this, entrada]() { elegir(entrada); });
        filas_->addWidget(fila);
    }
    filas_->addStretch(1);
    area_->setCurrentIndex(1);
}

void Buscador::elegir(std::any entrada)
{
    elegido_ = std::move(entrada);
    accept();
}

QCoro::Task<std::optional<std::any>> Buscador::pedir(QWidget *parent, Config config,
                                                     state::Container *container)
{
    if (!container)
        container = state::Container::current();
    if (!container)
        throw std::logic_error("no hay contenedor de estado");
    QPointer<Buscador> dialogo
            = new Buscador(std::move(config), *container, parent ? parent->window() : nullptr);
    dialogo->setWindowModality(Qt::WindowModal);
    dialogo->show();
    dialogo->campo_->setFocus();
    co_await EsperaDialogo(dialogo);
    if (!dialogo)
        co_return std::nullopt;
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
        return FilaBuscador {d.codigo, QString(), d.descripcion, QString()};
    };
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
        return FilaBuscador {QString(), QStringLiteral("medication"), m.nombreComercial, m.descripcion()};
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
