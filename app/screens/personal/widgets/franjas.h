#pragma once
// The shift definitions as the roster draws them and the dialog that edits them.
//  - Punto: a 12-point dot in a shift's colour (the legend).
//  - Ficha: an assigned shift as a chip, painted by the roster's cells: the name in small bold white
//    letters on the shift's colour, its tooltip the name and the hours.
//  - Franjas: "Horarios de los turnos", the dialog in which administrators list, add, edit and
//    delete the definitions. Every change goes to the service at once and the list is read again
//    from it; a failure is said in red under the list and leaves the list as it was.
// A definition without a readable colour shows in purple.

#include "core/state/state.h"
#include "core/widgets/dialogo.h"
#include "models/personal_model.h"
#include "screens/comun/color_de_franja.h"

#include <QColor>
#include <QDialog>
#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
template<typename T>
class ModeloLista;
class QLineEdit;
class QPainter;
class QPushButton;
class QVBoxLayout;


class Punto : public QWidget
{
public:
    explicit Punto(const QColor &color, QWidget *parent = nullptr);
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor color_;
};

struct Ficha
{
    static QFont fuente();
    // The chip's size for the shift's name.
    static QSize tamano(const FranjaModel &franja);
    static void pintar(QPainter *painter, const QRect &rect, const FranjaModel &franja);
    // "Mañana 08:00 a 16:00".
    static QString ayuda(const FranjaModel &franja);
};

class Franjas : public MarcoDialogo
{
    Q_OBJECT
public:
    // The six colours offered, in order.
    static const QList<QColor> &paleta();
    // The colour a new definition starts with when there are `cuantas` already.
    static QColor colorInicial(qsizetype cuantas);
    // "HH:MM" of a stored time, or none when it has no ":" or its parts are not numbers.
    static std::optional<QTime> leerHora(const QString &texto);

    explicit Franjas(QList<FranjaModel> franjas, QWidget *parent = nullptr);
    ~Franjas() override;

    const QList<FranjaModel> &franjas() const { return franjas_; }
    QLabel *error() const { return error_; }

    // The edit dialog and its save; none creates a definition.
    QCoro::Task<> editar(std::optional<FranjaModel> franja);
    // Asks before deleting the definition.
    QCoro::Task<> borrar(FranjaModel franja);
    // Reads the definitions again from the service.
    QCoro::Task<> recargar();

private:
    void dibujar();
    void mostrarError(const QString &texto);

    QList<FranjaModel> franjas_;
    ModeloLista<FranjaModel> *filas_;
    QLabel *error_;
};

// The edit dialog of one definition; public for the tests that drive it.
class EditorFranja : public MarcoDialogo
{
    Q_OBJECT
public:
    EditorFranja(const std::optional<FranjaModel> &franja, QColor color, QWidget *parent = nullptr);

    QString nombre() const;
    QString inicio() const { return inicio_; }
    QString fin() const { return fin_; }
    QColor color() const { return color_; }
    void setColor(const QColor &color);
    QLineEdit *campoNombre() const { return nombre_; }
    QPushButton *entra() const { return entra_; }
    QPushButton *sale() const { return sale_; }
    QLabel *error() const { return error_; }
    // The palette circle whose colour is chosen, or -1.
    int elegido() const;

    // Opens the time picker for the start (true) or the end; a pick replaces that time.
    QCoro::Task<> elegirHora(bool inicio);
    // The time picker over `parent`: the picked time, none when dismissed.
    static QCoro::Task<std::optional<QTime>> hora(QWidget *parent, QTime inicial);

private:
    void mostrar();

    QString inicio_;
    QString fin_;
    QColor color_;
    QLineEdit *nombre_;
    QPushButton *entra_;
    QPushButton *sale_;
    QList<QWidget *> circulos_;
    QLabel *error_;
};
