#pragma once
// Fake native services for tests: installs handlers for every platform method the host provides on
// a channel and takes them away again when it goes (RAII). Keychain in memory (can be told to fail),
// scripted open and save dialogs, and records of opened addresses, prints, previews, shares and
// sounds; a settable device id and a connectivity switch that sends the change event.

#include "core/platform/platform_channel.h"

#include <QHash>
#include <QList>
#include <QQueue>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace testkit {

struct FakeFile
{
    QString name;
    QString path; // where the file pretends to be; nothing is read from it
    QByteArray bytes;
};

// A document handed to printing.print, printing.preview or printing.share.
struct FakeDocument
{
    QByteArray bytes;
    QString name; // the job name, or the file name for a share
};

class FakePlatform
{
public:
    enum class KeychainOp { Read, Write, Delete };

    explicit FakePlatform(PlatformChannel &channel = PlatformChannel::instance());
    ~FakePlatform();
    FakePlatform(const FakePlatform &) = delete;
    FakePlatform &operator=(const FakePlatform &) = delete;

    // Every method called, in order ("keychain.read", ...).
    QStringList calls() const;

    // Keychain.
    void setKeychainValue(const QString &key, const QString &value);
    void removeKeychainValue(const QString &key);
    std::optional<QString> keychainValue(const QString &key) const;
    QHash<QString, QString> keychainEntries() const;
    // Every call of `op` fails with `code` until clearKeychainFailures().
    void failKeychain(KeychainOp op, const QString &code = QStringLiteral("keychain_unavailable"));
    // Only the next call of `op` fails.
    void failNextKeychainCall(KeychainOp op, const QString &code = QStringLiteral("keychain_unavailable"));
    void clearKeychainFailures();

    // Open dialog: each call takes the next answer; an empty list, or no answer queued, is a cancel.
    void queueOpenAnswer(QList<FakeFile> files);
    // The arguments of each open call ({multiple, filters, title}).
    QList<QVariantMap> openRequests() const;
    // Save dialog: each call takes the next answer; none (or no answer queued) is a cancel.
    void queueSaveAnswer(std::optional<QString> path);
    // The arguments of each save call ({suggestedName, filters, title, bytes}).
    QList<QVariantMap> saveRequests() const;
    // By default a save only records its bytes; with this on it also writes them to the chosen path.
    void setSaveWritesFiles(bool write);
    // The next save answers this error code instead of a path (after taking its answer).
    void failNextSave(const QString &code = QStringLiteral("write_failed"));

    // URL opening. Addresses that platform::isOpenableUrl refuses answer "url_not_allowed" and are
    // not recorded.
    QStringList openedUrls() const;
    void setUrlOpenResult(bool opened);

    // Printing and sharing. Bytes that do not start like a PDF answer "invalid_pdf" for print and
    // preview, as the host does.
    QList<FakeDocument> prints() const;
    QList<FakeDocument> previews() const;
    QList<FakeDocument> shares() const;
    void setPrintResult(bool printed); // what print and preview answer (true by default)
    void setShareResult(bool shared); // true by default

    // Sounds played (the asset paths).
    QStringList playedSounds() const;

    // Device id: "fake-machine-id" by default; none gives null; failing answers an error.
    void setMachineId(std::optional<QString> id);
    void setMachineIdFails(bool fails);

    // Connectivity: the kinds connectivity.check answers (["wifi"] at first). Setting them sends
    // "connectivity.changed", delivered from the event loop.
    void setConnectivity(const QStringList &kinds);
    void setOnline(bool online)
    {
        setConnectivity(online ? QStringList {QStringLiteral("wifi")} : QStringList {QStringLiteral("none")});
    }

    struct State;

private:
    PlatformChannel &channel_;
    std::shared_ptr<State> state_;
    QStringList methods_;
};

} // namespace testkit
