#pragma once
// One copy of the program per user: two copies on one local store would each send its queue and
// wait on each other's locks. The first start holds a lock file beside the store (the documents
// folder, whatever the temporary folder of each start) and listens on a local socket named after the
// user; a later start finds the lock, asks the first copy to bring its window forward and ends.

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

class InstanciaUnica : public QObject
{
    Q_OBJECT
public:
    enum class Resultado {
        Primera, // this is the only copy; it now listens for later starts
        Avisada, // another copy runs and was asked to show its window
        SinRespuesta, // another copy holds the lock but did not take the request
    };

    // `nombre`: the lock's and the socket's name; the default is this user's. `carpeta`: where the
    // lock lives; the default is the store's folder.
    explicit InstanciaUnica(QString nombre = nombreDelUsuario(), QString carpeta = carpetaDelAlmacen(),
                            QObject *parent = nullptr);
    ~InstanciaUnica() override;

    Resultado tomar();

    static QString nombreDelUsuario();
    // The folder of the local store: the user's documents folder.
    static QString carpetaDelAlmacen();

Q_SIGNALS:
    // A later start asked this copy to show its window.
    void mostrarPedido();

private:
    void atender();

    QString nombre_;
    QString carpeta_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer *server_ = nullptr;
};
