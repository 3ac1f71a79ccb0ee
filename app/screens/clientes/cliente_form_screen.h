#pragma once
// "Nuevo cliente" / "Editar cliente": a customer's data in one centred column. The body is built key by
// key from what is typed; a typed value that does not read (a blank name, a limit that is not an
// amount, a discount that is not a whole percent) is said in a transient message, nothing is sent and
// every field keeps its text. A save closes the page (a creation without a connection too: the
// repository keeps it for the sync) after invalidating the list and, when editing, the customer.

#include "core/errors.h"
#include "core/widgets/app_scaffold.h"
#include "models/cliente_model.h"
#include "services/clientes_repository.h"

#include <QString>

#include <optional>
#include <variant>

class AccionGuardar;
class CampoTexto;
class PrimaryButton;
class QCheckBox;
class QComboBox;

// The limit field's text for a limit in cents ("2.50" for 250); empty without a limit.
QString textoLimiteCliente(const std::optional<qint64> &limite);

class ClienteFormScreen : public AppScaffold
{
    Q_OBJECT
public:
    explicit ClienteFormScreen(std::optional<ClienteModel> cliente = std::nullopt, QWidget *parent = nullptr);
    ~ClienteFormScreen() override;

    bool edicion() const { return cliente_.has_value(); }
    EntradaCliente entrada() const;
    void guardar();

    CampoTexto *campo(const QString &clave) const;
    QComboBox *condicionIva() const { return condicion_; }
    QCheckBox *activo() const { return activo_; }
    PrimaryButton *boton() const { return boton_; }

private:
    std::optional<ClienteModel> cliente_;
    QHash<QString, CampoTexto *> campos_;
    QComboBox *condicion_;
    QCheckBox *activo_ = nullptr;
    PrimaryButton *boton_;
    AccionGuardar *accionGuardar_;
};
