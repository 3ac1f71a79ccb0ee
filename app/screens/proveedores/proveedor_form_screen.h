#pragma once
// "Nuevo proveedor" / "Editar proveedor": the name (required), CUIT, contact, address, telephone and
// e-mail, and, for an existing supplier, "Activo". The body carries "nombre" and every other field
// that is not blank, trimmed, and "activo" only when editing. A save the service took closes the page
// (also when its reply cannot be read) after invalidating the supplier list and, when editing, the
// supplier; a failure keeps what was typed.

#include "core/widgets/app_scaffold.h"
#include "models/proveedor_model.h"
#include "services/proveedores_repository.h"

#include <QHash>
#include <QString>

#include <optional>

class AccionGuardar;
class CampoTexto;
class PrimaryButton;
class QCheckBox;

class ProveedorFormScreen : public AppScaffold
{
    Q_OBJECT
public:
    explicit ProveedorFormScreen(std::optional<ProveedorModel> proveedor = std::nullopt, QWidget *parent = nullptr);
    ~ProveedorFormScreen() override;

    bool esEdicion() const { return proveedor_.has_value(); }
    ProveedoresRepository::DatosProveedor datos() const;
    void guardar();

    CampoTexto *campo(const QString &clave) const { return campos_.value(clave); }
    QCheckBox *activo() const { return activo_; }
    PrimaryButton *boton() const { return boton_; }

private:
    std::optional<ProveedorModel> proveedor_;
    QHash<QString, CampoTexto *> campos_;
    QCheckBox *activo_ = nullptr;
    PrimaryButton *boton_;
    AccionGuardar *accionGuardar_;
};
