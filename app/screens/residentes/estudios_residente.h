#pragma once
// The "Estudios" tab of a resident's record: the photos and PDF files kept for the resident.
// "Subir foto o PDF" uploads one or more files, one after another, all with one optional
// description; a row opens its file on a page of its own; its "Borrar" action deletes it after a
// question.
// Every failure is said in a transient message; a write whose reply never came says that it cannot
// know whether it was done, and the list is read again.

#include "models/quelvara_model.h"
#include "screens/residentes/widgets/pestana_clinica.h"

class AccionGuardar;
class QPushButton;
class Spinner;

class EstudiosResidente : public PestanaClinica
{
    Q_OBJECT
public:
    static const QStringList &extensiones();

    explicit EstudiosResidente(const QString &residenteId, QWidget *parent = nullptr);

    QPushButton *subirBoton() const { return subir_; }
    bool subiendo() const { return subiendo_; }
    // "Subir estudio" for one file, else "Subir N estudios".
    static QString tituloSubida(qsizetype archivos);

    void subir();
    void ver(const AdjuntoResModel &adjunto);
    void borrar(const AdjuntoResModel &adjunto);

    // A study as a card: its description (else its file name), when it was loaded, a badge of its kind.
    static DatosTarjeta tarjeta(const AdjuntoResModel &adjunto);

private:
    void setSubiendo(bool subiendo);

    QPushButton *subir_;
    Spinner *spinner_;
    bool subiendo_ = false;
    AccionGuardar *subida_;
    AccionGuardar *borrado_;
};
