#pragma once
// Dialogs on the kit: one frame and one way to open and await them.
//
// A dialog is a window-modal child of the main window (its parent is a widget of that window): the
// window stays painted and answers nothing else while it is open, and no event loop is nested. The
// caller awaits it in a coroutine:
//
//     auto *d = new MarcoDialogo(QStringLiteral("Nueva habitación"), this);
//     d->setAttribute(Qt::WA_DeleteOnClose);
//     auto *campo = new CampoTexto(QStringLiteral("Nombre"));
//     d->cuerpo()->addWidget(campo);
//     d->acciones({{QStringLiteral("Cancelar")}, {QStringLiteral("Crear"), MarcoDialogo::Primaria}});
//     QPointer<MarcoDialogo> guardia(d);
//     const int r = co_await abrirDialogo(d, campo);
//     if (!guardia || r != QDialog::Accepted) co_return;   // closed, dismissed or gone with its page
//
// Enter in a field presses the dialog's default action (the primary one; a question that deletes
// has none), Enter on a focused button presses that button, and Esc rejects the dialog. Its fields
// with no label of their own are named by their hint (nombrarControles). A dialog destroyed while
// open (its page or window went, a gate closed it) ends the wait with QDialog::Rejected; check a
// QPointer to it after the co_await before reading it.

#include <QDialog>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

class QLabel;
class QPushButton;
class QVBoxLayout;

// Shows `dialogo` window-modal, puts the focus on `foco` (else on the dialog's focus proxy, if any)
// and ends when it finishes, with its result, or when it is destroyed first, with QDialog::Rejected.
QCoro::Task<int> abrirDialogo(QDialog *dialogo, QWidget *foco = nullptr);

// The frame of a dialog: a bordered window with its title at the top, the body, and the actions
// row at the bottom right, in the order given, the primary action styled as primary.
// Gives `dialogo` the frame's look (its border and background) without its layout: for a dialog
// built on the shared pieces of core/widgets/dialogos.h. MarcoDialogo does it itself.
void enmarcar(QDialog *dialogo);

class MarcoDialogo : public QDialog
{
    Q_OBJECT
public:
    // What an action does when pressed: Cancelar rejects, Primaria accepts (and is styled as the
    // primary action), Otra only emits its button's clicked(). Confirmar is styled and defaulted as
    // the primary action but only emits clicked(): the dialog checks its fields and accepts itself.
    enum Rol { Cancelar, Primaria, Otra, Confirmar };
    struct Accion
    {
        QString texto;
        Rol rol = Cancelar;
        const char *nombre = nullptr; // object name, for tests
    };

    explicit MarcoDialogo(const QString &titulo, QWidget *parent = nullptr);

    QLabel *titulo() const { return titulo_; }
    QVBoxLayout *cuerpo() const { return cuerpo_; }
    // Puts the actions row under the body; gives the buttons in the order given.
    QList<QPushButton *> acciones(const QList<Accion> &acciones);
    // The primary (or confirming) action's button, once acciones() has put one.
    QPushButton *primaria() const { return primaria_; }

protected:
    bool event(QEvent *evento) override;

private:
    QLabel *titulo_;
    QVBoxLayout *cuerpo_;
    QVBoxLayout *columna_;
    QPushButton *primaria_ = nullptr;
};

// Asks before something that cannot be undone (a delete): a dialog in the frame with `titulo`, the
// text and the actions `no` (rejects, object name "no") and `si` (primary, object name "si"), the
// focus on `no`. True only when `si` was chosen; false when dismissed or when the dialog went with
// its page.
QCoro::Task<bool> confirmar(QWidget *parent, QString titulo, QString texto, QString si = QStringLiteral("Borrar"),
                            QString no = QStringLiteral("Volver"));
// A question: `texto` under `titulo`, with "Cancelar" and `confirmar`, window-modal over `parent`'s
// window (the dialog's object name is "dialogoPregunta"). True only when `confirmar` was pressed;
// "Cancelar", Esc or the dialog going with its page give false.
QCoro::Task<bool> preguntar(QWidget *parent, QString titulo, QString texto, QString confirmar);
