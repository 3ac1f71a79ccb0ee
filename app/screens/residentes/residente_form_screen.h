#pragma once
// Admitting a new resident or editing one: one centred form, at most 760 wide. A save that the
// service accepts closes the page and hands back the saved resident's id (AppNavigator::setResult);
// a refused one keeps every value typed and shows the service's messages under the fields that have
// an error line ("nombre", "fecha_nacimiento", "cama_id", "contacto.email"), the general message at
// the top when none of those got one.

#include "core/network/validation_errors.h"
#include "core/state/state.h"
#include "core/widgets/app_scaffold.h"
#include "models/quelvara_model.h"
#include "services/quelvara_cuerpos.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <optional>

class AccionGuardar;
class CampoFecha;
class CampoTexto;
class PrimaryButton;
class QComboBox;
class QLabel;

class ResidenteFormScreen : public AppScaffold
{
    Q_OBJECT
public:
    explicit ResidenteFormScreen(std::optional<ResidenteModel> residente, QWidget *parent = nullptr);
    ~ResidenteFormScreen() override;

    bool nuevo() const { return !residente_; }
    // The body a save sends now.
    CuerpoResidente cuerpoActual() const;
    // Saves the form; on success the page closes with the resident's id as its result.
    void guardar();

    CampoTexto *campo(const QString &clave) const;
    QComboBox *sexo() const { return sexoCombo_; }
    QComboBox *cama() const { return camaCombo_; }
    CampoFecha *nacimiento() const { return nacimientoCampo_; }
    CampoFecha *ingreso() const { return ingresoCampo_; }
    PrimaryButton *boton() const { return boton_; }
    // The error line of a field key, and the general line at the top.
    QLabel *lineaError(const QString &clave) const;
    QLabel *lineaGeneral() const { return general_; }

private:
    void armarCamas(const MapaCamasModel *mapa);
    bool clinica() const;

    std::optional<ResidenteModel> residente_;
    bool clinica_ = false;
    std::optional<QDate> nacimiento_;
    std::optional<QDate> ingreso_;
    std::optional<QString> sexo_;
    std::optional<QString> camaId_;

    QHash<QString, CampoTexto *> campos_;
    QHash<QString, QLabel *> errorLineas_;
    QLabel *general_;
    QComboBox *sexoCombo_;
    QComboBox *camaCombo_;
    CampoFecha *nacimientoCampo_;
    CampoFecha *ingresoCampo_;
    PrimaryButton *boton_;
    AccionGuardar *guardar_;
    state::Watch camas_;
};
