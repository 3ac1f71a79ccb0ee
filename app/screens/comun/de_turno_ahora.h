#pragma once
// Who works the shift running now and who works the next one, as the roster assigns them: a strip
// of one or two blocks (DeTurnoAhora::Bloque) that the shift-handover feed shows at its head. It
// reads deTurnoProvider by itself and never refreshes it: whoever shows it invalidates that entry.
// Until a reply is there, after a failure with no earlier reply, or when neither shift exists, the
// strip is hidden and takes no room; during a reload the last reply stays.

#include "core/state/state.h"
#include "models/personal_model.h"

#include <QColor>
#include <QFrame>
#include <QString>
#include <QWidget>

class Flujo;
class QLabel;

class DeTurnoAhora : public QWidget
{
    Q_OBJECT
public:
    // One shift with its people: 380 wide, bordered in the shift's colour, tinted when highlighted.
    class Bloque : public QFrame
    {
    public:
        static constexpr int kAncho = 380;

        Bloque(const QString &titulo, const TurnoAhoraModel &turno, bool resaltado, QWidget *parent = nullptr);

        QColor color() const { return color_; }
        bool resaltado() const { return resaltado_; }
        QString titulo() const;
        // The shift's name and hours at the right end of the header: "Mañana · 08:00 a 16:00".
        QString franja() const;
        // The chips' texts ("Ana Paz · Enfermería"), or the one "nobody" line.
        QStringList personas() const;

    protected:
        void paintEvent(QPaintEvent *event) override;

    private:
        QColor color_;
        bool resaltado_;
        QLabel *titulo_;
        QLabel *franja_;
        QList<QLabel *> personas_;
    };

    explicit DeTurnoAhora(QWidget *parent = nullptr);
    ~DeTurnoAhora() override;

    QList<Bloque *> bloques() const;

private:
    void mostrar(const DeTurno &deTurno);

    QWidget *caja_;
    Flujo *flujo_;
    state::Watch watch_;
};
