// What a reply over the JSON limit costs: a chunked 100 MB reply (no length announced) through
// ApiClient is refused at the 32 MB limit, and the process's peak memory (VmHWM of
// /proc/self/status) grows by less than twice that limit. Prints the growth; the program fails when
// the target is missed.

#include "core/json/json.h"
#include "core/network/api_client.h"
#include "endless_reply_server.h"
#include "test_helpers.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("quelvara.*.debug=false"));
    constexpr qint64 MB = 1024 * 1024;
    constexpr qint64 kSize = 100 * MB;
    EndlessReplyServer server(kSize, EndlessReplyServer::Framing::Chunked);
    ApiClient api(server.baseUrl(), {std::chrono::milliseconds(10000), std::chrono::milliseconds(10000)});

    testkit::resetPeakMemory();
    const qint64 before = testkit::residentMemory();
    bool refused = false;
    try {
        testkit::run(api.get(QStringLiteral("/lista")), std::chrono::milliseconds(120000));
    } catch (const RequestError &e) {
        refused = !e.hasReply();
    }
    const qint64 growth = testkit::peakMemory() - before;
    const qint64 target = 2 * ApiClient::kMaxJsonReplyBytes;
    std::printf("chunked reply of %lld MB: %s after %lld MB sent; peak memory +%lld MB (target under %lld MB) %s\n",
                kSize / MB, refused ? "refused" : "NOT REFUSED", server.sent() / MB, growth / MB, target / MB,
                refused && growth < target ? "met" : "MISSED");
    return refused && growth < target ? 0 : 1;
}
