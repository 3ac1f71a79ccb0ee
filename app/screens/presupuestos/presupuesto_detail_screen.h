#pragma once
// One quote, "Presupuesto", by its id: number, state, dates, what the customer did with it, the
// customer and who wrote it, the lines and totals, the notes; print and save its PDF, send its public
// link by WhatsApp or copy it; edit it while it is open, duplicate it at today's prices (the copy
// takes this page's place), void it with a reason, and convert it into a sale (whose page takes this
// one's place). Void, convert and duplicate run one at a time; the PDF and link actions any time.

#include "core/widgets/app_scaffold.h"
#include "core/widgets/modelo_lista.h"
#include "models/presupuesto_model.h"

#include "core/state/state.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QFrame>
#include <QString>

#include <functional>
#include <optional>

class AccionGuardar;
class BotonIcono;
class EstadoPresupuestoChip;
class QLabel;
class QPushButton;
class VistaAsincrona;
class VistaLista;

class PresupuestoDetailScreen : public AppScaffold
{
    Q_OBJECT
public:
    explicit PresupuestoDetailScreen(const QString &presupuestoId, QWidget *parent = nullptr);
    ~PresupuestoDetailScreen() override;

    const QString &presupuestoId() const { return presupuestoId_; }

    // The notice of what the customer did with the quote, by the first rule that holds; none when
    // no rule does. An answer without its time reads without its date ("El cliente lo aceptó.").
    struct Aviso
    {
        QString icono;
        QColor color;
        QString texto;
        std::optional<QString> comentario;
    };
    static std::optional<Aviso> avisoDe(const PresupuestoModel &p);
    // "Presupuesto 12 - Almacén  Sur.pdf".
    static QString archivo(const PresupuestoModel &p);

    void imprimir();
    void compartirPdf();
    void copiarEnlace();
    void enviarWhatsApp();
    void editar();
    void duplicar();
    void anular();
    void convertirAVenta();

    VistaAsincrona *vista() const { return vista_; }
    BotonIcono *botonEditar() const { return botonEditar_; }
    BotonIcono *botonDuplicar() const { return botonDuplicar_; }
    QPushButton *botonConvertir() const { return botonConvertir_; }
    QPushButton *botonAnular() const { return botonAnular_; }
    QPushButton *botonWhatsApp() const { return whatsapp_; }
    QPushButton *botonCopiar() const { return copiar_; }
    QFrame *aviso() const { return aviso_; }
    bool procesando() const { return procesando_; }

private:
    void mostrar(const PresupuestoModel &p);
    void mostrarAcciones();
    void setProcesando(bool procesando);
    // Builds the PDF and hands it to the print preview (true) or the save dialog (false).
    void entregarPdf(bool paraImprimir);
    // The PDF's bytes: the logo first, then the document.
    static QCoro::Task<QByteArray> pdf(PresupuestoModel p);
    // Asks the service for the quote's public link; `luego` gets it while the page is shown.
    void pedirEnlace(std::function<void(const EnlacePresupuesto &)> luego);
    // Reads the quote and the list again.
    std::function<void()> releerPresupuesto() const;

    QString presupuestoId_;
    std::optional<PresupuestoModel> ultimo_;
    bool procesando_ = false;

    VistaAsincrona *vista_ = nullptr;
    BotonIcono *botonEditar_ = nullptr;
    BotonIcono *botonDuplicar_ = nullptr;
    QLabel *titulo_ = nullptr;
    EstadoPresupuestoChip *chip_ = nullptr;
    QLabel *fechas_ = nullptr;
    QFrame *aviso_ = nullptr;
    QLabel *avisoIcono_ = nullptr;
    QLabel *avisoTexto_ = nullptr;
    QLabel *avisoComentario_ = nullptr;
    QLabel *cliente_ = nullptr;
    QLabel *vendedor_ = nullptr;
    QLabel *motivo_ = nullptr;
    QPushButton *botonImprimir_ = nullptr;
    QPushButton *compartir_ = nullptr;
    QPushButton *whatsapp_ = nullptr;
    QPushButton *copiar_ = nullptr;
    ModeloLista<PresupuestoItemModel> *items_ = nullptr;
    QWidget *filasDescuento_ = nullptr;
    QLabel *subtotal_ = nullptr;
    QLabel *descuento_ = nullptr;
    QLabel *total_ = nullptr;
    QWidget *bloqueObservaciones_ = nullptr;
    QLabel *observaciones_ = nullptr;
    QPushButton *botonConvertir_ = nullptr;
    QPushButton *botonAnular_ = nullptr;
    AccionGuardar *duplicarAccion_ = nullptr;
    AccionGuardar *anularAccion_ = nullptr;
    AccionGuardar *convertirAccion_ = nullptr;
    AccionGuardar *enlaceAccion_ = nullptr;
    state::Watch usuario_;
};
