#pragma once
// Creating or editing a prescription of a resident. The service validates: a refused save keeps
// everything typed and shows the service's messages under the medicine, the times and the dates,
// or the general message above the button when none of those got one. A save the service accepts
// closes the page with the result true.

#include "core/network/validation_errors.h"
#include "core/widgets/app_scaffold.h"
#include "models/quelvara_model.h"
#include "services/quelvara_cuerpos.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

class AccionGuardar;
class CampoFecha;
class CampoTexto;
class Flujo;
class PrimaryButton;
class QComboBox;
class QLabel;
class QPushButton;

class PrescripcionFormScreen : public AppScaffold
{
    Q_OBJECT
public:
    PrescripcionFormScreen(const QString &residenteId, std::optional<PrescripcionModel> p, QWidget *parent = nullptr);
    ~PrescripcionFormScreen() override;

    static const QStringList &vias();
    static const QStringList &horariosFijos();
    // A quantity as the form shows it: every decimal it has ("0.25"), none for a whole one ("30").
    static QString cantidad(double valor);

    // The body a save sends now.
    CuerpoPrescripcion cuerpoActual() const;
    // Saves the form; on success the page closes with true as its result.
    void guardar();
    void buscar();
    void otroHorario();
    // Adds or removes a time of day, as its chip does.
    void marcarHorario(const QString &horario, bool marcado);
    // A catalogue pick, as the search gives it.
    void elegirMedicamento(const MedicamentoCatalogoModel &m);

    CampoTexto *campo(const QString &clave) const { return campos_.value(clave); }
    QComboBox *via() const { return via_; }
    CampoFecha *desde() const { return desde_; }
    CampoFecha *hasta() const { return hasta_; }
    PrimaryButton *boton() const { return boton_; }
    QLabel *lineaError(const QString &clave) const { return errorLineas_.value(clave); }
    QLabel *lineaGeneral() const { return general_; }
    // The time chips as shown, in order, and which of them are selected.
    QStringList chips() const;
    QStringList horarios() const { return horarios_; }

private:
    void dibujarChips();

    QString residenteId_;
    std::optional<PrescripcionModel> p_;
    std::optional<qint64> medicamentoId_;
    QString viaElegida_;
    QStringList horarios_;
    QDate desdeFecha_;
    std::optional<QDate> hastaFecha_;

    QHash<QString, CampoTexto *> campos_;
    QHash<QString, QLabel *> errorLineas_;
    QLabel *general_;
    QLabel *notaMedicamento_ = nullptr;
    QComboBox *via_;
    QWidget *chips_;
    Flujo *flujo_;
    CampoFecha *desde_;
    CampoFecha *hasta_;
    PrimaryButton *boton_;
    AccionGuardar *guardar_;
};
