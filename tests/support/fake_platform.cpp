/*
 * Answers platform calls from one in-memory State. The constructor registers a handler per method
 * on the channel, and each handler notes its name, then reads or changes the State it shares with
 * the FakePlatform object. Tests use the setters to script answers beforehand and the getters to
 * see what was asked. Dialog answers are queues used up one per call, while settings such as the
 * print result stay until changed. The destructor unregisters the handlers.
 */
#include "fake_platform.h"

#include <QFile>
#include <QMap>
#include <QUrl>

namespace testkit {

using platform::PlatformResult;

// The request and call logs here only grow, so a test that checks them after several steps sees
// the earlier steps too.
struct FakePlatform::State
{
    QStringList calls;

    QHash<QString, QString> keychain;
    QMap<KeychainOp, QString> keychainFailures;
    QMap<KeychainOp, QString> keychainNextFailures;

    QQueue<QList<FakeFile>> openAnswers;
    QList<QVariantMap> openRequests;
    QQueue<std::optional<QString>> saveAnswers;
    QList<QVariantMap> saveRequests;
    bool saveWrites = false;
    // Empty means that no failure is armed.
    QString nextSaveFailure;

    QStringList openedUrls;
    bool urlOpenResult = true;

    QList<FakeDocument> prints;
    QList<FakeDocument> previews;
    QList<FakeDocument> shares;
    bool printResult = true;
    bool shareResult = true;

    QStringList sounds;

    // An empty optional is a successful null answer, unlike machineIdFails, which answers an
    // error.
    std::optional<QString> machineId = QStringLiteral("fake-machine-id");
    bool machineIdFails = false;

    QStringList connectivity {QStringLiteral("wifi")};

    // The failure of this keychain call, if any; a one-off failure is used up.
    std::optional<QString> keychainFailure(KeychainOp op)
    {
        // The one-off failure goes first. With both set for Read, the first read answers the
        // one-off code and the following reads answer the lasting one.
        if (keychainNextFailures.contains(op))
            return keychainNextFailures.take(op);
        if (keychainFailures.contains(op))
            return keychainFailures.value(op);
        return std::nullopt;
    }
};

namespace {

PlatformResult error(const QString &code)
{
    return PlatformResult::error(code, QStringLiteral("Falla simulada: %1").arg(code));
}

PlatformResult error(const char *code)
{
    return error(QString::fromLatin1(code));
}

// A missing argument comes back as an empty string, so handlers treat absent and empty alike.
QString text(const QVariantMap &args, const char *key)
{
    return args.value(QString::fromLatin1(key)).toString();
}

// The key of the name differs by method: printing and preview send "name", sharing sends
// "filename".
FakeDocument document(const QVariantMap &args, const char *nameKey)
{
    return {args.value(QStringLiteral("bytes")).toByteArray(), text(args, nameKey)};
}

// Looks at the first five bytes only, so a test can pass a short stub; empty bytes do not pass.
bool looksLikePdf(const QByteArray &bytes)
{
    return bytes.startsWith("%PDF-");
}

} // namespace

// The channel is kept by reference and used again in the destructor, so it must outlive this
// object.
FakePlatform::FakePlatform(PlatformChannel &channel) : channel_(channel), state_(std::make_shared<State>())
{
    using Answer = std::function<PlatformResult(State &, const QVariantMap &)>;
    // Each handler answers at once, from the state shared with this object.
    auto add = [this](const QString &service, const QString &method, Answer answer) {
        // Remembered so that the destructor removes exactly the methods added here.
        methods_.append(method);
        channel_.registrarFor(service)->addMethod(
                method, [state = state_, method, answer](QVariantMap args) -> QCoro::Task<PlatformResult> {
                    // Logged before answering, so calls that fail or are refused are listed as
                    // well.
                    state->calls.append(method);
                    co_return answer(*state, args);
                });
    };

    add(QStringLiteral("audio"), QStringLiteral("audio.play"), [](State &s, const QVariantMap &args) {
        s.sounds.append(text(args, "asset"));
        return PlatformResult::ok();
    });

    add(QStringLiteral("connectivity"), QStringLiteral("connectivity.check"),
        [](State &s, const QVariantMap &) { return PlatformResult::ok(s.connectivity); });

    add(QStringLiteral("device_info"), QStringLiteral("device_info.machineId"),
        [](State &s, const QVariantMap &) {
            if (s.machineIdFails)
                return error(QStringLiteral("unavailable"));
            return PlatformResult::ok(s.machineId ? QVariant(*s.machineId) : QVariant());
        });

    add(QStringLiteral("file_selector"), QStringLiteral("file_selector.open"),
        [](State &s, const QVariantMap &args) {
            QVariantMap request = args;
            s.openRequests.append(request);
            QVariantList files;
            const QList<FakeFile> answer
                    = s.openAnswers.isEmpty() ? QList<FakeFile>() : s.openAnswers.dequeue();
            for (const FakeFile &f : answer) {
                QVariantMap file;
                file.insert(QStringLiteral("name"), f.name);
                file.insert(QStringLiteral("path"), f.path);
                file.insert(QStringLiteral("bytes"), f.bytes);
                files.append(file);
                // Without "multiple" only the first file is returned: a queued answer of two files
                // gives one, and the second is dropped with the answer, not kept for the next
                // call.
                if (!args.value(QStringLiteral("multiple")).toBool())
                    break;
            }
            return PlatformResult::ok(files);
        });
    add(QStringLiteral("file_selector"), QStringLiteral("file_selector.save"),
        [](State &s, const QVariantMap &args) {
            s.saveRequests.append(args);
            const std::optional<QString> path
                    = s.saveAnswers.isEmpty() ? std::nullopt : s.saveAnswers.dequeue();
            // A cancel returns before the armed failure is looked at. With a cancel and then a
            // path queued, failNextSave hits the second save.
            if (!path)
                return PlatformResult::ok();
            // The exchange disarms the failure as it is reported, so the save after it works
            // again.
            if (!s.nextSaveFailure.isEmpty())
                return error(std::exchange(s.nextSaveFailure, QString()));
            // A request without "bytes" still answers the path, but no file is created.
            if (s.saveWrites && args.contains(QStringLiteral("bytes"))) {
                QFile file(*path);
                if (!file.open(QIODevice::WriteOnly)
                    || file.write(args.value(QStringLiteral("bytes")).toByteArray()) < 0)
                    return error(platform::codes::kWriteFailed);
            }
            return PlatformResult::ok(*path);
        });

    auto keychain = [this, &add](KeychainOp op, const QString &method) {
        // The operation is captured by value because the handler outlives this constructor; add is
        // only used while it runs.
        add(QStringLiteral("keychain"), method, [op](State &s, const QVariantMap &args) {
            // Checked before the key, so a one-off failure is used up even by a call with an empty
            // key.
            if (const auto failure = s.keychainFailure(op))
                return error(*failure);
            const QString key = text(args, "key");
            if (key.isEmpty())
                return error(platform::codes::kInvalidArgument);
            switch (op) {
            case KeychainOp::Read:
                // An unknown key is a success with a null value, which keeps it apart from a
                // stored empty string.
                return PlatformResult::ok(s.keychain.contains(key) ? QVariant(s.keychain.value(key))
                                                                   : QVariant());
            case KeychainOp::Write:
                s.keychain.insert(key, text(args, "value"));
                break;
            case KeychainOp::Delete:
                // Deleting a key that is not there succeeds too.
                s.keychain.remove(key);
                break;
            }
            return PlatformResult::ok();
        });
    };
    keychain(KeychainOp::Read, QStringLiteral("keychain.read"));
    keychain(KeychainOp::Write, QStringLiteral("keychain.write"));
    keychain(KeychainOp::Delete, QStringLiteral("keychain.delete"));

    // The member pointer selects which list of State receives the document, so print and preview
    // share one handler body and one result.
    auto printing = [&add](const QString &method, QList<FakeDocument> State::*log) {
        add(QStringLiteral("printing"), method, [log](State &s, const QVariantMap &args) {
            const FakeDocument doc = document(args, "name");
            // Refused documents are not recorded, though the call itself is in calls().
            if (!looksLikePdf(doc.bytes))
                return error(platform::codes::kInvalidPdf);
            (s.*log).append(doc);
            return PlatformResult::ok(s.printResult);
        });
    };
    printing(QStringLiteral("printing.print"), &State::prints);
    printing(QStringLiteral("printing.preview"), &State::previews);
    // Sharing has no PDF check, so any bytes are accepted and recorded.
    add(QStringLiteral("printing"), QStringLiteral("printing.share"), [](State &s, const QVariantMap &args) {
        s.shares.append(document(args, "filename"));
        return PlatformResult::ok(s.shareResult);
    });

    add(QStringLiteral("url_launcher"), QStringLiteral("url_launcher.open"),
        [](State &s, const QVariantMap &args) {
            const QString url = text(args, "url");
            if (!platform::isOpenableUrl(QUrl(url)))
                return error(platform::codes::kUrlNotAllowed);
            s.openedUrls.append(url);
            // The address is recorded even when the scripted result is false.
            return PlatformResult::ok(s.urlOpenResult);
        });
}

FakePlatform::~FakePlatform()
{
    for (const QString &method : std::as_const(methods_))
        channel_.removeHandler(method);
}

QStringList FakePlatform::calls() const
{
    return state_->calls;
}

// Writes straight to the store: it adds nothing to calls() and ignores armed failures.
void FakePlatform::setKeychainValue(const QString &key, const QString &value)
{
    state_->keychain.insert(key, value);
}
void FakePlatform::removeKeychainValue(const QString &key)
{
    state_->keychain.remove(key);
}

std::optional<QString> FakePlatform::keychainValue(const QString &key) const
{
    const auto it = state_->keychain.constFind(key);
    if (it == state_->keychain.constEnd())
        return std::nullopt;
    return it.value();
}

QHash<QString, QString> FakePlatform::keychainEntries() const
{
    return state_->keychain;
}
void FakePlatform::failKeychain(KeychainOp op, const QString &code)
{
    state_->keychainFailures.insert(op, code);
}
// Holds one code per operation: arming the same operation twice before it is called replaces the
// first code and still fails one call.
void FakePlatform::failNextKeychainCall(KeychainOp op, const QString &code)
{
    state_->keychainNextFailures.insert(op, code);
}

void FakePlatform::clearKeychainFailures()
{
    state_->keychainFailures.clear();
    state_->keychainNextFailures.clear();
}

void FakePlatform::queueOpenAnswer(QList<FakeFile> files)
{
    state_->openAnswers.enqueue(std::move(files));
}
QList<QVariantMap> FakePlatform::openRequests() const
{
    return state_->openRequests;
}
// Queueing an empty optional cancels one save in the middle of a sequence, and the answers behind
// it keep their turn.
void FakePlatform::queueSaveAnswer(std::optional<QString> path)
{
    state_->saveAnswers.enqueue(std::move(path));
}
QList<QVariantMap> FakePlatform::saveRequests() const
{
    return state_->saveRequests;
}
void FakePlatform::setSaveWritesFiles(bool write)
{
    state_->saveWrites = write;
}
void FakePlatform::failNextSave(const QString &code)
{
    state_->nextSaveFailure = code;
}

QStringList FakePlatform::openedUrls() const
{
    return state_->openedUrls;
}
void FakePlatform::setUrlOpenResult(bool opened)
{
    state_->urlOpenResult = opened;
}

// Returns a copy, so prints made later do not show up in a list fetched earlier.
QList<FakeDocument> FakePlatform::prints() const
{
    return state_->prints;
}
QList<FakeDocument> FakePlatform::previews() const
{
    return state_->previews;
}
QList<FakeDocument> FakePlatform::shares() const
{
    return state_->shares;
}
void FakePlatform::setPrintResult(bool printed)
{
    state_->printResult = printed;
}
void FakePlatform::setShareResult(bool shared)
{
    state_->shareResult = shared;
}

QStringList FakePlatform::playedSounds() const
{
    return state_->sounds;
}

void FakePlatform::setMachineId(std::optional<QString> id)
{
    state_->machineId = std::move(id);
}
// The handler checks this before the id, so it wins over any id set; turning it off brings that id
// back.
void FakePlatform::setMachineIdFails(bool fails)
{
    state_->machineIdFails = fails;
}

void FakePlatform::setConnectivity(const QStringList &kinds)
{
    // Stored before the event goes out, so a listener that reacts by calling connectivity.check
    // gets the new kinds.
    state_->connectivity = kinds;
    QVariantMap payload;
    payload.insert(QStringLiteral("kinds"), kinds);
    channel_.registrarFor(QStringLiteral("connectivity"))
            ->sendEvent(QStringLiteral("connectivity.changed"), payload);
}

} // namespace testkit
