#pragma once
// The "Estudios" tab of a resident's record: the photos and PDF files kept for the resident.
// "Subir foto o PDF" uploads one or more files, one after another, all with one optional
// description; a line opens its file on a page of its own; "Borrar" deletes it after a question.
// Every failure is said in a transient message.

#include "models/quelvara_model.h"
#include "screens/residentes/widgets/pestana_clinica.h"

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

private:
    QWidget *fila(const AdjuntoResModel &adjunto);
    void setSubiendo(bool subiendo);

    QPushButton *subir_;
    Spinner *spinner_;
    bool subiendo_ = false;
};
