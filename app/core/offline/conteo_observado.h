#pragma once
// A count of rows kept up to date by a watched query: its latest value (0 before the first; kept when
// a later run of the query fails) and a signal at every change.

#include "core/offline/app_database.h"

#include <QObject>

class ConteoObservado : public QObject
{
    Q_OBJECT
public:
    template<typename D>
    static std::shared_ptr<ConteoObservado> de(db::Table<D> &tabla, db::Where where)
    {
        auto conteo = std::make_shared<ConteoObservado>();
        QPointer<ConteoObservado> self(conteo.get());
        conteo->watch_ = tabla.watchCount(
                std::move(where),
                [self](qint64 n) {
                    if (self)
                        self->poner(n);
                },
                [](const std::exception &e) { qCWarning(lcDatabase) << "a watched count failed:" << e.what(); });
        return conteo;
    }

    qint64 valor() const { return valor_; }
    // Whether the query has delivered at least once.
    bool conocido() const { return conocido_; }

Q_SIGNALS:
    void cambio(qint64 valor);

private:
    void poner(qint64 n)
    {
        const bool nuevo = !conocido_ || n != valor_;
        conocido_ = true;
        valor_ = n;
        if (nuevo)
            Q_EMIT cambio(n);
    }

    db::WatchHandle watch_;
    qint64 valor_ = 0;
    bool conocido_ = false;
};
