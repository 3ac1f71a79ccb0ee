#pragma once
// Two tabs of a resident's record:
//  - Evoluciones: the progress notes, with a small form (the note's type and its text) above them;
//    one note is written at a time.
//  - CuidadosResidente: one tile per care type that registers the act at once (a meal, a bowel
//    movement and "Otro" ask for an optional detail first), above the latest records.
// A write that fails says so; the typed text stays for another try. A write whose reply never came
// says that it cannot know whether it was done, and the list is read again.

#include "screens/residentes/widgets/pestana_clinica.h"

class AccionGuardar;
class CampoTexto;
class QButtonGroup;
class QPushButton;
class QToolButton;

class Evoluciones : public PestanaClinica
{
    Q_OBJECT
public:
    explicit Evoluciones(const QString &residenteId, QWidget *parent = nullptr);

    QString tipo() const { return tipo_; }
    void setTipo(const QString &tipo);
    CampoTexto *texto() const { return texto_; }
    QPushButton *anotarBoton() const { return anotar_; }
    bool ocupada() const { return ocupada_; }
    // "Anotar": sends the trimmed text with the selected type; a blank text sends nothing.
    void anotar();

private:
    QString tipo_ = QStringLiteral("enfermeria");
    QButtonGroup *chips_;
    CampoTexto *texto_;
    QPushButton *anotar_;
    bool ocupada_ = false;
    AccionGuardar *anotacion_;
};

class CuidadosResidente : public PestanaClinica
{
    Q_OBJECT
public:
    explicit CuidadosResidente(const QString &residenteId, QWidget *parent = nullptr);

    // The tile of a care type.
    QToolButton *tile(const QString &tipo) const;
    // What a tap on the tile does: asks for the detail when the type has one, then registers.
    void registrar(const QString &tipo);

private:
    AccionGuardar *registro_;
};
