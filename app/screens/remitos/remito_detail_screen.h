#pragma once
// "Detalle de remito": one note by its id: its number with the state's chip, the date, the customer,
// who entered it, the void's reason, its lines and the total. While the note is "vigente", users
// allowed to sell turn it into a sale ("Convertir en venta", choosing the payment method; a note
// without customer cannot go to a current account) and users allowed to take returns void it
// ("Anular", with a reason; a blank one sends nothing). Both stay disabled while either request runs.
// After an action the service took, or one that got no reply, the note and the list are read again; a conversion then puts the
// sale's detail in this page's place when the reply carries the sale's id.

#include "core/widgets/app_scaffold.h"
#include "core/widgets/modelo_lista.h"
#include "models/remito_model.h"

#include <QRgb>

#include <functional>
#include <optional>

class AccionGuardar;
class QLabel;
class QPushButton;
class VistaAsincrona;

class RemitoDetailScreen : public AppScaffold
{
    Q_OBJECT
public:
    static const QString kSinClienteCuentaCorriente;

    explicit RemitoDetailScreen(const QString &remitoId, QWidget *parent = nullptr);
    ~RemitoDetailScreen() override;

    const QString &remitoId() const { return remitoId_; }
    // The chip's colour in the detail: "vigente" the softer green, "convertido" green, any other (so
    // "anulado" too) red.
    static QRgb colorEstado(const QString &estado);

    void anular();
    void convertir();

    VistaAsincrona *vista() const { return vista_; }
    QPushButton *botonConvertir() const { return botonConvertir_; }
    QPushButton *botonAnular() const { return botonAnular_; }
    QLabel *chip() const { return chip_; }
    bool ocupada() const { return ocupada_; }
    const ModeloLista<RemitoItemModel> *items() const { return items_; }

private:
    void mostrar(const RemitoModel &r);
    void setOcupada(bool ocupada);
    void mostrarBotones();
    // Reads the note and the list again.
    std::function<void()> releerRemito() const;

    QString remitoId_;
    std::optional<RemitoModel> remito_;
    bool ocupada_ = false;
    VistaAsincrona *vista_ = nullptr;
    ModeloLista<RemitoItemModel> *items_;
    QLabel *titulo_ = nullptr;
    QLabel *chip_ = nullptr;
    QLabel *fecha_ = nullptr;
    QLabel *cliente_ = nullptr;
    QLabel *vendedor_ = nullptr;
    QLabel *motivo_ = nullptr;
    QLabel *total_ = nullptr;
    QPushButton *botonConvertir_ = nullptr;
    QPushButton *botonAnular_ = nullptr;
    AccionGuardar *accionAnular_ = nullptr;
    AccionGuardar *accionConvertir_ = nullptr;
};
