#pragma once
// "Registrar incidencia": the type and severity of a new incident of a resident, what happened
// (required) and what was done, whether the family was told, and photos. Saving creates the
// incident once and then uploads the chosen photos one after another, linked to it. When an upload
// fails the incident stays created: the dialog says so, keeps everything and a further "Guardar"
// sends only the photos that did not go.

#include "core/platform/app_services.h"
#include "core/widgets/dialogo.h"

#include <QDialog>
#include <QList>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class CampoTexto;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;

class FormIncidencia : public MarcoDialogo
{
    Q_OBJECT
public:
    explicit FormIncidencia(const QString &residenteId, QWidget *parent = nullptr);

    QString tipo() const { return tipo_; }
    void setTipo(const QString &tipo);
    QString gravedad() const { return gravedad_; }
    void setGravedad(const QString &gravedad);
    CampoTexto *quePaso() const { return quePaso_; }
    CampoTexto *queSeHizo() const { return queSeHizo_; }
    QCheckBox *familia() const { return familia_; }
    QPushButton *fotosBoton() const { return fotos_; }
    QPushButton *guardarBoton() const { return guardar_; }
    const QList<appservices::PickedFile> &elegidas() const { return elegidas_; }
    // The error line's text; empty when hidden.
    QString error() const;
    bool guardando() const { return guardando_; }
    // The incident created by a save whose photos did not all go; none before.
    const std::optional<QString> &creada() const { return creada_; }

    // "Agregar fotos": the chosen files replace the earlier choice; a cancel keeps it.
    void elegirFotos();
    void guardar();

    // Shows the dialog over `parent`'s window; true when an incident was recorded (also when the
    // dialog was closed after the incident went and a photo did not).
    static QCoro::Task<bool> pedir(QWidget *parent, QString residenteId);

private:
    void mostrarError(const QString &texto);
    void setGuardando(bool guardando);

    QString residenteId_;
    QString tipo_ = QStringLiteral("caida");
    QString gravedad_ = QStringLiteral("leve");
    QButtonGroup *tipos_;
    QButtonGroup *gravedades_;
    CampoTexto *quePaso_;
    CampoTexto *queSeHizo_;
    QCheckBox *familia_;
    QPushButton *fotos_;
    QLabel *error_;
    QScrollArea *desplazable_;
    QPushButton *guardar_;
    QList<QWidget *> datosIncidencia_;
    QList<appservices::PickedFile> elegidas_;
    QSet<int> subidas_; // positions in elegidas_ already uploaded to creada_
    std::optional<QString> creada_;
    bool guardando_ = false;
};
